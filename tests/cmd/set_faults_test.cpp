// The faults SET and SHOW must not have: a key definition that runs past
// its work buffer, packet pools lost to a SET BUFFERS that cannot be had, a
// global variable left out of SHOW GLOBALS, and the screens of SHOW MACROS,
// STATISTICS and the keyword columns in their layouts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cmd/macros.h"
#include "cmd/set.h"
#include "cmd/settings.h"
#include "cmd/show.h"
#include "harness/pty.h"
#include "spine_env.h"
#include "term/connect.h"

namespace {

std::string repeat(const std::string &s, int n)
{
    std::string r;
    for (int i = 0; i < n; i++)
        r += s;
    return r;
}

// What f printed.
template <typename F> std::string printed(F f)
{
    fflush(stdout);
    testing::internal::CaptureStdout();
    f();
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

}

// The doubled copy of a definition is checked for room as it is made.
TEST(KeyDefinition, TooLongIsRefusedBeforeItIsWritten)
{
    struct {
        const char *what;
        std::string def;
        bool refused;
    } cases[] = {
        {"plain and long", std::string(2100, 'a'), true},
        {"doubled past the buffer", repeat("\\k", 1400), true},
        {"fits", std::string(2000, 'a'), false},
        {"fits doubled", repeat("\\k", 600), false},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        spinerun r;
        int st = r.run({"-Y"}, "set key 97 " + c.def + "\nshow count\n");
        EXPECT_EQ(st, 0);
        EXPECT_EQ(r.out.find("?Key definition too long\n") != std::string::npos, c.refused) << r.out.substr(0, 400);
        EXPECT_NE(r.out.find("Palvex> 0\n"), std::string::npos) << "the program goes on";
    }
}

// A pool that cannot be had leaves the one in use: its sizes, and transfers.
TEST(Buffers, TheOldPoolStaysWhenTheNewCannotBeHad)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory does not fit under a memory limit";
#endif
    spinerun r;
    std::string sh = "ulimit -v 400000; exec " PALVEX_BIN " -Y";
    int st = runpiped({"-c", sh}, "set buffers 300000000 300000000\nshow protocol\nset buffers 20000\nshow protocol\n",
                      r.out, 10000, r.env, r.dir, "/bin/sh");
    EXPECT_EQ(st, 0) << r.out;
    EXPECT_NE(r.out.find("?Can't allocate packet buffers of 300000000 and 300000000 bytes, they stay 90515 and 90515\n"),
              std::string::npos) << r.out;
    EXPECT_TRUE(inorder(r.out, {" Buffer Size:        90515    90515", " Buffer Size:        20015    20015"}))
        << r.out;
}

namespace {

struct shown : testing::Test {
    void TearDown() override
    {
        for (int i = 0; i < GVARS; i++) {
            std::free(gvars[i]);
            gvars[i] = nullptr;
        }
    }
};

}

TEST_F(shown, GlobalsIncludeTheLastVariable)
{
    gvars['!' - '!'] = strdup("first");
    gvars['~' - '!'] = strdup("last");
    cmflgs = GW_EOL;
    std::string out = printed([] { doshow(17); });
    EXPECT_EQ(out, "Global variables:\n\n \\%! = first\n\n \\%~ = last\n");
    TearDown();
    cmflgs = GW_EOL;
    EXPECT_EQ(printed([] { doshow(17); }), " No variables defined\n");
}

// Commas outside parentheses break the line, as the definition would run.
TEST_F(shown, MacroDefinitionContinuationLines)
{
    EXPECT_EQ(printed([] { showmacdef("m", "a, (b,c),   d"); }), "\nm = a,-\n (b,c),-\n d\n");
    EXPECT_EQ(printed([] { showmacdef("n", nullptr); }), "\nn = (null definition)\n");
    int saved = cmd_cols;
    cmd_cols = 20;
    EXPECT_EQ(printed([] { showmacdef("w", "0123456789abcdefghijklmnop"); }),
              "\nw = 0123456789abcde-\nfghijklmnop\n");
    cmd_cols = saved;
}

TEST_F(shown, KeywordColumns)
{
    static const kwentry tab[] = {
        {"alpha", 0, 0}, {"beta", 1, 0}, {"gamma", 2, KW_HIDDEN}, {"delta", 3, 0}, {"epsilon", 4, 0},
    };
    int saved = cmd_cols;
    cmd_cols = 24;
    EXPECT_EQ(printed([] { kwdcolumns(tab, 5, "\\K", "", 0); }),
              " \\Kalpha    \\Kdelta\n \\Kbeta     \\Kepsilon\n\n");
    cmd_cols = saved;
}

// The counters of the last transaction; nothing from parity on without a file.
TEST(Statistics, AfterATransfer)
{
    spinerun r;
    r.run({"-Y"}, "statistics\n");
    EXPECT_NE(r.out.find("\nMost recent transaction --\n\n files transferred      : 0\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(" retransmissions        : 0\n"), std::string::npos);
    EXPECT_EQ(r.out.find(" parity"), std::string::npos) << "no file was begun";
}

// A dial command is filled in as text, never used as a format.
TEST(DialCommand, NumberTakesTheFirstPercentS)
{
    struct {
        const char *cmd, *number, *want;
    } cases[] = {
        {"ATDT%s\\13", "5551234", "ATDT5551234\\13"},
        {"AT%d%n&%s", "1%s%n", "AT%d%n&1%s%n"},
        {"ATDT%s;%s", "42", "ATDT42;%s"},
        {"ATD", "9", "ATD"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.cmd);
        char buf[64];
        EXPECT_EQ(dialcmdtext(buf, sizeof buf, c.cmd, c.number), (int)strlen(c.want));
        EXPECT_STREQ(buf, c.want);
    }
    char small[6];
    EXPECT_EQ(dialcmdtext(small, sizeof small, "ATDT%s", "5551234"), -1);
}

// A definition names a verb only as a whole name after \K or \{K.
TEST(KeyDefinition, VerbReferences)
{
    struct {
        const char *text;
        int verb;
    } cases[] = {
        {"\\Kexit", 200}, {"\\kEXIT", 200}, {"\\{Kexit}", 200}, {"\\{Kexit", -1},
        {"\\Kexity", -1}, {"\\Kex", -1}, {"exit", -1}, {"\\Kgold", 15}, {"\\Kpf1", 15},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(keydefverb(c.text), c.verb);
    }
}
