// The mouse thread: clicks, double clicks and drags of the terminal's mouse become the
// console events the mouse map binds to them, cursor moves by arrow keys, or the mark-mode
// verbs that mark by dragging.
#include "term/mouse.h"

#include <atomic>

#include "cmd/log.h"
#include "platform/clock.h"
#include "platform/mouse.h"
#include "platform/thread.h"
#include "sys/console.h"
#include "term/keys.h"
#include "term/vscrn.h"

int mouse3btn = 0;
int dblclicktime = 500;
int mousedrag = 0;

static std::atomic<int> mouhandle{0};
static thread_id moutid;   // runs while mouhandle is set

#define MOUSE_STACK 131072
#define IDLE_WAIT_MS 100       // how soon a closed mouse ends the thread
#define BUSY_WAIT_MS 5         // while a click waits to be decided or a drag is held
#define AUTOSCROLL_MS 50      // a drag held on the top or bottom row scrolls one line this often

enum { KEY_UP = 0x248, KEY_LEFT = 0x24B, KEY_RIGHT = 0x24D, KEY_DOWN = 0x250 };
enum { EV_CLICK = 0, EV_DOUBLE = 8, EV_DRAG = 16 };

struct buttonstate {
    int state;                 // 0 idle, 1 one press seen, 2 double click
    long time;
    int row, col;              // of the first press
    int timing;                // the double-click timer runs
    long due;
};

static const char *const bname[3] = {"B1", "B2", "B3"};
static const int downflag[3] = {MOU_B1DOWN, MOU_B2DOWN, MOU_B3DOWN};
static const int moveflag[3] = {MOU_B1MOVE, MOU_B2MOVE, MOU_B3MOVE};

void mousecurmove(int fromrow, int fromcol, int torow, int tocol)
{
    mutex_request(hmtx_evtq, SEM_FOREVER);
    for (int c = fromcol; c > tocol; c--)
        putkey(KEY_LEFT);
    for (int r = fromrow; r > torow; r--)
        putkey(KEY_UP);
    for (int r = fromrow; r < torow; r++)
        putkey(KEY_DOWN);
    for (int c = fromcol; c < tocol; c++)
        putkey(KEY_RIGHT);
    mutex_release(hmtx_evtq);
}

// The terminal cursor to the pointer.
static void cursortopointer(int row, int col)
{
    vscrnpos *c = VscrnGetCurPos();
    mousecurmove(c->y, c->x, row, col);
}

// What the map binds to an event, as console events; an empty entry sends nothing.
static void postentry(const mouseentry &m)
{
    switch (m.type) {
    case ME_CHAR:
        putkey(m.value & 0xFF);
        break;
    case ME_VERB:
        putkverb(m.value & ~KVERB);
        break;
    case ME_STRING:
        if (m.str)
            putevtstr(m.str);
        break;
    default:
        break;
    }
}

static int verbof(const mouseentry &m)
{
    return m.type == ME_VERB ? (m.value & ~KVERB) : -1;
}

// A click or a double click decided: the cursor to the pointer, nothing, or the entry.
static void clickaction(const mouseentry &m, int row, int col)
{
    int v = verbof(m);
    if (v == K_MOUSECURPOS)
        cursortopointer(row, col);
    else if (v != K_MOUSEMARK)
        postentry(m);
}

static int eventmods(int mods)
{
    return ((mods & MOU_ALT) ? 1 : 0) | ((mods & MOU_CTRL) ? 2 : 0) | ((mods & MOU_SHIFT) ? 4 : 0);
}

