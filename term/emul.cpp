// The emulator's parser: constant transition tables, one per state, each row a byte range
// with the step it leads to and the state after it. The steps below the tables collect
// sequences, capture strings and hand complete sequences on; replies wait until the
// sequence that asked for them is done.
#include "term/emul.h"

#include <cstring>

#include "cmd/cmdini.h"
#include "cmd/log.h"
#include "cmd/settings.h"
#include "platform/sem.h"
#include "sys/alarm.h"
#include "sys/console.h"
#include "term/connect.h"
#include "term/print.h"
#include "term/sender.h"
#include "term/vscrn.h"

int vtstate = 0;
char escbuf[ESCBUFLEN + 1];
int esccount = 0;
int escindex = 0;

#define APCMAX 4080

enum { ESC = 27, CAN = 24, SUB = 26, BEL = 7, BS = 8 };

struct vtstatetab;

// A step returns 0 when the row's next state follows, 1 when it chose the state itself.
struct vttrans {
    unsigned char first;
    unsigned char last;
    int (*step)(int c);
    const vtstatetab *next;   // null: the state stays
};

struct vtstatetab {
    int number;               // what vtstate shows for it
    const vttrans *rows;
};

static int text(int c);
static int escape(int c);
static int collect(int c);
static int final(int c);
static int ignore(int c);
static int cancel(int c);
static int rubout(int c);
static int vt52y(int c);
static int strbegin(int c);
static int apcbegin(int c);
static int strend(int c);
static int strback(int c);
static int apcchar(int c);
static int apcend(int c);
static int apcback(int c);

extern const vtstatetab st_ground, st_esc, st_inter, st_csi, st_vt52esc, st_vt52y;
extern const vtstatetab st_discard, st_osc, st_stresc, st_apc, st_apcesc;

// Controls inside a sequence are not acted on: CAN and SUB drop it, BS takes back the
// last character, ESC starts again, the rest are ignored.
#define SEQ_CONTROLS                                                                       \
    {0x00, 0x07, ignore, nullptr}, {0x08, 0x08, rubout, nullptr},                          \
        {0x09, 0x17, ignore, nullptr}, {0x18, 0x18, cancel, &st_ground},                   \
        {0x19, 0x19, ignore, nullptr}, {0x1A, 0x1A, cancel, &st_ground},                   \
        {0x1B, 0x1B, escape, nullptr}, {0x1C, 0x1F, ignore, nullptr}

// Rows are scanned in order: the bytes met most often come first.
static constexpr vttrans ground_rows[] = {
    {0x20, 0xFF, text, nullptr},
    {0x00, 0x1A, text, nullptr},
    {0x1B, 0x1B, escape, nullptr},
    {0x1C, 0x1F, text, nullptr},
};

static constexpr vttrans esc_rows[] = {
    {0x20, 0x2F, collect, &st_inter},
    {0x30, 0x4F, final, nullptr},
    {0x50, 0x50, strbegin, &st_discard},        // DCS
    {0x51, 0x5A, final, nullptr},
    {0x5B, 0x5B, collect, &st_csi},
    {0x5C, 0x5C, final, nullptr},
    {0x5D, 0x5D, strbegin, &st_osc},            // OSC
    {0x5E, 0x5E, strbegin, &st_discard},        // PM
    {0x5F, 0x5F, apcbegin, &st_apc},            // APC
    {0x60, 0x7E, final, nullptr},
    {0x7F, 0xFF, collect, &st_inter},
    SEQ_CONTROLS,
};

static constexpr vttrans inter_rows[] = {
    {0x20, 0x2F, collect, nullptr},
    {0x30, 0x7E, final, nullptr},
    {0x7F, 0xFF, collect, nullptr},
    SEQ_CONTROLS,
};

static constexpr vttrans csi_rows[] = {
    {0x20, 0x3F, collect, nullptr},
    {0x40, 0x7E, final, nullptr},
    {0x7F, 0xFF, collect, nullptr},
    SEQ_CONTROLS,
};

