// Sending during CONNECT: typed characters with their translation, locking shifts, newline
// rules, echo and session log; escape sequences; and the one-byte writer that waits out a
// blocked line without losing the keys typed meanwhile.
#include "term/sender.h"

#include <cstdio>
#include <cstring>

#include "cmd/log.h"
#include "cmd/settings.h"
#include "net/telnet.h"
#include "platform/clock.h"
#include "sys/line.h"
#include "term/connect.h"
#include "term/emulator.h"
#include "term/keys.h"
#include "term/sessionlog.h"
#include "term/status.h"
#include "term/vscrn.h"
#include "xfer/packet.h"

// Carries typed characters and terminal replies to the line: sendkey and sendesc shape the bytes,
// and sendchar puts them out one by one, except that a carriage return on a network goes in a
// single ttwrite. When the line blocks, sendchar polls it and the keyboard thread moves queued
// events into the held ring, which connextevent empties before it looks at the queue again.
// senderstart has to run on the keyboard thread first, as it marks the thread allowed to do that.
// A time-out ends the session through sendfailed.
enum { NUL = 0, LF = 10, CR = 13, SO = 14, SI = 15, CAN = 24, SUB = 26, ESC = 27 };
enum { FLOW_RTSCTS = 2 };

#define HELDMAX 512
#define BLOCKPOLL_MS 100

static int typedstate;        // escape-sequence state of what the user types
static int txshift;           // 1 after SO went to the host, 0 after SI

// Events taken from the queue while a byte waited for the line, oldest first.
static conevent held[HELDMAX];
// heldget is the oldest event and heldput the next free slot; equal means empty, so one slot stays
// unused and 511 events fit. There is no lock: the ring belongs to the thread with keyreader set.
static int heldget, heldput;
static thread_local int keyreader;

static bool heldfull()
{
    return (heldput + 1) % HELDMAX == heldget;
}

// The caller checks heldfull first: adding to a full ring would make the two indexes equal and the
// whole ring look empty.
static void hold(const conevent &ev)
{
    held[heldput] = ev;
    heldput = (heldput + 1) % HELDMAX;
}

// A macro event refers to a string of the queue's, which has to be given back when the event is
// not handled.
static void dropevent(const conevent &ev)
{
    if (ev.type == CE_MACRO)
        evtq_freestr(conevent_value(&ev));
}

int sendheld(conevent *ev)
{
    if (heldget == heldput)
        return 0;
    *ev = held[heldget];
    heldget = (heldget + 1) % HELDMAX;
    return 1;
}

void senderstart()
{
    typedstate = 0;
    txshift = 0;
    conevent ev;
    while (sendheld(&ev))
        dropevent(ev);
    keyreader = 1;
}

conevent connextevent()
{
    conevent ev;
    for (;;) {
        if (sendheld(&ev))
            return ev;
        // Kept events are handed out even after the session has ended; only then does the end show
        // as CE_ERROR.
        if (!isconactive()) {
            ev = {};
            ev.type = CE_ERROR;
            return ev;
        }
        // Short waits, so the session's end is seen at once.
        ev = evtq_wait(-10);
        if (ev.type != CE_ERROR)
            return ev;
    }
}

int connextkey()
{
    for (;;) {
        conevent ev = connextevent();
        if (ev.type == CE_ERROR)
            return -1;
        if (ev.type == CE_KEY)
            return (int)(conevent_value(&ev) & KEYCODE_LAST);
        dropevent(ev);
    }
}

// Typing ESC [ 5 A runs 0, 1, 3, 3, 0, and ESC ( B runs 0, 1, 2, 0. In a string (4) an ESC leads
// to 5, where a backslash ends it and another byte resumes it; CAN or SUB breaks off whatever is
// open.
int escstate(int s, int c)
{
    if (c == CAN || c == SUB)
        return 0;
    switch (s) {
    case 0:
        return c == ESC ? 1 : 0;
    case 1:
        if (c == '[')
            return 3;
        if (c == 'P' || c == ']' || c == '^' || c == '_')
            return 4;
        if (c == ESC)
            return 1;
        return c >= 0x30 && c <= 0x7E ? 0 : 2;
    case 2:
        return c >= 0x30 && c <= 0x7E ? 0 : c == ESC ? 1 : 2;
    case 3:
        return c >= 0x40 && c <= 0x7E ? 0 : c == ESC ? 1 : 3;
    case 4:
        return c == ESC ? 5 : 4;
    case 5:
        return c == '\\' ? 0 : 4;
    }
    return 0;
}

