// The single alarm with its thread and handlers, the interrupt installer,
// and the packet reader that the alarm guards.
#include "sys/alarm.h"

#include "cmd/log.h"
#include "platform/sem.h"
#include "platform/signals.h"
#include "platform/thread.h"
#include "sys/line.h"
#include "sys/startup.h"
#include "xfer/packet.h"

#include <atomic>
#include <cstdint>
#include <cstring>

int alarmtime = 0;
static int alarmarmed;       // armed and not yet expired
static int alarmgen;         // changes with every alarm() call

// Read by the handlers, so lock-free.
static std::atomic<int> armedgen{0};    // alarmgen as the handlers see it
static std::atomic<int> alarmfired{0};  // generation whose expiry was signalled, 0 none

static sighandler_fn prevterm = SIGH_DFL;  // what a termination request did before the alarm

static sighandler_fn savedusr1;  // alarm-signal handler that ttinl replaced
static int usr1saved;
static sigjump ttinljmp;

// An expiry reaches the thread that armed the alarm as the termination
// signal; anything else is a real request to end, which goes on as before.
static void alarm_sigterm(int)
{
    int g = alarmfired.exchange(0);
    if (g != 0) {
        // An alarm disarmed or re-armed since it fired has no business here.
        if (g == armedgen.load())
            sig_raise(SR_ALARM);
        return;
    }
    sig_install(SR_TERM, prevterm);
    sig_killself(SR_TERM);
}

// A write ttinl makes (answers held for it) keeps its own time-out; a jump
// out of it would lose what was being written.
static std::atomic<int> jumpheld{0}, jumpdue{0};

// Installed by ttinl; the clean-up happens where the jump lands.
static void alarm_sigusr(int)
{
    if (jumpheld) {
        jumpdue = 1;
        return;
    }
    sig_longjump(ttinljmp, 1);
}

void alarm_hold()
{
    jumpheld = 1;
}

void alarm_release()
{
    jumpheld = 0;
    if (jumpdue) {
        jumpdue = 0;
        sig_longjump(ttinljmp, 1);
    }
}

static void alarm_thread()
{
    // Bottom of the regular class, then well above it, so an expiry is never late.
    thread_setpriority(-31);
    thread_setpriority(15);
    for (;;) {
        aclk_wait();
        aclk_lock();
        if (aclk_reset() && alarmarmed) {
            debug(F100, "alarm() triggered", "", 0);
            alarmarmed = 0;
            alarmfired.store(alarmgen);
            aclk_sendterm();
        }
        aclk_unlock();
    }
}

int alarm(int t)
{
    if (t < 0)
        t = 0;
    long ms = t * 1000L;
    aclk_lock();
    if (alarmtime) {
        int rc = aclk_stop();
        debug(F101, "alarm(0) DosStopTimer", "", rc);
    }
    int prev = alarmtime;
    alarmtime = t;
    alarmarmed = t != 0;
    if (++alarmgen == 0)
        alarmgen = 1;
    armedgen.store(alarmgen);
    if (t) {
        sighandler_fn old = sig_install(SR_TERM, alarm_sigterm);
        if (old != alarm_sigterm && old != SIGH_ERR)
            prevterm = old;
        int rc = aclk_start(ms);
        debug(F101, "alarm(t) DosAsyncTimer: t", "", ms);
        if (rc)
            debug(F101, "alarm(t) timer failed", "", rc);
    } else {
        debug(F100, "alarm() reset", "", 0);
    }
    aclk_unlock();
    if (aclk_spawn(alarm_thread) < 0)
        debug(F100, "alarm() can't start the alarm thread", "", 0);
    return prev;
}

static void usr1_restore()
{
    sig_install(SR_ALARM, usr1saved ? savedusr1 : SIGH_IGN);
    usr1saved = 0;
}

void alarm_cancel()
{
    alarm(0);
    usr1_restore();
}

int conint(void (*handler)(int), void (*)(int))
{
    int64_t h = (int64_t)(intptr_t)handler;
    if (sig_install(SR_INT, handler) == SIGH_ERR)
        debug(F101, "conint() could not set SIGINT", "", h);
    if (sig_install(SR_BREAK, handler) == SIGH_ERR) {
        debug(F101, "conint() could not set SIGBREAK", "", h);
        return -1;
    }
    return 0;
}

// Length field value of a packet byte.
static int unlen(int c)
{
    return ((c & 0x7F) - 32) & 0xFF;
}

