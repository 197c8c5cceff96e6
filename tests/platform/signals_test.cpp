// Signal roles, the jump out of a handler, and the alarm clock.
#include <gtest/gtest.h>

#include "harness/clock.h"

#include "platform/signals.h"

#include <atomic>
#include <csignal>
#include <thread>
#include <unistd.h>

static std::atomic<int> hits{0};
static void count(int)
{
    hits++;
}

TEST(signals, InstallGivesThePreviousHandler)
{
    sighandler_fn was = sig_install(SR_ALARM, count);
    ASSERT_NE(was, SIGH_ERR);
    EXPECT_EQ(sig_install(SR_ALARM, SIGH_IGN), count);
    EXPECT_EQ(sig_install(SR_ALARM, SIGH_DFL), SIGH_IGN);
    EXPECT_EQ(sig_install(SR_ALARM, count), SIGH_DFL);
    hits = 0;
    EXPECT_EQ(sig_raise(SR_ALARM), 0);
    EXPECT_EQ(hits.load(), 1);
    sig_install(SR_ALARM, was);
}

static sigjump back;
static void jumpback(int)
{
    sig_longjump(back, 1);
}

// The jump puts the mask back: the same signal can fire again and again.
TEST(signals, JumpOutOfAHandlerEveryTime)
{
    sighandler_fn was = sig_install(SR_ALARM, jumpback);
    volatile int arrived = 0;
    for (int i = 0; i < 20; i++) {
        if (sig_setjump(back) == 0)
            sig_raise(SR_ALARM);
        else
            arrived = arrived + 1;
    }
    EXPECT_EQ(arrived, 20);
    sigset_t now;
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, nullptr, &now), 0);
    EXPECT_FALSE(sigismember(&now, SIGUSR1));
    sig_install(SR_ALARM, was);
}

// The clock posts its event once the time is up; a stop or a new start
// forgets an expiry that nobody took.
TEST(signals, AlarmClockPostsAfterItsTime)
{
    aclk_reset();
    ASSERT_EQ(aclk_start(100), 0);
    long t0 = mono_ms();
    aclk_wait();
    long ms = mono_ms() - t0;
    EXPECT_GE(ms, 90);
    EXPECT_LT(ms, 2000);
    EXPECT_EQ(aclk_reset(), 1);
    EXPECT_EQ(aclk_reset(), 0);

    ASSERT_EQ(aclk_start(20), 0);
    std::thread waiter([] { aclk_wait(); });
    waiter.join();
    EXPECT_EQ(aclk_start(5000), 0);
    EXPECT_EQ(aclk_reset(), 0);
    EXPECT_EQ(aclk_stop(), 0);
    usleep(100000);
    EXPECT_EQ(aclk_reset(), 0);
}
