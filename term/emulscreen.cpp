// What the emulator does to the screen: characters with deferred wrap, the cursor's
// steps, scrolling, erasing, inserting and deleting, line sizes, save and restore.
// Nothing here touches a row or a column outside the screen.
#include "term/emul.h"

#include <cstring>

#include "charset/xlat.h"
#include "cmd/settings.h"
#include "net/telnet.h"
#include "sys/alarm.h"
#include "term/connect.h"
#include "term/gset.h"
#include "term/markmode.h"
#include "term/print.h"
#include "term/ringbell.h"
#include "term/screenmode.h"
#include "term/scrollback.h"
#include "term/status.h"
#include "term/vscrn.h"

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
int originmode = 0;
int insertmode = 0;
int wrapnext = 0;
int screenout = 1;
int vt52graph = 0;
int graphnext = 0;
int cursaved = 0;

// Every eighth column from the first, as a terminal starts.
char tabstops[256];
static const bool tabsset = [] {
    for (int i = 0; i < 256; i++)
        tabstops[i] = i % 8 == 1 ? 'T' : '0';
    return true;
}();

enum { ENQ = 5, BEL = 7, BS = 8, HT = 9, LF = 10, VT = 11, FF = 12, CR = 13, SO = 14, SI = 15 };

// DEC special graphics 0x5F..0x7E as code page 437 glyphs.
static const unsigned char linedrawing[32] = {
    0x20, 0x04, 0xB0, 0x1A, 0x17, 0x1B, 0x19, 0xF8, 0xF1, 0x15, 0x12, 0xD9, 0xBF, 0xDA, 0xC0, 0xC5,
    0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xC3, 0xB4, 0xC1, 0xC2, 0xB3, 0xF3, 0xF2, 0xE3, 0x9D, 0x9C, 0xFA,
};

static struct {
    int row, col;
    unsigned char attr, rend;
    int origin;
    char scs[2];
} saved;

int decgraph(int c)
{
    return c >= 0x5F && c <= 0x7E ? linedrawing[c - 0x5F] : c;
}

void setcursor(int x, int y)
{
    wherex = x;
    wherey = y;
    if (markstate || scrollbackon)
        return;
    if (x >= 1 && x <= vscrn_cols && y >= 1 && y <= vscrn_rows) {
        vscrn.cursor.x = (uint16_t)(x - 1);
        vscrn.cursor.y = (uint16_t)(y - 1);
    } else {
        VscrnSetCurPos(x - 1, y - 1);
    }
}

// n cells of one kind: a few doubling block copies.
static void fill(viocell *cells, int n, viocell c)
{
    if (n <= 0)
        return;
    cells[0] = c;
    for (int k = 1; k < n; k *= 2)
        memcpy(cells + k, cells, sizeof(viocell) * (size_t)(k < n - k ? k : n - k));
}

// The line of a screen row (1-based) made ready for writing; null outside the screen.
static videoline *rowline(int row)
{
    if (row < 1 || row > vscrn_rows)
        return nullptr;
    VscrnSnapLive();
    videoline *l = VscrnLineFromTop(row - 1);
    if (!l || !l->cells || !l->vt_char_attrs)
        return nullptr;
    if (l->width == 0) {
        fill(l->cells, VSCRN_LINECELLS, {' ', defaultattr});
        memset(l->vt_char_attrs, 0, VSCRN_LINECELLS);
        l->lineattr = 0;
        l->width = (uint8_t)vscrn_cols;
    }
    return l;
}

int isdwl(int row)
{
    videoline *l = row >= 1 && row <= vscrn_rows ? VscrnLineFromTop(row - 1) : nullptr;
    return l && (l->lineattr & 1);
}

int lastcol()
{
    return isdwl(wherey) ? vscrn_cols - 1 : vscrn_cols;
}

// --- scrolling ---

// The region scrolls up by n rows (into the scrollback when it starts at the top).
void vtscrollup(int n)
{
    int h = marginbot - margintop + 1;
    if (h < 1)
        return;
    VscrnScroll(VSCRN_UP, margintop - 1, marginbot - 1, clampi(n, 1, h), margintop == 1);
    vtmark();
}

