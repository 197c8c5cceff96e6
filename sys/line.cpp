// The line layer: serial ports through platform/serial, network lines
// through the network layer, and the console line of remote mode.
#include "sys/line.h"

#include "cmd/log.h"
#include "net/netline.h"
#include "net/slip.h"
#include "platform/serial.h"
#include "sys/alarm.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

char ttopenname[TTNAMECMP + 1] = "com1";
int ttopenmdm = 0;
int ttinherited = 0;
int ttprty = 0;
int ttpmsk = 0xFF;
int ttpflg = 0;
int ttcarrier = 2;

int ttwtimo = 1500;
#define TTBREAKMS 275
#define TTLBREAKMS 1800
#define TTHANGMS 1000

static int ttofd = -1;       // where output goes: ttyfd, or standard output on "con"
static int ttconsole;        // the line is the console's own standard input and output
static int portsaved;
static unsigned char rdbuf[RDBUFSIZ];
static int rdlen, rdidx;
static long rdtmo = -1;      // wait of the next refill in ms, -1 without limit
// CONNECT's line reader reads the line while the main thread may close it,
// so the flags both of them write are atomic.
static std::atomic<int> lost{0};      // the line failed: nothing more will come over it
static int rdhup;            // the last refill found the device hung up
static unsigned char netbyte; // a network line's byte handed out by ttinspan and not yet taken
static std::atomic<int> netheld{0};
static int netspan;            // the last span handed out was the connection's own buffer
// Answers to packets that are already here wait in this hold and go out
// together: one write, and one wake-up of the peer, for a few of them. The
// writer keeps it to a part of the peer's window, which then never waits on it.
enum { HOLDSIZ = 64 };
static char holdbuf[HOLDSIZ];
static int holdlen;

static int netline()
{
    return ttopenmdm < 0;
}

static int isconsole(const char *name)
{
    return (name[0] == 'c' || name[0] == 'C') && (name[1] == 'o' || name[1] == 'O') &&
           (name[2] == 'n' || name[2] == 'N') && name[3] == 0;
}

// A name of digits, or "_" and digits, is a handle inherited from the parent.
static int inherited(const char *name, int *h)
{
    const char *p = name[0] == '_' ? name + 1 : name;
    if (!*p)
        return 0;
    long v = 0;
    for (; *p; p++) {
        if (*p < '0' || *p > '9')
            return 0;
        v = v * 10 + (*p - '0');
        if (v > INT_MAX)
            return 0;
    }
    *h = (int)v;
    return 1;
}

// The staged settings to the port; a port that kept others is a failed step.
static int applyport()
{
    if (ser_apply(ttyfd) == 0)
        return 0;
    debug(F101, "ttapply port refused settings", "", errno);
    return -1;
}

static void setopenname(const char *name)
{
    std::snprintf(ttopenname, sizeof ttopenname, "%s", name);
    debug(F110, "ttname", ttopenname, 0);
}

int ttopen(const char *name, int *lcl, int mdm, int carrtmo)
{
    debug(F101, "ttopen DEVNAMLEN", "", TTNAMECMP);
    debug(F111, "ttopen entry modem", name, mdm);
    debug(F101, " ttyfd", "", ttyfd);
    rdlen = rdidx = 0;
    lost = 0;
    if (ttyfd != -1) {
        if (std::strncmp(name, ttopenname, TTNAMECMP) == 0) {
            debug(F110, "ttopen already open", name, 0);
            return 0;
        }
        debug(F110, "ttopen closing", ttopenname, 0);
        ttclose();
    }
    int con = isconsole(name);
    if (*lcl == 0 && !con)
        return -1;
    ttinherited = 0;
    ttopenmdm = mdm;
    setopenname(name);

    if (mdm < 0) {
        char netname[TTNAMECMP + 1];
        std::snprintf(netname, sizeof netname, "%s", name);
        int r = os2_netopen(netname, lcl, -mdm);
        if (std::strcmp(netname, name) != 0)
            debug(F110, "ttname changed to", netname, 0);
        setopenname(netname);
        return r;
    }

    if (con) {
        // Remote mode: the peer is at the other end of our own standard input and output.
        ttyfd = 0;
        ttofd = 1;
        ttinherited = 1;
        ttconsole = 1;
        *lcl = 0;
        ttprty = 0;
        if (ser_isterm(ttyfd))
            ttsaveport();
        debug(F100, "ttopen console", "", 0);
        return 0;
    }

    int h;
    if (inherited(name, &h)) {
        ttyfd = ttofd = h;
        ttinherited = 1;
        *lcl = 1;
        if (iscomport(h)) {
            ttsaveport();
            return 0;
        }
        ttyfd = ttofd = -1;
        ttinherited = 0;
        return -4;
    }

    if (slipshare && slippause(name) != 0) {
        slipresume(0);
        ttyfd = -1;
        return -6;
    }
    char path[256];
    ser_devname(name, path, sizeof path);
    int err;
    int fd = ser_open(path, &err);
    if (fd < 0) {
        debug(F111, "ttopen failed", path, errno);
        slipresume(0);
        ttyfd = -1;
        return err == SER_LOCKED ? -3 : err == SER_BUSY ? -5 : -1;
    }
    ttyfd = ttofd = fd;
    debug(F110, "ttopen ok", path, 0);
    if (*lcl == -1)
        *lcl = 1;
    if (!iscomport(fd)) {
        ttclose();
        return -4;
    }
    ttsaveport();
    ttprty = 0;
    if (ttsetline(0, 0) < 0 || applyport() < 0) {
        ser_unstage(fd);
        ttclose();
        return -1;
    }
    ttflui();
    if (carrtmo > 0 && ttcarrier == 1 && !ser_waitcarrier(fd, carrtmo * 1000L)) {
        debug(F101, "ttopen no carrier within", "", carrtmo);
        ttclose();
        return -2;
    }
    return 0;
}

