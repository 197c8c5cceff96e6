// The screen updater thread: composes the terminal screen from the virtual screen and
// draws it, at most once per update interval in fast mode.
#include "term/updater.h"

#include <cstdlib>

#include "cmd/log.h"
#include "cmd/settings.h"
#include "platform/clock.h"
#include "platform/thread.h"
#include "platform/video.h"
#include "sys/alarm.h"
#include "term/connect.h"
#include "term/emulator.h"
#include "term/markmode.h"
#include "term/mouse.h"
#include "term/ringbell.h"
#include "term/screenmode.h"
#include "term/scrollback.h"
#include "term/status.h"
#include "term/vscrn.h"

// Turns the ring of lines into one flat cell buffer and writes it to the screen in a single call.
// TermScrnUpd() sleeps on the dirty event, paces itself and calls pass(), which composes under the
// screen mutex, adds the status row and then draws under the update mutex. The two mutexes are
// taken one after the other, not nested, so a blocked display does not stop writers of the virtual
// screen. The buffer belongs to the updater thread alone and needs no lock.
#define RESIZECHECK_MS 500

hev hev_vscrn_dirty = nullptr;
long updpasses = 0;

// Writers may still post after a session's updater has gone: the event outlives
// every session, and only the published handle comes and goes.
static hev dirtyev;

static viocell *comp;
static size_t compcells;

void setupdfast()
{
    scrupdmode = 0;
}

void setupdsmooth()
{
    scrupdmode = 1;
}

static bool fitbuffer(size_t cells)
{
    if (cells <= compcells)
        return true;
    // The result goes to a temporary, so on failure the old block and its size stay valid and the
    // pass is skipped.
    void *p = realloc(comp, cells * sizeof *comp);
    if (!p)
        return false;
    comp = (viocell *)p;
    compcells = cells;
    return true;
}

static unsigned char swapped(unsigned char a)
{
    // Exchanges the low three bits of both halves and drops bits 0x08 and 0x80: 0x17 becomes 0x71.
    return (unsigned char)(((a & 0x07) << 4) | ((a & 0x70) >> 4));
}

// Rows 0 .. rows-1 from the virtual screen; the caller holds its mutex.
static void compose(const vscrnrec &v, int rows, int cols)
{
    const viocell blank = {' ', defaultattr};
    uint32_t s = (markstate == 2 || scrolledback) ? v.scrolltop : v.top;
    for (int y = 0; y < rows; y++) {
        viocell *dst = comp + (size_t)y * cols;
        if (!v.linecount) {
            for (int x = 0; x < cols; x++)
                dst[x] = blank;
            continue;
        }
        // The sum is made in 64 bits so it cannot wrap before the modulo; start 998 of 1000 lines
        // plus row 5 gives index 3.
        uint32_t idx = (uint32_t)(((uint64_t)y + s) % v.linecount);
        const videoline &l = v.lines[idx];
        if (!l.cells || l.width == 0) {
            for (int x = 0; x < cols; x++)
                dst[x] = blank;
            continue;
        }
        bool marked = markstate && VscrnIsLineMarked(idx) && l.markshowend != -1;
        for (int x = 0; x < cols; x++) {
            viocell c = x < VSCRN_LINECELLS ? l.cells[x] : blank;
            // A mark takes precedence over the bell's flash.
            if (marked && x >= l.markbeg && x <= l.markshowend)
                c.a = (unsigned char)colorselect;
            else if (bellflash)
                c.a = swapped(c.a);
            dst[x] = c;
        }
    }
    if (v.popup && v.popup->width > 0) {
        const popupbox &b = *v.popup;
        // Centred; a box wider than the screen gets a negative left edge, which the tests below
        // clip.
        int left = (cols - b.width) / 2, top = (rows - b.height) / 2;
        for (int y = top; y < top + b.height; y++) {
            if (y < 0 || y >= rows || y - top >= POPUP_ROWS)
                continue;
            for (int i = 0; i < b.width && i < VSCRN_LINECELLS; i++) {
                int x = left + i;
                if (x < 0 || x >= cols)
                    continue;
                comp[(size_t)y * cols + x] = {(unsigned char)b.text[y - top][i], b.attr};
            }
        }
    }
}

