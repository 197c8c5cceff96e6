// DECnet LAT sessions through the LAT library's one entry point. Every call
// fills a control block of its own, so the line reader and the keyboard
// handler never share one.
#include "net/lat.h"

#include "cmd/log.h"
#include "cmd/settings.h"
#include "net/telnet.h"
#include "platform/clock.h"
#include "platform/dl.h"
#include "platform/latcalls.h"
#include "platform/thread.h"
#include "sys/console.h"
#include "sys/startup.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#define LATLIB "LATCALLS.DLL"
#define LATRETRIES 10000     // more sends of a character the layer is too busy to take
#define LATSLICE 100         // ms of one read call: the longest a time-out waits for it

static latentry_fn latentry;

// One call of the entry with function fn on the open session; who names the
// caller in the debug log.
static void latcall(lcb *b, int fn, const char *who)
{
    b->function = (uint8_t)fn;
    if (fn != LAT_OPEN && fn != LAT_QUERY)
        b->session = (uint16_t)(ttyfd >= 0 ? ttyfd : 0);
    // A call never waits long (reads go in slices), so a time-out's jump
    // waits for it and never leaves the layer halfway through.
    mustcomplete_begin();
    latentry(b);
    mustcomplete_end();
    if (debuglogon) {
        char what[64];
        std::snprintf(what, sizeof what, "%s (DECNET) lcb.SessionStatus", who);
        debug(F101, what, "", b->SessionStatus);
        std::snprintf(what, sizeof what, "%s (DECNET) lcb.LatStatus", who);
        debug(F101, what, "", b->LatStatus);
    }
}

static void latquerylog()
{
    unsigned char q[LATQUERYLEN] = {};
    lcb b = {};
    b.buffer = q;
    b.BufferSize = sizeof q;
    latcall(&b, LAT_QUERY, "latprobe");
    if (b.LatStatus)
        return;
    char version[16];
    std::snprintf(version, sizeof version, "%d.%d", q[0], q[1]);
    debug(F110, "DECnet LAT version", version, 0);
    debug(F101, "DECnet LAT max sessions", "", q[2] | q[3] << 8);
    debug(F101, "DECnet LAT max buffers per session", "", q[4] | q[5] << 8);
    debug(F101, "DECnet LAT max services", "", q[6] | q[7] << 8);
}

int latprobe()
{
    char path[STARTUPDIRLEN + 2 + sizeof LATLIB], why[256];
    std::snprintf(path, sizeof path, "%s%s", startupdir, LATLIB);
    void *lib = dl_load(path, why, sizeof why);
    latentry = lib ? (latentry_fn)dl_entry(lib, "LATENTRY") : nullptr;
    if (!latentry) {
        debug(F110, "DECnet LAT library", lib ? "has no LATENTRY" : why, 0);
        return 0;
    }
    if (debuglogon)
        latquerylog();
    return 1;
}

static int latopen(char *name, int *, int)
{
    if (!latentry)
        return -1;
    ttnproto = PROTO_LAT;
    std::printf("Trying %s ... ", name);
    lcb b = {};
    b.buffer = (unsigned char *)name;
    b.BufferSize = (uint16_t)std::strlen(name);
    latcall(&b, LAT_OPEN, "os2_netopen");
    if (b.LatStatus != 0) {
        // A session number from a failed open is no session of ours.
        ttyfd = -1;
        std::printf("failed.\n");
        errno = 0;
        return -1;
    }
    ttyfd = b.session;
    std::printf("OK.\n");
    return 0;
}

static int lattoc(int c)
{
    lcb b = {};
    b.character = (uint8_t)c;
    debug(F101, "os2_nettoc (DECNET) begin send char", "", c);
    latcall(&b, LAT_SENDCHAR, "os2_nettoc");
    for (int tries = 0; (b.LatStatus & LS_Busy) && tries < LATRETRIES; tries++) {
        sleep_msecs(1);
        debug(F101, "os2_nettoc (DECNET) repeat char send", "", c);
        std::memset(&b, 0, sizeof b);
        b.character = (uint8_t)c;
        latcall(&b, LAT_SENDCHAR, "os2_nettoc");
    }
    debug(F101, "os2_nettoc (DECNET) end send char", "", b.LatStatus);
    return b.LatStatus == 0 ? 0 : -1;
}

static int lattol(const char *buf, int n)
{
    for (int i = 0; i < n; i++) {
        int r = lattoc((unsigned char)buf[i]);
        if (r < 0)
            return r;
    }
    return n;
}

static int latinc(int timo)
{
    if (netibp < netibn)
        return netibuf[netibp++];
    long total = timo > 0 ? timo * 1000L : timo < -1 ? -timo * 10L : -1;
    struct timespec due = clock_deadline(total > 0 ? total : 0);
    for (;;) {
        long slice = total < 0 ? LATSLICE : clock_msleft(due);
        if (slice > LATSLICE)
            slice = LATSLICE;
        std::memset(netibuf, 0, sizeof netibuf);
        lcb b = {};
        b.buffer = netibuf;
        b.BufferSize = 1;
        b.timeout = (int32_t)slice;
        latcall(&b, LAT_READ, "os2_netinc");
        if ((b.SessionStatus & 0xFF) == LSS_ENDED)
            return -2;
        if (b.LatStatus != 0) {
            if (b.LatStatus & LS_InvalidSize)
                debug(F101, "os2_netinc (DECNET) LS_InvalidSize", "", b.BufferSize);
            return -1;
        }
        debug(F101, "os2_netinc (DECNET) lcb.BufferSize", "", b.BufferSize);
        if (b.BufferSize > 0) {
            netibn = b.BufferSize;
            netibp = 0;
            return netibuf[netibp++];
        }
        // A read that ends without data is a time-out, not a NUL from the host.
        if (total >= 0 && clock_msleft(due) == 0)
            return -1;
    }
}

static int lattchk()
{
    if (netibp < netibn)
        return netibn - netibp;
    lcb b = {};
    latcall(&b, LAT_STATUS, "os2_nettchk");
    return (b.LatStatus & LS_DataWaiting) ? 1 : 0;
}

static int latbrk()
{
    lcb b = {};
    latcall(&b, LAT_BREAK, "os2_netbreak");
    return b.LatStatus == 0 ? 0 : -1;
}

static int latclos()
{
    int r = 0;
    if (ttyfd >= 0) {
        lcb b = {};
        latcall(&b, LAT_CLOSE, "os2_netclos");
        r = b.LatStatus == 0 ? 0 : -1;
    }
    ttyfd = -1;
    return r;
}

static int latflui()
{
    return 0;
}

const netops latops = {NT_DECNET, &decnet_avail, latopen, latclos, latinc, lattchk, lattoc, lattol, latbrk, latflui};
