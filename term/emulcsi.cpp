// Control sequences: the parameters, one row per final, one row per mode, the
// renditions and the reports.
#include "term/emul.h"

#include <cstdio>

#include "cmd/settings.h"
#include "term/connect.h"
#include "term/gset.h"
#include "term/keys.h"
#include "term/print.h"
#include "term/updater.h"
#include "term/vscrn.h"

// A control sequence held in escbuf is split by parse into numbers and a final character, and
// vtcsi finds that final in csirows and runs its action on the parsed arguments. The actions set
// shared emulator state, call the screen and printer functions, or send a reply. Mode changes go
// through a second table, modes, once for each parameter. Unknown finals and modes are dropped
// silently, and finals led by '"' are handled in vtcsi itself.
#define NPARAMS 12
#define PARAMMAX 65535        // a parameter saturates here

// One control sequence as parsed. Only the parameters given are counted: a missing one
// reads as 0 and each action applies its own default.
struct csiargs {
    // At most NPARAMS. Entries of p from n on are uninitialised, so read them through par or test
    // n first.
    int n;                    // parameters given
    int p[NPARAMS];
    int priv;                 // '?' led the parameters
};

struct csirow {
    char final;
    void (*action)(const csiargs &a);
};

struct moderow {
    int mode;
    int priv;
    void (*action)(int on);
};

// Parameter k, or dflt when it is missing or 0.
static int par(const csiargs &a, int k, int dflt)
{
    // An explicit 0 acts like a missing parameter: with dflt 1, both "[A" and "[0A" move up one
    // row.
    return k < a.n && a.p[k] != 0 ? a.p[k] : dflt;
}

// --- cursor ---

static void cuu(const csiargs &a)
{
    // The clamp keeps a count such as 65535 from looping longer than the screen is high; cursorup
    // stops at the top by itself.
    for (int k = clampi(par(a, 0, 1), 1, vscrn_rows); k > 0; k--)
        cursorup();
    // An explicit move cancels the deferred wrap. Left set with the cursor in the last column, it
    // would make vtchar start a new line before the next character.
    wrapnext = 0;
}

static void cud(const csiargs &a)
{
    for (int k = clampi(par(a, 0, 1), 1, vscrn_rows); k > 0; k--)
        cursordown();
    wrapnext = 0;
}

static void cuf(const csiargs &a)
{
    // A character on a double-width row fills two cells, so a count of 3 there becomes 6 steps.
    int k = clampi(par(a, 0, 1), 1, vscrn_cols) * (isdwl(wherey) ? 2 : 1);
    for (; k > 0; k--)
        cursorright();
    wrapnext = 0;
}

static void cub(const csiargs &a)
{
    int k = clampi(par(a, 0, 1), 1, vscrn_cols) * (isdwl(wherey) ? 2 : 1);
    for (; k > 0; k--)
        cursorleft();
    wrapnext = 0;
}

static void cup(const csiargs &a)
{
    int row = par(a, 0, 1);
    // In origin mode rows count from the top margin: with margintop 5, row 1 is screen row 5.
    if (originmode)
        row += margintop - 1;
    row = clampi(row, 1, vscrn_rows);
    int col = par(a, 1, 1);
    if (isdwl(row)) {
        // The width is that of the target row, so the row must be final before this test.
        // Character column 3 starts at cell 5; on 80 columns anything past character 40 stops at
        // cell 79, the last pair.
        col = 2 * col - 1;
        if (col > vscrn_cols)
            col = vscrn_cols - 1;
    }
    wrapnext = 0;
    setcursor(clampi(col, 1, vscrn_cols), row);
}

// --- erasing, inserting, deleting ---

// ED and EL by parameter (0, 1, 2), plain and selective.
static void (*const erasers[2][3][2])() = {
    {{clreos, selclreos}, {clrbos, selclrbos}, {vtclearscreen, selclrscreen}},
    {{clreol, selclreol}, {clrbol, selclrbol}, {clrline, selclrline}},
};

static void erase(const csiargs &a, int line)
{
    // The indexes are sequence, range and '?': "[?1K" reaches erasers[1][1][1], selclrbol. Values
    // above 2 are ignored, which keeps the index inside the table.
    int n = par(a, 0, 0);
    if (n >= 0 && n <= 2)
        erasers[line][n][a.priv ? 1 : 0]();
}

static void ed(const csiargs &a) { erase(a, 0); }
static void el(const csiargs &a) { erase(a, 1); }
static void ich(const csiargs &a) { vtinschars(par(a, 0, 1)); }
static void dch(const csiargs &a) { vtdelchars(par(a, 0, 1)); }
static void il(const csiargs &a) { vtinslines(par(a, 0, 1)); }
static void dl(const csiargs &a) { vtdellines(par(a, 0, 1)); }

