// The small services of the exit module: printable characters, parity
// names, the host name from the environment, the "more?" question.
#include "sys/console.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include "cmd/exit.h"

namespace {

// Catches a wrong order of the ~ and ^ marks, or DEL shown as itself.
TEST(ExitServices, PrintableCharacters)
{
    const struct { int c; const char *shown; } cases[] = {
        {1, "^A"}, {0, "^@"}, {31, "^_"}, {127, "^?"}, {129, "~^A"}, {225, "~a"},
        {255, "~^?"}, {'a', "a"}, {' ', " "}, {160, "~ "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.c);
        EXPECT_STREQ(ctlchrstr(c.c), c.shown);
    }
    const struct { int p; const char *name; } parities[] = {
        {0, "none"}, {'e', "even"}, {'m', "mark"}, {'o', "odd"}, {'s', "space"}, {'x', "invalid"},
    };
    for (const auto &p : parities)
        EXPECT_STREQ(parnam(p.p), p.name);
}

// Catches a host name taken from the wrong variable, an empty SYSTEMNAME
// that hides HOST, or a name that overruns its buffer.
TEST(ExitServices, HostNameFromTheEnvironment)
{
    struct hostcase {
        const char *hostname, *systemname, *host;   // null: unset
        const char *want;
    };
    const hostcase cases[] = {
        {"alpha", "beta", "gamma", "alpha"},
        {nullptr, "beta", "gamma", "beta"},
        {nullptr, "", "gamma", "gamma"},
        {"", "beta", "gamma", "gamma"},
        {nullptr, nullptr, nullptr, ""},
        {"a-rather-long-host-name", nullptr, nullptr, "a-rath"},
    };
    auto set = [](const char *name, const char *v) {
        if (v)
            setenv(name, v, 1);
        else
            unsetenv(name);
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.want);
        set("HOSTNAME", c.hostname);
        set("SYSTEMNAME", c.systemname);
        set("HOST", c.host);
        char buf[8] = "garbage";
        gethostenv(buf, 7);
        EXPECT_STREQ(buf, c.want);
        EXPECT_EQ(buf[7], '\0');
    }
}

// Catches answers of the "more?" question taken the wrong way, and a key
// that is neither yes nor no that does not ask again.
TEST(ExitServices, MoreQuestion)
{
    evtq_init();
    conkbd = 1;
    const struct { const char *keys; int answer; bool hint; } cases[] = {
        {"\r", 1, false}, {" ", 1, false}, {"y", 1, false}, {"Y", 1, false}, {"\n", 1, false},
        {"n", 0, false}, {"q", 0, false}, {"Q", 0, false}, {"xy", 1, true}, {"zn", 0, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keys);
        for (const char *k = c.keys; *k; k++)
            putkey((unsigned char)*k);
        std::fflush(stdout);
        ::testing::internal::CaptureStdout();
        int r = moreprompt();
        std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(r, c.answer);
        EXPECT_EQ(out.rfind("more? (Y or space-bar for yes, N for no) ", 0), 0u) << out;
        EXPECT_EQ(out.find("Y or space-bar for yes, N for no\n") != std::string::npos, c.hint) << out;
        EXPECT_NE(out.find(c.answer ? "\r      \r" : "\r\n"), std::string::npos) << out;
    }
    conkbd = 0;
}

}
