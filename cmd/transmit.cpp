// TRANSMIT: a file sent to the line as if it were typed. Text goes line by
// line with carriage returns, translated from the local terminal set into
// the remote one, waiting after each line for the host's prompt character;
// a binary file goes byte by byte as it is.
#include "cmd/xlate.h"

#include <cstdio>

#include "charset/xlat.h"
#include "cmd/log.h"
#include "cmd/settings.h"
#include "net/telnet.h"
#include "sys/console.h"
#include "sys/files/filenum.h"
#include "sys/line.h"
#include "xfer/packet.h"

namespace {

enum { SO = 0x0E, SI = 0x0F };
enum { XMITLINE = 120 };   // a line goes when it holds this many bytes

// Messages go the way the echo goes, straight to the console, so the two
// keep their order.
void say(const char *fmt, const char *arg = "")
{
    char buf[512];
    snprintf(buf, sizeof buf, fmt, arg);
    conputs(buf);
}

struct xmitstate {
    int text;
    csfunc out1, out2;     // local set to the transfer set, then to the remote set
    csfunc echo1, echo2;   // what the host echoes, back into the local set
    unsigned char buf[XMITLINE + 4];
    int n;
};

int echochar(const xmitstate *st, int c)
{
    if (parity)
        c &= 0x7F;
    void (*sink)(int) = cs2sink;
    cs2sink = nullptr;
    if (st->echo1)
        c = st->echo1(c) & 0xFF;
    if (st->echo2)
        c = st->echo2(c) & 0xFF;
    cs2sink = sink;
    return conputc(c & cmdmask) < 0 ? -1 : 0;
}

// The byte just sent in binary mode, shown as the echo says; 0, -1 console error.
int binecho(int c)
{
    if (!xmitecho) {
        ttflui();
        return 0;
    }
    if (duplex)
        return conputc(c & cmdmask) < 0 ? -1 : 0;
    for (int k = ttchk(); k > 0; k--) {
        int e = ttinc(1);
        if (e < 0)
            break;
        if (parity)
            e &= 0x7F;
        if (conputc(e & cmdmask) < 0)
            return -1;
    }
    return 0;
}

// The line in buf goes out, then the host is heard: its prompt after a
// line end, else whatever it echoed. 1 go on, 0 the transmission failed.
int sendline(xmitstate *st, int lineend, int prompt)
{
    st->buf[st->n] = '\0';
    if (debuglogon)
        debug(F111, "transmit buf", (const char *)st->buf, st->n);
    if (ttwrite((const char *)st->buf, st->n) < 0) {
        say("Can't send buffer\n");
        return 0;
    }
    int n = st->n;
    st->n = 0;
    if (duplex && xmitecho) {
        if (parity || cmdmask == 0x7F)
            for (int i = 0; i < n; i++)
                st->buf[i] &= 0x7F;
        if (conputn(n, (const char *)st->buf) < 0 || conputn(2, "\r\n") < 0)
            return 0;
    }
    if (xmitpause)
        sleep_msecs(xmitpause);
    if (prompt && lineend) {
        for (;;) {
            int e = ttinc(1);
            if (e < 0)
                return 0;
            if (xmitecho && !duplex && echochar(st, e) < 0)
                return 0;
            if (e == prompt)
                return 1;
        }
    }
    if (xmitecho && !duplex) {
        while (ttchk() > 0) {
            int e = ttinc(0);
            if (e < 0)
                break;
            if (echochar(st, e) < 0)
                return 0;
        }
    } else {
        ttflui();
    }
    return 1;
}

void append(xmitstate *st, int c)
{
    st->buf[st->n++] = (unsigned char)addpar(c);
}

int run(xmitstate *st, int prompt)
{
    for (;;) {
        if (xmitintflag) {
            say("^C...\n");
            return 0;
        }
        int c = xlgetc();
        if (debuglogon)
            debug(F101, "transmit char", "", c);
        if (c == -1) {
            // the last line goes without a carriage return
            return st->text && st->n > 0 ? sendline(st, 0, 0) : 1;
        }
        if (c < 0) {
            say("?Can't read file %s\n", zcurname);
            return 0;
        }
        c &= fmask;
        if (!st->text) {
            if (ttputc(addpar(c)) < 0) {
                say("?Can't transmit character\n");
                return 0;
            }
            if (xmitpause)
                sleep_msecs(xmitpause);
            if (binecho(c) < 0)
                return 0;
            continue;
        }
        int lineend = c == '\n';
        if (lineend) {
            if (st->n == 0 && xmitfill)
                append(st, xmitfill);
            if (st->n == 0 || st->buf[st->n - 1] != (unsigned char)addpar('\r'))
                append(st, '\r');
            if (xmitlf || (netconn && ttnproto == PROTO_TELNET && tn_newline))
                append(st, '\n');
        } else {
            if (st->out1)
                c = st->out1(c) & 0xFF;
            if (st->out2)
                c = st->out2(c) & 0xFF;
            if (xmitlocking && parity && (c & 0x80)) {
                append(st, SO);
                append(st, c);
                append(st, SI);
            } else {
                append(st, c);
            }
        }
        if ((st->n >= XMITLINE || lineend) && !sendline(st, lineend, prompt))
            return 0;
    }
}

}

int transmit(const char *name, int prompt)
{
    // The file's bytes are read as they are: a text line ends at its LF,
    // whether a CR stands before it or not.
    int savbin = binary;
    int text = binary == 0;
    binary = 1;
    if (zopeni(ZXINFN, name) <= 0) {
        say("?Can't open file %s\n", name);
        binary = savbin;
        return 0;
    }
    int lcl = -1;
    if (ttopen(ttname, &lcl, modemtype, carriertimeout) < 0) {
        say("Can't open device %s\n", ttname);
        zclosefn(ZXINFN);
        binary = savbin;
        return 0;
    }
    long bps = lcl ? speed : -1;
    int r = text ? ttsetpkt(bps, flow, parity) : ttsetterm(bps, flow == 1 ? 0 : flow);
    if (r < 0) {
        say("Can't condition line\n");
        zclosefn(ZXINFN);
        binary = savbin;
        return 0;
    }

    xmitstate st{};
    st.text = text;
    int savlang = language;
    if (text) {
        int x = pickxfercs(termcsremote, termcslocal);
        if (termcsremote != termcslocal) {
            st.out1 = sndfunc(x, termcslocal);
            st.out2 = rcvfunc(x, termcsremote);
            st.echo1 = sndfunc(x, termcsremote);
            st.echo2 = rcvfunc(x, termcslocal);
        }
        language = 0;
    }
    xltrap(1);
    xlreset();
    cs2sink = xlpush;
    int result = run(&st, prompt);
    if (result && xmiteof[0])
        for (const char *p = xmiteof; *p; p++)
            ttputc(addpar((unsigned char)*p));
    cs2sink = nullptr;
    xltrap(0);
    zclosefn(ZXINFN);
    language = savlang;
    binary = savbin;
    return result;
}
