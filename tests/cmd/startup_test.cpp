// The program as a person at a terminal meets it: the herald, the prompt,
// the commands typed, and the command offered again after a typing error.
#include <gtest/gtest.h>
#include "spine_env.h"

// Catches a binary that does not start at all or never shows its prompt.
TEST(Startup, ShowsPromptOnATerminal)
{
    ptyproc p;
    ASSERT_TRUE(p.start({"-Y"}));
    EXPECT_TRUE(p.expect("Palvex>", 5000)) << p.output();
}

// Catches a herald that is missing, comes after the prompt, or a program
// that does not run what is typed and end with EXIT's status.
TEST(Startup, HeraldPromptAndExit)
{
    spinerun r;
    ptyproc p;
    r.startpty(p, {"-Y"});
    ASSERT_TRUE(p.expect("Palvex>", 5000)) << p.output();
    EXPECT_TRUE(inorder(p.output(), {"Palvex 1.0, for OS/2\r\n", "Type ? or HELP for help.\r\n", "Palvex>"}))
        << p.output();
    p.type("echo hello there\r");
    EXPECT_TRUE(p.expect("hello there", 5000)) << p.output();
    p.type("exit 3\r");
    EXPECT_EQ(p.wait_exit(5000), 3) << p.output();
}

// Catches a failed command that is not offered again with its last word
// taken off, so that typing goes on from there.
TEST(Startup, CommandRetryAfterAnError)
{
    spinerun r;
    r.file("a", "echo ran a\n");
    ptyproc p;
    r.startpty(p, {"-Y"});
    ASSERT_TRUE(p.expect("Palvex>", 5000)) << p.output();
    p.type("take a b\r");
    ASSERT_TRUE(p.expect("?Not confirmed - b", 5000)) << p.output();
    ASSERT_TRUE(p.expect("Palvex>take a ", 5000)) << p.output();
    p.type("\r");
    EXPECT_TRUE(p.expect("ran a", 5000)) << p.output();
    p.type("exit\r");
    EXPECT_EQ(p.wait_exit(5000), 0) << p.output();
}

// Catches the end of piped input that does not end the program with the
// accumulated status, or piped commands that are not read at all.
TEST(Startup, CommandsFromAPipe)
{
    spinerun r;
    EXPECT_EQ(r.run({"-Y"}, "echo from the pipe\n"), 0);
    EXPECT_NE(r.out.find("from the pipe\n"), std::string::npos) << r.out;
    spinerun s;
    s.file("x", "a file to send\n");
    EXPECT_EQ(s.run({"-Y", "-s", "x", "-S"}, ""), 2) << s.out;
}

// Catches -P taken too late for the keyboard thread: it must try the
// front end's pipe from its start, report that none runs, and then read
// the keyboard.
TEST(Startup, FrontEndOptionSeenByTheKeyboardThread)
{
    spinerun r;
    r.env.push_back("XDG_RUNTIME_DIR=" + r.dir);
    ptyproc p;
    r.startpty(p, {"-Y", "-P"});
    ASSERT_TRUE(p.expect("Palvex>", 5000)) << p.output();
    EXPECT_TRUE(p.shows("Make sure Palvex PM is running.")) << p.output();
    p.type("echo keys work\r");
    EXPECT_TRUE(p.expect("keys work", 5000)) << p.output();
    p.type("exit\r");
    EXPECT_EQ(p.wait_exit(5000), 0);
}