// VT52 sequences are one character, or Y and two more.
static constexpr vttrans vt52esc_rows[] = {
    {0x20, 0x58, final, nullptr},
    {0x59, 0x59, collect, &st_vt52y},
    {0x5A, 0xFF, final, nullptr},
    SEQ_CONTROLS,
};

static constexpr vttrans vt52y_rows[] = {
    {0x20, 0xFF, vt52y, nullptr},
    SEQ_CONTROLS,
};

// Strings: DCS and PM are discarded, OSC too but it also ends at BEL; CAN and SUB
// abandon every string, an APC included, so no half-received command is kept.
static constexpr vttrans discard_rows[] = {
    {0x00, 0x17, ignore, nullptr},
    {0x18, 0x18, cancel, &st_ground},
    {0x19, 0x19, ignore, nullptr},
    {0x1A, 0x1A, cancel, &st_ground},
    {0x1B, 0x1B, ignore, &st_stresc},
    {0x1C, 0xFF, ignore, nullptr},
};

static constexpr vttrans osc_rows[] = {
    {0x00, 0x06, ignore, nullptr},
    {0x07, 0x07, strend, &st_ground},
    {0x08, 0x17, ignore, nullptr},
    {0x18, 0x18, cancel, &st_ground},
    {0x19, 0x19, ignore, nullptr},
    {0x1A, 0x1A, cancel, &st_ground},
    {0x1B, 0x1B, ignore, &st_stresc},
    {0x1C, 0xFF, ignore, nullptr},
};

static constexpr vttrans stresc_rows[] = {
    {0x00, 0x5B, strback, nullptr},
    {0x5C, 0x5C, strend, &st_ground},
    {0x5D, 0xFF, strback, nullptr},
};

static constexpr vttrans apc_rows[] = {
    {0x00, 0x17, apcchar, nullptr},
    {0x18, 0x18, cancel, &st_ground},
    {0x19, 0x19, apcchar, nullptr},
    {0x1A, 0x1A, cancel, &st_ground},
    {0x1B, 0x1B, ignore, &st_apcesc},
    {0x1C, 0xFF, apcchar, nullptr},
};

static constexpr vttrans apcesc_rows[] = {
    {0x00, 0x5B, apcback, &st_apc},
    {0x5C, 0x5C, apcend, &st_ground},
    {0x5D, 0xFF, apcback, &st_apc},
};

template <size_t N>
constexpr bool whole(const vttrans (&rows)[N])
{
    for (int c = 0; c < 256; c++) {
        int hits = 0;
        for (const vttrans &t : rows)
            hits += c >= t.first && c <= t.last;
        if (hits != 1)
            return false;
    }
    return true;
}

static_assert(whole(ground_rows) && whole(esc_rows) && whole(inter_rows) && whole(csi_rows) &&
                  whole(vt52esc_rows) && whole(vt52y_rows) && whole(discard_rows) &&
                  whole(osc_rows) && whole(stresc_rows) && whole(apc_rows) &&
                  whole(apcesc_rows),
              "every state takes every byte, by exactly one row");

const vtstatetab st_ground = {0, ground_rows};
const vtstatetab st_esc = {1, esc_rows};
const vtstatetab st_inter = {2, inter_rows};
const vtstatetab st_csi = {3, csi_rows};
const vtstatetab st_vt52esc = {1, vt52esc_rows};
const vtstatetab st_vt52y = {1, vt52y_rows};
const vtstatetab st_discard = {4, discard_rows};
const vtstatetab st_osc = {4, osc_rows};
const vtstatetab st_stresc = {5, stresc_rows};
const vtstatetab st_apc = {4, apc_rows};
const vtstatetab st_apcesc = {5, apcesc_rows};

static const vtstatetab *vtcur = &st_ground;
static const vtstatetab *strstate = &st_discard;  // the string an ESC inside it returns to
static int apclen;

// --- the emulator's lock and the dirty event ---