static bool telnet()
{
    return netconn && ttnproto == PROTO_TELNET;
}

static void echo(int c)
{
    if (duplex)
        vtinput((unsigned char)c);
}

// The session ends because a byte could not go out within the transmit time-out.
static void sendfailed(int rc)
{
    conevent ev;
    while (evtq_get(&ev))
        dropevent(ev);
    // The kept keys are the keyboard handler's alone.
    while (keyreader && sendheld(&ev))
        dropevent(ev);
    if (netconn) {
        snprintf(conmsg, sizeof conmsg, "Can't transmit to network, error status: %d\n", rc);
    } else {
        // What a port can tell of why it holds its output.
        static const char *const why[8] = {
            "\nTx waiting for CTS to be turned ON",
            "\nTx waiting for DSR to be turned ON",
            "\nTx waiting for DCD to be turned ON",
            "\nTx waiting because XOFF received",
            "\nTx waiting because XOFF transmitted",
            "\nTx because BREAK is being transmitted",
            "\nCharacter waiting to transmit immediately",
            "\nRx waiting for DSR to be turned ON",
        };
        int st = 0, sigs = ttmodemsigs();
        if (flow == FLOW_RTSCTS && sigs >= 0 && !(sigs & 1))
            st |= 0x01;
        const char *t[8];
        for (int i = 0; i < 8; i++)
            t[i] = st & (1 << i) ? why[i] : "";
        snprintf(conmsg, sizeof conmsg, "Serial port blocked%s%s%s%s%s%s%s%s\n", t[0], t[1],
                 t[2], t[3], t[4], t[5], t[6], t[7]);
    }
    setconactive(0);
}

static bool isexit(const conevent &ev)
{
    uint32_t v = conevent_value(&ev);
    if (ev.type == CE_KVERB)
        return (v & ~KVERB & 0xFFFF) == K_EXIT;
    return ev.type == CE_KEY && keymap && keymap[v & KEYCODE_LAST] == (KVERB | K_EXIT);
}

static int keyvalue(const conevent &ev)
{
    int code = (int)(conevent_value(&ev) & KEYCODE_LAST);
    return keymap ? keymap[code] : code;
}

// Keys typed while the byte waits: the exit verb, or the escape character and C, end the
// session (true); every other key is kept for when the line frees.
static bool blockedkeys(int *escseen, conevent *escev)
{
    conevent ev;
    // Room is checked before an event is taken, so what does not fit stays in the queue.
    while (!heldfull() && evtq_get(&ev)) {
        debug(F101, "BLOCKED key", "", conevent_value(&ev));
        if (*escseen) {
            int k = ev.type == CE_KEY ? keyvalue(ev) : -1;
            if (k == 'c' || k == 'C' || k == 3) {
                *escseen = 0;
                setconactive(0);
                return true;
            }
            *escseen = 0;
            // The escape character was not followed by C, so both events are kept in the order
            // typed.
            hold(*escev);
            if (heldfull()) {
                dropevent(ev);
                return false;
            }
            hold(ev);
            continue;
        }
        if (ev.type == CE_KEY && keyvalue(ev) == escchar) {
            *escseen = 1;
            *escev = ev;
            continue;
        }
        if (isexit(ev)) {
            setconactive(0);
            return true;
        }
        hold(ev);
    }
    return false;
}

