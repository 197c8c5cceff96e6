// A program whose output the file layer reads (a server's reply): started
// by its argument vector with no command processor, so an argument stays
// one argument whatever it holds, and with nothing to read on its input.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "sys/files/files.h"
#include "sys/process.h"

namespace {

std::string readall(FILE *f)
{
    std::string s;
    char buf[256];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        s.append(buf, n);
    return s;
}

}

// Catches arguments split or reinterpreted by a shell, a command that reads
// our own input, and output of standard error that is lost.
TEST(Popenv, ArgumentsStayWhole)
{
    const char *const args[] = {"printf", "%s|%s|", "a b;c $(x) `y` > z", "-n", nullptr};
    FILE *f = os2_popenv(args);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(readall(f), "a b;c $(x) `y` > z|-n|");
    EXPECT_EQ(os2_pclose(f), 0);

    const char *const cat[] = {"cat", nullptr};
    f = os2_popenv(cat);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(readall(f), "");
    EXPECT_EQ(os2_pclose(f), 0);

    const char *const err[] = {"ls", "--", "/no/such/file", nullptr};
    f = os2_popenv(err);
    ASSERT_NE(f, nullptr);
    EXPECT_NE(readall(f).find("/no/such/file"), std::string::npos);
    EXPECT_NE(os2_pclose(f), 0);

    const char *const none[] = {"no-such-program-here", nullptr};
    EXPECT_EQ(os2_popenv(none), nullptr);
}

// Catches the file layer binding a number it must not, or leaving file 2
// unusable for the transfer that reads the command's output.
TEST(Popenv, BoundToFileTwo)
{
    const char *const args[] = {"printf", "one\\ntwo\\n", nullptr};
    EXPECT_EQ(zxcmdv(ZXOUTFN, args), -1);
    ASSERT_EQ(zxcmdv(ZXINFN, args), 1);
    EXPECT_EQ(zxcmdv(ZXINFN, args), 0);     // already bound
    EXPECT_EQ(fpcmd[ZXINFN], 1);
    char line[16];
    ASSERT_EQ(zsinl(ZXINFN, line, sizeof line), 0);
    EXPECT_STREQ(line, "one");
    EXPECT_EQ(zclosefn(ZXINFN), 1);
    EXPECT_EQ(fpcmd[ZXINFN], 0);
}
