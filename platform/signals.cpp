// Signal roles, jumps and the alarm clock over POSIX signals and pthreads.
#include "platform/signals.h"
#include "platform/sysinfo.h"
#include "platform/thread.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

static int signo_of(int role)
{
    switch (role) {
    case SR_INT: return SIGINT;
    case SR_BREAK: return SIGQUIT;
    case SR_TERM: return SIGTERM;
    case SR_ALARM: return SIGUSR1;
    case SR_PIPE: return SIGPIPE;
    }
    return -1;
}

int sig_startup()
{
    return sig_install(SR_PIPE, SIGH_IGN) == SIGH_ERR ? -1 : 0;
}

// Every handled signal enters through one trampoline, which holds it back
// inside a must-complete section and otherwise calls the role's handler from
// this table. Changing a handler is then a store, not a system call: a timed
// read changes two per packet.
static const int NROLE = SR_PIPE + 1;
static std::atomic<sighandler_fn> rolefn[NROLE];
static int trampolined[NROLE];   // the trampoline is the signal's disposition

static int role_of(int signo)
{
    for (int r = 1; r < NROLE; r++)
        if (signo_of(r) == signo)
            return r;
    return 0;
}

int sig_roleof(int signo)
{
    return role_of(signo);
}

static void trampoline(int signo, siginfo_t *, void *context)
{
    if (mustcomplete_defer(signo, context))
        return;
    sighandler_fn h = rolefn[role_of(signo)].load();
    if (h == SIGH_DFL) {
        // The default action, for real: the signal comes again to the system's own disposition.
        struct sigaction sa;
        std::memset(&sa, 0, sizeof sa);
        sa.sa_handler = SIG_DFL;
        sigemptyset(&sa.sa_mask);
        sigaction(signo, &sa, nullptr);
        trampolined[role_of(signo)] = 0;
        raise(signo);
        return;
    }
    if (h == SIGH_IGN || h == SIGH_ERR)
        return;
    // The handler may jump, and jumps keep the mask as it is: let the signal in again first.
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signo);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    h(signo);
}

// The default action is taken for real when the signal comes; ignoring needs
// a real disposition (a command we start keeps it), except for the alarm
// signal, which is our own.
static int emulates(int role, sighandler_fn h)
{
    return h != SIGH_IGN || role == SR_ALARM;
}

sighandler_fn sig_install(int role, sighandler_fn h)
{
    int signo = signo_of(role);
    if (signo < 0 || h == SIGH_ERR)
        return SIGH_ERR;
    if (trampolined[role] && emulates(role, h))
        return rolefn[role].exchange(h);
    struct sigaction sa, old;
    std::memset(&sa, 0, sizeof sa);
    sigemptyset(&sa.sa_mask);
    if (emulates(role, h)) {
        sa.sa_sigaction = trampoline;
        sa.sa_flags = SA_RESTART | SA_SIGINFO;
    } else {
        sa.sa_handler = SIG_IGN;
        sa.sa_flags = SA_RESTART;
    }
    sighandler_fn before = rolefn[role].load();
    rolefn[role].store(h);
    if (sigaction(signo, &sa, &old) < 0) {
        rolefn[role].store(before);
        return SIGH_ERR;
    }
    int was = trampolined[role];
    trampolined[role] = emulates(role, h);
    if (was)
        return before;
    if (old.sa_handler == SIG_DFL)
        return SIGH_DFL;
    if (old.sa_handler == SIG_IGN)
        return SIGH_IGN;
    return (old.sa_flags & SA_SIGINFO) ? SIGH_ERR : old.sa_handler;
}

int sig_raise(int role)
{
    int signo = signo_of(role);
    return signo < 0 ? -1 : (raise(signo) == 0 ? 0 : -1);
}

int sig_killself(int role)
{
    int signo = signo_of(role);
    return signo < 0 ? -1 : (kill(sys_getpid(), signo) == 0 ? 0 : -1);
}

void sig_longjump(sigjump env, int v)
{
    siglongjmp(env, v);
}

// --- the alarm clock ---

// Static, so that an alarm works before system start-up and in every test.
static pthread_mutex_t alarmmtx = PTHREAD_MUTEX_INITIALIZER;

