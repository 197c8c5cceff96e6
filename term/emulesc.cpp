// ESC sequences: one row per final (and second character) with the terminal types that
// know it, and the terminal reset.
#include "term/emul.h"

#include "cmd/settings.h"
#include "net/telnet.h"
#include "sys/alarm.h"
#include "term/connect.h"
#include "term/gset.h"
#include "term/keys.h"
#include "term/print.h"
#include "term/screenmode.h"
#include "term/scrollback.h"
#include "term/status.h"
#include "term/updater.h"
#include "term/vscrn.h"

// A finished ESC sequence in escbuf is looked up by vtescseq in escrows, by its first character,
// the current terminal type and, where a row asks for one, its second character. The first row
// that fits runs its action, and '[' leads on to vtcsi. One character may have rows for different
// types: 'H' homes the cursor for VT52 and ANSI but sets a tab stop for the VT types. Most actions
// only set shared state that later output obeys, and vtreset puts that state back to its start.
int c1out8 = 0;
// Stepped when the terminal type, a character set or a locking shift changes, so a value
// remembered from before no longer matches. New code that changes one of these needs the same
// step.
unsigned vtgen = 0;
char scsfinal[2] = {'B', 'B'};

enum {
    // One bit for each type lets a row serve several; a type without a bit here matches no row.
    T_52 = 1 << TT_VT52, T_ANSI = 1 << TT_ANSI, T_100 = 1 << TT_VT100, T_102 = 1 << TT_VT102,
    T_220 = 1 << TT_VT220, T_VT = T_100 | T_102 | T_220, T_ALL = T_52 | T_ANSI | T_VT
};

struct escrow {
    char first;
    char second;              // 0: the first character alone decides
    int types;
    void (*action)();
};

void vtidentify()
{
    // tt_type indexes termtypes below, so a type out of range sends no answer.
    if (tt_type < 0 || tt_type >= ntermtypes)
        return;
    vtreplypause(100);
    vtreply(termtypes[tt_type].ident);
}

// 8-bit replies only where the host can take them: an 8-bit line whose GR has C1 controls.
// With parity the eighth bit is the parity bit, so the line carries 7 bits.
static void s7c1t() { c1out8 = 0; }
static void s8c1t()
{
    // The range tests must come first, as gsetgr indexes gsets. When a condition fails, c1out8
    // keeps its value.
    if (gsetgr >= 0 && gsetgr < 4 && gsets[gsetgr].c1 && tt_bytemask == 0xFF && !parity)
        c1out8 = 1;
}
// Bit 0 of the kind means double width and is all that isdwl tests; the higher bits tell the two
// double-height halves from plain double width.
static void dhtop() { setdwl(7); }
static void dhbottom() { setdwl(3); }
static void swl() { setdwl(0); }
static void dwl() { setdwl(1); }

// A designation needs its final; '%' reads the character after it.
static void designate(int is96, int slot, int scs)
{
    if (esccount < 2)
        return;
    // Must be set before the call, since setgset may read on from here.
    escindex = 2;
    setgset(is96, (unsigned char)escbuf[1], slot);
    vtgen++;
    // Only G0 and G1 have their finals kept, for the cursor save and the keyboard report; G2 and
    // G3 pass -1.
    if (scs >= 0)
        scsfinal[scs] = escbuf[1];
}
static void g0of94() { designate(0, 0, 0); }
static void g1of94() { designate(0, 1, 1); }
static void g2of94() { designate(0, 2, -1); }
static void g3of94() { designate(0, 3, -1); }
static void g1of96() { designate(1, 1, 1); }
static void g2of96() { designate(1, 2, -1); }
static void g3of96() { designate(1, 3, -1); }

