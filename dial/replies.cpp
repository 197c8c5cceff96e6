// Talking to a modem: slow sends, reads with TELNET handling, prompts, the
// OK/ERROR reader, the Telebit model query, speed changes, and the handlers
// that abandon a dial.
#include "dial/replies.h"

#include <cctype>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "cmd/log.h"
#include "cmd/settings.h"
#include "dial/dial.h"
#include "dial/dialer.h"
#include "net/telnet.h"
#include "platform/clock.h"
#include "sys/alarm.h"
#include "sys/console.h"
#include "sys/line.h"

char *rbuf = nullptr;
int mdmecho = 0;
sigjump dialjmp;
static sigjump okjmp;

// A jump out of a handler is safe only where the main thread waits for the
// line (the read-ahead counts what it took before signals run); from inside
// a print or an allocation it would leave a lock held. So elsewhere the
// handler marks the jump, and the next safe point makes it.
enum { JP_NONE, JP_GETOK, JP_DIAL };   // the dial's point wins over getok's
static volatile sig_atomic_t dialset;  // dialjmp is set
static volatile sig_atomic_t okset;    // okjmp is set
static volatile sig_atomic_t inwait;   // the main thread waits in a line read
static volatile sig_atomic_t pending;  // the jump a handler could not make

[[noreturn]] static void jump(int to)
{
    inwait = 0;
    pending = JP_NONE;
    okset = 0;
    if (to == JP_DIAL) {
        dialset = 0;
        sig_longjump(dialjmp, 1);
    }
    sig_longjump(okjmp, 1);
}

static void leave(int to)
{
    if (to == JP_DIAL ? !dialset : !okset)
        return;
    if (inwait)
        jump(to);
    if (to > pending)
        pending = to;
}

void dialpoint()
{
    int to = pending;
    if ((to == JP_DIAL && dialset) || (to == JP_GETOK && okset))
        jump(to);
    pending = JP_NONE;
}

void dialjumpset(int on)
{
    dialset = on;
    if (!on) {
        okset = 0;
        pending = JP_NONE;
    }
}

void dialint(int)
{
    dialfailcode = DF_INTR;
    sig_install(SR_INT, dialint);
    leave(JP_DIAL);
}

void dialtime(int)
{
    // An interrupt that is still to be taken is what the user sees.
    if (pending != JP_DIAL)
        dialfailcode = DF_TIMEOUT;
    sig_install(SR_ALARM, dialtime);
    leave(JP_DIAL);
}

void oktimo(int)
{
    sig_install(SR_ALARM, SIGH_IGN);
    leave(JP_GETOK);
}

void dialsleep(long ms)
{
    if (ms > 0)
        sleep_msecs(ms);
    dialpoint();
}

void dialmsg(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    std::vprintf(fmt, ap);
    va_end(ap);
    std::fflush(stdout);
}

static int telnetline()
{
    return netconn && ttnproto == PROTO_TELNET;
}

void ttslow(const char *s, int ms)
{
    if (dial_display && duplex)
        dialmsg("%s\n", s);
    for (; *s; s++) {
        ttputc((unsigned char)*s);
        if (*s == '\r' && telnetline()) {
            int nl = tn_binlocal ? (tn_binnewline == 2 ? '\n' : tn_binnewline == 1 ? 0 : -1)
                                 : (tn_newline == 0 ? -1 : tn_newline == 2 ? '\n' : 0);
            if (nl >= 0)
                ttputc(nl);
        }
        dialsleep(ms);
    }
}

int ddinc(int timo)
{
    for (;;) {
        debug(F101, "ddinc entry n", "", timo);
        dialpoint();
        inwait = 1;
        int c = ttinc(timo);
        inwait = 0;
        dialpoint();
        debug(F101, "ddinc", "", c);
        if (c == 255 && telnetline()) {
            int r = tn_doop(c, duplex, ttinc);
            if (r == 1)
                duplex = 1;
            else if (r == 2)
                duplex = 0;
            continue;
        }
        return c;
    }
}

void dialecho(int c)
{
    if (!dial_display)
        return;
    if (c != '\n')
        std::putchar(c);
    if (c == '\r')
        std::putchar('\n');
    std::fflush(stdout);
}

int waitfor(const char *s)
{
    for (; *s; s++) {
        for (;;) {
            int c = ddinc(0);
            if (c < 0)
                return -1;
            c &= 0x7F;
            dialecho(c);
            debug(F000, "dial waitfor got", "", c);
            if (c == (*s & 0x7F))
                break;
        }
    }
    return 0;
}

int didweget(const char *s, const char *w)
{
    int ls = (int)std::strlen(s), lw = (int)std::strlen(w);
    for (int i = ls - lw; i >= 0; i--) {
        if (std::strncmp(s + i, w, lw) == 0) {
            if (debuglogon) {
                debug(F110, "didweget", w, 0);
                debug(F110, " in", s, 0);
            }
            return 1;
        }
    }
    return 0;
}

// The reply window ends with t.
static int rbufends(const char *t)
{
    size_t n = std::strlen(t);
    return std::memcmp(rbuf + (DIALBUFL - 1) - n, t, n) == 0;
}

