// Least emulator until the terminal is built: the type table, and a screen
// that takes the host's characters and shows nothing.
#include "term/emulator.h"

const termtype termtypes[] = {
    {"NONE", ""}, {"VT52", "/Z"}, {"ANSI", ""}, {"VT100", "[?1c"}, {"VT102", "[?6c"},
    {"VT220", "[?62;1;2;6;9c"},
};
const int ntermtypes = sizeof termtypes / sizeof termtypes[0];

void vtinput(int) {}
void flipbold() {}
