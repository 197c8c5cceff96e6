// Least emulator until the escape-sequence emulator is built: plain text with CR, LF,
// BS and BEL. Escape sequences and strings are recognised only so far as to be skipped,
// and the debug display shows everything as it comes.
#include "term/emulator.h"

#include "cmd/settings.h"
#include "term/connect.h"
#include "term/debugdisp.h"
#include "term/keys.h"
#include "term/markmode.h"
#include "term/ringbell.h"
#include "term/scrollback.h"
#include "term/vscrn.h"

int vtstate = 0;
int margintop = 1;
int marginbot = 24;
unsigned char attribute = 0x07;
unsigned char defaultattr = 0x07;
unsigned char underattr = 0x47;
unsigned char rendition = 0;
int revscreen = 0;
int curvisible = 1;
int cols132 = 0;
int keylock = 0;
int c1out8 = 0;

// Every eighth column from the first, as a terminal starts.
char tabstops[256];
static const bool tabsset = [] {
    for (int i = 0; i < 256; i++)
        tabstops[i] = i % 8 == 1 ? 'T' : '0';
    return true;
}();

enum { ESC = 27, CAN = 24, SUB = 26 };

void setcursor(int x, int y)
{
    wherex = x;
    wherey = y;
    if (!markstate && !scrollbackon)
        VscrnSetCurPos(x - 1, y - 1);
}

static void linefeed()
{
    if (wherey >= marginbot)
        VscrnScroll(VSCRN_UP, margintop - 1, marginbot - 1, 1, margintop == 1);
    else if (wherey < vscrn_rows)
        wherey++;
}

void vtputc(int c)
{
    if (c >= 0x20) {
        viocell cell = {(unsigned char)c, attribute};
        VscrnPutCell(wherey - 1, wherex - 1, cell, rendition);
        if (++wherex > vscrn_cols) {
            wherex = 1;
            linefeed();
        }
    } else if (c == 7) {
        ringbell(1);
    } else if (c == 8) {
        if (wherex > 1)
            wherex--;
    } else if (c == 10) {
        linefeed();
    } else if (c == 12) {
        if (wherex < vscrn_cols)
            wherex++;
    } else if (c == 13) {
        wherex = 1;
    }
    setcursor(wherex, wherey);
    VscrnIsDirty();
}

static void vtchar(int c)
{
    if (c == 7 || c == 8 || c == 10 || c == 13)
        vtputc(c);
    else if (c == 11 || c == 12)
        vtputc(10);
    else if (c >= 0x20 && c != 0x7F)
        vtputc(c);
}

// The state a character leaves a sequence in; 0 when it completes or cancels it.
static int nextstate(int s, int c)
{
    if (s >= 1 && s <= 3 && c < 0x20)
        return c == CAN || c == SUB ? 0 : c == ESC ? 1 : s;
    switch (s) {
    case 1:
        if (c == '[')
            return 3;
        if (c == 'P' || c == ']' || c == '^' || c == '_')
            return 4;
        return c >= 0x30 && c <= 0x7E ? 0 : 2;
    case 2:
        return c >= 0x30 && c <= 0x7E ? 0 : 2;
    case 3:
        return c >= 0x40 && c <= 0x7E ? 0 : 3;
    case 4:
        return c == ESC ? 5 : 4;
    case 5:
        return c == '\\' ? 0 : 4;
    }
    return c == ESC ? 1 : 0;
}

void vtinput(unsigned char c)
{
    if (termdebug)
        debugshow(c);
    int was = vtstate;
    vtstate = nextstate(vtstate, c);
    if (!termdebug && was == 0 && vtstate == 0)
        vtchar(c);
}

// The least reset: the session's own type, the keys' default modes, the English keyboard,
// the default colours, and the screen cleared into the scrollback when asked.
void vtreset(int clear)
{
    tt_type = contermtype;
    arrowmode = keypadmode = 0;
    c1out8 = keylock = 0;
    vtstate = 0;
    defaultattr = attribute = (unsigned char)colorterm;
    underattr = (unsigned char)colorunder;
    setkbenglish();
    if (clear && vscrn_rows > 0) {
        VscrnScroll(VSCRN_UP, 0, vscrn_rows - 1, vscrn_rows, 1);
        clearvscrn();
    }
    setcursor(1, 1);
    VscrnIsDirty();
}
