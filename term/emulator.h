#pragma once
// The escape-sequence emulator: what the rest of the program calls and reads.
//
//   termtypes[tt_type]   the emulated terminal types: name and identification reply
//   vtinput(c)           the one entry for host characters (and echoed ones)
//   vtputc(c)            one character at the cursor, or BEL, BS, LF, FF, CR
//   setcursor(x, y)      wherex, wherey := x, y (1-based) and the virtual screen's cursor
//   vtreset(clear)       terminal reset (RIS, the reset verb); clear 1 also scrolls the
//                        screen into the scrollback
//   flipbold()           the debug display's bright text on or off (term/debugdisp.h)
//   vtstate              0 text, 1 after ESC, 2 intermediate, 3 control sequence,
//                        4 inside a string, 5 ESC inside a string
//   margintop, marginbot the scrolling region, 1-based rows
//   attribute            attribute of new characters; defaultattr of blank cells;
//   underattr            of underlined text; rendition the flags of new characters
//   revscreen, curvisible, cols132, keylock   reverse screen, cursor enabled, 132 columns,
//                        keyboard locked by the host
//   c1out8               replies begin with the 8-bit CSI or SS3 (S8C1T)
#include "term/debugdisp.h"

struct termtype {
    const char *name;
    const char *ident;        // sent after ESC or CSI; "" none
};

enum { TT_NONE = 0, TT_VT52 = 1, TT_ANSI = 2, TT_VT100 = 3, TT_VT102 = 4, TT_VT220 = 5 };

extern const termtype termtypes[];
extern const int ntermtypes;

extern int vtstate;
extern int margintop;
extern int marginbot;
extern unsigned char attribute;
extern unsigned char defaultattr;
extern unsigned char underattr;
extern unsigned char rendition;
extern int revscreen;
extern int curvisible;
extern int cols132;
extern int keylock;
extern int c1out8;

void vtinput(unsigned char c);
void vtputc(int c);
void setcursor(int x, int y);
void vtreset(int clear);
