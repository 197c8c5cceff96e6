#include <gtest/gtest.h>

#include "harness/clock.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <regex>

#include "harness/pty.h"
#include "sys/console.h"

struct listcase {
    const char *what;
    std::vector<const char *> list;
    std::string written;
};

// Catches a list writer that runs past the empty string that ends it.
TEST(ConsoleOutput, ConputlistStopsAtTheFirstEmptyString)
{
    const listcase cases[] = {
        {"ends with an empty string", {"a", "b", ""}, "ab"},
        {"an empty string in the middle", {"a", "", "b", ""}, "a"},
        {"empty at once", {"", "x", ""}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        fdcapture out;
        ASSERT_TRUE(out.start(1));
        const char **list = const_cast<const char **>(c.list.data());
        const char **back = conputlist(list);
        EXPECT_EQ(out.stop(), c.written);
        EXPECT_EQ(back, list);
    }
}

// Catches writers that add, drop or stop at bytes (a NUL inside conputn,
// the line end of conputline), or wait behind buffered stream output.
TEST(ConsoleOutput, WritersGoStraightToHandleOne)
{
    fdcapture out;
    ASSERT_TRUE(out.start(1));
    std::printf("buffered ");
    EXPECT_EQ(conputs("text"), 4);
    EXPECT_EQ(conputline("line"), 2);
    EXPECT_EQ(conputn(3, "a\0bc"), 3);
    EXPECT_EQ(conputc('\a'), 1);
    EXPECT_EQ(conputn(0, "zz"), 0);
    std::fflush(stdout);
    std::string got = out.stop();
    // The stream's text comes out only at the flush, after everything written directly.
    EXPECT_EQ(got, std::string("textline\r\na\0b\a", 14) + "buffered ");
}

// Catches a date text that is not in the standard 25-character form whose
// characters 11 to 18 other code cuts out as the time of day.
TEST(ConsoleOutput, TimeText)
{
    char *p = nullptr;
    char *t = os2_timetext(&p);
    ASSERT_EQ(t, p);
    std::string s(t);
    ASSERT_EQ(s.size(), 25u) << s;
    EXPECT_TRUE(std::regex_match(s, std::regex("(Sun|Mon|Tue|Wed|Thu|Fri|Sat) "
                                               "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
                                               "[ 123][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9] "
                                               "[0-9]{4}\n")))
        << s;
    EXPECT_TRUE(std::regex_match(s.substr(11, 8), std::regex("[0-2][0-9]:[0-5][0-9]:[0-6][0-9]")));
    EXPECT_EQ(os2_timetext(nullptr), t);     // one static text
}

// Catches a timer that does not start at 0, and sleeps that do not sleep or
// that take a negative length as a long one.
TEST(ConsoleOutput, TimerAndSleeps)
{
    time_t t0 = timer_start();
    EXPECT_LE(t0, time(nullptr));
    EXPECT_EQ(timer_elapsed(), 0);

    long a = mono_ms();
    sleep_msecs(-1);
    sleep_msecs(0);
    long b = mono_ms();
    sleep_msecs(30);
    long c = mono_ms();
    // A negative length taken as a long one would be days; a loaded machine
    // may hold the thread back for tens of milliseconds.
    EXPECT_LT(b - a, 1000);
    EXPECT_GE(c - b, 30);
    EXPECT_EQ(nop_ident(-7), -7);
}
