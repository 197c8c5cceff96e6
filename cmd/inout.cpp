// INPUT, REINPUT and OUTPUT: a dialogue with the other computer from a
// command file or macro; and the CONNECT wrapper that runs what the host
// or a key definition hands back at command level.
#include "cmd/inout.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <chrono>

#include "cmd/cmdini.h"
#include "cmd/cmdstack.h"
#include "cmd/exit.h"
#include "cmd/log.h"
#include "cmd/logcmd.h"
#include "cmd/macros.h"
#include "cmd/settings.h"
#include "net/telnet.h"
#include "sys/console.h"
#include "sys/files/filenum.h"
#include "sys/line.h"
#include "term/keys.h"
#include "term/runconnect.h"
#include "xfer/packet.h"
#include "xfer/protocol.h"

char inpbuf[INPBUFSIZ + 1];
int inpbufp = 0;
char inchar[2];
int incount = 0;
int inmatch = 0;

enum {
    ECHOBUFSIZ = 1024,   // what one burst collects for the screen and for the session log
    OBUFSIZ = 80,        // the OUTPUT buffer
    INCHKMAX = 1024,     // characters a burst takes before it looks up again
    INSLICE = -10,       // each read waits at most 100 ms, so a key or Ctrl-C is seen at once
};

static char echobuf[ECHOBUFSIZ];
static int echolen = 0;
static char slogbuf[ECHOBUFSIZ];
static int sloglen = 0;

static char obuf[OBUFSIZ + 1];
static int obufn = 0;