static pthread_mutex_t clockmtx = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t clockcv;
static pthread_once_t clockonce = PTHREAD_ONCE_INIT;
static int clockposted;
static int clockrunning;
static struct timespec clockdue;
// What the clock thread sleeps until, valid while clocksleeping is 1; 2 when it
// sleeps without limit. Armed once per packet, so a wake-up is spared whenever
// the thread already wakes no later than the new due time.
static struct timespec clocksleep;
static int clocksleeping;
static pthread_t clocktarget;
static pid_t clockthreadpid;

static void clock_init()
{
    pthread_condattr_t ca;
    pthread_condattr_init(&ca);
    pthread_condattr_setclock(&ca, CLOCK_MONOTONIC);
    pthread_cond_init(&clockcv, &ca);
    pthread_condattr_destroy(&ca);
}

// A handler that runs alarm() (the interrupt trap does) must never find the
// mutex held by the thread it interrupted.
void aclk_lock()
{
    mustcomplete_begin();
    pthread_mutex_lock(&alarmmtx);
}

void aclk_unlock()
{
    pthread_mutex_unlock(&alarmmtx);
    mustcomplete_end();
}

static int tsbefore(const struct timespec *a, const struct timespec *b)
{
    return a->tv_sec < b->tv_sec || (a->tv_sec == b->tv_sec && a->tv_nsec < b->tv_nsec);
}

int aclk_start(long ms)
{
    pthread_once(&clockonce, clock_init);
    struct timespec now;
    if (clock_gettime(CLOCK_MONOTONIC, &now) < 0)
        return errno;
    pthread_mutex_lock(&clockmtx);
    clockdue.tv_sec = now.tv_sec + ms / 1000;
    clockdue.tv_nsec = now.tv_nsec + (ms % 1000) * 1000000L;
    if (clockdue.tv_nsec >= 1000000000L) {
        clockdue.tv_sec++;
        clockdue.tv_nsec -= 1000000000L;
    }
    clockrunning = 1;
    clockposted = 0;
    clocktarget = pthread_self();
    if (clocksleeping == 2 || (clocksleeping == 1 && !tsbefore(&clocksleep, &clockdue)))
        pthread_cond_broadcast(&clockcv);
    pthread_mutex_unlock(&clockmtx);
    return 0;
}

int aclk_stop()
{
    pthread_once(&clockonce, clock_init);
    pthread_mutex_lock(&clockmtx);
    // No wake-up: a thread that wakes to find the clock stopped sleeps again.
    clockrunning = 0;
    clockposted = 0;
    pthread_mutex_unlock(&clockmtx);
    return 0;
}

static int clock_due()
{
    struct timespec now;
    if (clock_gettime(CLOCK_MONOTONIC, &now) < 0)
        return 1;
    return now.tv_sec > clockdue.tv_sec ||
           (now.tv_sec == clockdue.tv_sec && now.tv_nsec >= clockdue.tv_nsec);
}

void aclk_wait()
{
    pthread_once(&clockonce, clock_init);
    pthread_mutex_lock(&clockmtx);
    while (!clockposted) {
        if (!clockrunning) {
            clocksleeping = 2;
            pthread_cond_wait(&clockcv, &clockmtx);
            clocksleeping = 0;
            continue;
        }
        if (clock_due()) {
            clockrunning = 0;
            clockposted = 1;
            break;
        }
        clocksleep = clockdue;
        clocksleeping = 1;
        pthread_cond_timedwait(&clockcv, &clockmtx, &clocksleep);
        clocksleeping = 0;
    }
    pthread_mutex_unlock(&clockmtx);
}

int aclk_reset()
{
    pthread_mutex_lock(&clockmtx);
    int was = clockposted;
    clockposted = 0;
    pthread_mutex_unlock(&clockmtx);
    return was;
}

static void clock_thread(void *arg)
{
    reinterpret_cast<void (*)()>(arg)();
}

int aclk_spawn(void (*fn)())
{
    // A forked child has no alarm thread of its own until it starts one.
    if (clockthreadpid == sys_getpid())
        return 0;
    pthread_once(&clockonce, clock_init);
    thread_id t;
    if (thread_start(&t, clock_thread, reinterpret_cast<void *>(fn), THREAD_MIN_STACK) < 0)
        return -1;
    clockthreadpid = sys_getpid();
    return 0;
}

int aclk_sendterm()
{
    pthread_mutex_lock(&clockmtx);
    pthread_t t = clocktarget;
    pthread_mutex_unlock(&clockmtx);
    return pthread_kill(t, SIGTERM) == 0 ? 0 : -1;
}