void vtscrolldown(int n)
{
    int h = marginbot - margintop + 1;
    if (h < 1)
        return;
    VscrnScroll(VSCRN_DOWN, margintop - 1, marginbot - 1, clampi(n, 1, h), 0);
    vtmark();
}

// Down one row: the region scrolls at its bottom margin; below it the cursor stops at
// the last row.
static void linefeed()
{
    if (wherey == marginbot)
        vtscrollup(1);
    else if (wherey < vscrn_rows)
        wherey++;
}

void vtindex()
{
    if (wherey == marginbot)
        vtscrollup(1);
    else
        cursordown();
}

void vtrevindex()
{
    if (wherey == margintop)
        vtscrolldown(1);
    else
        cursorup();
}

void vtclearscreen()
{
    if (vscrn_rows > 0)
        VscrnScroll(VSCRN_UP, 0, vscrn_rows - 1, vscrn_rows, 1);
    vtmark();
}

// --- writing ---

void vtput(int c)
{
    if (printon && ctrlprint && !termdebug)
        return;
    if (c >= 0x20 || graphnext) {
        viocell cell = {(unsigned char)((rendition & VT_INVISIBLE) ? ' ' : c), attribute};
        if (insertmode && (tt_type == TT_VT102 || tt_type == TT_VT220) && wherex <= vscrn_cols)
            VscrnScrollRt(wherey - 1, wherex - 1, wherey - 1, vscrn_cols - 1, 1, cell);
        VscrnPutCell(wherey - 1, wherex - 1, cell, rendition);
        graphnext = 0;
        if (++wherex > vscrn_cols) {
            wherex = 1;
            linefeed();
        }
    } else if (c == BEL) {
        ringbell(1);
    } else if (c == BS) {
        // Moving back takes the pending wrap away, as a DEC terminal does.
        wrapnext = 0;
        if (wherex > 1)
            wherex--;
    } else if (c == LF) {
        linefeed();
    } else if (c == FF) {
        if (wherex < vscrn_cols)
            wherex++;
    } else if (c == CR) {
        wrapnext = 0;
        wherex = 1;
    }
    setcursor(wherex, wherey);
    vtmark();
}

void vtprintcheck(int c)
{
    if (printon && autoprint && !ctrlprint)
        hostprtline(wherey, c);
}

static void printcopy(int c)
{
    if (printcopying() && c != 27)
        fprintf(printfp, "%c", c);
}

void vtchar(int c)
{
    if (tt_type == TT_NONE) {
        vtput(c);
        return;
    }
    if (!screenout) {
        printcopy(c);
        return;
    }
    if (c < 0x20) {
        switch (c) {
        case ENQ:
            if (answerback)
                vtreplychars(answerbackmsg, 1);
            break;
        case BEL:
            ringbell(1);
            break;
        case BS:
        case CR:
            vtput(c);
            break;
        case HT:
            vttab();
            break;
        case FF:
            if (tt_type == TT_ANSI) {
                vtprintcheck(c);
                vtclearscreen();
                break;
            }
            [[fallthrough]];
        case LF:
        case VT:
            vtprintcheck(c);
            vtput(LF);
            break;
        case SO:
        case SI:
            if (tt_type != TT_ANSI) {
                gsetgl = c == SO ? 1 : 0;
                vtgen++;
            }
            break;
        default:
            break;
        }
        printcopy(c);
        return;
    }
    if (c == 0x7F)
        return;
    if (tt_type >= TT_VT100) {
        int set = gsetcur >= 0 && gsetcur < 4 ? (int)gsets[gsetcur].set : (int)GSET_UNKNOWN;
        if (set == FCS_BRITISH && termcsremote == 0 && c == '#') {
            c = 0x9C;
        } else if (set == GSET_DECGRAPH && c >= 0x5F && c <= 0x7E) {
            c = decgraph(c);
            graphnext = 1;
        }
    } else if (vt52graph && c >= 0x5F && c <= 0x7E) {
        c = decgraph(c);
        graphnext = 1;
    }
    int last = lastcol();
    if (wherex >= last && wrapnext) {
        vtprintcheck(LF);
        linefeed();
        wherex = 1;
        last = lastcol();
    }
    int dw = isdwl(wherey);
    if (wherex < last) {
        vtput(c);
        if (dw)
            vtput(' ');
        wrapnext = 0;
    } else {
        // The last column takes the character in place; the next one wraps first.
        viocell cell = {(unsigned char)((rendition & VT_INVISIBLE) ? ' ' : c), attribute};
        if (dw) {
            VscrnPutCell(wherey - 1, vscrn_cols - 2, cell, rendition);
            VscrnPutCell(wherey - 1, vscrn_cols - 1, {' ', attribute}, rendition);
        } else {
            VscrnPutCell(wherey - 1, wherex - 1, cell, rendition);
        }
        graphnext = 0;
        wrapnext = tt_wrap && !cols132;
        setcursor(wherex, wherey);
        vtmark();
    }
    printcopy(c);
}

