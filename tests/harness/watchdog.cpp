/*
 * Ends the test program when one test runs past its limit. A Google Test listener calls arm at
 * each test's start and end, arm sets or clears the deadline under mu, and a detached thread
 * sleeps on changed until that deadline moves or passes.
 */
#include "harness/watchdog.h"

#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <mutex>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>

#include "harness/clock.h"

namespace {

const long LIMIT_MS = 60000;

// Never destroyed: the watching thread waits on them until the process ends.
std::mutex &mu = *new std::mutex;
std::condition_variable &changed = *new std::condition_variable;
long deadline;          // mono_ms when the running test is over its limit; 0 none
std::string &running = *new std::string;

void watch()
{
    std::unique_lock<std::mutex> lk(mu);
    for (;;) {
        // The deadline is read afresh after every wake, so an extension or a spurious wake just
        // leads to another wait.
        if (!deadline) {
            changed.wait(lk);
            continue;
        }
        long left = deadline - mono_ms();
        if (left > 0) {
            changed.wait_for(lk, std::chrono::milliseconds(left));
            continue;
        }
        std::fprintf(stderr, "\n*** %s is still running after its limit: it is blocked (or far too "
                     "slow); the test program ends here\n", running.c_str());
        std::fflush(nullptr);
        _exit(124);
    }
}

void arm(long ms, const std::string &name)
{
    static std::once_flag started;
    std::call_once(started, [] {
        // Signals belong to the thread under test: the watchdog takes none.
        sigset_t all, was;
        sigfillset(&all);
        // A new thread inherits its creator's mask, so signals are blocked before it is made and
        // the old mask is put back afterwards.
        pthread_sigmask(SIG_BLOCK, &all, &was);
        std::thread(watch).detach();
        pthread_sigmask(SIG_SETMASK, &was, nullptr);
    });
    std::lock_guard<std::mutex> lk(mu);
    deadline = ms ? mono_ms() + ms : 0;
    // watchdog_allow passes no name, which keeps the running test's.
    if (!name.empty())
        running = name;
    changed.notify_all();
}

struct limiter : testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo &t) override
    {
        arm(LIMIT_MS, std::string(t.test_suite_name()) + "." + t.name());
    }
    void OnTestEnd(const testing::TestInfo &) override { arm(0, ""); }
};

// Initialised before main, so linking this in is enough; the listener list owns the limiter.
const bool installed = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new limiter);
    return true;
}();

}

void watchdog_allow(long ms)
{
    arm(ms, "");
}