long inmsecs()
{
    using namespace std::chrono;
    return (long)duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Host bytes shown on the user's terminal: line ends, tabs and backspaces
// act, other controls are shown in their printable form, so that nothing
// the host sends can drive the user's terminal.
void echoshow(const char *buf, int n)
{
    char out[4 * ECHOBUFSIZ];
    int o = 0;
    for (int i = 0; i < n; i++) {
        int c = (unsigned char)buf[i];
        if (o > (int)sizeof out - 4) {
            conputn(o, out);
            o = 0;
        }
        if ((c >= 0x20 && c < 0x7F) || c >= 0xA0 || c == '\r' || c == '\n' || c == '\t'
            || c == '\b') {
            out[o++] = (char)c;
        } else {
            const char *s = ctlchrstr(c);
            while (*s)
                out[o++] = *s++;
        }
    }
    conputn(o, out);
}

static void echoadd(int c)
{
    if (echolen >= ECHOBUFSIZ)
        inputflush();
    echobuf[echolen++] = (char)c;
}

static void slogadd(int c)
{
    if (sloglen >= ECHOBUFSIZ)
        inputflush();
    slogbuf[sloglen++] = (char)c;
}

void hostflush(const char *shown, int *nshown, const char *logged, int *nlogged)
{
    if (*nshown > 0)
        echoshow(shown, *nshown);
    *nshown = 0;
    if (*nlogged > 0 && seslogon && zwrite(ZSLOGFN, logged, *nlogged) < 0)
        seslogon = 0;
    *nlogged = 0;
}

void inputflush()
{
    hostflush(echobuf, &echolen, slogbuf, &sloglen);
}

static int telnetline()
{
    return netconn && ttnproto == PROTO_TELNET;
}

int inmatchstep(const char *text, int pos, int c)
{
    if (text[pos] == c)
        return pos + 1;
    // The longest prefix that ends with c and that the characters matched
    // so far end with: text[0..k-2] is the end of text[0..pos-1].
    for (int k = pos; k >= 1; k--)
        if (text[k - 1] == c && memcmp(text, text + pos - k + 1, (size_t)(k - 1)) == 0)
            return k;
    return 0;
}

static int foldc(int c, int exact)
{
    return exact ? c : tolower(c);
}

// A key at the keyboard ends INPUT; bytes on a piped standard input are
// commands and never reach the queue.
static int keyinterrupts()
{
    if (!local || !conkbd || !conchk())
        return 0;
    conevent ev;
    evtq_get(&ev);
    if (ev.type == CE_MACRO)
        evtq_freestr(conevent_value(&ev));
    return 1;
}

int doinput(int timo, char **texts)
{
    if (local && ttsetterm(speed, flow) < 0) {
        printf("?Can't condition line for INPUT\n");
        return 0;
    }
    if (timo < 1)
        timo = 1;
    const int exact = inpcas[cmdlvl];
    const int anychar = !texts || !texts[0] || !texts[0][0];
    int ntexts = 0;
    int mp[NINPTEXTS];
    if (!anychar) {
        while (ntexts < NINPTEXTS && texts[ntexts]) {
            if (!exact)
                for (char *p = texts[ntexts]; *p; p++)
                    *p = (char)tolower((unsigned char)*p);
            mp[ntexts++] = 0;
        }
    }
    inmatch = 0;
    incount = 0;
    const long start = inmsecs();
    long lastchar = start;
    int waiting = 0;
    int result = 0;

    for (;;) {
        intrpoint();
        long asked = inmsecs();
        int c = local ? ttinc(INSLICE) : coninc(INSLICE);
        if (c < -1)
            break;                 // the connection is gone
        if (c == -1 && inmsecs() - asked < -INSLICE * 5L)
            sleep_msecs(-INSLICE * 10L);   // a line that fails at once is not read in a spin
        if (c >= 0) {
            if (waiting > 0)
                waiting--;
            if (c == TN_IAC && local && telnetline()) {
                inputflush();
                int r = tn_doop(c, duplex, ttinc);
                if (r == 2)
                    duplex = 0;
                else if (r == 1)
                    duplex = 1;
                else if (r < 0)
                    break;
                if (r != 3)
                    continue;
            }
            c &= tt_bytemask;
            inchar[0] = (char)c;
            inchar[1] = '\0';
            if (c == 0) {
                if (anychar) {
                    result = 1;
                    break;
                }
            } else {
                inpbuf[inpbufp++] = (char)c;
                if (inpbufp >= INPBUFSIZ)
                    inpbufp = 0;
                incount++;
                if (inputecho)
                    echoadd(c);
                if (seslogon)
                    slogadd(c);
                if (anychar) {
                    result = 1;
                    break;
                }
                int fc = foldc(c, exact);
                for (int i = 0; i < ntexts; i++) {
                    mp[i] = inmatchstep(texts[i], mp[i], fc);
                    if (!texts[i][mp[i]]) {
                        inmatch = i + 1;
                        result = 1;
                        break;
                    }
                }
                if (result)
                    break;
            }
            if (waiting > 0)
                continue;
        }
        inputflush();
        if (c >= 0)
            lastchar = inmsecs();
        if (local) {
            waiting = ttchk();
            if (waiting > INCHKMAX)
                waiting = INCHKMAX;
            if (keyinterrupts())
                break;
        }
        long now = inmsecs();
        if (now - start >= timo * 1000L)
            break;
        if (inputsilence > 0 && now - lastchar >= inputsilence * 1000L)
            break;
    }
    inputflush();
    return result;
}

int doreinput(int, const char *text)
{
    const int exact = inpcas[cmdlvl];
    char *t = strdup(text ? text : "");
    if (!t) {
        printf("?malloc error 6\n");
        return 0;
    }
    if (!exact)
        for (char *p = t; *p; p++)
            *p = (char)tolower((unsigned char)*p);
    int pos = 0, found = !*t;
    for (int i = 0; i < INPBUFSIZ && !found; i++) {
        int c = (unsigned char)inpbuf[(inpbufp + i) % INPBUFSIZ];
        pos = inmatchstep(t, pos, foldc(c, exact));
        found = !t[pos];
    }
    free(t);
    return found;
}

int xxout(char *buf, int n)
{
    int r = 0;
    if (n > 0) {
        if (!local) {
            r = conputn(n, buf) == n ? 0 : -1;
        } else if (outputpace > 0) {
            for (int i = 0; i < n && r == 0; i++) {
                if (ttwrite(buf + i, 1) != 1)
                    r = -1;
                sleep_msecs(outputpace);
            }
        } else if (ttwrite(buf, n) != n) {
            r = -1;
        }
    }
    buf[0] = '\0';
    return r;
}

static int oflush()
{
    int n = obufn;
    obufn = 0;
    return xxout(obuf, n);
}

// One byte straight to the line (or console), after what is buffered.
static int osend1(int c)
{
    if (oflush() < 0)
        return -1;
    obuf[0] = (char)c;
    return xxout(obuf, 1);
}

static int oput(int c)
{
    if (seslogon && duplex == 1 && zchout(ZSLOGFN, c) < 0)
        seslogon = 0;
    obuf[obufn++] = (char)addpar(c);
    return obufn >= OBUFSIZ ? oflush() : 0;
}

// The line-end characters that follow a carriage return.
static int oeol()
{
    int lf = termnlmode != 0;
    int mode = telnetline() ? (tn_binlocal ? tn_binnewline : tn_newline) : 0;
    int r = 0;
    if (mode == 1)
        r |= oput('\0');
    else if (mode == 2)
        r |= oput('\n');
    if (lf)
        r |= oput('\n');
    return r | oflush();
}

static int obreak(int longer)
{
    if (oflush() < 0)
        return -1;
    if (!local)
        return 0;
    return (longer ? ttlongbreak() : ttbreak()) < 0 ? -1 : 0;
}

static int outputerror()
{
    if (showprompt)
        printf("OUTPUT error\n");
    return 0;
}

int dooutput(const char *s)
{
    // A line that cannot be conditioned cannot be sent on either.
    if (local && ttsetterm(speed, flow) < 0)
        return outputerror();
    obufn = 0;
    int r = 0;
    for (const char *p = s; *p && r == 0;) {
        if (*p != '\\') {
            int c = (unsigned char)*p++;
            r = oput(c);
            if (r == 0 && c == '\r')
                r = oeol();
            continue;
        }
        int k = 0;
        while (*p == '\\') {
            k++;
            p++;
        }
        int c = (unsigned char)*p;
        if (!c) {
            r = oput('\\');
            break;
        }
        p++;
        if (k == 1 && (c == 'n' || c == 'N'))
            r = osend1(0);
        else if (k == 1 && (c == 'b' || c == 'B'))
            r = obreak(0);
        else if (k == 1 && (c == 'l' || c == 'L'))
            r = obreak(1);
        else if ((r = oput('\\')) == 0) {
            r = oput(c);
            if (r == 0 && c == '\r')
                r = oeol();
        }
    }
    if (r == 0)
        r = oflush();
    obufn = 0;
    return r < 0 ? outputerror() : 1;
}

int doconnect(int quietly)
{
    int savedquiet = quiet;
    if (!quiet)
        quiet = quietly;
    int r = runconnect();
    concooked();
    // A host's application program command runs at command level, then the
    // session goes on; the guard stays up while it runs.
    while (r && apc_running && apc_setting != 0) {
        char name[] = "apc_commands";
        domac(name, apcbuf);
        apc_running = 0;
        r = runconnect();
        concooked();
    }
    apc_running = 0;
    quiet = savedquiet;
    if (kmacrorun && kmacindex >= 0 && kmacindex < nmacros) {
        kmacrorun = 0;
        r = dodo(kmacindex, nullptr);
    }
    kmacrorun = 0;
    whatdoing = ACT_COMMAND;
    return r;
}
