#pragma once
// The escape-sequence emulator: what the rest of the program calls and reads.
//
//   termtypes[tt_type]   the emulated terminal types: name and identification reply
//   vtinput(c)           the one entry for host characters (and echoed ones): takes the
//                        emulator's lock, so the line reader and local echo never interleave
//   vtlock(), vtunlock() hold the emulator over a burst of vtfeed calls (the line reader);
//                        the screen-dirty event is posted once, at the unlock
//   vtfeed(c)            vtinput without the lock: only between vtlock and vtunlock
//   vtrunok()            1 while plain characters (0x20 and up, not DEL, outside a
//                        sequence) may come as a run: no set maps them, no mode shifts them
//   vtrun(s, n)          a run of such characters (held like vtfeed)
//   vtputc(c)            one character at the cursor, or BEL, BS, LF, FF, CR
//   setcursor(x, y)      wherex, wherey := x, y (1-based) and the virtual screen's cursor
//   vtreset(clear)       terminal reset (RIS, the reset verb); clear 1 also scrolls the
//                        screen into the scrollback
//   vtendsession()       the session ends: an application program command still being
//                        collected is dropped, so nothing half-received runs
//   flipbold()           the debug display's bright text on or off (term/debugdisp.h)
//
//   vtstate              0 text, 1 after ESC, 2 intermediate, 3 control sequence,
//                        4 inside a string, 5 ESC inside a string
//   margintop, marginbot the scrolling region, 1-based rows
//   attribute            attribute of new characters; defaultattr of blank cells;
//   underattr            of underlined text; rendition the flags of new characters
//   revscreen, curvisible, cols132, keylock   reverse screen, cursor enabled, 132 columns,
//                        keyboard locked by the host
//   c1out8               replies begin with the 8-bit CSI or SS3 (S8C1T)
//   scsfinal             finals of the last G0 and G1 designations (DSR 26 reads G0's)
//   vtgen                counts the emulator's changes to what a received byte becomes:
//                        GL, GR, the slots, the terminal type, the byte mask
#include "term/debugdisp.h"

struct termtype {
    const char *name;
    const char *ident;        // sent after ESC or CSI; "" none
};

enum { TT_NONE = 0, TT_VT52 = 1, TT_ANSI = 2, TT_VT100 = 3, TT_VT102 = 4, TT_VT220 = 5 };

// Rendition flags of new characters.
enum { VT_REVERSE = 0x01, VT_BLINK = 0x02, VT_UNDERLINE = 0x04, VT_BOLD = 0x08,
       VT_INVISIBLE = 0x10, VT_PROTECTED = 0x20 };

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
extern char scsfinal[2];
extern unsigned vtgen;

void vtinput(unsigned char c);
void vtlock();
void vtunlock();
void vtfeed(unsigned char c);
int vtrunok();
void vtrun(const unsigned char *s, int n);
void vtputc(int c);
void setcursor(int x, int y);
void vtreset(int clear);
void vtendsession();