static void decsc() { savecursor(1); }
static void decrc() { restorecursor(1); }
static void leavevt52() { tt_type = contermtype; vtgen++; }
static void keypadapp() { keypadmode = 1; }
static void keypadnum() { keypadmode = 0; }
static void up() { cursorup(); }
static void down() { cursordown(); }
static void right() { cursorright(); }
static void left() { cursorleft(); }
static void nel()
{
    // The return goes first and also drops a pending wrap; the line feed then scrolls if the
    // cursor is on the bottom margin.
    vtput(13);
    vtput(10);
}
static void graphon() { vt52graph = 1; }
static void graphoff() { vt52graph = 0; }
static void home() { setcursor(1, 1); }
static void hts()
{
    if (wherex >= 1 && wherex <= 255)
        tabstops[wherex] = 'T';
}
static void ss2() { singleshift = 2; }
static void ss3() { singleshift = 3; }
static void printline() { hostprtline(wherey, 10); }
static void ctrlon()
{
    ctrlprint = 1;
    // This is only a request: vtput holds characters back from the screen once printon is set as
    // well.
    prtonreq = 1;
}
static void ctrloff()
{
    prtoffreq = 1;
    ctrlprint = 0;
}
static void autoon()
{
    autoprint = 1;
    prtonreq = 1;
}
static void autooff()
{
    prtoffreq = 1;
    autoprint = 0;
}
static void printscreen() { hostprtscreen(1, vscrn_rows); }

// The row and column come biased by 31; off the screen they stop at its edge.
static void vt52cup()
{
    if (esccount < 3)
        return;
    // A space (32) means 1, so '%' and '0' (37 and 48) give row 6, column 17. The casts keep bytes
    // above 127 from turning negative.
    int r = (unsigned char)escbuf[1] - 31, c = (unsigned char)escbuf[2] - 31;
    wrapnext = 0;
    setcursor(clampi(c, 1, vscrn_cols), clampi(r, 1, vscrn_rows));
}
static void ris() { vtreset(1); }
static void ls2() { gsetgl = 2; vtgen++; }
static void ls3() { gsetgl = 3; vtgen++; }
static void ls1r() { gsetgr = 1; vtgen++; }
static void ls2r() { gsetgr = 2; vtgen++; }
static void ls3r() { gsetgr = 3; vtgen++; }

// Rows of one first character stand together.
static constexpr escrow escrows[] = {
    {' ', 'F', T_220, s7c1t},       {' ', 'G', T_220, s8c1t},
    {'#', '3', T_ALL, dhtop},       {'#', '4', T_ALL, dhbottom},
    {'#', '5', T_ALL, swl},         {'#', '6', T_ALL, dwl},
    {'#', '8', T_ALL, vtalign},
    {'(', 0, T_ALL, g0of94},        {')', 0, T_ALL, g1of94},
    {'*', 0, T_220, g2of94},        {'+', 0, T_220, g3of94},
    {'-', 0, T_ALL, g1of96},        {'.', 0, T_220, g2of96},
    {'/', 0, T_220, g3of96},
    {'7', 0, T_ALL, decsc},         {'8', 0, T_ALL, decrc},
    {'<', 0, T_52, leavevt52},
    {'=', 0, T_ALL, keypadapp},     {'>', 0, T_ALL, keypadnum},
    {'A', 0, T_52, up},             {'B', 0, T_52, down},
    {'C', 0, T_52, right},
    {'D', 0, T_52, left},           {'D', 0, T_ANSI | T_VT, vtindex},
    {'E', 0, T_ALL, nel},
    {'F', 0, T_52, graphon},        {'G', 0, T_52, graphoff},
    {'H', 0, T_52 | T_ANSI, home},  {'H', 0, T_VT, hts},
    {'I', 0, T_52, vtrevindex},     {'M', 0, T_VT, vtrevindex},
    {'J', 0, T_52, clreos},         {'K', 0, T_52, clreol},
    {'N', 0, T_220, ss2},           {'O', 0, T_220, ss3},
    {'V', 0, T_52, printline},
    {'W', 0, T_52, ctrlon},         {'X', 0, T_52, ctrloff},
    {'Y', 0, T_52, vt52cup},
    {'Z', 0, T_ALL, vtidentify},
    {'[', 0, T_ANSI | T_VT, vtcsi},
    {']', 0, T_52, printscreen},
    {'^', 0, T_52, autoon},         {'_', 0, T_52, autooff},
    {'c', 0, T_ALL, ris},
    {'n', 0, T_220, ls2},           {'o', 0, T_220, ls3},
    {'~', 0, T_220, ls1r},          {'}', 0, T_220, ls2r},
    {'|', 0, T_220, ls3r},
};

