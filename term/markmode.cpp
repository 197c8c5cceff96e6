// Mark mode: the mark cursor's moves over the scrollback, the marked region that follows
// it, the actions on the marked text, and the mark-mode verbs.
#include "term/markmode.h"

#include <cstdlib>
#include <cstring>

#include "cmd/log.h"
#include "cmd/settings.h"
#include "term/clipboard.h"
#include "term/connect.h"
#include "term/emulator.h"
#include "term/helpbox.h"
#include "term/keys.h"
#include "term/print.h"
#include "term/ringbell.h"
#include "term/scrollback.h"
#include "term/status.h"
#include "term/vscrn.h"
#include "sys/console.h"

// Runs mark mode, in which keys move a cursor over the scrollback ring and select text to print,
// copy or send. markstate is 0 when off, 1 while the cursor only moves, and 2 once beginmark has
// set an anchor; from then on a successful move rebuilds the region through remark. Verbs come in
// through markmode, which calls leavemark when the state has dropped back to 0. startmark saves
// the view settings and arrow keys, and both leavemark and markreset give them back.
int markstate = 0;

// The anchor of the mark: a ring line and a column.
static long anchorline;
static int anchorcol;

// What mark mode changes and gives back when it ends.
static const int arrowkeys[8] = {0x148, 0x14B, 0x14D, 0x150, 0x248, 0x24B, 0x24D, 0x250};
static const int arrowverbs[8] = {K_UPARR, K_LFARR, K_RTARR, K_DNARR, K_UPARR, K_LFARR, K_RTARR, K_DNARR};
static unsigned short savedmap[8];
static char *savedstr[8];
static int savedroll, savedback;
static int keyssaved;

static long lc()
{
    return VscrnGetLinecount();
}

// Brings a line number into the ring, also from below zero, where % leaves a negative: with 200
// lines, -1 becomes 199 and 205 becomes 5. The test for an empty ring avoids a division by zero.
static long ringmod(long n)
{
    long c = lc();
    if (!c)
        return 0;
    n %= c;
    return n < 0 ? n + c : n;
}

static long fromstart(long line)
{
    return ringmod(line - (long)VscrnGetBeg());
}

static long cursorline()
{
    return ringmod((long)VscrnGetScrolltop() + VscrnGetCurPos()->y);
}

// The region is made again as the cells from the anchor to the cursor in reading order.
static void remark()
{
    if (markstate != 2 || !lc())
        return;
    VscrnUnmarkAll();
    long cl = cursorline();
    int cc = VscrnGetCurPos()->x;
    long al = anchorline;
    int ac = anchorcol;
    long fl = al, ll = cl;
    int fc = ac, lcol = cc;
    if (fromstart(cl) < fromstart(al) || (cl == al && cc < ac)) {
        fl = cl, fc = cc;
        ll = al, lcol = ac;
    }
    int last = vscrn_cols - 1;
    if (fl == ll) {
        VscrnMark(fl, fc, lcol);
        return;
    }
    VscrnMark(fl, fc, last);
    for (long l = ringmod(fl + 1); l != ll; l = ringmod(l + 1))
        VscrnMark(l, 0, last);
    VscrnMark(ll, 0, lcol);
}

static void setcur(int x, int y)
{
    VscrnSetCurPos(x, y);
    remark();
    VscrnIsDirty();
}

void markright()
{
    vscrnpos *c = VscrnGetCurPos();
    if (!markstate || c->x >= vscrn_cols - 1) {
        ringbell(3);
        return;
    }
    setcur(c->x + 1, c->y);
}

void markleft()
{
    vscrnpos *c = VscrnGetCurPos();
    if (!markstate || c->x == 0) {
        ringbell(3);
        return;
    }
    setcur(c->x - 1, c->y);
}

void markup()
{
    vscrnpos *c = VscrnGetCurPos();
    if (!markstate || !lc() || cursorline() == (long)VscrnGetBeg()) {
        ringbell(3);
        return;
    }
    if (c->y > 0) {
        setcur(c->x, c->y - 1);
    } else if (VscrnMoveScrolltop(-1) < 0) {
        ringbell(3);
    } else {
        // The cursor keeps its row but the view has moved under it, so it is on another ring line
        // and the region must follow.
        remark();
        VscrnIsDirty();
    }
}

void markdown()
{
    vscrnpos *c = VscrnGetCurPos();
    if (!markstate || !lc() || cursorline() == (long)VscrnGetEnd()) {
        ringbell(3);
        return;
    }
    if (c->y < vscrn_rows - 1) {
        setcur(c->x, c->y + 1);
    } else if (VscrnMoveScrolltop(1) < 0) {
        ringbell(3);
    } else {
        remark();
        VscrnIsDirty();
    }
}