static void ech(const csiargs &a)
{
    if (!a.priv)
        vterasechars(par(a, 0, 1));
}

// --- tabs, margins, save ---

static void tbc(const csiargs &a)
{
    int n = par(a, 0, 0);
    // Stops are indexed by 1-based column, so columns past 255 have no entry to clear.
    if (n == 0 && wherex >= 1 && wherex <= 255)
        tabstops[wherex] = '0';
    else if (n == 3)
        for (int i = 1; i < 256; i++)
            tabstops[i] = '0';
}

// Only a region of two rows or more on the screen is taken.
static void decstbm(const csiargs &a)
{
    int top = par(a, 0, 1);
    int bottom = par(a, 1, vscrn_rows);
    // A bad region is refused whole, not trimmed: on 24 rows "[5;30r" changes neither the margins
    // nor the cursor.
    if (top >= bottom || bottom > vscrn_rows)
        return;
    margintop = top;
    marginbot = bottom;
    wrapnext = 0;
    setcursor(1, originmode ? margintop : 1);
}

static void scp(const csiargs &a)
{
    // Saves the position only; the attribute and origin mode saved by the full form stay as they
    // were.
    if (a.n == 0)
        savecursor(0);
}

static void rcp(const csiargs &a)
{
    if (a.n == 0)
        restorecursor(0);
}

static void decll(const csiargs &) {}

// --- media copy ---

static void mc(const csiargs &a)
{
    switch (par(a, 0, 0)) {
    case 0:
        if (printregion)
            hostprtscreen(margintop, marginbot);
        else
            hostprtscreen(1, vscrn_rows);
        break;
    case 1:
        if (a.priv)
            hostprtline(wherey, 10);
        break;
    case 4:
        if (a.priv)
            autoprint = 0;
        else
            ctrlprint = 0;
        // The printer is released only when the user, auto print and controlled print have all let
        // go of it.
        if (!userprint && !autoprint && !ctrlprint)
            prtoffreq = 1;
        break;
    case 5:
        if (a.priv)
            autoprint = 1;
        else
            ctrlprint = 1;
        if (!printon)
            prtonreq = 1;
        break;
    case 6:
        // With the screen off, vtescseq still lets '[' sequences through, so that parameter 7 can
        // turn it on again.
        screenout = 0;
        break;
    case 7:
        screenout = 1;
        break;
    }
}

// --- modes ---

static void decckm(int on) { arrowmode = on; }
static void decanm(int on)
{
    tt_type = on ? contermtype : TT_VT52;
    vt52graph = 0;
    vtgen++;
}
static void deccolm(int on) { vtsetcols(on); }
static void decsclm(int on)
{
    if (on)
        setupdsmooth();
    else
        setupdfast();
}
static void decscnm(int on)
{
    // flipscreen takes no direction, so it must run only on a real change; a repeated set would
    // otherwise flip the screen back.
    if (on != revscreen) {
        flipscreen();
        vtmark();
    }
}
static void decom(int on)
{
    originmode = on;
    wrapnext = 0;
    setcursor(1, on ? margintop : 1);
}
static void decawm(int on) { tt_wrap = on; }
static void decpff(int on) { printffon = on; }
static void decpex(int on) { printregion = !on; }
static void dectcem(int on) { curvisible = on; }
static void dechebm(int on)
{
    if (on)
        setkbhebrew();
    else
        setkbenglish();
}
static void decnrcm(int on)
{
    gsetnrc(on);
    vtgen++;
}
static void kam(int on) { keylock = on; }
// Setting this under another terminal type leaves insertion off, and vtput tests the type again
// before it shifts cells.
static void irm(int on) { insertmode = on && (tt_type == TT_VT102 || tt_type == TT_VT220); }
static void srm(int on) { duplex = !on; }
static void lnm(int on) { termnlmode = termcrdisp = on; }

static const moderow modes[] = {
    {1, 1, decckm},   {2, 1, decanm},   {3, 1, deccolm},  {4, 1, decsclm},  {5, 1, decscnm},
    {6, 1, decom},    {7, 1, decawm},   {18, 1, decpff},  {19, 1, decpex},  {25, 1, dectcem},
    {35, 1, dechebm}, {42, 1, decnrcm}, {2, 0, kam},      {4, 0, irm},      {12, 0, srm},
    {20, 0, lnm},
};

static void setmodes(const csiargs &a, int on)
{
    // Parameters act one by one in the order given, and unknown ones are skipped without stopping
    // the rest. The priv test keeps "[4h" (insert) apart from "[?4h" (smooth scrolling).
    for (int i = 0; i < a.n && i < NPARAMS; i++)
        for (const moderow &m : modes)
            if (m.mode == a.p[i] && m.priv == a.priv) {
                m.action(on);
                break;
            }
}

