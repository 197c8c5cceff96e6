#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <poll.h>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include "harness/pty.h"
#include "harness/ptypair.h"
#include "platform/term.h"

// A pty pair whose slave stands for the user's terminal.
struct TermOnPty : ::testing::Test {
    ptypair pty;
    int master = -1, slave = -1;
    termios user{};
    void SetUp() override
    {
        ASSERT_TRUE(pty.open(false));
        master = pty.master;
        slave = pty.slave;
        ASSERT_EQ(tcgetattr(slave, &user), 0);
        ASSERT_EQ(platform_term_open(slave), 0);
    }
    void TearDown() override
    {
        platform_term_restore();
        platform_term_open(-1);
    }
    termios now() const
    {
        termios t{};
        tcgetattr(slave, &t);
        return t;
    }
};

static bool same(const termios &a, const termios &b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
           a.c_cflag == b.c_cflag && memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Catches a cooked mode that still waits for whole lines, echoes, turns
// Enter into LF, or no longer lets Ctrl-C raise SIGINT; a binary mode that
// lets Ctrl-C, Ctrl-S or Ctrl-Q act instead of reaching the host; a restore
// that leaves the user's terminal changed.
TEST_F(TermOnPty, ModesAndRestore)
{
    ASSERT_TRUE(user.c_lflag & ICANON);
    ASSERT_EQ(platform_term_fd(), slave);

    ASSERT_EQ(platform_term_cooked(), 0);
    termios c = now();
    EXPECT_FALSE(c.c_lflag & (ICANON | ECHO | IEXTEN));
    EXPECT_TRUE(c.c_lflag & ISIG);
    EXPECT_FALSE(c.c_iflag & ICRNL);
    EXPECT_EQ(c.c_iflag & IXON, user.c_iflag & IXON);
    EXPECT_EQ(c.c_cc[VINTR], user.c_cc[VINTR]);
    EXPECT_EQ(c.c_cc[VMIN], 1);
    EXPECT_EQ(c.c_oflag, user.c_oflag);

    ASSERT_EQ(platform_term_binary(), 0);
    termios b = now();
    EXPECT_FALSE(b.c_lflag & (ICANON | ECHO | ISIG));
    EXPECT_FALSE(b.c_iflag & IXON);

    platform_term_restore();
    EXPECT_TRUE(same(now(), user));
    platform_term_restore();         // twice is harmless
    EXPECT_TRUE(same(now(), user));

    // After a shell command the program's last mode comes back.
    EXPECT_EQ(platform_term_resume(), 0);
    EXPECT_FALSE(now().c_lflag & ISIG);
}

// Catches keys that the terminal still answers itself in cooked mode (Enter
// as LF, a typed key echoed back) instead of passing them on unchanged.
TEST_F(TermOnPty, CookedPassesKeysThroughUntouched)
{
    ASSERT_EQ(platform_term_cooked(), 0);
    ASSERT_EQ(write(master, "a\r\032", 3), 3);
    unsigned char buf[8];
    int n = platform_fd_read(slave, buf, sizeof buf, 1000);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(std::string((char *)buf, 3), std::string("a\r\032"));
    pollfd p{master, POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, 50), 0) << "the terminal echoed";
}

static void restore_on_signal(int)
{
    platform_term_restore();
}

// Catches a restore that cannot run from a signal handler (SIGTERM uses it).
TEST_F(TermOnPty, RestoreFromASignalHandler)
{
    ASSERT_EQ(platform_term_binary(), 0);
    struct sigaction sa{}, old{};
    sa.sa_handler = restore_on_signal;
    sigaction(SIGUSR2, &sa, &old);
    raise(SIGUSR2);
    sigaction(SIGUSR2, &old, nullptr);
    EXPECT_TRUE(same(now(), user));
}