// Whether plain characters may come as a run: nothing maps, copies or shifts them.
int vtrunok()
{
    if (tt_type == TT_NONE || termdebug || !screenout || insertmode || printon || graphnext ||
        (rendition & VT_INVISIBLE) || singleshift >= 0)
        return 0;
    if (tt_type < TT_VT100)
        return !vt52graph;
    const int slots[2] = {gsetgl, gsetgr};
    for (int slot : slots) {
        if (slot < 0 || slot > 3)
            return 0;
        int set = gsets[slot].set;
        if (set == GSET_DECGRAPH || (set == FCS_BRITISH && termcsremote == 0))
            return 0;
    }
    return 1;
}

// A run of plain characters goes straight into the cursor line's cells up to the last
// column; the last column, wrapping and double-width lines take the one-by-one way.
void vtrun(const unsigned char *s, int n)
{
    int i = 0;
    while (i < n) {
        videoline *l = rowline(wherey);
        int last = l && !(l->lineattr & 1) ? vscrn_cols : 0;
        if (wherex < 1 || wherex >= last) {
            vtchar(s[i++]);
            continue;
        }
        int k = last - wherex < n - i ? last - wherex : n - i;
        viocell *cell = l->cells + wherex - 1;
        const unsigned char a = attribute, r = rendition;
        for (int j = 0; j < k; j++)
            cell[j] = {s[i + j], a};
        memset(l->vt_char_attrs + wherex - 1, r, (size_t)k);
        i += k;
        wherex += k;
        wrapnext = 0;
    }
    setcursor(wherex, wherey);
    vtmark();
}

// --- the cursor ---

void cursorup()
{
    int top = originmode ? margintop : 1;
    if (wherey > top)
        wherey--;
    setcursor(wherex, wherey);
}

void cursordown()
{
    int bot = originmode ? marginbot : vscrn_rows;
    if (wherey < bot)
        wherey++;
    setcursor(wherex, wherey);
}

void cursorleft()
{
    if (wherex > 1)
        wherex--;
    setcursor(wherex, wherey);
}

void cursorright()
{
    if (wherex < lastcol())
        wherex++;
    setcursor(wherex, wherey);
}

// On to the next tab stop, at least one column, at most to the last; a double-width
// line counts its stops in pairs of columns.
void vttab()
{
    int last = lastcol();
    if (wherex >= last)
        return;
    if (isdwl(wherey)) {
        int pair = (wherex + 1) / 2, lastpair = (last + 1) / 2;
        do
            pair++;
        while (pair < lastpair && tabstops[pair] != 'T');
        wherex = clampi(2 * pair - 1, 1, last);
    } else {
        do
            wherex++;
        while (wherex < last && tabstops[wherex] != 'T');
    }
    setcursor(wherex, wherey);
    vtmark();
}

// --- erasing ---

