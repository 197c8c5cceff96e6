// The CONNECT line reader: connection to emulator, a byte at a time from the line's
// read-ahead (no alarm, jump or system call per byte).
#include "term/linereader.h"

#include <cstdio>
#include <cstring>

#include "cmd/log.h"
#include "cmd/logcmd.h"
#include "charset/xlat.h"
#include "cmd/settings.h"
#include "net/telnet.h"
#include "platform/sem.h"
#include "platform/thread.h"
#include "sys/line.h"
#include "term/connect.h"
#include "term/emulator.h"
#include "term/gset.h"
#include "term/sessionlog.h"

int c1pending = 0;
int c1split[2] = {0, 0};

enum { ESC = 27, IAC = 255 };

int tnrdcb(int)
{
    return ttinc(1);
}

static void closed()
{
    snprintf(conmsg, sizeof conmsg, "Connection closed.\n");
    setconactive(0);
}

static void deliver(int c)
{
    vtfeed((unsigned char)c);
    logchar(c);
}

// The next byte: the waiting half of a split C1 control, else one from the line, split
// when it is a VT220 host's 8-bit C1 control.
static int nextbyte(int timo)
{
    if (c1pending) {
        c1pending = 0;
        c1split[1] = 1;
        return c1split[0];
    }
    int c = ttinc(timo);
    c1split[1] = 0;
    if (c >= 0 && tt_type == TT_VT220 && gsetgr >= 0 && gsetgr < 4 && gsets[gsetgr].c1) {
        int b = c & tt_bytemask & rxbytemask;
        if (b >= 0x80 && b <= 0x9F) {
            c1split[0] = (b & 0x7F) | 0x40;
            c1pending = 1;
            c = ESC;
        }
    }
    return c;
}

enum { GO_ON, GO_STOP };

// Plain characters gathered for the emulator's run, and whether a run may be gathered.
#define RUNMAX 512
static unsigned char run[RUNMAX];
static int runlen;
static int runok;

// What each byte of the line becomes on its way to the emulator while a run may be
// gathered, and whether it joins the run; made again when the slots or masks change.
static unsigned char xl[256];
static unsigned char plain[256];

// What the table was made from: the slots in GL and GR with their sets and functions,
// the masks, the type and the protocol.
struct xlkey {
    int gl, gr, mask, cmask, type, telnet;
    int set[2], c1[2];
    csfunc rx[4];
};
static xlkey xlkeep;
static int xlmade;
static unsigned xlgen;        // vtgen when the table was last checked

// The key of the slots and masks as they stand.
static void keynow(xlkey *k)
{
    k->gl = gsetgl;
    k->gr = gsetgr;
    int linemask = ttopenmdm < 0 ? 0xFF : ttprty ? 0x7F : 0xFF;
    k->mask = linemask & tt_bytemask & rxbytemask;
    k->cmask = cmdmask;
    k->type = tt_type;
    k->telnet = netconn && ttnproto == PROTO_TELNET;
    const int slot[2] = {gsetgl, gsetgr};
    for (int i = 0; i < 2; i++) {
        const gset *g = slot[i] >= 0 && slot[i] < 4 ? &gsets[slot[i]] : nullptr;
        k->set[i] = g ? g->set : -1;
        k->c1[i] = g ? g->c1 : 0;
        k->rx[2 * i] = g ? g->rx1 : nullptr;
        k->rx[2 * i + 1] = g ? g->rx2 : nullptr;
    }
}

// Whether the table still fits: compared in the order things change most.
static bool current()
{
    if (!xlmade || xlkeep.gl != gsetgl || xlkeep.gr != gsetgr)
        return false;
    const gset &l = gsets[xlkeep.gl & 3], &r = gsets[xlkeep.gr & 3];
    return xlkeep.set[0] == l.set && xlkeep.set[1] == r.set && xlkeep.c1[1] == r.c1 &&
           xlkeep.rx[0] == l.rx1 && xlkeep.rx[1] == l.rx2 && xlkeep.rx[2] == r.rx1 &&
           xlkeep.rx[3] == r.rx2 && xlkeep.type == tt_type && xlkeep.cmask == cmdmask &&
           xlkeep.mask == ((ttopenmdm < 0 ? 0xFF : ttprty ? 0x7F : 0xFF) & tt_bytemask & rxbytemask) &&
           xlkeep.telnet == (netconn && ttnproto == PROTO_TELNET);
}