// A screen back or on; with less than a screen left, the oldest or newest screen, the
// cursor on its first or last row.
static void markpage(int dir)
{
    if (!markstate || !lc()) {
        ringbell(3);
        return;
    }
    vscrnpos *c = VscrnGetCurPos();
    if (VscrnMoveScrolltop(dir * vscrn_rows) >= 0) {
        remark();
        VscrnIsDirty();
        return;
    }
    // The newest screen begins vscrn_rows - 1 above the last line: end 99 with 24 rows gives 76.
    // Near index 0 the result can be negative, hence the ringmod in the comparison.
    long edge = dir < 0 ? (long)VscrnGetBeg() : (long)VscrnGetEnd() - vscrn_rows + 1;
    int row = dir < 0 ? 0 : vscrn_rows - 1;
    if ((long)VscrnGetScrolltop() == ringmod(edge) && c->y == row) {
        ringbell(2);
        return;
    }
    VscrnSetScrolltop(edge);
    setcur(c->x, row);
}

void markpgup()
{
    markpage(-1);
}

void markpgdn()
{
    markpage(1);
}

void markhome()
{
    if (!markstate || !lc()) {
        ringbell(3);
        return;
    }
    VscrnSetScrolltop(VscrnGetBeg());
    setcur(0, 0);
}

void markend()
{
    if (!markstate || !lc()) {
        ringbell(3);
        return;
    }
    VscrnSetScrolltop(VscrnGetTop());
    setcur(vscrn_cols - 1, vscrn_rows - 1);
}

void beginmark()
{
    if (markstate == 2)
        VscrnUnmarkAll();
    // remark does nothing unless the state is already 2. With anchor and cursor on the same cell
    // it marks that one cell.
    markstate = 2;
    anchorline = cursorline();
    anchorcol = VscrnGetCurPos()->x;
    remark();
    VscrnIsDirty();
}

void endmark()
{
    markstate = 0;
    VscrnUnmarkAll();
    VscrnIsDirty();
}

static bool haveregion()
{
    return vscrn.marktop >= 0 && vscrn.markbot >= 0 && lc();
}

// Returns the region's text as a malloc'd string that the caller frees, its length without the
// final zero in *n. Success also clears the region, so it can be read only once. Null, with *n 0,
// means no region or no memory, and the marks then stay.
char *marktext(const char *sep, long *n)
{
    *n = 0;
    if (!haveregion())
        return nullptr;
    // This walk must count exactly what the copying walk below writes. Rows showing 10, 80 and 6
    // cells with CR LF between them need 96 + 4 = 100 bytes, plus the zero.
    size_t seplen = strlen(sep), size = 0;
    for (long l = vscrn.marktop;; l = ringmod(l + 1)) {
        const videoline &v = vscrn.lines[l];
        if (v.markbeg >= 0 && v.markshowend >= v.markbeg)
            size += (size_t)(v.markshowend - v.markbeg + 1);
        if (l == vscrn.markbot)
            break;
        size += seplen;
    }
    char *t = (char *)malloc(size + 1);
    if (!t)
        return nullptr;
    size_t at = 0;
    for (long l = vscrn.marktop;; l = ringmod(l + 1)) {
        videoline &v = vscrn.lines[l];
        if (v.markbeg >= 0 && v.markshowend >= v.markbeg)
            for (int x = v.markbeg; x <= v.markshowend; x++)
                t[at++] = (char)v.cells[x].c;
        v.markbeg = v.markshowend = v.markend = -1;
        if (l == vscrn.markbot)
            break;
        memcpy(t + at, sep, seplen);
        at += seplen;
    }
    t[at] = '\0';
    vscrn.marktop = vscrn.markbot = -1;
    *n = (long)at;
    return t;
}

// The region's text for an action, or the bell: the kind given when there is no region,
// kind 3 when the text cannot be made.
static char *regiontext(const char *eol, int nobell, long *n)
{
    if (!haveregion()) {
        ringbell(nobell);
        return nullptr;
    }
    char *t = marktext(eol, n);
    if (!t)
        ringbell(3);
    return t;
}

int markprint()
{
    long n;
    char *t = regiontext("\r\n", 2, &n);
    if (!t)
        return -1;
    int was = prtbegin();
    if (was >= 0) {
        fwrite(t, 1, (size_t)n, printfp);
        if (printffon)
            fputc(12, printfp);
        prtend(was);
    }
    free(t);
    return was >= 0 ? 0 : -1;
}

