// The virtual screen: one ring of lines for the scrollback and the live screen.
#include "term/vscrn.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cmd/log.h"
#include "platform/thread.h"
#include "sys/alarm.h"
#include "sys/console.h"
#include "term/connect.h"
#include "term/emulator.h"
#include "term/keys.h"
#include "term/markmode.h"
#include "term/screenmode.h"
#include "term/scrollback.h"
#include "term/updater.h"

// Stores the terminal's lines in a circular array and gives out its rows for writing, scrolling,
// marking and drawing. The positions are ring indexes: beg is the oldest line, top the first live
// row, end the newest line. Scrolling with save moves top and end forward instead of copying text,
// and reuses the oldest lines once the ring is full. VscrnSetBufferSize() has to allocate the ring
// first; with linecount 0 there is no line to work on. The screen mutex guards changes the updater
// must not see half done, and VscrnIsDirty() asks for a repaint.
vscrnrec vscrn = {0, nullptr, 0, 0, 0, 0, {0, 0}, nullptr, -1, -1};
int vscrn_rows = 0;
int vscrn_cols = 0;

// The two blocks the lines' storage is carved from, one slot more than lines.
static viocell *cellblock;
static uint8_t *rendblock;
static long lastrequest;

static long ringmod(long n)
{
    long lc = (long)vscrn.linecount;
    if (lc == 0)
        return 0;
    // C++ remainders keep the sign of n, so -1 in a ring of 10 stays -1 and needs 10 added to
    // reach 9.
    n %= lc;
    return n < 0 ? n + lc : n;
}

// Distance of a ring index from the oldest line.
static uint32_t fromstart(long i)
{
    return (uint32_t)ringmod(i - (long)vscrn.beg);
}

long VscrnGetLinecount() { return vscrn.linecount; }
uint32_t VscrnGetBeg() { return vscrn.beg; }
uint32_t VscrnGetTop() { return vscrn.top; }
uint32_t VscrnGetScrolltop() { return vscrn.scrolltop; }
uint32_t VscrnGetEnd() { return vscrn.end; }
vscrnpos *VscrnGetCurPos() { return &vscrn.cursor; }

void VscrnSetCurPos(int x, int y)
{
    if (vscrn_cols <= 0 || vscrn_rows <= 0)
        return;
    // Positions wrap instead of being refused: on 80 columns, 80 becomes 0 and -1 becomes 79.
    x %= vscrn_cols;
    y %= vscrn_rows;
    vscrn.cursor.x = (uint16_t)(x < 0 ? x + vscrn_cols : x);
    vscrn.cursor.y = (uint16_t)(y < 0 ? y + vscrn_rows : y);
}

videoline *VscrnLineFromTop(int row)
{
    if (!vscrn.linecount)
        return nullptr;
    return &vscrn.lines[ringmod((long)vscrn.top + row)];
}

int VscrnGetWidth(int row)
{
    videoline *l = VscrnLineFromTop(row);
    return l ? l->width : 0;
}

int VscrnGetLineAttr(int row)
{
    videoline *l = VscrnLineFromTop(row);
    return l ? l->lineattr : 0;
}

viocell *VscrnGetCells(int row)
{
    videoline *l = VscrnLineFromTop(row);
    return l ? l->cells : nullptr;
}

viocell *VscrnGetCell(int col, int row)
{
    viocell *c = VscrnGetCells(row);
    return c && col >= 0 && col < VSCRN_LINECELLS ? &c[col] : nullptr;
}

int VscrnGetVtAttr(int col, int row)
{
    videoline *l = VscrnLineFromTop(row);
    if (!l || !l->vt_char_attrs || col < 0 || col >= VSCRN_LINECELLS)
        return 0;
    return l->vt_char_attrs[col];
}

static long setindex(uint32_t *field, long n)
{
    scrmtx_request(-1);
    *field = (uint32_t)ringmod(n);
    long v = *field;
    scrmtx_release();
    return v;
}

long VscrnSetBeg(long n) { return setindex(&vscrn.beg, n); }
long VscrnSetTop(long n) { return setindex(&vscrn.top, n); }
long VscrnSetScrolltop(long n) { return setindex(&vscrn.scrolltop, n); }
long VscrnSetEnd(long n) { return setindex(&vscrn.end, n); }

