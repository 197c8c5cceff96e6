#pragma once
// Deadlines on the monotonic clock, for waits that go in several steps.
//
//   clock_deadline(ms)     the time ms milliseconds from now
//   clock_deadline_on(clk, ms)   the same on another clock (the wall clock for a wait
//                          that takes no other)
//   clock_msleft(due)      milliseconds until due, rounded up (a wait never ends early); 0 past it
//   clock_msnow()          the monotonic clock in milliseconds, for times kept as numbers
#include <climits>
#include <ctime>

inline struct timespec clock_deadline_on(clockid_t clk, long ms)
{
    struct timespec t;
    clock_gettime(clk, &t);
    t.tv_sec += ms / 1000;
    t.tv_nsec += (ms % 1000) * 1000000L;
    if (t.tv_nsec >= 1000000000L) {
        t.tv_sec++;
        t.tv_nsec -= 1000000000L;
    }
    return t;
}

inline struct timespec clock_deadline(long ms)
{
    return clock_deadline_on(CLOCK_MONOTONIC, ms);
}

inline long clock_msleft(const struct timespec &due)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    long long ns = (long long)(due.tv_sec - now.tv_sec) * 1000000000LL + (due.tv_nsec - now.tv_nsec);
    long long ms = ns <= 0 ? 0 : (ns + 999999) / 1000000;
    return ms > INT_MAX ? INT_MAX : (long)ms;
}

inline long clock_msnow()
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}
