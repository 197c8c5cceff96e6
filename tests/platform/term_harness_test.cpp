#include <gtest/gtest.h>

#include <csignal>
#include <termios.h>

#include "harness/pty.h"

// The shared harness driven against a plain shell on a real pty, so that a
// fault in it is not mistaken for one in the program.

// Catches expect matching the same text twice, or waiting its whole limit
// for text that already came.
TEST(PtyHarness, ExpectMovesPastEachMatch)
{
    ptyproc p;
    ASSERT_TRUE(p.start({"-c", "echo one; echo one; echo two; sleep 1"}, "/bin/sh"));
    EXPECT_TRUE(p.expect("one"));
    EXPECT_TRUE(p.expect("one"));
    EXPECT_FALSE(p.expect("one", 200));
    EXPECT_TRUE(p.expect("two"));
    EXPECT_NE(p.output().find("one"), std::string::npos);
    EXPECT_TRUE(p.absent("one", 50));
}

struct exitcase {
    const char *what;
    std::string script;
    int status;
};

// Catches exit statuses misread, a killed program reported as a clean exit,
// or a program that inherits the test's ignored signals and so survives Ctrl-C.
TEST(PtyHarness, ExitStatusAndInterrupts)
{
    const exitcase cases[] = {
        {"plain exit", "exit 3", 3},
        {"killed by a signal", "kill -TERM $$", 128 + SIGTERM},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ptyproc p;
        ASSERT_TRUE(p.start({"-c", c.script}, "/bin/sh"));
        EXPECT_EQ(p.wait_exit(5000), c.status);
    }

    auto old = signal(SIGINT, SIG_IGN);
    ptyproc p;
    ASSERT_TRUE(p.start({"-c", "echo ready; exec sleep 5"}, "/bin/sh"));
    ASSERT_TRUE(p.expect("ready"));
    p.interrupt();
    EXPECT_EQ(p.wait_exit(3000), 128 + SIGINT);
    signal(SIGINT, old);
}

// Catches keys that do not reach the program byte for byte, and terminal
// modes that cannot be read back after the program changed them.
TEST(PtyHarness, KeysAndModes)
{
    ptyproc p;
    ASSERT_TRUE(p.start({"-c", "stty raw -echo; echo ready; head -c 10 | od -An -c; sleep 1"},
                        "/bin/sh"));
    ASSERT_TRUE(p.expect("ready"));
    termios t;
    ASSERT_TRUE(p.modes(t));
    EXPECT_FALSE(t.c_lflag & ECHO);
    p.type(std::string(xkey::up) + xkey::f1 + xkey::del);
    EXPECT_TRUE(p.expect("033   [   A 033   O   P 033   [   3   ~")) << p.output();
}

// Catches a piped run that stalls when the program answers before it has
// read all its input (both pipes full), or loses part of either stream.
TEST(PtyHarness, PipedRunMovesBothWaysAtOnce)
{
    std::string input;
    for (int i = 0; i < 20000; i++)
        input += "line " + std::to_string(i) + "\n";
    std::string out;
    EXPECT_EQ(runpiped({}, input, out, 10000, {}, "", "/bin/cat"), 0);
    EXPECT_EQ(out, input);
    EXPECT_EQ(runpiped({"-c", "test -t 0 || exit 4"}, "", out, 5000, {}, "", "/bin/sh"), 4);
}