// Moves a first-shown line by n within the lines kept: from the oldest to the last full screen.
static long moveindex(uint32_t *field, long n)
{
    if (!vscrn.linecount)
        return -1;
    long lc = vscrn.linecount, beg = vscrn.beg, end = vscrn.end, idx = *field;
    // Unwrapped to a straight line for the comparison. With 10 lines, beg 4, end 3 and 4 rows, end
    // becomes 13 and the last allowed top is 10, which is stored as index 0.
    if (end < beg) {
        end += lc;
        if (idx < beg)
            idx += lc;
    }
    long moved = idx + n;
    // A move that goes too far is refused whole, not cut short; -1 tells the caller and the index
    // stays.
    if (moved < beg || moved > end - vscrn_rows + 1)
        return -1;
    scrmtx_request(-1);
    *field = (uint32_t)ringmod(moved);
    long v = *field;
    scrmtx_release();
    return v;
}

long VscrnMoveTop(long n)
{
    return moveindex(&vscrn.top, n);
}

long VscrnMoveScrolltop(long n)
{
    // Outside the scrolled view scrolltop may be stale, so the move starts from the live top.
    if (!scrolledback)
        vscrn.scrolltop = vscrn.top;
    return moveindex(&vscrn.scrolltop, n);
}

static void blankline(videoline *l, viocell blank)
{
    l->width = (uint8_t)vscrn_cols;
    l->lineattr = 0;
    // Every line the host scrolls in is blanked: a few doubling block copies, not 255 stores.
    l->cells[0] = blank;
    // Copies 1, 2, 4 cells and so on; each copy is no longer than what is already filled, so
    // source and target do not overlap, and the last is cut to the space left.
    for (int n = 1; n < VSCRN_LINECELLS; n *= 2)
        memcpy(&l->cells[n], l->cells,
               sizeof(viocell) * (size_t)(n < VSCRN_LINECELLS - n ? n : VSCRN_LINECELLS - n));
    memset(l->vt_char_attrs, 0, VSCRN_LINECELLS);
}

// In overwrite roll mode the view is the live screen itself, moved back over older lines:
// what the host writes brings it back to the end first, so the lines kept are never written
// over. The status line follows when the keyboard handler takes the queued way back.
void VscrnSnapLive()
{
    if (tt_roll != 0 || !scrollbackon || markstate || !vscrn.linecount || vscrn_rows <= 0)
        return;
    if (ringmod((long)vscrn.top + vscrn_rows - 1) == (long)vscrn.end)
        return;
    scrmtx_request(-1);
    vscrn.top = (uint32_t)ringmod((long)vscrn.end - vscrn_rows + 1);
    scrmtx_release();
    // The flag keeps a burst of output from queueing the verb again while one is pending.
    if (!scrollendqueued) {
        scrollendqueued = 1;
        putkverb(K_ENDSCN);
    }
}

int VscrnPutCell(int row, int col, viocell cell, int rend)
{
    VscrnSnapLive();
    if (row < 0 || row >= vscrn_rows)
        return VIO_BADROW;
    if (col < 0 || col >= vscrn_cols)
        return VIO_BADCOL;
    videoline *l = VscrnLineFromTop(row);
    if (!l || !l->cells)
        return 0;
    // Width 0 is what a new line starts with; it is blanked in full so its other cells have a
    // proper attribute.
    if (l->width == 0)
        blankline(l, {' ', defaultattr});
    l->cells[col] = cell;
    // The rendition flags are kept as the emulator gave them: selective erase reads 0x20.
    l->vt_char_attrs[col] = (uint8_t)rend;
    return 0;
}

static int shiftcheck(int top, int left, int bottom, int right)
{
    if (bottom > vscrn_rows - 1 || bottom < top || top < 0)
        return VIO_BADROW;
    if (right > vscrn_cols - 1 || right < left || left < 0)
        return VIO_BADCOL;
    return 0;
}

// Moves cells sideways in each row and fills the gap. For columns 10 to 19 and count 3, a right
// shift moves 10-16 to 13-19 and fills 10-12; a left shift moves 13-19 to 10-16 and fills 17-19. A
// count above the span fills the whole span.
static int shift(int top, int left, int bottom, int right, int count, viocell fill, int dir)
{
    if (count == 0)
        return 0;
    int rc = shiftcheck(top, left, bottom, right);
    if (rc)
        return rc;
    int span = right - left + 1;
    if (count > span)
        count = span;
    VscrnSnapLive();
    scrmtx_request(-1);
    for (int r = top; r <= bottom && vscrn.linecount; r++) {
        videoline *l = VscrnLineFromTop(r);
        if (!l->cells)
            continue;
        if (l->width == 0)
            blankline(l, {' ', defaultattr});
        int from = dir > 0 ? left : left + count, to = dir > 0 ? left + count : left;
        memmove(&l->cells[to], &l->cells[from], (size_t)(span - count) * sizeof(viocell));
        memmove(&l->vt_char_attrs[to], &l->vt_char_attrs[from], (size_t)(span - count));
        int gap = dir > 0 ? left : right - count + 1;
        for (int i = 0; i < count; i++) {
            l->cells[gap + i] = fill;
            l->vt_char_attrs[gap + i] = 0;
        }
    }
    scrmtx_release();
    return 0;
}

