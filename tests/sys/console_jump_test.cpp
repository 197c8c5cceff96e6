#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csetjmp>
#include <csignal>
#include <sys/time.h>
#include <thread>

#include "sys/console.h"

static sigjmp_buf jumpback;
static volatile sig_atomic_t jumps;

static void jumper(int)
{
    jumps = jumps + 1;
    siglongjmp(jumpback, 1);
}

static void ticker(long usec)
{
    itimerval it{};
    it.it_interval.tv_usec = usec;
    it.it_value.tv_usec = usec;
    ASSERT_EQ(setitimer(ITIMER_REAL, &it, nullptr), 0);
}

// Catches a queue lock left held by an interrupt that jumps out of a key
// check (Ctrl-C during a transfer): the keyboard thread's next put would then
// block for ever and the keyboard would be dead.
TEST(ConsoleJumps, InterruptsNeverLeaveTheQueueLocked)
{
    ASSERT_EQ(evtq_init(), 0);
    struct sigaction sa {}, old{};
    sa.sa_handler = jumper;
    sigemptyset(&sa.sa_mask);
    ASSERT_EQ(sigaction(SIGALRM, &sa, &old), 0);
    jumps = 0;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    ticker(37);
    sigsetjmp(jumpback, 1);
    while (std::chrono::steady_clock::now() < end) {
        conevent ev;
        putkey('a');
        conchk();
        evtq_get(&ev);
    }
    ticker(0);
    sigaction(SIGALRM, &old, nullptr);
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