static void os2_mouevt(void *)
{
    thread_setpriority(-31);
    buttonstate bs[3] = {};
    int lastrow = 0, lastcol = 0, lastmods = 0;
    long lastscroll = 0;
    int nbuttons = mouse3btn ? 3 : 2;
    while (mouhandle) {
        bool busy = mousedrag || bs[0].state || bs[1].state || bs[2].state;
        mouevent e;
        if (!mou_read(&e, busy ? BUSY_WAIT_MS : IDLE_WAIT_MS)) {
            long now = clock_msnow();
            if (mousedrag) {
                // Held on the top or bottom row, the mark scrolls the view: at a bounded
                // rate, so a held button cannot flood the queue.
                if (now - lastscroll < AUTOSCROLL_MS)
                    continue;
                long lc = VscrnGetLinecount();
                if (!lc)
                    continue;
                long line = ((long)VscrnGetScrolltop() + VscrnGetCurPos()->y) % lc;
                if (lastrow == 0 && line != (long)VscrnGetBeg()) {
                    putkverb(K_UPONE);
                    lastscroll = now;
                } else if (lastrow == vscrn_rows - 1 && line != (long)VscrnGetEnd()) {
                    putkverb(K_DNONE);
                    lastscroll = now;
                }
                continue;
            }
            for (int b = 0; b < nbuttons; b++) {
                buttonstate &s = bs[b];
                if (s.state == 1 && s.timing && now >= s.due) {
                    debug(F110, "mouse timeout, must be a click", bname[b], 0);
                    clickaction(mousemap[b][EV_CLICK + eventmods(lastmods)], lastrow, lastcol);
                    s = buttonstate{};
                    break;
                }
            }
            continue;
        }
        debug(F101, "os2_mouseevt   Event: fs", "", e.flags);
        int row = e.row, col = e.col;
        if (row >= vscrn_rows)
            row = vscrn_rows - 1;    // the status row counts as the last terminal row
        int mods = eventmods(e.mods);
        for (int b = 0; b < nbuttons; b++) {
            buttonstate &s = bs[b];
            if (e.flags & downflag[b]) {
                if (s.state == 1 && !mousedrag && s.timing && e.time < s.due && row == s.row &&
                    col == s.col) {
                    debug(F110, "mouse double click", bname[b], 0);
                    s.state = 2;
                    s.timing = 0;
                } else if (s.state == 0 || (s.state == 1 && s.timing)) {
                    debug(F110, "mouse single click", bname[b], 0);
                    s = buttonstate{1, e.time, row, col, 0, 0};
                }
            } else if (e.flags & moveflag[b]) {
                debug(F110, "mouse drag", bname[b], 0);
                if (s.state == 1 && !mousedrag) {
                    // The mark starts where the button went down.
                    mousedrag = 1;
                    mutex_request(hmtx_evtq, SEM_FOREVER);
                    putkverb(K_MARKSTART);
                    cursortopointer(s.row, s.col);
                    putkverb(K_MARKSTART);
                    mousecurmove(s.row, s.col, row, col);
                    mutex_release(hmtx_evtq);
                } else if (s.state == 1) {
                    mousecurmove(lastrow, lastcol, row, col);
                }
            } else if (s.state == 1 && mousedrag) {
                debug(F110, "mouse single click released", bname[b], 0);
                const mouseentry &m = mousemap[b][EV_DRAG + mods];
                int v = verbof(m);
                if (v == K_MARKCOPYCLIP || v == K_MARKCOPYHOST || v == K_DUMP) {
                    postentry(m);
                } else if (v == K_MOUSECURPOS) {
                    putkverb(K_MARKCANCEL);
                    cursortopointer(row, col);
                } else if (v != K_MOUSEMARK) {
                    putkverb(K_MARKCANCEL);
                    postentry(m);
                }
                mousedrag = 0;
                s = buttonstate{};
            } else if (s.state == 1 && !s.timing) {
                debug(F110, "mouse single click released", bname[b], 0);
                s.timing = 1;
                s.due = e.time + dblclicktime;
            } else if (s.state == 2) {
                debug(F110, "mouse double click released", bname[b], 0);
                clickaction(mousemap[b][EV_DOUBLE + mods], row, col);
                s = buttonstate{};
            }
        }
        lastrow = row;
        lastcol = col;
        lastmods = e.mods;
    }
    debug(F100, "os2_mouevt() thread dead", "", 0);
}

int os2_mouseon()
{
    if (mouhandle)
        return 0;
    int rc = mou_open();
    debug(F101, "Mouse On", "", rc);
    if (rc != 0)
        return rc;
    mouse3btn = mou_numbuttons() >= 3;
    debug(F101, "os2_mouseon Button Count", "", mou_numbuttons());
    mousedrag = 0;
    mouhandle = 1;
    if (thread_start(&moutid, os2_mouevt, nullptr, MOUSE_STACK) != 0) {
        mouhandle = 0;
        mou_close();
        return -1;
    }
    return 0;
}

void os2_mouseoff()
{
    if (!mouhandle)
        return;
    debug(F100, "Mouse Off", "", 0);
    mou_close();
    mouhandle = 0;
    thread_join(moutid);
    mousedrag = 0;
}
