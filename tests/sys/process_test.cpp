// Commands the user runs from the real program at a terminal (a
// pseudo-terminal that is the program's controlling terminal): the
// terminal is the user's while they run, their output comes in order, and
// Ctrl-C ends them with everything they started.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <unistd.h>

#include "harness/clock.h"
#include "harness/fileio.h"
#include "harness/pty.h"
#include "harness/ptypair.h"

namespace {

struct Terminal : ::testing::Test {
    std::string dir = scratch_dir();
    ptyproc p;

    void start(std::vector<std::string> args = {"-Y", "-H"})
    {
        p.env = {"HOME=" + dir, "SHELL=/bin/sh", "PS1=inner-shell> "};
        p.cwd = dir;
        ASSERT_TRUE(p.start(args));
        ASSERT_TRUE(p.expect("Palvex>", 5000)) << p.output();
    }

    std::string path(const std::string &name) const { return dir + "/" + name; }

    // The process id a command wrote into a file, once it is there.
    pid_t pidfrom(const std::string &name)
    {
        for (int i = 0; i < 500; i++) {
            std::string s = readfile(path(name));
            if (!s.empty() && s.back() == '\n')
                return (pid_t)std::atoi(s.c_str());
            p.drain(10);
        }
        return -1;
    }

    // Whether parent has a child other than except that runs the program comm.
    static bool runs(pid_t parent, const std::string &comm, pid_t except)
    {
        DIR *d = opendir("/proc");
        if (!d)
            return false;
        bool found = false;
        while (dirent *e = readdir(d)) {
            pid_t pid = (pid_t)std::atoi(e->d_name);
            if (pid <= 0 || pid == except)
                continue;
            // pid (comm) state ppid ...
            std::string stat = readfile(std::string("/proc/") + e->d_name + "/stat");
            size_t open = stat.find('('), close = stat.rfind(')');
            if (open == std::string::npos || close == std::string::npos || close + 4 > stat.size())
                continue;
            if (stat.substr(open + 1, close - open - 1) == comm &&
                std::atoi(stat.c_str() + stat.find(' ', close + 2) + 1) == parent) {
                found = true;
                break;
            }
        }
        closedir(d);
        return found;
    }

    // A process that has ended, or is left only as a zombie for its new parent.
    static bool gone(pid_t pid)
    {
        return waitfor([&] {
            if (kill(pid, 0) != 0)
                return true;
            std::string stat = readfile("/proc/" + std::to_string(pid) + "/stat");
            size_t paren = stat.rfind(')');
            return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] == 'Z';
        }, 3000);
    }
};

// Catches a command run with the program's own terminal modes (no echo, no
// line editing) instead of the user's, and its output out of order with the
// program's.
TEST_F(Terminal, RunHasTheUsersTerminalAndOrder)
{
    start();
    p.type("echo before\r");
    p.type("run stty -a\r");
    p.type("! echo bang$((1+1))\r");
    p.type("@ echo at$((2+2))\r");
    p.type("echo after\r");
    ASSERT_TRUE(p.expect("before", 5000)) << p.output();
    ASSERT_TRUE(p.expect(" icanon", 5000)) << p.output();
    std::string modes = p.output().substr(p.output().find("before"));
    EXPECT_EQ(modes.find("-icanon"), std::string::npos) << modes;
    EXPECT_EQ(modes.find("-echo "), std::string::npos) << modes;
    EXPECT_TRUE(p.expect("bang2", 5000)) << p.output();
    EXPECT_TRUE(p.expect("at4", 5000)) << p.output();
    EXPECT_TRUE(p.expect("after", 5000)) << p.output();
}

// Catches Ctrl-C that does not end a command that never ends, a background
// process of that command left running, and a prompt that does not come back.
TEST_F(Terminal, InterruptEndsRunWithItsGroup)
{
    start();
    p.type("run sleep 300 & echo $! > bg.pid; echo $$ > fg.pid; sleep 300\r");
    pid_t bg = pidfrom("bg.pid"), fg = pidfrom("fg.pid");
    ASSERT_GT(bg, 0);
    ASSERT_GT(fg, 0);
    // Between its commands the shell takes an interrupt for later and may
    // lose it: the key is for the command that never ends.
    bool waiting = false;
    for (int i = 0; i < 500 && !(waiting = runs(fg, "sleep", bg)); i++)
        p.drain(10);
    ASSERT_TRUE(waiting) << "the shell never started its last command";
    p.interrupt();
    EXPECT_TRUE(p.expect("Palvex>", 10000)) << p.output();
    EXPECT_TRUE(gone(fg));
    EXPECT_TRUE(gone(bg)) << "the command's background process is still running";
    p.type("echo still here\r");
    EXPECT_TRUE(p.expect("still here", 5000)) << p.output();
}

// Catches PUSH or an empty RUN not giving the keyboard to an interactive
// command processor, or not getting it back afterwards.
TEST_F(Terminal, PushStartsAnInteractiveShell)
{
    start();
    for (const char *cmd : {"push\r", "run\r"}) {
        SCOPED_TRACE(cmd);
        p.type(cmd);
        ASSERT_TRUE(p.expect("inner-shell> ", 5000)) << p.output();
        p.type("echo inner$((40+2))\r");
        ASSERT_TRUE(p.expect("inner42", 5000)) << p.output();
        p.type("exit\r");
        ASSERT_TRUE(p.expect("Palvex>", 5000)) << p.output();
        p.type("echo outer\r");
        EXPECT_TRUE(p.expect("outer", 5000)) << p.output();
    }
}

// Catches Ctrl-C during REDIRECT that leaves its command running (one that
// ignores the interrupt itself), ends it without the message, or does not
// bring the prompt back.
TEST_F(Terminal, InterruptEndsRedirect)
{
    ptypair line;
    ASSERT_TRUE(line.open());
    start({"-Y", "-H", "-l", line.name});
    p.type("redirect trap '' INT; echo $$ > " + path("r.pid") + "; exec sleep 300\r");
    pid_t pid = pidfrom("r.pid");
    ASSERT_GT(pid, 0);
    p.interrupt();
    EXPECT_TRUE(p.expect("?Command terminated abnormally: 2", 10000)) << p.output();
    EXPECT_TRUE(p.expect("Palvex>", 5000)) << p.output();
    EXPECT_TRUE(gone(pid));
}

}  // namespace
