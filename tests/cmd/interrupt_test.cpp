// Ctrl-C typed at the prompt, in a running command file or macro, and
// during start-up; and the terminal given back on every way out.
#include <gtest/gtest.h>
#include "spine_env.h"
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include "harness/sanitizer.h"

namespace {

// A command file that never ends: the test holds the writing side open.
struct fifofile {
    int fd = -1;
    explicit fifofile(const std::string &path)
    {
        if (mkfifo(path.c_str(), 0600) == 0)
            fd = open(path.c_str(), O_RDWR);
    }
    void put(const std::string &s) const
    {
        ssize_t n = write(fd, s.data(), s.size());
        (void)n;
    }
    ~fifofile()
    {
        if (fd >= 0)
            close(fd);
    }
};

// A command file that writes far more than the terminal holds, so that it
// is still running (blocked on output) when Ctrl-C comes.
void busyfile(const spinerun &r, const std::string &name)
{
    std::string text;
    for (int i = 0; i < 20000; i++)
        text += "echo " + std::string(70, 'w') + "\n";
    r.file(name, text + "echo END-OF-FILE\n");
}

// Ctrl-C once the busy file is writing; then the prompt, and EXIT.
void interruptbusy(ptyproc &p)
{
    ASSERT_TRUE(p.expect("wwww", 5000)) << p.output();
    p.interrupt();
    ASSERT_TRUE(p.expect("^C...", 10000)) << p.output().substr(p.output().size() - 500);
    ASSERT_TRUE(p.expect("Palvex>", 10000));
    p.type("exit\r");
    EXPECT_EQ(p.wait_exit(10000), 0);
    EXPECT_EQ(p.output().find("END-OF-FILE"), std::string::npos);
}

bool cooked_by_user(int master)
{
    termios t;
    if (tcgetattr(master, &t) != 0)
        return false;
    return (t.c_lflag & ICANON) && (t.c_lflag & ECHO);
}

// Catches Ctrl-C at the prompt that ends the program, hangs the keyboard,
// or leaves the half-typed command behind.
TEST(Interrupt, AtThePrompt)
{
    spinerun r;
    ptyproc p;
    r.startpty(p, {"-Y"});
    ASSERT_TRUE(p.expect("Palvex>", 5000)) << p.output();
    p.type("echo half");
    ASSERT_TRUE(p.expect("echo half", 5000)) << p.output();
    p.interrupt();
    ASSERT_TRUE(p.expect("^C...", 5000)) << p.output();
    size_t at = p.output().size();
    ASSERT_TRUE(p.expect("Palvex>", 5000)) << p.output();
    p.type("echo after\r");
    ASSERT_TRUE(p.expect("after", 5000)) << p.output();
    EXPECT_EQ(p.output().find("half", at), std::string::npos) << p.output();
    p.interrupt();
    ASSERT_TRUE(p.expect("^C...", 5000)) << p.output();
    p.type("exit 4\r");
    EXPECT_EQ(p.wait_exit(5000), 4) << p.output();
}

// Catches Ctrl-C that does not stop a command file busy writing to the
// screen (here blocked while the terminal's buffer is full).
TEST(Interrupt, InACommandFileThatKeepsWriting)
{
    spinerun r;
    busyfile(r, "busy.cmd");
    ptyproc p;
    r.startpty(p, {"-Y"});
    ASSERT_TRUE(p.expect("Palvex>", 5000)) << p.output();
    p.type("take busy.cmd\r");
    interruptbusy(p);
}

// Catches Ctrl-C in the -C macro that resumes it or prints the herald for it.
TEST(Interrupt, InARunningMacro)
{
    spinerun r;
    busyfile(r, "busy.cmd");
    ptyproc p;
    r.startpty(p, {"-Y", "-C", "echo m1, take busy.cmd, echo m2"});
    interruptbusy(p);
    const std::string &o = p.output();
    EXPECT_NE(o.find("m1"), std::string::npos);
    EXPECT_EQ(o.find("m2"), std::string::npos);
    EXPECT_EQ(o.find("Palvex 1.0, for"), std::string::npos);
}

// Catches an interrupt while the initialisation file runs that returns to
// a prompt instead of ending the program with its message and status 1.
TEST(Interrupt, DuringStartUp)
{
    SKIP_UNDER_THREAD_SANITIZER("the interrupt's handler never runs while the program waits inside a restarted read or the REXX library");
    spinerun r;
    fifofile f(r.path("f.fifo"));
    ASSERT_GE(f.fd, 0);
    ptyproc p;
    r.startpty(p, {"-y", "f.fifo"});
    f.put("echo init running\n");
    ASSERT_TRUE(p.expect("init running", 5000)) << p.output();
    p.interrupt();
    ASSERT_TRUE(p.expect("Interrupt during initialization or command-line processing.", 5000)) << p.output();
    ASSERT_TRUE(p.expect("Palvex quitting...", 5000)) << p.output();
    EXPECT_EQ(p.wait_exit(5000), 1) << p.output();
    EXPECT_EQ(p.output().find("Palvex>"), std::string::npos) << p.output();
}

// Catches a way out that leaves the user's terminal without its line
// editing and echo.
TEST(Interrupt, TerminalGivenBackOnEveryWayOut)
{
    struct wayout {
        const char *name;
        std::vector<std::string> args;
        const char *keys;        // typed at the prompt; null: none
        const char *after;       // shown before the rest of the keys is typed; null: none
        const char *rest;        // typed once after is shown
        int signal;              // sent at the prompt; 0: none
        int status;
    };
    const wayout cases[] = {
        {"exit", {"-Y"}, "exit 2\r", nullptr, nullptr, 0, 2},
        {"fatal", {"-Y", "-Q"}, nullptr, nullptr, nullptr, 0, 1},
        {"termination_request", {"-Y"}, nullptr, nullptr, nullptr, SIGTERM, 128 + SIGTERM},
        // Keys typed ahead of the interrupt's new prompt may go with the line it abandons.
        {"interrupt_then_exit", {"-Y"}, "\003", "^C...", "exit\r", 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        spinerun r;
        ptyproc p;
        r.startpty(p, c.args);
        if (c.keys || c.signal) {
            ASSERT_TRUE(p.expect("Palvex>", 5000)) << p.output();
            EXPECT_FALSE(cooked_by_user(p.master));   // the program has its own mode now
            if (c.keys)
                p.type(c.keys);
            if (c.after) {
                ASSERT_TRUE(p.expect(c.after, 5000)) << p.output();
                ASSERT_TRUE(p.expect("Palvex>", 5000)) << p.output();
                p.type(c.rest);
            }
            if (c.signal)
                kill(p.pid, c.signal);
        }
        EXPECT_EQ(p.wait_exit(5000), c.status) << p.output();
        EXPECT_TRUE(cooked_by_user(p.master));
    }
}

}
