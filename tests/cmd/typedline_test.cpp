// What follows a failed command on the line it was typed on belongs to that
// command: none of it runs as a command of its own, from standard input or
// typed ahead at the keyboard. The next line is a new command as before.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#include "harness/clock.h"
#include "harness/pty.h"

namespace {

const std::vector<std::string> quietenv = {"PALVEX_COM1=/nonexistent/palvex-test-line"};

struct restcase {
    const char *what;
    std::string failing;                // the line that fails, ended by "\n"
    const char *shows;                  // its error message
    const char *leftover;               // a file only its leftover words would make; "" none
};

std::string longline() { return std::string(5000, 'a') + " run touch long\n"; }

const restcase restcases[] = {
    {"failedfield", "send nosuch run touch bad\n", "?No files match - nosuch", "bad"},
    {"unknowncommand", "xyzzy run touch bad\n", "?No keywords match - xyzzy", "bad"},
    {"failureatlineend", "send nosuch\n", "?No files match - nosuch", ""},
    {"toolong", longline(), "?Command too long", "long"},
};

bool there(const std::string &dir, const std::string &name)
{
    return access((dir + "/" + name).c_str(), F_OK) == 0;
}

void check(const restcase &c, const std::string &dir, const std::string &out)
{
    EXPECT_TRUE(there(dir, "next")) << out.substr(0, 2000);
    if (*c.leftover) {
        EXPECT_FALSE(there(dir, c.leftover)) << out.substr(0, 2000);
    }
}

}

// Catches leftover words of a failed command read as the next command when
// commands come from a pipe, and a line after the failed one that is lost.
TEST(TypedLine, RestDroppedOnStandardInput)
{
    for (const auto &c : restcases) {
        SCOPED_TRACE(c.what);
        std::string dir = scratch_dir(), out;
        EXPECT_EQ(runpiped({"-Y"}, c.failing + "run touch next\nexit\n", out, 10000, quietenv, dir), 0)
            << out.substr(0, 2000);
        EXPECT_NE(out.find(c.shows), std::string::npos) << out.substr(0, 2000);
        check(c, dir, out);
    }
}

// The same line typed at the keyboard all at once: what came after the
// failure is gone before the command is offered again for editing.
TEST(TypedLine, RestDroppedAtTheKeyboard)
{
    for (const auto &c : restcases) {
        SCOPED_TRACE(c.what);
        ptyproc p;
        p.cwd = scratch_dir();
        p.env = quietenv;
        ASSERT_TRUE(p.start({"-Y"}));
        ASSERT_TRUE(p.expect("Palvex>", 10000)) << p.output();
        std::string keys = c.failing;
        keys.back() = '\r';
        // typed in pieces, with the echo read meanwhile so that neither side waits
        for (size_t i = 0; i < keys.size(); i += 512) {
            p.type(keys.substr(i, 512));
            p.drain(1);
        }
        ASSERT_TRUE(p.expect(c.shows, 10000)) << p.output().substr(0, 2000);
        ASSERT_TRUE(p.expect("Palvex>", 10000)) << p.output().substr(0, 2000);
        // the offered command is erased, then a new one typed
        p.type(xkey::ctrl('u') + "run touch next\r");
        waitfor([&] { return there(p.cwd, "next"); }, 10000);
        p.type("exit\r");
        EXPECT_EQ(p.wait_exit(10000), 0) << p.output().substr(0, 2000);
        check(c, p.cwd, p.output());
    }
}
