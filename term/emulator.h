#pragma once
// What other subsystems use of the terminal emulator.
//
//   termtypes[tt_type]   the emulated terminal types: name and identification reply
//   vtinput(c)           one character from the host through the emulator
//   flipbold()           the debug display's bright text on or off
struct termtype {
    const char *name;
    const char *ident;
};

enum { TT_NONE = 0, TT_VT52 = 1, TT_ANSI = 2, TT_VT100 = 3, TT_VT102 = 4, TT_VT220 = 5 };

extern const termtype termtypes[];
extern const int ntermtypes;

void vtinput(int c);
void flipbold();