int VscrnScrollRt(int top, int left, int bottom, int right, int count, viocell fill)
{
    return shift(top, left, bottom, right, count, fill, 1);
}

int VscrnScrollLf(int top, int left, int bottom, int right, int count, viocell fill)
{
    return shift(top, left, bottom, right, count, fill, -1);
}

static void swaplines(int a, int b)
{
    // Swaps the line records, storage pointers and all, so no cell is copied; afterwards a line's
    // storage slot need not match its index.
    videoline *la = VscrnLineFromTop(a), *lb = VscrnLineFromTop(b);
    videoline t = *la;
    *la = *lb;
    *lb = t;
}

// Blanks n lines from base + first, stopping at a line without storage. The separate base lets a
// saving scroll clear the lines below the screen before top moves.
static bool blankrows(long first, long n, viocell blank, long base)
{
    for (long i = 0; i < n; i++) {
        videoline *l = &vscrn.lines[ringmod(base + first + i)];
        if (!l->cells) {
            debug(F100, "VscrnScroll to buffer - line->cells = NULL", "", 0);
            return false;
        }
        if (!l->vt_char_attrs) {
            debug(F100, "VscrnScroll to buffer - line->vt_char_attrs = NULL", "", 0);
            return false;
        }
        blankline(l, blank);
    }
    return true;
}

static bool bufferfull()
{
    return (vscrn.end + 1) % vscrn.linecount == vscrn.beg;
}

// Up with save advances the screen along the ring, so text leaving the top stays as scrollback;
// plain up and down swap lines inside the region. The rows that come free are blanked. The
// function calls itself with the mutex held, so that mutex must allow a second request by its
// holder.
int VscrnScroll(int dir, int top, int bottom, int count, int save)
{
    if (scrupdmode == 1)
        sleep_msecs(1);
    VscrnSnapLive();
    if (scrmtx_request(-1) != 0)
        return 1;
    if (!vscrn.linecount || vscrn_rows <= 0 || count <= 0 || top < 0 || bottom >= vscrn_rows ||
        top > bottom)
        return scrmtx_release();
    const viocell blank = {' ', defaultattr};
    const long lc = vscrn.linecount;

    if (dir == VSCRN_UP && save) {
        if (top != 0) {
            debug(F101, "WARNING scroll: savetobuffer but topmargin not zero", "", top);
            top = 0;
        }
        // Output waits while the user reads the oldest lines of a full buffer, but never
        // past the end of the session.
        while (scrolledback && vscrn.scrolltop == vscrn.beg && bufferfull() && isconactive()) {
            // The mutex is let go during the sleep, otherwise the view could not move and free
            // this loop. The indexes are read only after it, as they may have changed.
            scrmtx_release();
            sleep_msecs(1000);
            scrmtx_request(-1);
        }
        long beg = vscrn.beg, end = vscrn.end, t = vscrn.top;
        if (end < beg)
            end += lc;
        if (t < beg)
            t += lc;
        long newend = t + count + vscrn_rows - 1;
        if (end < newend) {
            vscrn.end = (uint32_t)ringmod(newend);
            // The start moves only once the ring is full: with 1000 lines and beg 0, newend 998
            // leaves beg alone, 999 wraps it to 0 again and 1000 makes it 1. From then on beg
            // stays one line past end.
            if (beg > 0 || newend >= lc - 1)
                vscrn.beg = (uint32_t)ringmod(newend + 1);
        }
        long oldtop = vscrn.top;
        blankrows(vscrn_rows, count, blank, oldtop);
        vscrn.top = (uint32_t)ringmod(oldtop + count);
        if (bottom != vscrn_rows - 1) {
            int n = count <= bottom ? count : bottom + 1;
            // Puts the rows below the region back in place. With 24 rows, bottom 20 and count 1,
            // old rows 21-23 now show at 20-22; scrolling 20-23 down by one returns them and
            // leaves the blank at row 20.
            VscrnScroll(VSCRN_DOWN, bottom - n + 1, vscrn_rows - 1, n, 0);
        }
    } else if (dir == VSCRN_UP) {
        if (count > bottom - top + 1)
            count = bottom - top + 1;
        // Runs from the top so that each swap finds its source row still untouched; the downward
        // scroll runs from the bottom for the same reason.
        for (int a = top; a <= bottom - count; a++)
            swaplines(a, a + count);
        blankrows(bottom - count + 1, count, blank, vscrn.top);
    } else if (dir == VSCRN_DOWN) {
        if (count > bottom - top + 1)
            count = bottom - top + 1;
        for (int b = bottom; b >= top + count; b--)
            swaplines(b, b - count);
        blankrows(top, count, blank, vscrn.top);
    }

    return scrmtx_release();
}