static int linewrite(const char *buf, int n);

int ttsendheld()
{
    if (holdlen == 0)
        return 0;
    int n = holdlen;
    holdlen = 0;
    alarm_hold();
    int w = linewrite(holdbuf, n);
    alarm_release();
    return w == n ? 0 : -1;
}

void ttdropheld()
{
    holdlen = 0;
}

// Nothing left to read here or in the line's own queue: what is held goes
// before the line is waited on.
static void ttheldcheck()
{
    if (holdlen == 0 || ttinready() > 0)
        return;
    int q = netline() ? os2_nettchk() : ttyfd == -1 ? -1 : ser_inqueue(ttyfd);
    if (q <= 0)
        ttsendheld();
}

int ttanswer(const char *buf, int n, int max)
{
    if (max > HOLDSIZ)
        max = HOLDSIZ;
    if (n > 0 && holdlen + n <= max && ttinready() > 0) {
        memcpy(holdbuf + holdlen, buf, (size_t)n);
        holdlen += n;
        return n;
    }
    return ttwrite(buf, n);
}

int ttclose()
{
    ttsendheld();
    netheld = 0;
    if (netline())
        return os2_netclos();
    if (ttyfd == -1)
        return 0;
    ttrestoreport();
    if (!ttinherited && ser_close(ttyfd) < 0)
        debug(F101, "ttclose close failed", "", errno);
    ttinherited = 0;
    ttconsole = 0;
    ttyfd = ttofd = -1;
    rdlen = rdidx = 0;
    lost = 0;
    slipresume(0);
    return 0;
}

int ttnotopen()
{
    return ttyfd == -1 ? -1 : 0;
}

// The console line is a terminal or a pipe; a pipe takes no conditioning.
static int unconditioned()
{
    return ttconsole && !ser_isterm(ttyfd);
}

// The steps stage the port's next settings; they go to the port in one
// write, read back and checked. RTS follows once the flow control is in effect.
static int condition(long bps, int flow, int watch)
{
    if (ttsetdtr(1) < 0)
        return -1;
    if ((bps >= 0 && ttsetspeed(bps) < 0) || ttsetline(0, 0) < 0 || ttsetflow(flow) < 0 ||
        ttcarrwatch(watch) < 0) {
        ser_unstage(ttyfd);
        return -1;
    }
    if (applyport() < 0)
        return -1;
    if (flow != 2 && flow != 9)
        return ser_setmodem(ttyfd, SERM_RTS, 0);
    return 0;
}

int ttsetterm(long bps, int flow)
{
    if (netline())
        return 0;
    if (ttyfd == -1)
        return -1;
    ttprty = parity;
    if (unconditioned())
        return 0;
    return condition(bps, flow, ttcarrier == 1 || ttcarrier == 2);
}

int ttsetpkt(long bps, int flow, int par)
{
    if (netline())
        return 0;
    if (ttyfd == -1)
        return -1;
    ttprty = par;
    ttpflg = 0;
    ttpmsk = par ? 0x7F : 0xFF;
    if (unconditioned())
        return 0;
    return condition(bps, flow, ttcarrier == 1 && flow != 6);
}