static void statusrow(int rows, int cols)
{
    const char *st = mkstatus();
    viocell *dst = comp + (size_t)rows * cols;
    int x = 0;
    for (; x < cols && st && st[x]; x++)
        dst[x] = {(unsigned char)st[x], (unsigned char)colorstatus};
    for (; x < cols; x++)
        dst[x] = {' ', (unsigned char)colorstatus};
}

static void pass()
{
    int rows = vscrn_rows, cols = vscrn_cols;
    if (rows <= 0 || cols <= 0 || !fitbuffer((size_t)(rows + 1) * cols))
        return;
    scrmtx_request(-1);
    // A copy of the record only: after the release the lines may be freed, so just its numbers and
    // the null test of popup are used.
    vscrnrec v = vscrn;
    compose(v, rows, cols);
    scrmtx_release();
    statusrow(rows, cols);

    updmtx_request(-1);
    uint32_t d = 0;
    // Rows the view lies above the live top: with 1000 lines, top 10 and scrolltop 995, d is 15
    // and the cursor is drawn 15 rows lower.
    if (scrollbackon && tt_roll == 1 && markstate == 0 && v.linecount)
        d = (v.linecount + v.top - v.scrolltop) % v.linecount;
    if (v.popup || !curvisible || v.cursor.y + d >= (uint32_t)rows) {
        killcursor();
    } else {
        newcursor();
        int r, c;
        vgetcurpos(&r, &c);
        if (r != (int)(v.cursor.y + d) || c != v.cursor.x)
            vsetcurpos((int)(v.cursor.y + d), v.cursor.x);
    }
    if (vwrtcellstr((const uint8_t *)comp, (rows + 1) * cols * 2, 0, 0) != 0)
        debug(F100, "TermScrnUpd screen write failed", "", 0);
    updmtx_release();
    updpasses++;
}

void TermScrnUpd(void *)
{
    thread_setpriority(2);
    int rc = dirtyev ? event_reset(dirtyev) : event_create(&dirtyev, 0);
    debug(F101, "TermScrnUpd create hev_vscrn_dirty", "", rc);
    if (!dirtyev)
        return;
    __atomic_store_n(&hev_vscrn_dirty, dirtyev, __ATOMIC_RELEASE);
    // Both the change and the interval start as due, so the first pass draws at once.
    event_post(dirtyev);
    long long due = clock_msnow();
    debug(F101, "TermScrnUpd Start Timer", "", tt_updfreq);

    if (vscrn_rows > 0 && vscrn_cols > 0) {
        const uint8_t blank[2] = {' ', defaultattr};
        vwrtncell(blank, (vscrn_rows + 1) * vscrn_cols, 0, 0);
    }
    if (tt_mouse)
        os2_mouseon();

    while (isconactive()) {
        // Between changes the terminal window may be resized: it is drawn again to fit.
        int w = event_wait(dirtyev, RESIZECHECK_MS);
        if (w == SEM_TIMEOUT) {
            updmtx_request(-1);
            video_checksize();
            updmtx_release();
            continue;
        }
        if (w != SEM_OK)
            continue;
        // The wait comes before the reset, so changes posted meanwhile are folded into this one
        // pass.
        if (scrupdmode == 0 && tt_updfreq > 0) {
            long long wait = due - clock_msnow();
            if (wait > 0)
                thread_sleep_ms((long)wait);
        }
        if (!isconactive())
            break;
        // Reset before composing: a change posted during the pass leaves the event set and brings
        // another pass.
        if (event_reset(dirtyev) != SEM_OK)
            continue;
        if (scrupdmode == 0 && tt_updfreq > 0) {
            // The interval timer ticks on its own grid: the next pass waits for its next tick.
            long long t = clock_msnow();
            // With an interval of 100, due 1000 and t 1250, the next tick is 1250 + 100 - 50 =
            // 1300.
            due = t + tt_updfreq - (t - due) % tt_updfreq;
        }
        pass();
    }

    if (tt_mouse)
        os2_mouseoff();
    // From here VscrnIsDirty() finds null and posts nothing.
    __atomic_store_n(&hev_vscrn_dirty, (hev) nullptr, __ATOMIC_RELEASE);
    free(comp);
    comp = nullptr;
    compcells = 0;
}
