#include <gtest/gtest.h>

#include "harness/clock.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <string>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/signals.h"
#include "platform/thread.h"

struct threadview {
    sigset_t mask;
    size_t stack = 0;
    int nice = -100;
};

static void look(void *p)
{
    threadview *v = static_cast<threadview *>(p);
    pthread_sigmask(SIG_BLOCK, nullptr, &v->mask);
    pthread_attr_t a;
    if (pthread_getattr_np(pthread_self(), &a) == 0) {
        pthread_attr_getstacksize(&a, &v->stack);
        pthread_attr_destroy(&a);
    }
    thread_setpriority(-31);
    v->nice = getpriority(PRIO_PROCESS, (id_t)gettid());
}

// Catches a thread that can take Ctrl-C, the alarm's signals or SIGTERM (they
// must reach the main thread only), a stack below 64 KiB, and a priority
// change that touches the whole process instead of the thread.
TEST(Thread, StartsWithSignalsBlockedAndAStackOfItsOwn)
{
    int before = getpriority(PRIO_PROCESS, 0);
    threadview v;
    thread_id id;
    ASSERT_EQ(thread_start(&id, look, &v, 32768), 0);
    ASSERT_EQ(thread_join(id), 0);
    for (int s : {SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGHUP, SIGCHLD, SIGWINCH}) {
        SCOPED_TRACE(s);
        EXPECT_TRUE(sigismember(&v.mask, s));
    }
    EXPECT_FALSE(sigismember(&v.mask, SIGSEGV));
    EXPECT_GE(v.stack, (size_t)THREAD_MIN_STACK);
    EXPECT_EQ(v.nice, before + 5 > 19 ? 19 : before + 5);
    EXPECT_EQ(getpriority(PRIO_PROCESS, 0), before);

    // The creator's own mask is as it was.
    sigset_t now;
    pthread_sigmask(SIG_BLOCK, nullptr, &now);
    EXPECT_FALSE(sigismember(&now, SIGINT));
}

static std::atomic<long> handled_at{0};

static void on_usr1(int)
{
    handled_at = mono_ms();
}

struct pokee {
    pthread_t thread;
    pid_t tid;
    std::atomic<bool> slept{false};   // its sleep is over
    std::atomic<bool> sent{false};    // the signal went during the sleep
};

// True while the thread waits in a sleep call, as /proc says.
static bool sleeping(pid_t tid)
{
    FILE *f = fopen(("/proc/self/task/" + std::to_string(tid) + "/syscall").c_str(), "r");
    if (!f)
        return false;
    long nr = -1;
    int got = fscanf(f, "%ld", &nr);
    fclose(f);
    return got == 1 && (nr == SYS_nanosleep || nr == SYS_clock_nanosleep);
}

// Sends once the sleep has begun, however late this thread gets to run.
static void poke(void *p)
{
    pokee *k = static_cast<pokee *>(p);
    while (!k->slept && !sleeping(k->tid))
        usleep(1000);
    if (k->slept)
        return;
    pthread_kill(k->thread, SIGUSR1);
    k->sent = true;
}

// Catches a sleep that a signal cuts short, or a signal that is lost instead
// of delivered when the sleep ends.
TEST(Thread, SleepIsAMustCompleteSection)
{
    sighandler_fn old = sig_install(SR_ALARM, on_usr1);
    handled_at = 0;
    pokee k;
    k.thread = pthread_self();
    k.tid = gettid();
    thread_id id;
    ASSERT_EQ(thread_start(&id, poke, &k, 0), 0);
    long t0 = mono_ms();
    thread_sleep_ms(300);
    long t1 = mono_ms();
    k.slept = true;
    thread_join(id);
    EXPECT_GE(t1 - t0, 300);
    EXPECT_TRUE(k.sent) << "the sleep was never seen";
    // Delivered, and not before the sleep was over.
    EXPECT_GE(handled_at.load(), t0 + 300);
    sig_install(SR_ALARM, old);
}

// Catches nested sections that let a signal in when the inner one ends, one
// that is lost, and sections that leave the signal mask closed behind them.
TEST(Thread, MustCompleteSectionsNest)
{
    sighandler_fn old = sig_install(SR_ALARM, on_usr1);
    handled_at = 0;
    mustcomplete_begin();
    mustcomplete_begin();
    sig_raise(SR_ALARM);
    EXPECT_EQ(handled_at.load(), 0);
    mustcomplete_end();
    EXPECT_EQ(handled_at.load(), 0);
    mustcomplete_end();
    EXPECT_NE(handled_at.load(), 0);
    sigset_t m;
    pthread_sigmask(SIG_BLOCK, nullptr, &m);
    EXPECT_FALSE(sigismember(&m, SIGINT));
    EXPECT_FALSE(sigismember(&m, SIGUSR1));
    mustcomplete_end();     // one too many changes nothing
    handled_at = 0;
    sig_raise(SR_ALARM);
    EXPECT_NE(handled_at.load(), 0);
    sig_install(SR_ALARM, old);
}