static hmtx vtmtx;
static int vtbusy;            // requests of the holder
static int vtdirty;           // the screen changed during the burst

static hmtx emulmutex()
{
    static const bool made = [] {
        if (mutex_create(&vtmtx, 0) != SEM_OK)
            debug(F100, "vtlock: no emulator mutex", "", 0);
        return true;
    }();
    (void)made;
    return vtmtx;
}

// The emulator writes cells and the cursor straight into the virtual screen, so a burst
// holds the virtual-screen mutex as well: the updater copies the screen under it and so
// never draws a line half written or a cursor with one coordinate moved.
void vtlock()
{
    hmtx m = emulmutex();
    if (m && mutex_request(m, SEM_FOREVER) != SEM_OK)
        debug(F100, "vtlock: request failed", "", 0);
    scrmtx_request(SEM_FOREVER);
    vtbusy++;
}

void vtunlock()
{
    scrmtx_release();
    if (--vtbusy == 0 && vtdirty) {
        vtdirty = 0;
        VscrnIsDirty();
    }
    if (vtmtx)
        mutex_release(vtmtx);
}

void vtmark()
{
    vtdirty = 1;
}

// --- replies ---

enum { RP_ESC, RP_CHARS, RP_PAUSE };

struct vtreplyrec {
    int kind;
    int arg;                  // RP_CHARS: paced; RP_PAUSE: milliseconds
    char text[ANSWERBACKLEN];
};

#define NREPLIES 8
static vtreplyrec replies[NREPLIES];
static int nreplies;

static void queue(int kind, int arg, const char *text)
{
    if (nreplies >= NREPLIES) {
        debug(F110, "vtreply dropped", text, 0);
        return;
    }
    vtreplyrec &r = replies[nreplies++];
    r.kind = kind;
    r.arg = arg;
    snprintf(r.text, sizeof r.text, "%s", text);
}

void vtreply(const char *text)
{
    queue(RP_ESC, 0, text);
}

void vtreplychars(const char *s, int pace)
{
    queue(RP_CHARS, pace, s);
}

void vtreplypause(int ms)
{
    if (!netconn)
        queue(RP_PAUSE, ms, "");
}

// Sent with the lock still held, so they keep their place in the stream; the copy lets
// a reply's local echo come back through the emulator.
static void sendreplies()
{
    vtreplyrec out[NREPLIES];
    int n = nreplies;
    memcpy(out, replies, sizeof(vtreplyrec) * (size_t)n);
    nreplies = 0;
    for (int i = 0; i < n; i++) {
        const vtreplyrec &r = out[i];
        if (r.kind == RP_ESC) {
            sendesc(r.text);
        } else if (r.kind == RP_PAUSE) {
            sleep_msecs(r.arg);
        } else {
            for (const char *p = r.text; *p; p++) {
                int pause = outpacing < 0 ? 50 : outpacing;
                if (r.arg && !netconn && pause > 0)
                    sleep_msecs(pause);
                sendchar((unsigned char)*p);
            }
        }
    }
}

// --- the entries ---

void vtfeed(unsigned char c)
{
    if (tt_type == TT_NONE) {
        vtchar(c);
        return;
    }
    if (termdebug)
        debugshow(c);
    const vttrans *t = vtcur->rows;
    while (c < t->first || c > t->last)
        t++;
    if (t->step(c) == 0 && t->next)
        vtcur = t->next;
    vtstate = vtcur->number;
    if (nreplies)
        sendreplies();
}

void vtinput(unsigned char c)
{
    vtlock();
    vtfeed(c);
    vtunlock();
}

void vtputc(int c)
{
    vtlock();
    vtput(c);
    vtunlock();
}

void vtendsession()
{
    vtlock();
    if (vtcur == &st_apc || vtcur == &st_apcesc) {
        debug(F101, "APC cut short by the end of the session", "", apclen);
        apc_running = 0;
        apclen = 0;
        vtcur = &st_ground;
        vtstate = 0;
    }
    vtunlock();
}