static sighandler_fn okprev;     // statics: they outlive the jump back into getok
static int okalarm;
static struct timespec okdue;

// getok's way out: the caller's alarm and alarm handler back.
static void okend()
{
    okset = 0;
    if (pending == JP_GETOK)
        pending = JP_NONE;
    alarm(okalarm);
    sig_install(SR_ALARM, okprev);
}

static int oktimeout()
{
    okend();
    debug(F100, "getok timeout", "", 0);
    ttflui();
    return 0;
}

int getok(int timo, int strict)
{
    debug(F101, "getok entry n", "", timo);
    if (!rbuf) {
        rbuf = (char *)std::malloc(DIALBUFL);
        if (!rbuf) {
            dialstatus = DIA_NOMEM;
            return -1;
        }
        debug(F100, "GETOK rbuf malloc ok", "", 0);
    }
    mdmecho = 0;
    okprev = sig_install(SR_ALARM, oktimo);
    if (sig_setjump(okjmp)) {
        debug(F100, "longjmp returned to getok()", "", 0);
        return oktimeout();
    }
    okset = 1;
    okalarm = alarm(timo);
    okdue = clock_deadline(timo * 1000L);
    debug(F101, "getok alarm ok", "", okalarm);

    if (augmdmtyp == MDM_V25BIS || augmdmtyp == MDM_DT22) {
        int r = waitfor("VAL");
        okend();
        return r < 0 ? -1 : 1;
    }

    std::memset(rbuf, ' ', DIALBUFL - 1);
    rbuf[DIALBUFL - 1] = '\0';
    debug(F100, "getok rbuf init ok", "", 0);
    int result = 0;
    while (result == 0) {
        int c = ddinc(timo);
        if (c < 0) {
            // A read that waited out its time has met the time-out, not a line error.
            if (clock_msleft(okdue) == 0)
                return oktimeout();
            okend();
            return -1;
        }
        debug(F101, "getok ddinc", "", c);
        c &= 0x7F;
        if (c == 0)
            continue;
        if (dial_display) {
            std::putchar(c);
            std::fflush(stdout);
        }
        std::memmove(rbuf, rbuf + 1, DIALBUFL - 2);
        rbuf[DIALBUFL - 2] = (char)c;
        debug(F110, "getok:", rbuf + DIALBUFL - 17, 0);
        const char *e = rbuf + DIALBUFL - 2;   // the character just received
        switch (c) {
        case '\r':
            if (e[-1] == '0' && (!strict || e[-2] == '\r' || e[-2] == ' ')) {
                augmdmtyp |= MDM_NUMERIC;
                result = 1;
            } else if (e[-1] == '4') {
                // A Telebit's three-digit codes end in 4 too.
                int tbcode = (augmdmtyp & MDM_KIND) == MDM_TELEBIT && std::isdigit((unsigned char)e[-2])
                             && std::isdigit((unsigned char)e[-3]);
                if (!tbcode && (!strict || e[-2] == '\r' || e[-2] == ' ')) {
                    augmdmtyp |= MDM_NUMERIC;
                    result = -1;
                }
            }
            if (dial_display && (augmdmtyp & MDM_NUMERIC)) {
                std::putchar('\n');
                std::fflush(stdout);
            }
            break;
        case '\n':
            if (rbufends("OK\r\n"))
                result = 1;
            else if (rbufends("ERROR\r\n"))
                result = -1;
            augmdmtyp &= ~MDM_NUMERIC;
            break;
        case 'T':
            if (rbufends("\rAT") || rbufends(" AT")) {
                mdmecho = 1;
                debug(F100, "MDMECHO-T", "", 0);
            }
            break;
        case 't':
            if (rbufends("\rat") || rbufends(" at")) {
                mdmecho = 1;
                debug(F100, "MDMECHO-t", "", 0);
            }
            break;
        }
    }
    debug(F101, "getok returns", "", result);
    okend();
    ttflui();
    return result;
}

int tbati3(int code)
{
    ttflui();
    ttslow("ATI3\r", 100);
    int r = getok(5, 0);
    if (r < 1) {
        tbmodel = 0;
        debug(F101, "tbati3 fails", "", r);
        return r;
    }
    debug(F110, "tbati3 rbuf", rbuf, 0);
    if (code == 965) {
        if (didweget(rbuf, "T1600"))
            tbmodel = 5;
        else if (didweget(rbuf, "T3000"))
            tbmodel = 8;
        else if (didweget(rbuf, "World"))
            tbmodel = 10;
        else if (didweget(rbuf, "Version B") || didweget(rbuf, "TBSA") || didweget(rbuf, "TBRM")
                 || didweget(rbuf, "DC"))
            tbmodel = 2;
        else
            return tbmodel = 0;
        return r;
    }
    if (code == 971) {
        tbmodel = didweget(rbuf, "T1500") ? 4 : 7;
        return 0;
    }
    return r;
}

long dialspdchg(long bps)
{
    if (dial_spdmatch && bps != speed) {
        if (ttsetcps(bps / 10) >= 0) {
            speed = bps;
            dialmsg(" Speed changed to %ld.\r\n", bps);
        } else {
            dialmsg(" Warning: speed change to %ld failed.\r\n", bps);
        }
    }
    return bps;
}