// Columns from..to (1-based) of a row become blanks in defaultattr; selective erase
// spares protected cells.
static void blank(int row, int from, int to, bool selective)
{
    videoline *l = rowline(row);
    if (!l)
        return;
    // Cells beyond the line's width and the screen's are blank already.
    int edge = l->width > vscrn_cols ? l->width : vscrn_cols;
    from = clampi(from, 1, VSCRN_LINECELLS + 1);
    to = clampi(to, 0, edge < VSCRN_LINECELLS ? edge : VSCRN_LINECELLS);
    if (!selective) {
        fill(l->cells + from - 1, to - from + 1, {' ', defaultattr});
        if (to >= from)
            memset(l->vt_char_attrs + from - 1, 0, (size_t)(to - from + 1));
    } else {
        for (int i = from - 1; i < to; i++)
            if (!(l->vt_char_attrs[i] & VT_PROTECTED)) {
                l->cells[i] = {' ', defaultattr};
                l->vt_char_attrs[i] = 0;
            }
    }
    vtmark();
}

static void singlewidth(int row)
{
    videoline *l = rowline(row);
    if (l)
        l->lineattr = 0;
}

// The erases by range; the selective ones spare protected cells and line sizes.
static void erasebos(bool selective)
{
    for (int r = 1; r < wherey && r <= vscrn_rows; r++) {
        blank(r, 1, VSCRN_LINECELLS, selective);
        if (!selective)
            singlewidth(r);
    }
    blank(wherey, 1, wherex - 1, selective);
}

// From the cursor: at home the whole screen goes into the scrollback instead.
static void eraseeos(bool selective)
{
    if (wherex == 1 && wherey == 1) {
        vtclearscreen();
        return;
    }
    for (int r = wherey; r <= vscrn_rows; r++) {
        blank(r, r == wherey ? wherex : 1, VSCRN_LINECELLS, selective);
        if (!selective)
            singlewidth(r);
    }
}

void clreol() { blank(wherey, wherex, VSCRN_LINECELLS, false); }
void clrbol() { blank(wherey, 1, wherex - 1, false); }
void clrline() { blank(wherey, 1, VSCRN_LINECELLS, false); }
void clrbos() { erasebos(false); }
void clreos() { eraseeos(false); }
void selclreol() { blank(wherey, wherex, VSCRN_LINECELLS, true); }
void selclrbol() { blank(wherey, 1, wherex - 1, true); }
void selclrline() { blank(wherey, 1, VSCRN_LINECELLS, true); }
void selclrbos() { erasebos(true); }
void selclreos() { eraseeos(true); }

// The screen goes into the scrollback; its protected cells come back where they were.
void selclrscreen()
{
    vtclearscreen();
    for (int r = 1; r <= vscrn_rows; r++) {
        videoline *old = VscrnLineFromTop(r - 1 - vscrn_rows);
        videoline *l = rowline(r);
        if (!old || !l || !old->cells || !old->vt_char_attrs || old->width == 0)
            continue;
        for (int i = 0; i < VSCRN_LINECELLS; i++)
            if (old->vt_char_attrs[i] & VT_PROTECTED) {
                l->cells[i] = old->cells[i];
                l->vt_char_attrs[i] = old->vt_char_attrs[i];
            }
    }
}

// --- inserting and deleting ---

// The count of characters from the cursor: doubled on a double-width line, at most to
// the end of the row.
static int charcount(int n)
{
    int room = vscrn_cols - wherex + 1;
    if (room < 1)
        return 0;
    n = clampi(n, 1, room);
    if (isdwl(wherey))
        n = clampi(2 * n, 1, room);
    return n;
}

void vterasechars(int n)
{
    int k = charcount(n);
    videoline *l = rowline(wherey);
    if (!l || k < 1)
        return;
    for (int i = wherex - 1; i < wherex - 1 + k; i++)
        l->cells[i] = {' ', attribute};
    vtmark();
}

void vtinschars(int n)
{
    int k = charcount(n);
    if (k > 0)
        VscrnScrollRt(wherey - 1, wherex - 1, wherey - 1, vscrn_cols - 1, k, {' ', attribute});
    vtmark();
}

