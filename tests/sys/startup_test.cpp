// The system queries of start-up: code pages and the window title.
#include <gtest/gtest.h>
#include <cstring>
#include "sys/startup.h"

namespace {

// Catches a code page accepted that the console cannot draw, and a list
// that overruns the caller's array.
TEST(SysStartup, CodePages)
{
    int cp = os2_getcp();
    EXPECT_EQ(cp, 437);
    EXPECT_EQ(os2_setcp(850), 0);
    EXPECT_EQ(os2_getcp(), 437);
    EXPECT_EQ(os2_setcp(0), 0);
    EXPECT_EQ(os2_setcp(437), 1);

    int cps[3] = {-1, -1, -1};
    EXPECT_EQ(os2_getcplist(cps, sizeof cps), 2);
    EXPECT_EQ(cps[0], 437);
    EXPECT_EQ(cps[1], 437);
    EXPECT_EQ(cps[2], -1);
    int one[2] = {-1, -1};
    EXPECT_EQ(os2_getcplist(one, sizeof(int)), 1);
    EXPECT_EQ(one[1], -1);
    EXPECT_EQ(os2_getcplist(one, 0), 0);
}

// Catches a title copy that is not terminated or not cut to the caller's room.
TEST(SysStartup, WindowTitle)
{
    EXPECT_EQ(os2_settitle("Palvex COM2"), 0);
    char dst[8];
    std::memset(dst, 'x', sizeof dst);
    os2_gettitle(dst, sizeof dst);
    EXPECT_STREQ(dst, "Palvex ");
    char big[20];
    std::memset(big, 'x', sizeof big);
    os2_gettitle(big, sizeof big);
    EXPECT_STREQ(big, "Palvex COM2");
    for (size_t i = std::strlen("Palvex COM2"); i < sizeof big; i++)
        EXPECT_EQ(big[i], '\0');
}

}