int ttsetcps(long cps)
{
    // 75 bps is the one speed that is not a whole number of ten-bit characters
    long bps = cps == 7 ? 75 : cps * 10;
    if (cps < 0 || !ser_speedok(bps))
        return -1;
    int r = ttsetspeed(bps) == 0 ? applyport() : -1;
    if (r < 0)
        ser_unstage(ttyfd);
    // a rate without its own constant is the driver's to take or refuse
    if (r < 0 && !ser_stdspeed(bps))
        return -1;
    return 0;
}

long ttgetspeed()
{
    if (ttyfd == -1 || netline())
        return -1;
    return ser_getspeed(ttyfd);
}

int ttscarr(int c)
{
    ttcarrier = c;
    debug(F101, "ttscarr", "", c);
    return c;
}

long ttmsecs(int timo)
{
    if (timo > 0)
        return timo * 1000L;
    if (timo < 0)
        return -(long)timo * 10L;
    return -1;
}

// One read into the empty read-ahead; -1 when the read failed or brought nothing.
static int rdfill()
{
    rdidx = rdlen = 0;
    int r = ser_fill(ttyfd, rdbuf, RDBUFSIZ, &rdlen, rdtmo);
    rdhup = r == -2;
    if (debuglogon) {
        debug(F101, "rdch() index", "", rdidx);
        debug(F101, "rdch() length", "", rdlen);
    }
    if (r < 0) {
        // the far end closed, hung up or the read failed: no time-out ends that
        if (!lost)
            debug(F101, "rdfill line lost", "", r);
        lost = 1;
        rdlen = 0;
        return -1;
    }
    return rdlen > 0 ? 0 : -1;
}

// The peer of a network line is gone: the line is lost when the network
// layer closed it; a server's line stays, ready for its next caller.
static void netgone(int r)
{
    if ((r == -2 || r == -3) && ttyfd == -1)
        lost = 1;
}

int ttlost()
{
    return lost;
}

int rdch()
{
    if (rdidx >= rdlen && rdfill() < 0)
        return -1;
    return rdbuf[rdidx++];
}

int ttinspan(const unsigned char **p)
{
    ttheldcheck();
    if (netline()) {
        // A connection with a buffer of its own hands it over a run at a time.
        netspan = 0;
        if (!netheld) {
            int n = os2_netspan(p);
            if (n > 0) {
                netspan = 1;
                return n;
            }
            if (n < 0) {
                netgone(n);
                return -1;
            }
            int c = os2_netinc(0);
            if (c < 0) {
                netgone(c);
                return -1;
            }
            netbyte = (unsigned char)c;
            netheld = 1;
        }
        *p = &netbyte;
        return 1;
    }
    if (ttyfd == -1)
        return -1;
    if (rdidx >= rdlen) {
        rdtmo = -1;
        if (rdfill() < 0)
            return -1;
    }
    *p = rdbuf + rdidx;
    return rdlen - rdidx;
}

int ttinready()
{
    if (netline())
        return netheld + os2_netinready();
    return ttyfd == -1 ? 0 : rdlen - rdidx;
}

void ttinskip(int n)
{
    if (netline()) {
        if (netspan)
            os2_netskip(n);
        else
            netheld = 0;
        return;
    }
    rdidx += n;
}

int ttinc(int timo)
{
    ttheldcheck();
    if (netline()) {
        if (netheld) {
            netheld = 0;
            return netbyte;
        }
        int c = os2_netinc(timo);
        netgone(c);
        return c;
    }
    if (ttyfd == -1)
        return -1;
    // Without a time-out the refill waits until a byte comes or the line dies.
    rdtmo = ttmsecs(timo);
    int c = rdch();
    if (c < 0)
        return rdhup ? -2 : -1;
    return c & (ttprty ? 0x7F : 0xFF);
}

int ttchk()
{
    if (netline()) {
        int q = os2_nettchk();
        return q >= 0 ? q + netheld : q;
    }
    if (ttyfd == -1)
        return -1;
    int e = ser_errors(ttyfd);
    if (debuglogon) {
        if (e & 1)
            debug(F100, "ttchk RX_QUE_OVERRUN", "", 0);
        if (e & 2)
            debug(F100, "ttchk RX_HARDWARE_OVERRUN", "", 0);
    }
    int q = ser_inqueue(ttyfd);
    return (q > 0 ? q : 0) + (rdlen - rdidx);
}

int ttflui()
{
    netheld = 0;
    if (netline())
        return os2_netflui();
    rdlen = rdidx = 0;
    if (ttyfd != -1 && ser_flushin(ttyfd) < 0)
        debug(F101, "ttflui flush failed", "", errno);
    return 0;
}