void vtdelchars(int n)
{
    int k = charcount(n);
    if (k > 0)
        VscrnScrollLf(wherey - 1, wherex - 1, wherey - 1, vscrn_cols - 1, k, {' ', attribute});
    vtmark();
}

// Lines inside the scrolling region only; the count stops at the region's end.
void vtinslines(int n)
{
    if (wherey < margintop || wherey > marginbot)
        return;
    VscrnScroll(VSCRN_DOWN, wherey - 1, marginbot - 1, clampi(n, 1, marginbot - wherey + 1), 0);
    vtmark();
}

void vtdellines(int n)
{
    if (wherey < margintop || wherey > marginbot)
        return;
    VscrnScroll(VSCRN_UP, wherey - 1, marginbot - 1, clampi(n, 1, marginbot - wherey + 1), 0);
    vtmark();
}

// --- DECALN, line sizes, save and restore ---

void vtalign()
{
    for (int r = 1; r <= vscrn_rows; r++) {
        videoline *l = rowline(r);
        if (!l)
            continue;
        for (int i = 0; i < vscrn_cols; i++) {
            l->cells[i] = {'E', 0x07};
            l->vt_char_attrs[i] = 0;
        }
        l->lineattr = 0;
    }
    margintop = 1;
    marginbot = vscrn_rows;
    setcursor(1, 1);
    vtmark();
}

void setdwl(int kind)
{
    videoline *l = rowline(wherey);
    if (!l)
        return;
    int was = l->lineattr & 1, now = kind & 1, half = vscrn_cols / 2;
    if (!was && now) {
        for (int i = half - 1; i >= 0; i--) {
            viocell c = l->cells[i];
            uint8_t r = l->vt_char_attrs[i];
            l->cells[2 * i] = c;
            l->vt_char_attrs[2 * i] = r;
            l->cells[2 * i + 1] = {' ', c.a};
            l->vt_char_attrs[2 * i + 1] = 0;
        }
        wherex = 2 * wherex - 1;
    } else if (was && !now) {
        for (int i = 0; i < half; i++) {
            l->cells[i] = l->cells[2 * i];
            l->vt_char_attrs[i] = l->vt_char_attrs[2 * i];
        }
        for (int i = half; i < vscrn_cols; i++) {
            l->cells[i] = {' ', defaultattr};
            l->vt_char_attrs[i] = 0;
        }
        wherex = (wherex - 1) / 2 + 1;
    }
    l->lineattr = (uint8_t)kind;
    wherex = clampi(wherex, 1, vscrn_cols - 1);
    setcursor(wherex, wherey);
    vtmark();
}

void savecursor(int full)
{
    saved.row = wherey;
    saved.col = wherex;
    cursaved = 1;
    if (full) {
        saved.attr = attribute;
        saved.rend = rendition;
        saved.origin = originmode;
        saved.scs[0] = scsfinal[0];
        saved.scs[1] = scsfinal[1];
    }
}

void restorecursor(int full)
{
    if (!cursaved) {
        setcursor(1, originmode ? margintop : 1);
        return;
    }
    if (full) {
        attribute = saved.attr;
        rendition = saved.rend;
        originmode = saved.origin;
        scsfinal[0] = saved.scs[0];
        scsfinal[1] = saved.scs[1];
    }
    wrapnext = 0;
    setcursor(clampi(saved.col, 1, vscrn_cols), clampi(saved.row, 1, vscrn_rows));
}

// --- 80 and 132 columns ---

void vtsetcols(int to132)
{
    cols132 = to132;
    updmtx_request(-1);
    killcursor();
    if (to132)
        setcols132();
    else
        setcols80();
    if (tn_nawsok)
        tn_sendnaws();
    setborder();
    newcursor();
    updmtx_release();
    // The new screen starts clear, with the whole of it the region, the cursor home.
    margintop = 1;
    marginbot = vscrn_rows;
    wrapnext = 0;
    setcursor(1, 1);
    vtclearscreen();
    statusline();
}