// Catches a console taken from something that is not a terminal.
TEST(Term, NoConsoleWithoutATerminal)
{
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    EXPECT_EQ(platform_term_open(p[0]), -1);
    EXPECT_EQ(platform_term_fd(), -1);
    EXPECT_EQ(platform_term_cooked(), -1);
    platform_term_restore();
    close(p[0]);
    close(p[1]);
}

// Catches a read that blocks past its limit, loses data, or reports a
// closed peer as "nothing yet".
TEST(Term, TimedReads)
{
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    unsigned char buf[16];
    EXPECT_EQ(platform_fd_read(p[0], buf, sizeof buf, 20), 0);
    ASSERT_EQ(write(p[1], "xyz", 3), 3);
    EXPECT_EQ(platform_fd_read(p[0], buf, 2, 20), 2);
    EXPECT_EQ(platform_fd_read(p[0], buf, sizeof buf, 20), 1);
    EXPECT_EQ(buf[0], 'z');
    close(p[1]);
    EXPECT_EQ(platform_fd_read(p[0], buf, sizeof buf, 20), -1);
    close(p[0]);
}

struct envcase {
    const char *lc_all, *lc_ctype, *lang;
    int utf8;
};

// Catches the wrong variable winning, or a UTF-8 locale spelled another way missed.
TEST(Term, Utf8LocaleFromTheEnvironment)
{
    const envcase cases[] = {
        {nullptr, nullptr, "en_US.UTF-8", 1},
        {nullptr, nullptr, "de_DE.utf8", 1},
        {nullptr, nullptr, "C", 0},
        {nullptr, nullptr, nullptr, 0},
        {"C", nullptr, "en_US.UTF-8", 0},
        {nullptr, "C.UTF-8", "C", 1},
        {"", "fr_FR.ISO-8859-1", "en_US.UTF-8", 0},
    };
    const char *names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
    std::string saved[3];
    bool had[3];
    for (int i = 0; i < 3; i++) {
        const char *v = getenv(names[i]);
        had[i] = v != nullptr;
        saved[i] = v ? v : "";
    }
    for (const auto &c : cases) {
        const char *vals[] = {c.lc_all, c.lc_ctype, c.lang};
        for (int i = 0; i < 3; i++)
            vals[i] ? setenv(names[i], vals[i], 1) : unsetenv(names[i]);
        SCOPED_TRACE(std::string(c.lc_all ? c.lc_all : "-") + " " +
                     (c.lc_ctype ? c.lc_ctype : "-") + " " + (c.lang ? c.lang : "-"));
        EXPECT_EQ(platform_term_utf8(), c.utf8);
    }
    for (int i = 0; i < 3; i++)
        had[i] ? setenv(names[i], saved[i].c_str(), 1) : unsetenv(names[i]);
}

// Catches a pipe looked for anywhere but the runtime directory, or a missing
// one reported as connected.
TEST(Term, NamedPipeInTheRuntimeDirectory)
{
    std::string dir = scratch_dir();
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    EXPECT_EQ(std::string(platform_runtime_dir()), dir);
    EXPECT_EQ(platform_pipe_connect("NOPE"), -ENOENT);

    int l = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    snprintf(a.sun_path, sizeof a.sun_path, "%s/PIPE1", dir.c_str());
    ASSERT_EQ(bind(l, (sockaddr *)&a, sizeof a), 0);
    ASSERT_EQ(listen(l, 1), 0);
    int fd = platform_pipe_connect("PIPE1");
    ASSERT_GE(fd, 0);
    int s = accept(l, nullptr, nullptr);
    ASSERT_GE(s, 0);
    ASSERT_EQ(write(s, "k", 1), 1);
    unsigned char b;
    EXPECT_EQ(platform_fd_read(fd, &b, 1, 1000), 1);
    EXPECT_EQ(b, 'k');
    platform_fd_close(fd);
    close(s);
    close(l);
    unlink(a.sun_path);
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(std::string(platform_runtime_dir()), "/tmp");
    rmdir(dir.c_str());
}
