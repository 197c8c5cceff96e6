#pragma once
// Inside the emulator: its state and the steps its tables lead to. Everything here runs
// with the emulator's lock held (term/emulator.h), on the line reader or on the thread
// that echoes typed characters.
//
// The parser (term/emul.cpp)
//   escbuf, esccount      the characters after ESC (at most ESCBUFLEN kept), their count
//   escindex              read position in escbuf (0-based) while a sequence is interpreted
//   vtreply(text)         an ESC-introduced reply (sendesc), sent once the sequence is done
//   vtreplychars(s, pace) characters sent one by one; pace: the serial line's pause first
//   vtreplypause(ms)      a pause before the next reply, on a serial line only
//   vtmark()              the screen changed: the dirty event is posted at the unlock
//   vtparserreset()       back to text, no sequence or string in hand
// ESC sequences and the reset (term/emulesc.cpp)
//   vtescseq()            the complete ESC sequence in escbuf
//   vtidentify()          the identification reply of the terminal type (DECID, DA)
// Control sequences (term/emulcsi.cpp)
//   vtcsi()               the complete control sequence in escbuf (escbuf[0] is '[')
// Writing (term/emulscreen.cpp)
//   vtchar(c)             a plain character or a C0 control
//   vtput(c)              a character at the cursor, or BEL, BS, LF, FF, CR
//   cursorup(), cursordown(), cursorleft(), cursorright()   one step each
//   lastcol()             the last column of the cursor line (one less when double width)
//   isdwl(row)            the row is double width
//   setdwl(kind)          line size of the cursor line (0, 1, 3, 7)
//   vtindex(), vtrevindex()   IND and RI: down / up one row, scrolling at the margins
//   vtscrollup(n), vtscrolldown(n)   the scrolling region by n rows (clamped)
//   clreol() .. clrbos(), selclreol() .. selclrscreen()   erasing
//   vterasechars(n)       ECH; vtinschars(n), vtdelchars(n)  ICH, DCH
//   vtinslines(n), vtdellines(n)   IL, DL inside the scrolling region
//   vtalign()             DECALN
//   vttab()               HT
//   savecursor(full), restorecursor(full)
//   decgraph(c)           the code page glyph of DEC special graphics c (0x5F..0x7E)
//   vtclearscreen()       the screen into the scrollback, cursor unchanged
//   vtsetcols(cols132)    80 or 132 columns under the screen-update mutex
//   vtprintcheck(c)       auto print of the cursor line ending in c (LF, VT, FF)
//   clampi(v, lo, hi)     v held inside lo..hi
#include "term/emulator.h"

#define ESCBUFLEN 128

extern char escbuf[ESCBUFLEN + 1];
extern int esccount;
extern int escindex;

extern int originmode;
extern int insertmode;
extern int wrapnext;
extern int screenout;
extern int vt52graph;
extern int graphnext;
extern int cursaved;

inline int clampi(int v, int lo, int hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

void vtreply(const char *text);
void vtreplychars(const char *s, int pace);
void vtreplypause(int ms);
void vtmark();
void vtparserreset();

void vtescseq();
void vtidentify();
void vtcsi();

void vtchar(int c);
void vtput(int c);
void cursorup();
void cursordown();
void cursorleft();
void cursorright();
int lastcol();
int isdwl(int row);
void setdwl(int kind);
void vtindex();
void vtrevindex();
void vtscrollup(int n);
void vtscrolldown(int n);
void clreol();
void clrbol();
void clrline();
void clreos();
void clrbos();
void selclreol();
void selclrbol();
void selclrline();
void selclreos();
void selclrbos();
void selclrscreen();
void vterasechars(int n);
void vtinschars(int n);
void vtdelchars(int n);
void vtinslines(int n);
void vtdellines(int n);
void vtalign();
void vttab();
void savecursor(int full);
void restorecursor(int full);
int decgraph(int c);
void vtclearscreen();
void vtsetcols(int to132);
void vtprintcheck(int c);