static void freering()
{
    free(vscrn.popup);
    free(vscrn.lines);
    free(cellblock);
    free(rendblock);
    cellblock = nullptr;
    rendblock = nullptr;
    // The record is reset as well, so no freed pointer stays behind and linecount 0 shows that
    // there is no ring.
    vscrn = vscrnrec{0, nullptr, 0, 0, 0, 0, {0, 0}, nullptr, -1, -1};
}

static void initline(videoline *l, long slot, viocell *cells, uint8_t *rend)
{
    l->width = 0;
    l->cells = cells + slot * VSCRN_LINECELLS;
    l->vt_char_attrs = rend + slot * VSCRN_LINECELLS;
    l->lineattr = 0;
    l->markbeg = l->markshowend = l->markend = -1;
}

// One ring's three blocks: n lines, and storage for one line more than that.
static bool allocring(long n, videoline **lines, viocell **cells, uint8_t **rend)
{
    *lines = (videoline *)calloc((size_t)n, sizeof(videoline));
    *cells = (viocell *)calloc((size_t)(n + 1) * VSCRN_LINECELLS, sizeof(viocell));
    *rend = (uint8_t *)calloc((size_t)(n + 1) * VSCRN_LINECELLS, 1);
    if (*lines && *cells && *rend)
        return true;
    free(*lines);
    free(*cells);
    free(*rend);
    return false;
}

// The fresh ring: nothing in it yet but the live screen's lines.
static int freshring(long n)
{
    debug(F101, "VscrnSetBufferSize malloc size", "", (long)(n * sizeof(videoline)));
    videoline *lines;
    viocell *cells;
    uint8_t *rend;
    if (!allocring(n, &lines, &cells, &rend))
        return 0;
    for (long i = 0; i < n; i++)
        initline(&lines[i], i, cells, rend);
    free(vscrn.popup);
    uint32_t end = (uint32_t)((tt_rows > 0 ? tt_rows - 1 : 0) % n);
    vscrn = vscrnrec{(uint32_t)n, lines, 0, 0, 0, end, {0, 0}, nullptr, -1, -1};
    cellblock = cells;
    rendblock = rend;
    return 1;
}

// Growth keeps every line, the oldest first, and the live screen where it was.
static void growring(long n)
{
    long old = vscrn.linecount;
    videoline *lines;
    viocell *cells;
    uint8_t *rend;
    if (!allocring(n, &lines, &cells, &rend))
        return;
    memcpy(cells, cellblock, (size_t)(old + 1) * VSCRN_LINECELLS * sizeof(viocell));
    memcpy(rend, rendblock, (size_t)(old + 1) * VSCRN_LINECELLS);
    for (long i = 0; i < old; i++) {
        const videoline &o = vscrn.lines[(vscrn.beg + i) % old];
        videoline &l = lines[i];
        l.width = o.width;
        l.lineattr = o.lineattr;
        // Pointers are rebased by their offset in the old block, because scrolling has swapped the
        // lines' storage around.
        l.cells = o.cells ? cells + (o.cells - cellblock) : nullptr;
        l.vt_char_attrs = o.vt_char_attrs ? rend + (o.vt_char_attrs - rendblock) : nullptr;
        l.markbeg = l.markshowend = l.markend = -1;
    }
    // Added lines skip slot old, which may be in use: a ring that has grown before already starts
    // its added lines one slot on. Slot n is then the last, which is why storage for n + 1 is
    // allocated.
    for (long i = old; i < n; i++)
        initline(&lines[i], i + 1, cells, rend);
    // The new top is counted from the old start, before that start is reset.
    long top = ((long)vscrn.top - (long)vscrn.beg + old) % old;
    free(vscrn.lines);
    free(cellblock);
    free(rendblock);
    vscrn.lines = lines;
    cellblock = cells;
    rendblock = rend;
    vscrn.beg = 0;
    vscrn.scrolltop = 0;
    vscrn.top = (uint32_t)top;
    vscrn.end = (uint32_t)((top + (tt_rows > 0 ? tt_rows : 1) - 1) % n);
    vscrn.marktop = vscrn.markbot = -1;
    vscrn.linecount = (uint32_t)n;
}

