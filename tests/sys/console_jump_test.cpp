#include <gtest/gtest.h>

#include "harness/clock.h"

#include <atomic>
#include <chrono>
#include <csetjmp>
#include <csignal>
#include <unistd.h>
#include <thread>

#include "platform/signals.h"
#include "sys/console.h"

static sigjump jumpback;
static volatile sig_atomic_t jumps;
static volatile sig_atomic_t armed;

// Once the loop is over, a Ctrl-C still in flight must not jump back into
// it: it could land in the join below.
static void jumper(int)
{
    if (!armed)
        return;
    jumps = jumps + 1;
    sig_longjump(jumpback, 1);
}

// Ctrl-C, again and again, as a user leaning on the key would send it.
static void ticker(pthread_t target, std::atomic<bool> *stop)
{
    while (!*stop) {
        pthread_kill(target, SIGINT);
        usleep(37);
    }
}

// Catches a queue lock left held by an interrupt that jumps out of a key
// check (Ctrl-C during a transfer): the keyboard thread's next put would then
// block for ever and the keyboard would be dead.
TEST(ConsoleJumps, InterruptsNeverLeaveTheQueueLocked)
{
    ASSERT_EQ(evtq_init(), 0);
    sighandler_fn old = sig_install(SR_INT, jumper);
    ASSERT_NE(old, SIGH_ERR);
    jumps = 0;
    long end = mono_ms() + 300;
    std::atomic<bool> stop{false};
    std::thread keyer(ticker, pthread_self(), &stop);
    sig_setjump(jumpback);
    armed = 1;   // only now is there a place to jump back to
    while (mono_ms() < end) {
        conevent ev;
        putkey('a');
        conchk();
        evtq_get(&ev);
    }
    armed = 0;
    stop = true;
    keyer.join();
    sig_install(SR_INT, old);
    EXPECT_GT(jumps, 10);

    std::atomic<bool> put{false};
    std::thread other([&] {
        putkey('b');
        put = true;
    });
    for (int i = 0; i < 200 && !put; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!put) {
        other.detach();   // it is stuck on the lock; the process ends it
        FAIL() << "another thread could not put a key after the jumps";
    }
    other.join();
    evtq_init();
}