// Checked in full once a burst (check 1), else only when the emulator says it changed
// what a byte becomes.
static void makexl(int check = 0)
{
    if (xlmade && !check && xlgen == vtgen)
        return;
    xlgen = vtgen;
    if (current())
        return;
    xlkey k;
    keynow(&k);
    xlkeep = k;
    xlmade = 1;
    unsigned char tab[256];
    gsetrxtable(tab);
    int c1 = k.type == TT_VT220 && k.c1[1];
    for (int r = 0; r < 256; r++) {
        int b = r & k.mask;
        int c = tab[b & k.cmask];
        bool split = c1 && b >= 0x80 && b <= 0x9F;
        bool iac = k.telnet && r == IAC;
        xl[r] = (unsigned char)c;
        plain[r] = !split && !iac && c >= 0x20 && c != 0x7F;
    }
}

static void flushrun()
{
    if (!runlen)
        return;
    vtrun(run, runlen);
    for (int i = 0; seslogon && i < runlen; i++)
        logchar(run[i]);
    runlen = 0;
}

// One byte through TELNET, the slots and the newline rules to the emulator.
static int take(int c)
{
    if (c == -2) {
        flushrun();
        // A port that hangs up because its carrier dropped ends the session quietly,
        // as the carrier watch would a moment later.
        int sigs = netconn ? -1 : ttmodemsigs();
        if (carrierwatch && sigs >= 0 && !(sigs & 4))
            setconactive(0);
        else
            closed();
        return GO_ON;
    }
    if (c < 0)
        return GO_ON;
    if (c == IAC && netconn && ttnproto == PROTO_TELNET) {
        flushrun();
        int r = tn_doop(IAC, duplex, tnrdcb);
        if (r == 1) {
            duplex = 1;
            return GO_ON;
        } else if (r == 2) {
            duplex = 0;
            return GO_ON;
        } else if (r == -1) {
            closed();
            return GO_STOP;
        } else if (r != 3) {
            return GO_ON;
        }
    }
    // The command mask belongs to the byte as it arrived: the slot's translation
    // gives a character of the screen's own set, which is shown whole.
    c = c & 0xFF & tt_bytemask & rxbytemask & cmdmask;
    if (vtstate == 0)
        c = gsetrx(c);
    if (runok && vtstate == 0 && c >= 0x20 && c != 0x7F) {
        run[runlen++] = (unsigned char)c;
        if (runlen == RUNMAX)
            flushrun();
        return GO_ON;
    }
    flushrun();
    if (!termdebug && ((termnlmode && (c == 10 || c == 11 || c == 12)) ||
                       (c == 13 && termcrdisp))) {
        deliver(13);
        c = 10;
    }
    deliver(c);
    if (vtstate == 0)
        runok = vtrunok();
    return GO_ON;
}

// Bytes waiting in the read-ahead that need nothing but the emulator: plain text into the
// run, and inside a sequence its printable characters straight in; how many were taken.
static int takespan()
{
    const unsigned char *p;
    int n = ttinspan(&p);
    if (n <= 0)
        return 0;
    makexl();
    c1split[1] = 0;
    int mask = xlkeep.mask & xlkeep.cmask;
    int i = 0;
    for (; i < n; i++) {
        unsigned char r = p[i];
        if (vtstate == 0) {
            if (!runok || !plain[r])
                break;
            // As much plain text as the run has room for, in one go.
            int k = runlen, room = RUNMAX;
            while (i < n && k < room && plain[p[i]])
                run[k++] = xl[p[i++]];
            runlen = k;
            if (runlen == RUNMAX)
                flushrun();
            i--;
            continue;
        }
        int c = r & mask;
        if (c < 0x20 || c > 0x7E || r > 0x7E)
            break;
        flushrun();
        deliver(c);
        if (vtstate == 0) {
            runok = vtrunok();
            makexl();
            mask = xlkeep.mask & xlkeep.cmask;
        }
    }
    // A network line holds one byte at a time: one not taken stays held for ttinc.
    if (i > 0)
        ttinskip(i);
    return i;
}

// Bytes that wait in the read-ahead go to the emulator in one burst under its lock, so
// typed characters echo between bursts, never inside a sequence.
#define BURSTMAX 16384

void rdcomwrtscr(void *)
{
    thread_setpriority(3);
    xlmade = 0;
    event_post(readerstart);
    int go = GO_ON;
    while (go == GO_ON && isconactive()) {
        int c = nextbyte(-50);
        if (c == -1)
            continue;
        vtlock();
        runok = vtrunok();
        if (runok)
            makexl(1);
        go = take(c);
        for (int n = 0; go == GO_ON && n < BURSTMAX;) {
            if (!c1pending) {
                if (ttinready() <= 0)
                    break;
                int k = runok || vtstate != 0 ? takespan() : 0;
                n += k;
                if (k)
                    continue;
            }
            go = take(nextbyte(-50));
            n++;
        }
        flushrun();
        vtunlock();
    }
    vtendsession();
}
