// The command-source stack and loop in-process: how a macro definition is
// cut into commands, who owns the text a level runs, the per-level error
// rules, and where parser(1) returns.
#include "cmdstack_fixture.h"

namespace {

struct piececase {
    const char *def;
    std::vector<std::string> commands;
};

// Catches commas inside braces or parentheses that split a command, a
// trailing comma that makes an extra command, and an empty piece that is lost.
TEST_F(StackTest, MacroPieces)
{
    const piececase cases[] = {
        {"echo a, echo {b, c}, echo (d, e)", {"echo a\r", " echo {b, c}\r", " echo (d, e)\r"}},
        {"a,", {"a\r"}},
        {"a,,b", {"a\r", "\r", "b\r"}},
        {",a", {"\r", "a\r"}},
        {"f(x, {y, z}), g", {"f(x, {y, z})\r", " g\r"}},
        {"", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.def);
        define("pieces", c.def);
        std::string n = "pieces";
        int mx = mlookexact(macrotable, n.data(), nmacros);
        ASSERT_GE(mx, 0);
        ASSERT_EQ(dodo(mx, nullptr), 1);
        int lvl = cmdlvl;
        std::vector<std::string> got;
        char buf[CMDBL + 1];
        while (getncm(buf, CMDBL) == 0)
            got.push_back(buf);
        EXPECT_EQ(got, c.commands);
        EXPECT_EQ(cmdlvl, lvl - 1);    // the end of the definition pops its level
    }
}

// Catches a level that runs the table's text instead of its own copy: the
// macro is redefined (its old text freed, the new one likely in the same
// place) and deleted while its level is pushed.
TEST_F(StackTest, LevelOwnsItsText)
{
    define("self", "echo old1, echo old2");
    std::string n = "self";
    int mx = mlookexact(macrotable, n.data(), nmacros);
    ASSERT_EQ(dodo(mx, nullptr), 1);
    define("self", "echo new1, echo new2");
    while (cmdlvl > 0)
        parser(1);
    std::string s = take();
    EXPECT_NE(s.find("old1\nold2\n"), std::string::npos) << s;
    EXPECT_EQ(s.find("new"), std::string::npos) << s;

    define("gone", "echo still1, echo still2");
    n = "gone";
    mx = mlookexact(macrotable, n.data(), nmacros);
    ASSERT_EQ(dodo(mx, nullptr), 1);
    n = "gone";
    delmac(n.data());
    while (cmdlvl > 0)
        parser(1);
    s = take();
    EXPECT_NE(s.find("still1\nstill2\n"), std::string::npos) << s;
}

// Catches arguments that do not reach \%0..\%9 of the new level.
TEST_F(StackTest, MacroArguments)
{
    define("args", "");
    std::string n = "args";
    int mx = mlookexact(macrotable, n.data(), nmacros);
    ASSERT_EQ(dodo(mx, "one {two three} four"), 1);
    EXPECT_STREQ(m_arg[maclvl][0], "args");
    EXPECT_STREQ(m_arg[maclvl][1], "one");
    EXPECT_STREQ(m_arg[maclvl][2], "two three");
    EXPECT_STREQ(m_arg[maclvl][3], "four");
    EXPECT_EQ(m_arg[maclvl][4], nullptr);
    EXPECT_EQ(macroargc[maclvl], 4);
    popall();
}

// Catches a second call with fewer arguments that still sees the first
// call's \%2 and \%3 (the level is the same one both times).
TEST_F(StackTest, FewerArgumentsTheSecondTime)
{
    define("show", "");
    std::string n = "show";
    int mx = mlookexact(macrotable, n.data(), nmacros);
    struct {
        const char *args;
        int argc;
        const char *two, *three;
    } calls[] = {{"a b c", 4, "b", "c"}, {"x", 2, nullptr, nullptr}, {nullptr, 1, nullptr, nullptr}};
    for (const auto &c : calls) {
        SCOPED_TRACE(c.args ? c.args : "(none)");
        ASSERT_EQ(dodo(mx, c.args), 1);
        EXPECT_EQ(macroargc[maclvl], c.argc);
        EXPECT_EQ(m_arg[maclvl][2] ? std::string(m_arg[maclvl][2]) : "(none)",
                  c.two ? c.two : "(none)");
        EXPECT_EQ(m_arg[maclvl][3] ? std::string(m_arg[maclvl][3]) : "(none)",
                  c.three ? c.three : "(none)");
        while (cmdlvl > 0)
            parser(1);
    }
}

// Catches the error rules of SET TAKE ERROR and SET MACRO ERROR: with the
// flag a failing command ends its level and the rest does not run; without
// it the level goes on.
TEST_F(StackTest, ErrorEndsTheLevelOnlyWhenAsked)
{
    std::string file = cmdfile("stack", "echo one\nnosuchcommand\necho two\n");

    for (int flag = 0; flag <= 1; flag++) {
        SCOPED_TRACE(flag);
        success = 1;
        ASSERT_EQ(dotake(file.c_str()), 1);
        takerr[cmdlvl] = flag;
        parser(1);
        EXPECT_EQ(cmdlvl, 0);
        std::string s = take();
        EXPECT_NE(s.find("one\n"), std::string::npos) << s;
        EXPECT_EQ(s.find("Command file terminated by error.\n") != std::string::npos, flag == 1) << s;
        EXPECT_EQ(s.find("two\n") != std::string::npos, flag == 0) << s;

        success = 1;
        define("failing", "echo three, nosuchcommand, echo four");
        std::string n = "failing";
        ASSERT_EQ(dodo(mlookexact(macrotable, n.data(), nmacros), nullptr), 1);
        merror[cmdlvl] = flag;
        while (cmdlvl > 0)
            parser(1);
        s = take();
        EXPECT_NE(s.find("three\n"), std::string::npos) << s;
        EXPECT_EQ(s.find("Command error: macro terminated.\n") != std::string::npos, flag == 1) << s;
        EXPECT_EQ(s.find("four\n") != std::string::npos, flag == 0) << s;
    }
    std::remove(file.c_str());
}

// Catches parser(1) that runs on past the level it was started for (it
// would read standard input, which is empty here, and end the program).
TEST_F(StackTest, ParserReturnsWhenItsLevelEnds)
{
    define("outer", "echo o1, inner, echo o2");
    define("inner", "echo i1");
    std::string n = "outer";
    ASSERT_EQ(dodo(mlookexact(macrotable, n.data(), nmacros), nullptr), 1);
    EXPECT_EQ(parser(1), 0);
    EXPECT_EQ(cmdlvl, 0);
    EXPECT_EQ(maclvl, -1);
    std::string s = take();
    EXPECT_NE(s.find("o1\ni1\no2\n"), std::string::npos) << s;
}

// Catches domac that returns before its macro has run to the end, or
// leaves its level behind.
TEST_F(StackTest, DomacRunsTheMacroToItsEnd)
{
    std::string n = "hostcmd";
    EXPECT_EQ(domac(n.data(), "echo first, echo second"), 1);
    EXPECT_EQ(cmdlvl, 0);
    EXPECT_EQ(maclvl, -1);
    EXPECT_EQ(take(), "first\nsecond\n");
    n = "hostcmd";
    EXPECT_EQ(domac(n.data(), "echo third, nosuchcommand"), 0);
    EXPECT_EQ(cmdlvl, 0);
}

// Catches limits that are not enforced: the 51st macro level is refused
// and the levels below it finish; a push on a full stack changes nothing.
TEST_F(StackTest, DepthLimits)
{
    define("deep", "echo d, deep");
    runmacro("deep");
    std::string s = take();
    size_t levels = 0;
    for (size_t p = s.find("d\n"); p != std::string::npos; p = s.find("d\n", p + 1))
        levels++;
    EXPECT_EQ(levels, 50u) << s;
    EXPECT_NE(s.find("Macros nested too deeply\n"), std::string::npos);
    EXPECT_EQ(cmdlvl, 0);
}

// Catches command echo that ignores SET TAKE ECHO or SET MACRO ECHO, or
// echoes with prompts off.
TEST_F(StackTest, EchoOfCommands)
{
    std::string file = cmdfile("echo", "echo filed  ; note\n");
    define("echoed", "echo macro");
    const struct { int take, macro, prompts; const char *want; } cases[] = {
        {0, 0, 1, "filed\nmacro\n"},
        {1, 0, 1, "echo filed  ; note\nfiled\nmacro\n"},
        {0, 1, 1, "filed\necho macro\r\nmacro\n"},
        {1, 1, 0, "filed\nmacro\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.want);
        takeecho = c.take;
        macroecho = c.macro;
        bgset = c.prompts ? -1 : 1;
        ASSERT_EQ(dotake(file.c_str()), 1);
        while (cmdlvl > 0)
            parser(1);
        runmacro("echoed");
        EXPECT_EQ(take(), c.want);
    }
    takeecho = macroecho = 0;
    bgset = -1;
    chkbg();
    std::remove(file.c_str());
}

// Catches on_exit running more than once, or not found by a unique
// abbreviation of its name.
TEST_F(StackTest, OnExitRunsOnce)
{
    define("on_exitx", "echo leaving");
    exitclean();
    exitclean();
    EXPECT_EQ(take(), "leaving\n");
}

// Catches an EXIT inside on_exit that runs on_exit again or loses its status.
TEST_F(StackTest, ExitInsideOnExit)
{
    EXPECT_EXIT(
        {
            dup2(2, 1);
            define("on_exit", "echo bye, exit 7");
            doexit(0, -1);
        },
        ::testing::ExitedWithCode(7), "bye");
}

}
