// The REXX bridge through the real program and the real interpreter: REXX
// programs that drive palvex (define a macro, run a command, read a
// variable, return a value), the result kept for \v(rexx), errors and
// interrupts that leave palvex at its prompt. Catches a lost or
// overlong result, a command that REXX sends running in the wrong place or
// not at all, an interrupt that jumps out of the middle of the interpreter,
// and the interpreter keeping the program's termination signal.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "spine_env.h"
#include "harness/sanitizer.h"

namespace {

struct rexxcase {
    const char *what;
    std::string input;                  // commands, one a line
    std::vector<std::string> want;      // texts that show, in this order
    std::vector<std::string> never;     // texts that must not show
};

std::string run(spinerun &env, const std::string &input)
{
    int st = env.run({"-Y", "-H"}, input + "exit\n", 20000);
    EXPECT_EQ(st, 0) << env.out;
    return env.out;
}

}

TEST(rexx, ProgramsDrivePalvex)
{
    const rexxcase cases[] = {
        {"the result is kept for \\v(rexx)",
         "rexx return 'abc'\necho [\\v(rexx)]\n", {"[abc]"}, {}},
        {"palvex's variables reach the program through backslash evaluation",
         "define \\%b seven\nrexx return '\\%b' || 1\necho [\\v(rexx)]\n", {"[seven1]"}, {}},
        {"SAY writes to the screen",
         "rexx say 'from' 'rexx'\n", {"from rexx"}, {}},
        {"a command sent to the environment runs, its macro defined and used",
         R"(rexx 'define greet echo hello \\%1'; 'greet world')" "\n", {"hello world"}, {}},
        {"the functions return the macro return value: a variable read",
         "define \\%a 42\n" R"(rexx return palvex('return \\%a') + 1)" "\necho [\\v(rexx)]\n", {"[43]"}, {}},
        {"RC is what the command returned",
         "rexx 'return 7'; say 'rc=' || rc\n", {"rc=7"}, {}},
        {"QXCommand runs every argument in order, even after one fails",
         "rexx call qxcommand 'nosuchcommand', 'echo two', 'echo three'\n",
         {"nosuchcommand", "two", "three"}, {}},
        {"a command that does not exist gets the command language's error",
         "rexx 'nosuchcommand'; say 'still here'\n", {"nosuchcommand", "still here"}, {}},
        {"99 characters fit",
         "rexx return copies('x', 99)\necho [\\v(rexx)]\n", {"[" + std::string(99, 'x') + "]"}, {}},
        {"100 characters do not",
         "rexx return 'old'\nrexx return copies('y', 100)\necho [\\v(rexx)]\n", {"[]"}, {"yyyy"}},
        {"a program without a result leaves none",
         "rexx return 'old'\nrexx nop\necho [\\v(rexx)]\n", {"[]"}, {}},
        {"an error shows the interpreter's message, the result is emptied and palvex goes on",
         "rexx return 'old'\nrexx say (\necho [\\v(rexx)] after\n", {"Error 36", "[] after"}, {}},
        {"the REXX command leaves success as the last command left it",
         "rexx 'nosuchcommand'\nif failure echo failed-as-sent\n", {"failed-as-sent"}, {}},
        {"a program runs a program",
         R"(rexx 'rexx return 5'; return palvex('return \\v(rexx)') * 2)" "\necho [\\v(rexx)]\n",
         {"[10]"}, {}},
        // The nested REXX command redefines and deletes _rexx_commands while
        // the outer text still runs from it.
        {"a text goes on after a nested program replaced its macro",
         R"(rexx 'rexx ''echo inner'', echo after-inner')" "\n", {"inner", "after-inner"}, {}},
        {"a macro that redefines itself runs to its end",
         "define selfdef echo one, define selfdef echo changed, echo two\nselfdef\nselfdef\n", {"one", "two", "changed"}, {}},
    };
    spinerun env;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::string out = run(env, c.input);
        EXPECT_TRUE(inorder(out, c.want)) << out;
        for (const auto &n : c.never)
            EXPECT_EQ(out.find(n), std::string::npos) << out;
    }
}

namespace {

struct atprompt : atpromptrun {};

struct intrcase {
    const char *what;
    const char *command;     // runs until interrupted
    const char *running;     // shows once it runs
    const char *never;       // what an interrupt that did not stop everything would show
    int halted;              // programs that the interpreter reports interrupted
    bool brk = false;        // Ctrl-Break (Ctrl-\\ on a terminal) instead of Ctrl-C
};

}

// Ctrl-C stops the program where it is, inside the interpreter or inside a
// command that it sent, and everything that started it: each program is
// halted by the interpreter, and the interpreter then runs the next one.
TEST_F(atprompt, CtrlCHaltsTheProgram)
{
    SKIP_UNDER_THREAD_SANITIZER("the interrupt's handler never runs while the program waits inside a restarted read or the REXX library");
    const intrcase cases[] = {
        {"REXX code running", "rexx say 'loop' || 'ing'; do forever; nop; end", "looping", nullptr, 1},
        {"a palvex command the program sent waiting",
         "rexx say 'wai' || 'ting'; 'pause 30'; say 'outer-went-on'", "waiting", "outer-went-on", 1},
        {"a program that a command the program sent runs",
         "rexx 'rexx say ''st'' || ''arted''; do forever; nop; end'; say 'outer-went-on'", "started",
         "outer-went-on", 2},
        {"a macro that runs the program",
         "define spin rexx say 'spin' || 'ning'; do forever; nop; end, echo macro-went-on\rspin",
         "spinning", "macro-went-on", 1},
        {"Ctrl-Break, which the interpreter leaves to us", "rexx say 'brea' || 'king'; do forever; nop; end",
         "breaking", nullptr, 1, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        user.type(std::string(c.command) + "\r");
        ASSERT_TRUE(user.expect(c.running, 5000)) << user.fresh();
        if (c.brk)
            user.quit();
        else
            user.interrupt();
        // Each program is halted by the interpreter, not left behind by a jump.
        for (int i = 0; i < c.halted; i++)
            ASSERT_TRUE(user.expect("Program interrupted", 5000)) << user.fresh();
        ASSERT_TRUE(user.expect("Palvex>", 5000)) << user.fresh();
        if (c.never) {
            EXPECT_TRUE(user.absent(c.never, 300)) << user.output();
        }
        cmd("rexx say 'again' 6*7", "again 42");
        cmd("echo [\\v(rexx)]", "[]");
    }
}

// The interpreter installs its own handler for the termination signal when
// it starts; the program must still end on it, at the prompt and while a
// REXX program runs.
TEST_F(atprompt, TerminationEndsTheProgram)
{
    cmd("rexx say 'load' || 'ed'", "loaded");
    ASSERT_TRUE(user.expect("Palvex>", 5000));
    user.signal(SIGTERM);
    EXPECT_NE(user.wait_exit(5000), -1) << user.output();
}

TEST_F(atprompt, TerminationEndsAProgramThatLoops)
{
    SKIP_UNDER_THREAD_SANITIZER("the interrupt's handler never runs while the program waits inside a restarted read or the REXX library");
    cmd("rexx say 'loop' || 'ing'; do forever; nop; end", "looping");
    user.signal(SIGTERM);
    EXPECT_NE(user.wait_exit(5000), -1) << user.output();
}