int VscrnSetBufferSize(long n)
{
    debug(F101, "SetBufferSize", "", n);
    debug(F101, "SetBufferSize linecount", "", vscrn.linecount);
    if (n < 0)
        return 0;
    scrmtx_request(-1);
    int fresh = 0;
    // A smaller request throws the text away and builds a fresh ring, where a larger one keeps it.
    // A request for 0 leaves no ring.
    if (n < lastrequest)
        freering();
    if (n != (long)vscrn.linecount) {
        if (vscrn.linecount == 0)
            fresh = freshring(n);
        else
            growring(n);
    }
    lastrequest = n;
    scrmtx_release();
    debug(F101, "SetBufferSize linecount", "", vscrn.linecount);
    debug(F111, "SetBufferSize lines", vscrn.lines ? "allocated" : "Null", 0);
    debug(F101, "SetBufferSize beg", "", vscrn.beg);
    debug(F101, "SetBufferSize top", "", vscrn.top);
    debug(F101, "SetBufferSize end", "", vscrn.end);
    debug(F101, "SetBufferSize cursor.x", "", vscrn.cursor.x);
    debug(F101, "SetBufferSize cursor.y", "", vscrn.cursor.y);
    return fresh;
}

// --- marks ---

static void showend(videoline *l)
{
    int e = l->markend;
    // Trailing blanks are not shown as marked: a mark from 5 to 20 over text ending at 12 shows to
    // 12, and an all-blank mark gives -1. markend keeps the real end.
    while (e >= 0 && e >= l->markbeg && l->cells[e].c == ' ')
        e--;
    l->markshowend = (int16_t)(e < l->markbeg ? -1 : e);
}

static bool validline(long line)
{
    return vscrn.linecount && line >= 0 && line < (long)vscrn.linecount;
}

int VscrnIsLineMarked(long line)
{
    if (vscrn.marktop < 0 || vscrn.markbot < 0)
        return 0;
    if (vscrn.marktop <= vscrn.markbot)
        return line >= vscrn.marktop && line <= vscrn.markbot;
    // The range wraps past the ring's end: marktop 8 and markbot 1 of 10 lines cover 8, 9, 0 and
    // 1.
    return line >= vscrn.marktop || line <= vscrn.markbot;
}

// Extends the marked range to this line, comparing ages by distance from the oldest line. A line
// that becomes the new first or last takes the given columns; one already inside the range only
// has its span widened, so 5-10 marked again with 8-15 becomes 5-15.
void VscrnMark(long line, int x1, int x2)
{
    if (x1 < 0 || x2 < 0 || !validline(line))
        return;
    videoline *l = &vscrn.lines[line];
    if (x2 > l->width - 1)
        x2 = l->width - 1;
    if (vscrn.marktop < 0) {
        vscrn.marktop = vscrn.markbot = (int32_t)line;
        l->markbeg = (int16_t)x1;
        l->markend = (int16_t)x2;
    } else if (fromstart(line) < fromstart(vscrn.marktop)) {
        vscrn.marktop = (int32_t)line;
        l->markbeg = (int16_t)x1;
        l->markend = (int16_t)x2;
    } else if (fromstart(line) > fromstart(vscrn.markbot)) {
        vscrn.markbot = (int32_t)line;
        l->markbeg = (int16_t)x1;
        l->markend = (int16_t)x2;
    } else {
        if (l->markbeg == -1 || l->markbeg > x1)
            l->markbeg = (int16_t)x1;
        if (l->markend == -1 || l->markend < x2)
            l->markend = (int16_t)x2;
    }
    showend(l);
}