void sendchar(int c)
{
    c = addpar(c & 0xFF);
    int rc = ttoci(c);
    if (rc == 0)
        return;
    debug(F101, "sendchar blocked char", "", c);
    pushstatus();
    // With tt_ctsms at 0 the loop ends on its first pass and the session fails with the rc already
    // in hand.
    timespec due = clock_deadline(tt_ctsms);
    long shown = -1;
    int escseen = 0;
    conevent escev{};
    bool ended = false;
    for (;;) {
        long left = clock_msleft(due);
        if (left <= 0)
            break;
        // Redraws only when the whole second changes: 2999 and 2000 both show 2, 1999 shows 1.
        if (left / 1000 != shown) {
            shown = left / 1000;
            snprintf(sttitle, sizeof sttitle, " TRANSMISSION BLOCKED: %ld", shown);
            sthelp[0] = '\0';
            VscrnIsDirty();
        }
        // Only the keyboard handler takes keys; a reply of the line reader just waits.
        if (keyreader && blockedkeys(&escseen, &escev)) {
            ended = true;
            break;
        }
        sleep_msecs(left < BLOCKPOLL_MS ? left : BLOCKPOLL_MS);
        // Tested after the sleep and before the retry, so no byte goes out once the session is
        // seen to be over.
        if (!isconactive()) {
            ended = true;
            break;
        }
        if ((rc = ttoci(c)) == 0)
            break;
    }
    // An escape character still waiting for its second key goes to the ring; nothing was added
    // since it was taken, so there is room.
    if (escseen && !ended)
        hold(escev);
    popstatus();
    if (rc != 0 && !ended)
        sendfailed(rc);
}

static void sendlogged(int c)
{
    sendchar(c);
    echo(c);
    logchar(c);
}

void sendkey(int c)
{
    c &= cmdmask;
    // Inside an escape sequence the bytes skip translation, or its letters could be changed.
    if (typedstate == 0) {
        int slot = c < 0x80 ? gsetgl : gsetgr;
        if (slot >= 0 && slot < 4) {
            const gset &g = gsets[slot];
            if (g.tx1)
                c = g.tx1(c) & 0xFF;
            if (g.tx2)
                c = g.tx2(c) & 0xFF;
        }
    }
    typedstate = escstate(typedstate, c);

    // Over 7 bits the high bit travels as a shift: a, 0xE9, 0xE8, b goes out as a, SO, 0x69, 0x68,
    // SI, b. This has to come before the mask below drops the bit.
    if ((termlockshift || (telnet() && !tn_binlocal)) &&
        (tt_bytemask == 0x7F || rxbytemask == 0x7F)) {
        if (c & 0x80) {
            if (!txshift) {
                sendchar(SO);
                txshift = 1;
            }
        } else if (txshift) {
            sendchar(SI);
            txshift = 0;
        }
    }
    c &= rxbytemask & tt_bytemask;

    if (c == CR) {
        unsigned char out[3];
        int n = 0;
        out[n++] = CR;
        if (telnet()) {
            int nl = tn_binlocal ? tn_binnewline : tn_newline;
            if (nl == 1)
                out[n++] = NUL;
            else if (nl == 2)
                out[n++] = LF;
        }
        if (termnlmode)
            out[n++] = LF;
        if (netconn) {
            // One write, so the host never sees a CR without what belongs to it.
            char buf[3];
            for (int i = 0; i < n; i++)
                buf[i] = (char)addpar(out[i]);
            int rc = ttwrite(buf, n);
            if (rc != n)
                sendfailed(rc);
        } else {
            for (int i = 0; i < n; i++)
                sendchar(out[i]);
        }
        for (int i = 0; i < n; i++) {
            echo(out[i]);
            logchar(out[i]);
        }
        // After a lone CR the local screen still moves to a new line; this LF is neither sent nor
        // logged.
        if (n == 1 && termcrdisp)
            echo(LF);
        return;
    }
    // Telnet reads 255 as a command, so a data byte is doubled; echo and log get it once.
    if (c == 255 && telnet())
        sendchar(255);
    sendlogged(c);
}

void sendesc(const char *text)
{
    if (!text)
        return;
    // Milliseconds between bytes: none on a network, 50 when outpacing is negative.
    int pacing = netconn ? 0 : outpacing < 0 ? 50 : outpacing;
    int intro = ESC;
    if (c1out8 && (*text == '[' || *text == 'O'))
        intro = *text++ == '[' ? 0x9B : 0x8F;
    // Read once, so the sequence is logged whole or not at all even if duplex changes meanwhile.
    bool echoed = duplex;
    sendchar(intro);
    if (echoed) {
        echo(intro);
        logchar(intro);
    }
    for (; *text; text++) {
        if (pacing)
            sleep_msecs(pacing);
        sendchar((unsigned char)*text);
        if (echoed) {
            echo((unsigned char)*text);
            logchar((unsigned char)*text);
        }
    }
}