static void sm(const csiargs &a) { setmodes(a, 1); }
static void rm(const csiargs &a) { setmodes(a, 0); }

// --- renditions ---

// ANSI colour numbers to the PC's colour order.
static const unsigned char ansi2pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

static unsigned char swapfields(unsigned char h)
{
    // Only the two colour fields trade places; bits 0x08 and 0x80 stay, so 0x1F becomes 0x79. A
    // second swap restores the value, which is how 27 undoes 7.
    return (unsigned char)((h & 0x88) | ((h & 0x07) << 4) | ((h & 0x70) >> 4));
}

static void sgrone(int n, unsigned char *h)
{
    switch (n) {
    case 0:
        // VT_PROTECTED is left out of the mask, so a plain reset doesn't end character protection.
        rendition &= (unsigned char)~(VT_REVERSE | VT_BLINK | VT_UNDERLINE | VT_BOLD | VT_INVISIBLE);
        *h = defaultattr;
        break;
    case 1:
        // The attribute bit is toggled, so the rendition flag must be tested first: a second 1
        // would otherwise turn bold off.
        if (!(rendition & VT_BOLD)) {
            rendition |= VT_BOLD;
            *h ^= 0x08;
        }
        break;
    case 4:
        if (!(rendition & VT_UNDERLINE)) {
            // Underline is shown as a colour, which replaces the whole attribute, so bold, blink
            // and reverse must be applied again. With underattr 0x47, bold gives 0x4F and reverse
            // then 0x7C.
            rendition |= VT_UNDERLINE;
            *h = underattr;
            if (rendition & VT_BOLD)
                *h ^= 0x08;
            if (rendition & VT_BLINK)
                *h ^= 0x80;
            if (rendition & VT_REVERSE)
                *h = swapfields(*h);
        }
        break;
    case 5:
        if (!(rendition & VT_BLINK)) {
            rendition |= VT_BLINK;
            *h ^= 0x80;
        }
        break;
    case 7:
        if (!(rendition & VT_REVERSE)) {
            rendition |= VT_REVERSE;
            *h = swapfields(*h);
        }
        break;
    case 8:
        // The attribute is untouched; the writers look at this flag and store a space instead of
        // the character.
        rendition |= VT_INVISIBLE;
        break;
    case 22:
        if (rendition & VT_BOLD) {
            rendition &= (unsigned char)~VT_BOLD;
            *h ^= 0x08;
        }
        break;
    case 24:
        if (rendition & VT_UNDERLINE) {
            rendition &= (unsigned char)~VT_UNDERLINE;
            *h = defaultattr;
            if (rendition & VT_BOLD)
                *h ^= 0x08;
            if (rendition & VT_BLINK)
                *h ^= 0x80;
            if (rendition & VT_REVERSE)
                *h = swapfields(*h);
        }
        break;
    case 25:
        if (rendition & VT_BLINK) {
            rendition &= (unsigned char)~VT_BLINK;
            *h ^= 0x80;
        }
        break;
    case 27:
        if (rendition & VT_REVERSE) {
            rendition &= (unsigned char)~VT_REVERSE;
            *h = swapfields(*h);
        }
        break;
    case 28:
        rendition &= (unsigned char)~VT_INVISIBLE;
        break;
    default:
        if (n >= 30 && n <= 37) {
            // On a reversed screen the text colour lives in the background field. Parameter 31
            // maps to 4, so 0x07 becomes 0x04 normally, while 0x70 becomes 0x40 when revscreen is
            // set.
            unsigned char c = ansi2pc[n - 30];
            *h = revscreen ? (unsigned char)((*h & 0x8F) | (c << 4)) : (unsigned char)((*h & 0xF8) | c);
        } else if (n >= 40 && n <= 47) {
            unsigned char c = ansi2pc[n - 40];
            *h = revscreen ? (unsigned char)((*h & 0xF8) | c) : (unsigned char)((*h & 0x8F) | (c << 4));
        }
        break;
    }
}

static void sgr(const csiargs &a)
{
    unsigned char h = attribute;
    // With no parameters the loop below does nothing, so the reset has to be done here.
    if (a.n == 0)
        sgrone(0, &h);
    for (int i = 0; i < a.n && i < NPARAMS; i++)
        sgrone(a.p[i], &h);
    attribute = h;
}

// --- reports ---

static void da(const csiargs &a)
{
    if (par(a, 0, 0) == 0)
        vtidentify();
}

static void dsr(const csiargs &a)
{
    char text[32];
    switch (par(a, 0, 0)) {
    case 5:
        vtreply("[0n");
        break;
    case 6:
        snprintf(text, sizeof text, "[%d;%dR", wherey, wherex);
        vtreply(text);
        break;
    case 15:
        vtreply("[?10n");
        break;
    case 25:
        vtreply("[?21n");
        break;
    case 26:
        vtreply(scsfinal[0] == 'A' ? "[?27;2n" : "[?27;1n");
        break;
    }
}