int markclip()
{
    long n;
    char *t = regiontext("\r\n", 2, &n);
    if (!t)
        return -1;
    int rc = 0;
    // clipputsys is called only when clipputsrv returns 0, and the bell rings only if both fail.
    if (!clipputsrv(t) && clipputsys(t) != 0) {
        ringbell(3);
        rc = -1;
    }
    free(t);
    return rc;
}

int markhost()
{
    long n;
    char *t = regiontext("\r", 3, &n);
    if (!t)
        return -1;
    clipsend(t);
    free(t);
    return 0;
}

// A verb on the region: the action, then mark mode is over.
static void onregion(int (*action)())
{
    if (markstate != 2) {
        ringbell(3);
        return;
    }
    // The result is ignored, so mark mode ends even when the action failed; marktext may already
    // have cleared the region by then.
    action();
    endmark();
}

void markdoprint()
{
    onregion(markprint);
}

void domarkclip()
{
    onregion(markclip);
}

void domarkhost()
{
    onregion(markhost);
}

static void savekeys()
{
    for (int i = 0; i < 8; i++) {
        int k = arrowkeys[i];
        savedmap[i] = keymap ? keymap[k] : 0;
        savedstr[i] = macrotab ? macrotab[k] : nullptr;
        // dokey looks at macrotab before keymap, so a string left here would hide the cursor verb.
        // savedstr holds the pointer until restorekeys.
        if (macrotab)
            macrotab[k] = nullptr;
        if (keymap)
            keymap[k] = (unsigned short)(KVERB | arrowverbs[i]);
    }
    keyssaved = 1;
}

static void restorekeys()
{
    // Lets markreset call this at any time; without a save, stale entries would overwrite the
    // arrow keys.
    if (!keyssaved)
        return;
    for (int i = 0; i < 8; i++) {
        int k = arrowkeys[i];
        if (keymap)
            keymap[k] = savedmap[i];
        if (macrotab)
            macrotab[k] = savedstr[i];
        savedstr[i] = nullptr;
    }
    keyssaved = 0;
}

static void startmark()
{
    savekeys();
    savedroll = tt_roll;
    // Has to be read before scrolledback is set below, or leavemark could not tell whether the
    // view was already scrolled back.
    savedback = scrolledback;
    markstate = 1;
    if (!scrolledback)
        scrollbackon = 1;
    scrollstatus();
    if (!scrolledback)
        VscrnSetScrolltop(VscrnGetTop());
    scrolledback = 1;
    VscrnIsDirty();
}

// Mark mode is over: the view, the status line and the arrow keys as they were.
static void leavemark()
{
    if (savedback) {
        scrollstatus();
    } else {
        scrollbackon = 0;
        statusline();
    }
    scrolledback = savedback;
    tt_roll = savedroll;
    VscrnSetCurPos(wherex - 1, wherey - 1);
    restorekeys();
    VscrnIsDirty();
}

// The first K_MARKSTART only enters the mode and a second one sets the anchor. Other verbs ring
// the bell while the mode is off.
void markmode(int v)
{
    v &= ~KVERB;
    if (!markstate) {
        if (v == K_MARKSTART)
            startmark();
        else
            ringbell(2);
        return;
    }
    switch (v) {
    case K_UPARR:
    case K_UPONE: markup(); break;
    case K_DNARR:
    case K_DNONE: markdown(); break;
    case K_RTARR: markright(); break;
    case K_LFARR: markleft(); break;
    case K_UPSCN: markpgup(); break;
    case K_DNSCN: markpgdn(); break;
    case K_HOMSCN: markhome(); break;
    case K_ENDSCN: markend(); break;
    case K_MARKSTART:
        scrollstatus();
        beginmark();
        break;
    case K_MARKCANCEL: endmark(); break;
    case K_MARKCOPYCLIP: domarkclip(); break;
    case K_MARKCOPYHOST: domarkhost(); break;
    case K_EXIT:
        endmark();
        putkverb(K_EXIT);
        break;
    case K_DUMP: markdoprint(); break;
    case K_HELP:
        while (conhelpbox(2) == (KVERB | K_HELP))
            ;
        break;
    default: ringbell(2); break;
    }
    // The finishing verbs only clear markstate, through endmark; the view and keys are given back
    // here.
    if (!markstate)
        leavemark();
    VscrnIsDirty();
}

// Drops mark mode without drawing the status line or placing the cursor, as leavemark would. With
// the mode off and no keys saved it changes nothing.
void markreset()
{
    if (markstate) {
        markstate = 0;
        VscrnUnmarkAll();
        scrolledback = savedback;
        tt_roll = savedroll;
        if (!savedback)
            scrollbackon = 0;
    }
    restorekeys();
}