int ttputc(int c)
{
    if (ttsendheld() < 0)
        return -1;
    if (netline())
        return os2_nettoc(c);
    if (ttyfd == -1)
        return -1;
    unsigned char b = (unsigned char)c;
    return ser_write(ttofd, &b, 1, ttwtimo * 10L) == 1 ? 1 : -1;
}

int ttoci(int c)
{
    if (ttsendheld() < 0)
        return -1;
    if (netline())
        return os2_nettoc(c);
    if (ttyfd == -1)
        return -1;
    if (ser_outheld(ttofd)) {
        debug(F101, "ttoci: Query COM Status", "", 1);
        return 1;
    }
    unsigned char b = (unsigned char)c;
    if (ser_write(ttofd, &b, 1, ttwtimo * 10L) == 1)
        return 0;
    int code = errno > 0 ? errno : EIO;
    debug(F101, "ttoci failure status", "", code);
    return code;
}

int ttwrite(const char *buf, int n)
{
    if (ttsendheld() < 0)
        return -1;
    return linewrite(buf, n);
}

static int linewrite(const char *buf, int n)
{
    if (n == 0)
        return 0;
    if (n < 0)
        return -1;
    int sent = 0;
    if (netline()) {
        while (sent < n) {
            int r = os2_nettol(buf + sent, n - sent);
            netgone(r);
            if (r <= 0)
                return r < 0 ? r : -1;
            sent += r;
        }
        return n;
    }
    if (ttyfd == -1)
        return -1;
    while (sent < n) {
        int r = ser_write(ttofd, buf + sent, n - sent, ttwtimo * 10L);
        if (r <= 0) {
            debug(F101, "ttwrite failed after", "", sent);
            // output held too long is a time-out; an error is the line's end
            if (r < 0)
                lost = 1;
            return -1;
        }
        sent += r;
    }
    return n;
}

int ttreadn(int n, char *buf)
{
    if (ttyfd == -1)
        return -1;
    int i = 0;
    while (i < n) {
        int c = ttinc(0);
        if (c < 0)
            break;
        buf[i++] = (char)c;
    }
    return i;
}

int ttmodemsigs()
{
    if (netline() || ttyfd == -1)
        return -1;
    return ser_getmodem(ttyfd);
}

static int sendbreak(long ms)
{
    ttsendheld();
    if (netline())
        return os2_netbreak();
    if (ttyfd == -1)
        return -1;
    if (ser_setmodem(ttyfd, SERM_RTS, 0) < 0)
        return -1;
    return ser_break(ttyfd, ms);
}

int ttbreak()
{
    return sendbreak(TTBREAKMS);
}

int ttlongbreak()
{
    return sendbreak(TTLBREAKMS);
}

int tthangup()
{
    ttsendheld();
    if (netline())
        return os2_netclos();
    if (ttyfd == -1 || ser_setmodem(ttyfd, 0, SERM_DTR) < 0)
        return -1;
    // Speed 0 drops DTR on a port and shows on a pseudo-terminal's other end too.
    if (ser_isterm(ttyfd) && ser_hangup(ttyfd, TTHANGMS) < 0)
        return -1;
    if (ser_setmodem(ttyfd, SERM_DTR, 0) < 0)
        return -1;
    return 1;
}

int ttsetdtr(int on)
{
    if (ttyfd == -1)
        return 0;
    return on ? ser_setmodem(ttyfd, SERM_DTR, 0) : ser_setmodem(ttyfd, 0, SERM_DTR);
}

int iscomport(int h)
{
    return ser_isport(h);
}

int ttsetspeed(long bps)
{
    if (ttyfd == -1)
        return -1;
    return ser_stagespeed(ttyfd, bps);
}

int ttsetline(int, int stop)
{
    if (ttyfd == -1)
        return -1;
    return ser_stageline(ttyfd, stop);
}

int ttsetflow(int flow)
{
    if (ttyfd == -1)
        return -1;
    int kind = flow == 1 ? SFLOW_XONXOFF : flow == 2 ? SFLOW_RTSCTS : SFLOW_NONE;
    return ser_stageflow(ttyfd, kind);
}

int ttcarrwatch(int on)
{
    if (ttyfd == -1)
        return -1;
    return ser_stagelocal(ttyfd, !on);
}

int ttsaveport()
{
    if (ttyfd == -1)
        return 0;
    if (ser_save(ttyfd) < 0)
        debug(F101, "ttsaveport failed", "", errno);
    portsaved = 1;
    return 0;
}

int ttrestoreport()
{
    if (!portsaved)
        return 0;
    if (ser_restore(ttyfd) < 0)
        debug(F101, "ttrestoreport failed", "", errno);
    portsaved = 0;
    return 0;
}