void VscrnUnmark(long line, int x1, int x2)
{
    if (x1 < 0 || x2 < 0 || !validline(line))
        return;
    videoline *l = &vscrn.lines[line];
    // Cuts one end of the span: 5-20 less 0-10 leaves 11-20, and less 15-30 leaves 5-14. A cut
    // strictly inside changes nothing, as a line holds one span.
    if (VscrnIsLineMarked(line) && l->markbeg >= 0) {
        if (l->markbeg >= x1 && l->markend <= x2)
            l->markbeg = l->markshowend = l->markend = -1;
        else if (l->markbeg >= x1 && l->markbeg <= x2 && l->markend > x2)
            l->markbeg = (int16_t)(x2 + 1);
        else if (l->markbeg < x1 && l->markend >= x1 && l->markend <= x2)
            l->markend = (int16_t)(x1 - 1);
    }
    bool empty = l->markbeg == -1;
    if (line == vscrn.marktop && line == vscrn.markbot && empty)
        vscrn.marktop = vscrn.markbot = -1;
    else if (line == vscrn.marktop && empty)
        vscrn.marktop = (int32_t)ringmod(line + 1);
    else if (line == vscrn.markbot && empty)
        vscrn.markbot = (int32_t)ringmod(line - 1);
    if (l->markbeg >= 0)
        showend(l);
}

void VscrnUnmarkAll()
{
    if (vscrn.marktop >= 0 && vscrn.markbot >= 0 && vscrn.linecount) {
        for (long i = vscrn.marktop;; i = ringmod(i + 1)) {
            videoline *l = &vscrn.lines[i];
            l->markbeg = l->markshowend = l->markend = -1;
            if (i == vscrn.markbot)
                break;
        }
    }
    vscrn.marktop = vscrn.markbot = -1;
}

// --- popup ---

void VscrnSetPopup(popupbox *box)
{
    scrmtx_request(-1);
    // The record owns the box, which must therefore be storage that free() accepts; the mutex
    // keeps the updater from drawing one that is being freed.
    free(vscrn.popup);
    vscrn.popup = box;
    scrmtx_release();
    VscrnIsDirty();
}

void VscrnResetPopup()
{
    scrmtx_request(-1);
    free(vscrn.popup);
    vscrn.popup = nullptr;
    scrmtx_release();
    VscrnIsDirty();
}

void VscrnIsDirty()
{
    // The acquire pairs with the updater's release store. A handle read just before the updater
    // ends can still be posted, since the event itself is not destroyed.
    hev h = __atomic_load_n(&hev_vscrn_dirty, __ATOMIC_ACQUIRE);
    if (h)
        event_post(h);
}

// --- clearing and showing ---

void clearvscrn()
{
    if (!vscrn.linecount)
        return;
    scrmtx_request(-1);
    for (int r = 0; r < vscrn_rows; r++) {
        videoline *l = VscrnLineFromTop(r);
        if (l->cells && l->vt_char_attrs)
            blankline(l, {' ', attribute});
    }
    scrmtx_release();
    setcursor(1, 1);
    if (isconactive()) {
        VscrnIsDirty();
    } else {
        conscreen.x = 1;
        conscreen.y = 1;
    }
}

void resetvscrn()
{
    if (!vscrn.linecount)
        return;
    // Rebuilt, not resized: a resize to the same size would keep everything.
    long n = vscrn.linecount;
    scrmtx_request(-1);
    freering();
    // Cleared so the call below is not taken for a smaller request; linecount 0 then sends it to
    // freshring().
    lastrequest = 0;
    scrmtx_release();
    VscrnSetBufferSize(n);
    scrollbackon = 0;
    scrolledback = 0;
    cursoron = 0;
    clearvscrn();
}

// The positions are ring indexes, not screen rows; -1 for the mark lines means nothing is marked.
void showvscrn()
{
    printf("\nVirtual Screen settings:\n");
    printf("  linecount: %d\n", (int)vscrn.linecount);
    printf("      lines: %s\n", vscrn.lines ? "allocated" : "Null");
    printf("        beg: %d\n", (int)vscrn.beg);
    printf("        top: %d\n", (int)vscrn.top);
    printf("  scrolltop: %d\n", (int)vscrn.scrolltop);
    printf("        end: %d\n", (int)vscrn.end);
    printf("     cursor: %d,%d\n", vscrn.cursor.x, vscrn.cursor.y);
    printf("      popup: %s\n", vscrn.popup ? "yes" : "no");
    printf("    marktop: %d\n", (int)vscrn.marktop);
    printf("    markbot: %d\n", (int)vscrn.markbot);
    printf("\n");
}