constexpr int nescrows = sizeof escrows / sizeof escrows[0];

constexpr bool together()
{
    // Looks for a character that comes back after a different one: A A B passes, A B A fails at i
    // = 0, j = 2. vtescseq stops at the first change of character, so a row set apart would never
    // be reached.
    for (int i = 0; i < nescrows; i++)
        for (int j = i + 2; j < nescrows; j++)
            if (escrows[j].first == escrows[i].first && escrows[j - 1].first != escrows[i].first)
                return false;
    return true;
}
static_assert(together(), "the rows of one first character stand together");

// The first row of each first character, so a sequence is looked up among its own rows.
struct escindex_t {
    // Holds a row number, or -1 for none; the signed char limits the table to 128 rows.
    signed char first[128];
    constexpr escindex_t() : first()
    {
        for (int c = 0; c < 128; c++)
            first[c] = -1;
        // Going backwards, the earliest row of a character is written last and so is the one that
        // stays.
        for (int i = nescrows - 1; i >= 0; i--)
            first[(unsigned char)escrows[i].first & 0x7F] = (signed char)i;
    }
};
constexpr escindex_t escfirst;

void vtescseq()
{
    if (esccount < 1)
        return;
    // While the screen is off only control sequences are obeyed (one of them turns it on).
    if (!screenout && escbuf[0] != '[')
        return;
    unsigned char f = (unsigned char)escbuf[0];
    int start = f < 128 ? escfirst.first[f] : -1;
    if (start < 0)
        return;
    // The range test keeps the shift defined; a type outside it gives 0, which no row's mask
    // matches.
    int type = tt_type >= 0 && tt_type < 31 ? 1 << tt_type : 0;
    for (int i = start; i < nescrows && escrows[i].first == escbuf[0]; i++) {
        const escrow &r = escrows[i];
        if (!(r.types & type))
            continue;
        if (r.second && (esccount < 2 || r.second != escbuf[1]))
            continue;
        r.action();
        return;
    }
}

// --- the reset ---

void vtreset(int clear)
{
    vtlock();
    vtgen++;
    vtparserreset();
    setcursor(1, 1);
    defaultattr = (unsigned char)colorterm;
    underattr = (unsigned char)colorunder;
    attribute = defaultattr;
    rendition = 0;
    scsfinal[0] = scsfinal[1] = 'B';
    tt_type = contermtype;
    gsetreset();
    gsetgl = gsetcur = 0;
    // Depends on tt_type, so the type must be set before this.
    gsetgr = tt_type == TT_VT220 ? 2 : 1;
    singleshift = -1;
    ctrlprint = autoprint = 0;
    if (!userprint)
        printeroff();
    printregion = 0;
    termcrdisp = vt52graph = termnlmode = cursaved = arrowmode = insertmode = 0;
    keypadmode = c1out8 = keylock = 0;
    wrapnext = graphnext = 0;
    // Remembered before the flag is cleared, because it decides below whether the screen must go
    // back to 80 columns.
    int was132 = cols132;
    cols132 = 0;
    tt_wrap = 1;
    screenout = 1;
    if (scrupdset == 1)
        setupdsmooth();
    else
        setupdfast();
    updmtx_request(-1);
    if (was132)
        setcols80();
    else
        setvmode();
    updmtx_release();
    // Sent after the mode switch, so that the host is told the new size.
    if (tn_nawsok)
        tn_sendnaws();
    revscreen = 0;
    for (int i = 1; i < 256; i++)
        tabstops[i] = i % 8 == 1 ? 'T' : '0';
    originmode = 0;
    margintop = 1;
    // Read after the mode switch, which may change the row count; 24 stands in while there are no
    // rows yet.
    marginbot = vscrn_rows > 0 ? vscrn_rows : 24;
    setborder();
    setkbenglish();
    if (clear)
        vtclearscreen();
    scrollbackon = scrolledback = 0;
    statusline();
    curvisible = 1;
    cursoron = 0;
    vtmark();
    vtunlock();
}
