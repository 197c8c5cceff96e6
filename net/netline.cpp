// The network line layer: start-up, clean-up, and each line operation
// handed to the row of the selected network type.
#include "net/netline.h"

#include "cmd/log.h"
#include "cmd/settings.h"
#include "net/binding.h"
#include "net/lat.h"
#include "net/netbios.h"
#include "net/pipe.h"
#include "net/tcp.h"
#include "term/connect.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

// Routes each line operation to the netops row that matches nettypesel, so callers get the same
// kind of result whichever network carries the line. os2_netinit probes the types and picks the
// starting one; after that sel looks the row up afresh at each operation. TCP/IP keeps its own
// read-ahead, while the other types share netibuf with its indexes netibn and netibp, which are
// emptied when a line closes or a new one opens.
int tcpip_avail = 0;
int decnet_avail = 0;
int netbios_avail = 0;
unsigned char netibuf[NETIBUFSIZ];
int netibn = 0;
int netibp = 0;

static const netops *const nettypes[] = {&tcpops, &latops, &pipeops, &nbops};

// The selected type's row when its support is there; null otherwise.
static const netops *sel()
{
    for (const netops *t : nettypes)
        if (t->type == nettypesel)
            return !t->avail || *t->avail ? t : nullptr;
    return nullptr;
}

// What was read ahead belongs to the connection it came on.
static void dropreadahead()
{
    netibn = netibp = 0;
}

int os2_netopen(char *name, int *lcl, int type)
{
    // An open while the line is still up keeps the unread bytes: the pipe's open, for one, returns
    // 0 for a pipe that is still alive.
    if (ttyfd < 0)
        dropreadahead();
    const netops *t = sel();
    return t ? t->open(name, lcl, type) : -1;
}

int os2_netclos()
{
    if (ttyfd < 0)
        return 0;
    const netops *t = sel();
    int r = t ? t->clos() : 0;
    dropreadahead();
    return r;
}

int os2_netinc(int timo)
{
    const netops *t = sel();
    return t ? t->inc(timo) : -1;
}

int os2_netspan(const unsigned char **p)
{
    // With TCP/IP selected but its support down, sel gives null, so this is 0 and the caller's
    // next os2_netinc reports the -1.
    return sel() == &tcpops ? netspan(p) : 0;
}

void os2_netskip(int n)
{
    if (sel() == &tcpops)
        netskip(n);
}

int os2_nettchk()
{
    const netops *t = sel();
    if (t)
        return t->tchk();
    // Without a usable row, TCP/IP is an error, while another type merely has nothing waiting.
    return nettypesel == NT_TCPIP ? -1 : 0;
}

int os2_netinready()
{
    if (nettypesel == NT_TCPIP)
        return netinready();
    return netibp < netibn ? netibn - netibp : 0;
}

int os2_nettoc(int c)
{
    const netops *t = sel();
    return t ? t->toc(c) : -1;
}

int os2_nettol(const char *buf, int n)
{
    const netops *t = sel();
    return t ? t->tol(buf, n) : -1;
}

int os2_netbreak()
{
    const netops *t = sel();
    return t ? t->brk() : -1;
}

int os2_netflui()
{
    const netops *t = sel();
    if (t)
        t->flui();
    return 0;
}

// Start-up progress shows only while the debug log is open.
static void progress(const char *text)
{
    if (debuglogon)
        std::fputs(text, stdout);
}

int os2_netinit()
{
    progress("Initializing Network Support:\n");
    debug(F100, "Initializing Network Support:", "", 0);
    os2_netbiosinit();

    progress("  DECNet support...");
    decnet_avail = latprobe();
    if (decnet_avail) {
        progress("OK\n");
    } else {
        progress("Not installed\n");
        debug(F100, "DECNet not installed", "", 0);
    }

    int rc = os2_tcpipinit();
    // TCP/IP goes before DECnet. Named pipes need no support flag, so they are the fallback, and
    // rc becomes 0 there because the failed TCP/IP start no longer matters.
    if (tcpip_avail) {
        nettypesel = NT_TCPIP;
    } else if (decnet_avail) {
        nettypesel = NT_DECNET;
    } else {
        nettypesel = NT_PIPE;
        std::memset(netlocalname, 0, sizeof netlocalname);
        std::strcpy(netlocalname, "palvex");
        rc = 0;
    }
    return rc;
}

void netcleanup()
{
    os2_netbioscleanup();
    if (tcpsrv_fd >= 0) {
        debug(F100, "netcleanup closing tcpsrv_fd", "", 0);
        socktab.soclose(tcpsrv_fd);
        // Marked closed, so a second clean-up does not close the same socket again.
        tcpsrv_fd = -1;
    }
}

void netnote(const char *fmt, ...)
{
    char text[256];
    va_list ap;
    va_start(ap, fmt);
    // A note longer than 255 characters is cut.
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    debug(F110, "netnote", text, 0);
    // Text written under CONNECT's screen would be drawn over by the session.
    if (!isconactive())
        std::fputs(text, stdout);
}
