// The emulated terminal types, indexed by tt_type, with the reply each sends to an
// identification request.
#include "term/emulator.h"

const termtype termtypes[] = {
    {"NONE", ""},
    {"VT52", "/Z"},
    {"ANSI", ""},
    {"VT100", "[?1c"},
    {"VT102", "[?6c"},
    {"VT220", "[?62;1;2;6;9c"},
};
const int ntermtypes = sizeof termtypes / sizeof termtypes[0];