int ttinl(char *buf, int max, int timo, int eol, int start, int needeol)
{
    if (ttyfd == -1)
        return -1;
    debug(F101, "ttinl max", "", max);
    debug(F101, "ttinl timo", "", timo);
    buf[0] = 0;
    const int secs = timo > 0 ? timo : 0;
    jumpdue = 0;
    // The jump point comes first: an alarm may fire the moment it is armed.
    if (sig_setjump(ttinljmp)) {
        debug(F100, "ttinl timout", "", 0);
        alarm(0);
        usr1_restore();
        return -1;
    }
    if (secs > 0) {
        savedusr1 = sig_install(SR_ALARM, alarm_sigusr);
        usr1saved = savedusr1 != SIGH_ERR;
        int prev = alarm(secs);
        debug(F101, "ttinl alarm", "", prev);
    }

    debug(F101, "ttinl start", "", start);
    ttpmsk = ttprty ? 0x7F : 0xFF;
    const int m = ttpmsk;
    debug(F101, "ttinl eol", "", eol);
    int i = 0, length = -1, valid = 0, seen = 0, hi = 0;
    while (i < max - 1) {
        const unsigned char *p;
        int n = ttinspan(&p);
        if (n <= 0)
            break;
        // Inside the packet's body nothing needs a look: take what is there
        // in one go (bytes are taken before they are used, as one at a time).
        if (valid && i <= length) {
            int take = length + 1 - i;
            if (take > max - 1 - i)
                take = max - 1 - i;
            if (take > n)
                take = n;
            ttinskip(take);
            if (m == 0xFF && !memchr(p, 0, (size_t)take)) {
                memcpy(buf + i, p, (size_t)take);
                i += take;
                continue;
            }
            for (int k = 0; k < take; k++) {
                int c = p[k] & m;
                if (c)
                    buf[i++] = (char)c;
                else
                    debug(F100, "ttinc got NUL", "", 0);
            }
            continue;
        }
        ttinskip(1);
        int c = p[0] & m;
        if (c == 0) {
            debug(F100, "ttinc got NUL", "", 0);
            continue;
        }
        if (!seen) {
            if ((c & 0x7F) != start) {
                debug(F101, "ttinl skipping", "", c);
                continue;
            }
            seen = 1;
        }
        buf[i++] = (char)c;
        if (i == 2) {
            length = unlen(buf[1]);
            valid = length > 1;
            debug(F101, "ttinl length", "", length);
        } else if (i == 5 && length == 0) {
            hi = unlen(buf[4]);
        } else if (i == 6 && length == 0) {
            length = 95 * hi + unlen(buf[5]) + 5;
            valid = 1;
            debug(F101, "ttinl length", "", length);
        }
        if (!valid || i <= length + 1 || (needeol && (c & 0x7F) != eol))
            continue;

        if ((c & 0x7F) == eol) {
            debug(F101, "ttinl got eol", "", i);
        } else {
            debug(F101, "ttinl EOP length", "", length);
            debug(F101, "ttinl i", "", i);
        }
        buf[i] = 0;
        debug(F101, "ttinl ttpflg", "", ttpflg);
        debug(F101, "ttinl ttprty", "", ttprty);
        debug(F101, "ttinl ttpmsk", "", ttpmsk);
        if (ttpflg++ == 0 && ttprty == 0) {
            int par = parchk(buf, start, i);
            ttprty = par > 0 ? par : 0;
            if (ttprty) {
                debug(F101, "ttinl senses parity", "", ttprty);
                debug(F110, "ttinl packet before", buf, 0);
                ttpmsk = 0x7F;
                for (int k = 0; k < i; k++)
                    buf[k] &= 0x7F;
                debug(F110, "ttinl packet after ", buf, 0);
            }
        }
        if (secs > 0) {
            alarm(0);
            usr1_restore();
        }
        debug(F111, "ttinl got", buf, i);
        return i;
    }
    if (secs > 0) {
        alarm(0);
        usr1_restore();
    }
    return -1;
}

// The three mutexes of the terminal emulator, created at system start-up.
int connmtx_request(long ms)
{
    return mutex_request(hmtx_conn, ms);
}

int connmtx_release()
{
    return mutex_release(hmtx_conn);
}

int scrmtx_request(long ms)
{
    return mutex_request(hmtx_scr, ms);
}

int scrmtx_release()
{
    return mutex_release(hmtx_scr);
}

int updmtx_request(long ms)
{
    return mutex_request(hmtx_upd, ms);
}

int updmtx_release()
{
    return mutex_release(hmtx_upd);
}
