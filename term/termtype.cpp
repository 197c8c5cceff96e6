// The emulated terminal types.
#include "term/termtype.h"

// Maps each terminal type number to its name and identification reply, by position alone.
const termtype termtypes[] = {
    {"NONE", ""},
    {"VT52", "/Z"},
    {"ANSI", ""},
    {"VT100", "[?1c"},
    {"VT102", "[?6c"},
    {"VT220", "[?62;1;2;6;9c"},
};
const int ntermtypes = sizeof termtypes / sizeof termtypes[0];
