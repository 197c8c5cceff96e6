// PAUSE, WAIT and MSLEEP: waits that a key or the line's modem signals end.
#include <cstdio>

#include "cmd/dispatch.h"
#include "cmd/exit.h"
#include "cmd/parser.h"
#include "cmd/settings.h"
#include "cmd/vars.h"
#include "cmd/xxstring.h"
#include "sys/console.h"
#include "sys/line.h"

enum {
    TICKMS = 100,        // a wait looks at the keyboard this often
    MS_CTS = 1, MS_DSR = 2, MS_CD = 4, MS_RI = 8,
};

static const kwentry mstab[] = {
    {"cd", MS_CD, 0},
    {"cts", MS_CTS, 0},
    {"dsr", MS_DSR, 0},
    {"ri", MS_RI, 0},
};

// A key typed at the keyboard ends the wait; it is taken, so that it does
// not begin the next command.
static int keyended()
{
    if (!conkbd || !conchk())
        return 0;
    conevent ev;
    if (evtq_get(&ev) && ev.type == CE_MACRO)
        evtq_freestr(conevent_value(&ev));
    return 1;
}

// Waits secs seconds in short steps; 1 when they passed, 0 when a key came
// first or want (modem signals, when not 0) came on: then *sigs is 1.
static int waitfor(int secs, int want, int *sigs)
{
    *sigs = 0;
    for (long left = secs * 1000L; left > 0; left -= TICKMS) {
        intrpoint();
        if (want) {
            int m = netconn ? -1 : ttmodemsigs();
            if (m < 0)
                return 0;
            if ((m & want) == want) {
                *sigs = 1;
                return 0;
            }
        }
        if (keyended())
            return 0;
        sleep_msecs(left < TICKMS ? left : (long)TICKMS);
    }
    return 1;
}

int dopause(int cx)
{
    int n;
    int x = cx == XXMSL ? cmnum("milliseconds to sleep", "100", 10, &n, xxstring)
            : cx == XXWAI ? cmnum("seconds to wait", "1", 10, &n, xxstring)
                          : cmnum("seconds to pause", "1", 10, &n, xxstring);
    if (x < 0)
        return x;
    if (n < 0)
        n = 0;
    int want = 0;
    if (cx == XXWAI) {
        while (cmflgs != GW_EOL) {
            x = cmkey(mstab, sizeof mstab / sizeof mstab[0], "modem signal", "", xxstring);
            if (x == CM_EMPTY)
                break;
            if (x < 0)
                return x;
            want |= x;
        }
    }
    if ((x = cmcfm()) < 0)
        return x;
    if (cx == XXMSL) {
        sleep_msecs(n);
        success = 1;
        return 0;
    }
    int sigs;
    int passed = waitfor(n, want, &sigs);
    success = cx == XXWAI ? sigs : passed;
    return 0;
}
