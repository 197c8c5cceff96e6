#include "platform/thread.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <ucontext.h>
#include <unistd.h>

static_assert(sizeof(thread_id) >= sizeof(pthread_t), "a thread id holds a pthread_t");

// Signals that report the thread's own fault must stay deliverable; every
// other signal is taken by the main thread alone.
static void async_signals(sigset_t *set)
{
    static const int own[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT, SIGPIPE};
    sigfillset(set);
    for (int s : own)
        sigdelset(set, s);
}

struct threadstart {
    void (*fn)(void *);
    void *arg;
};

static void *thread_entry(void *p)
{
    threadstart ts = *static_cast<threadstart *>(p);
    delete static_cast<threadstart *>(p);
    ts.fn(ts.arg);
    return nullptr;
}

int thread_start(thread_id *id, void (*fn)(void *), void *arg, size_t stack)
{
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0)
        return -1;
    if (stack < THREAD_MIN_STACK)
        stack = THREAD_MIN_STACK;
    int rc = pthread_attr_setstacksize(&attr, stack);
    threadstart *ts = new threadstart{fn, arg};
    // The new thread inherits the mask in force at its creation, so it never
    // runs a moment with signals open.
    sigset_t all, old;
    async_signals(&all);
    if (rc == 0)
        rc = pthread_sigmask(SIG_BLOCK, &all, &old);
    pthread_t t;
    if (rc == 0) {
        rc = pthread_create(&t, &attr, thread_entry, ts);
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
    }
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        delete ts;
        return -1;
    }
    *id = (thread_id)t;
    return 0;
}

int thread_join(thread_id id)
{
    return pthread_join((pthread_t)id, nullptr);
}

// Levels -31..+31 within the class map onto nice values +5..-5 of this thread
// alone (Linux keeps one per thread): a wider span would leave the keyboard
// thread, the lowest, lagging behind every busy process on the machine.
int thread_setpriority(int delta)
{
    if (delta < -31)
        delta = -31;
    if (delta > 31)
        delta = 31;
    // Relative to the main thread's level, which is the program's own.
    errno = 0;
    int base = getpriority(PRIO_PROCESS, (id_t)getpid());
    if (base == -1 && errno != 0)
        return -1;
    int nice = base - delta * 5 / 31;
    if (nice > 19)
        nice = 19;
    if (setpriority(PRIO_PROCESS, (id_t)gettid(), nice) != 0)
        return (errno == EACCES || errno == EPERM) ? 0 : -1;
    return 0;
}

void thread_block_signals()
{
    sigset_t all;
    async_signals(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
}

// Must-complete sections cost nothing unless a signal comes: the signal
// trampoline (platform/signals.cpp) then blocks every asynchronous signal in
// the interrupted context and makes the signal pending again, and the end of
// the outermost section puts the mask back, which delivers it.
static thread_local volatile sig_atomic_t mc_depth;
static thread_local volatile sig_atomic_t mc_masked;
static thread_local sigset_t mc_saved;

void mustcomplete_begin()
{
    mc_depth = mc_depth + 1;
}

void mustcomplete_end()
{
    if (mc_depth <= 0)
        return;
    if (mc_depth - 1 > 0) {
        mc_depth = mc_depth - 1;
        return;
    }
    mc_depth = 0;
    if (mc_masked) {
        mc_masked = 0;
        pthread_sigmask(SIG_SETMASK, &mc_saved, nullptr);
    }
}

int mustcomplete_defer(int signo, void *context)
{
    if (mc_depth <= 0)
        return 0;
    ucontext_t *uc = static_cast<ucontext_t *>(context);
    if (!mc_masked) {
        mc_saved = uc->uc_sigmask;
        mc_masked = 1;
    }
    sigset_t all;
    async_signals(&all);
    for (int s = 1; s < NSIG; s++)
        if (sigismember(&all, s) == 1)
            sigaddset(&uc->uc_sigmask, s);
    // Blocked while its handler runs, so it stays pending until the section ends.
    raise(signo);
    return 1;
}

void thread_sleep_ms(long ms)
{
    if (ms <= 0) {
        sched_yield();
        return;
    }
    mustcomplete_begin();
    timespec left{ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR)
        ;
    mustcomplete_end();
}