static const struct { long bps; int code; } speedcodes[] = {
    {50, 0},      {75, 8},      {110, 16},    {133, 24},    {150, 32},   {200, 40},   {300, 48},
    {600, 56},    {1200, 64},   {1800, 72},   {2000, 80},   {2400, 88},  {3600, 96},  {4800, 104},
    {9600, 112},  {19200, 120}, {38400, 120}, {57600, 120}, {115200, 120}, {230400, 120},
};

static int speedcode(long bps)
{
    for (const auto &s : speedcodes)
        if (s.bps == bps)
            return s.code;
    return 128;
}

static void decreqtparm(const csiargs &a)
{
    int n = par(a, 0, 0);
    if (n != 0 && n != 1)
        return;
    char sol = n == 0 ? '2' : '3';
    char pty = parity == 'e' ? '5' : parity == 'o' ? '4' : parity == 'm' ? '3' : parity ? '2' : '1';
    char bits = !parity && tt_bytemask == 0xFF ? '1' : '2';
    int code = speedcode(speed);
    char text[40];
    // Receive and send speeds are reported alike. Parameter 0 at 9600 with no parity and an 8-bit
    // mask gives "[2;1;1;112;112;1;0x".
    snprintf(text, sizeof text, "[%c;%c;%c;%d;%d;1;0x", sol, pty, bits, code, code);
    vtreply(text);
}

// The key is the final alone; whether '?' was given is left to each action, through priv.
static const csirow csirows[] = {
    {'@', ich},   {'A', cuu},   {'B', cud},   {'C', cuf},   {'D', cub},   {'H', cup},
    {'f', cup},   {'J', ed},    {'K', el},    {'L', il},    {'M', dl},    {'P', dch},
    {'X', ech},   {'c', da},    {'g', tbc},   {'h', sm},    {'l', rm},    {'i', mc},
    {'m', sgr},   {'}', sgr},   {'n', dsr},   {'q', decll}, {'r', decstbm}, {'s', scp},
    {'u', rcp},   {'x', decreqtparm},
};

// --- parsing ---

static bool isdigitc(int c)
{
    return c >= '0' && c <= '9';
}

// The parameters after '[' and the character that ends them; 0 when the buffer ends first.
static int parse(csiargs *a, int *i)
{
    a->n = 0;
    a->priv = 0;
    int k = 1;
    if (k < esccount && escbuf[k] == '?') {
        a->priv = 1;
        k++;
    }
    // Without a digit or ';' n stays 0, which sgr, scp and rcp depend on. Once inside, an empty
    // place counts as 0: "[;5H" yields 0 and 5.
    if (k < esccount && (isdigitc(escbuf[k]) || escbuf[k] == ';')) {
        for (;;) {
            int v = 0;
            while (k < esccount && isdigitc(escbuf[k])) {
                v = v * 10 + (escbuf[k] - '0');
                // Capping after each digit keeps v * 10 + 9 within 655359, so a long run of digits
                // can't overflow.
                if (v > PARAMMAX)
                    v = PARAMMAX;
                k++;
            }
            // Parameters past the twelfth are still read, so that the final is found, but not
            // stored.
            if (a->n < NPARAMS)
                a->p[a->n++] = v;
            if (k >= esccount || escbuf[k] != ';')
                break;
            k++;
            if (k < esccount && escbuf[k] == '?')
                k++;
        }
    }
    *i = k;
    return k < esccount ? (unsigned char)escbuf[k] : 0;
}

void vtcsi()
{
    csiargs a;
    int i;
    int final = parse(&a, &i);
    if (final == '"') {
        // parse stops at '"', so the character that really names the sequence is the one after it.
        int second = i + 1 < esccount ? escbuf[i + 1] : 0;
        if (second == 'p') {
            // DECSCL: the 8-bit choice counts only when it was given.
            vtgen++;
            if (a.n >= 1 && a.p[0] == 61) {
                tt_type = TT_VT102;
            } else if (a.n >= 1 && a.p[0] == 62) {
                tt_type = TT_VT220;
                tt_bytemask = a.n >= 2 && a.p[1] == 1 ? 0x7F : 0xFF;
            }
        } else if (second == 'q') {
            int n = par(a, 0, 0);
            // The flag goes into each cell written from now on, and the selective erases spare
            // cells that carry it.
            if (n == 1)
                rendition |= VT_PROTECTED;
            else if (n == 0 || n == 2)
                rendition &= (unsigned char)~VT_PROTECTED;
        }
        return;
    }
    // A sequence with more after its final is not one of ours.
    if (i + 1 != esccount)
        return;
    for (const csirow &r : csirows)
        if (r.final == final) {
            r.action(a);
            return;
        }
}
