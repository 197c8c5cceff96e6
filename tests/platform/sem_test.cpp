#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "harness/clock.h"
#include "platform/sem.h"

// Catches a limit that is ignored (returns at once or never), a wait that
// reports a time-out as success, or an event that forgets a post.
TEST(EventSem, WaitsUntilPostedOrTheLimit)
{
    hev h;
    ASSERT_EQ(event_create(&h, 0), SEM_OK);
    long t0 = mono_ms();
    EXPECT_EQ(event_wait(h, 40), SEM_TIMEOUT);
    EXPECT_GE(mono_ms() - t0, 40);
    EXPECT_EQ(event_wait(h, 0), SEM_TIMEOUT);

    // A post stays until a reset: every wait meanwhile passes.
    EXPECT_EQ(event_post(h), SEM_OK);
    EXPECT_EQ(event_wait(h, 0), SEM_OK);
    EXPECT_EQ(event_wait(h, SEM_FOREVER), SEM_OK);
    EXPECT_EQ(event_reset(h), SEM_OK);
    EXPECT_EQ(event_wait(h, 10), SEM_TIMEOUT);
    EXPECT_EQ(event_close(&h), SEM_OK);
    EXPECT_EQ(h, nullptr);
}

// Catches a lost wake-up: a waiter without a limit must see a post from another thread.
TEST(EventSem, PostFromAnotherThreadWakesEveryWaiter)
{
    hev h;
    ASSERT_EQ(event_create(&h, 0), SEM_OK);
    std::atomic<int> woke{0};
    std::thread a([&] { if (event_wait(h, SEM_FOREVER) == SEM_OK) woke++; });
    std::thread b([&] { if (event_wait(h, 5000) == SEM_OK) woke++; });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    event_post(h);
    a.join();
    b.join();
    EXPECT_EQ(woke.load(), 2);
    event_close(&h);
}

// Catches a mutex that is not recursive (the queue's burst producers hold it
// around puts that take it again), one that another thread can enter while
// held, or a release by a thread that does not own it.
TEST(MutexSem, RecursiveAndExclusive)
{
    hmtx m;
    ASSERT_EQ(mutex_create(&m, 0), SEM_OK);
    ASSERT_EQ(mutex_request(m, SEM_FOREVER), SEM_OK);
    ASSERT_EQ(mutex_request(m, 0), SEM_OK);

    int other = -1, stranger = -1;
    std::thread t([&] {
        other = mutex_request(m, 30);
        stranger = mutex_release(m);
    });
    t.join();
    EXPECT_EQ(other, SEM_TIMEOUT);
    EXPECT_EQ(stranger, SEM_ERROR);

    // One release leaves it held: the other thread still waits.
    EXPECT_EQ(mutex_release(m), SEM_OK);
    std::thread t2([&] { other = mutex_request(m, 20); });
    t2.join();
    EXPECT_EQ(other, SEM_TIMEOUT);

    EXPECT_EQ(mutex_release(m), SEM_OK);
    std::thread t3([&] {
        other = mutex_request(m, 1000);
        mutex_release(m);
    });
    t3.join();
    EXPECT_EQ(other, SEM_OK);
    EXPECT_EQ(mutex_close(&m), SEM_OK);
}

// Catches a mutex created "owned" that is in fact free.
TEST(MutexSem, CreatedOwnedIsHeldByItsCreator)
{
    hmtx m;
    ASSERT_EQ(mutex_create(&m, 1), SEM_OK);
    int other = -1;
    std::thread t([&] { other = mutex_request(m, 20); });
    t.join();
    EXPECT_EQ(other, SEM_TIMEOUT);
    EXPECT_EQ(mutex_release(m), SEM_OK);
    EXPECT_EQ(mutex_release(m), SEM_ERROR);
    EXPECT_EQ(mutex_close(&m), SEM_OK);
}
