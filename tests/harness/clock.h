#pragma once
// One clock for the tests and the benchmarks.
//
//   mono_ms()            milliseconds on the monotonic clock
//   waitfor(done, ms)    true as soon as done() holds, false when ms pass first; it looks
//                        again every millisecond, so a test waits on a state, not a time
#include <chrono>
#include <thread>

inline long mono_ms()
{
    return (long)std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

template <class F> bool waitfor(F done, long ms)
{
    long end = mono_ms() + ms;
    for (;;) {
        if (done())
            return true;
        if (mono_ms() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
