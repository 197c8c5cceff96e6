// Questions and waits at a terminal: the real program on a pseudo-terminal
// that a person would type into.
#include <gtest/gtest.h>

#include <string>

#include "farhost.h"
#include "spine_env.h"

namespace {

struct AtTheKeyboard : ::testing::Test {
    spinerun r;
    ptyproc p;

    void start(std::vector<std::string> args = {"-Y", "-H"})
    {
        r.startpty(p, args);
        ASSERT_TRUE(p.expect("Palvex>", 5000)) << p.output();
    }
};

// Catches ASKQ showing what is typed, or storing something else, and ASK
// that does not show it.
TEST_F(AtTheKeyboard, AskqDoesNotEcho)
{
    start();
    p.type("askq \\%p Secret:\r");
    ASSERT_TRUE(p.expect("Secret:", 5000)) << p.output();
    p.type("hunter2\r");
    ASSERT_TRUE(p.expect("Palvex>", 5000)) << p.output();
    EXPECT_EQ(p.output().find("hunter2"), std::string::npos) << p.output();
    p.type("ask \\%q Name:\r");
    ASSERT_TRUE(p.expect("Name:", 5000)) << p.output();
    p.type("bob\r");
    ASSERT_TRUE(p.expect("bob", 5000)) << p.output();
    p.type("echo [\\%p][\\%q]\r");
    EXPECT_TRUE(p.expect("[hunter2][bob]", 5000)) << p.output();
}

// Catches GETC waiting for a line end, or storing another key.
TEST_F(AtTheKeyboard, GetcTakesOneKey)
{
    start();
    p.type("getc \\%c {Press a key: }\r");
    ASSERT_TRUE(p.expect("Press a key: ", 5000)) << p.output();
    p.type("x");
    ASSERT_TRUE(p.expect("Palvex>", 5000)) << p.output();
    p.type("echo [\\%c]\r");
    EXPECT_TRUE(p.expect("[x]", 5000)) << p.output();
}

// Catches PAUSE and INPUT not ended by a key, the key then left to begin
// the next command, and success after a key.
TEST_F(AtTheKeyboard, KeyEndsPauseAndInput)
{
    farhost host;
    host.start();
    start({"-Y", "-H", "-l", host.path()});
    struct {
        const char *name;
        const char *command;
    } cases[] = {
        {"pause", "pause 60\r"},
        {"input", "set input echo off, input 60 never\r"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        p.type(std::string("define zcmd ") + c.command);
        ASSERT_TRUE(p.expect("Palvex>", 5000)) << p.output();
        p.type("zcmd\r");
        p.type("k");
        p.type("if failure echo ended by a \\fupper(key)\r");
        EXPECT_TRUE(p.expect("ended by a KEY", 10000)) << p.output();
        EXPECT_EQ(p.output().find("?No keywords match - kif"), std::string::npos) << p.output();
    }
    host.stop();
}

// Catches Ctrl-C that does not end a question or a long wait, and a
// question's prompt left in place of the program's own afterwards.
TEST_F(AtTheKeyboard, InterruptEndsQuestionsAndWaits)
{
    farhost host;
    host.start();
    start({"-Y", "-H", "-l", host.path()});
    const char *cases[] = {"ask \\%x {Name: }", "getc \\%c {Key: }", "pause 60",
                           "input 60 never", "script ~w60never x", "getok {Sure? }"};
    for (const char *c : cases) {
        SCOPED_TRACE(c);
        p.type(std::string("define zc {echo started\\fupper(x), ") + c + "}\r");
        p.type("zc\r");
        ASSERT_TRUE(p.expect("startedX", 5000)) << p.output();
        p.interrupt();
        ASSERT_TRUE(p.expect("^C...", 5000)) << p.output();
        ASSERT_TRUE(p.expect("Palvex>", 5000)) << p.output();
    }
    host.stop();
    EXPECT_TRUE(host.received().empty());
}

}  // namespace