void vtparserreset()
{
    vtcur = &st_ground;
    vtstate = 0;
    esccount = 0;
    escbuf[0] = '\0';
    apc_running = 0;
    apclen = 0;
}

// --- the steps ---

static int text(int c)
{
    if (!termdebug)
        vtchar(c);
    return 0;
}

static int ignore(int)
{
    return 0;
}

static int escape(int)
{
    esccount = 0;
    escbuf[0] = '\0';
    vtcur = tt_type == TT_VT52 ? &st_vt52esc : &st_esc;
    return 1;
}

static int collect(int c)
{
    if (esccount < ESCBUFLEN) {
        escbuf[esccount++] = (char)c;
        escbuf[esccount] = '\0';
    }
    return 0;
}

static int cancel(int)
{
    if (vtcur == &st_apc)
        apc_running = 0;
    apclen = 0;
    return 0;
}

// The state follows from what is left of the sequence.
static int rubout(int)
{
    if (esccount > 0)
        escbuf[--esccount] = '\0';
    if (tt_type == TT_VT52)
        vtcur = esccount ? &st_vt52y : &st_vt52esc;
    else if (esccount == 0)
        vtcur = &st_esc;
    else
        vtcur = escbuf[0] == '[' ? &st_csi : &st_inter;
    return 1;
}

// After every interpreted sequence the printer is switched as asked, and sees the
// sequence itself when it copies the host's stream.
static void aftersequence()
{
    if (prtoffreq) {
        printeroff();
        prtoffreq = 0;
    }
    if (printcopying()) {
        fputc(ESC, printfp);
        fwrite(escbuf, 1, (size_t)esccount, printfp);
    }
    if (prtonreq) {
        hostprinteron();
        prtonreq = 0;
    }
    vtmark();
}

static int final(int c)
{
    collect(c);
    vtcur = &st_ground;
    vtstate = 0;
    escindex = 0;
    if (!termdebug) {
        vtescseq();
        aftersequence();
    }
    return 1;
}

// ESC Y is complete with its row and column.
static int vt52y(int c)
{
    if (esccount >= 2)
        return final(c);
    return collect(c);
}

static int strbegin(int c)
{
    strstate = c == ']' ? &st_osc : &st_discard;
    return 0;
}

static int apcbegin(int)
{
    apc_running = 1;
    apclen = 0;
    if (apcbuf)
        apcbuf[0] = '\0';
    return 0;
}

static int strend(int)
{
    return 0;
}

static int strback(int)
{
    vtcur = strstate;
    return 1;
}

// An APC that outgrows its buffer is dropped whole: the rest of it is discarded.
static void apcoverflow()
{
    debug(F101, "APC too long, dropped", "", apclen);
    apc_running = 0;
    apclen = 0;
    if (apcbuf)
        apcbuf[0] = '\0';
    strstate = &st_discard;
    vtcur = &st_discard;
}

static int apcchar(int c)
{
    if (!apcbuf || apclen >= APCMAX) {
        apcoverflow();
        return 1;
    }
    apcbuf[apclen++] = (char)c;
    return 0;
}

static int apcback(int c)
{
    if (!apcbuf || apclen + 2 > APCMAX) {
        apcoverflow();
        return 1;
    }
    apcbuf[apclen++] = ESC;
    apcbuf[apclen++] = (char)c;
    return 0;
}

// A complete APC ends the session so the command language can run it, but only when
// the user allowed it; the guard of the commands limits what it may do.
static int apcend(int)
{
    if (apcbuf)
        apcbuf[apclen] = '\0';
    if (apc_setting != 0 && apcbuf) {
        debug(F110, "APC received", apcbuf, 0);
        snprintf(conmsg, sizeof conmsg, "Running a command from the host.\n");
        setconactive(0);
    } else {
        debug(F110, "APC refused (SET TERMINAL APC is OFF)", apcbuf ? apcbuf : "", 0);
        apc_running = 0;
    }
    apclen = 0;
    return 0;
}
