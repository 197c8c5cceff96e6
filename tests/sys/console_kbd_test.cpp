#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "harness/pty.h"
#include "platform/term.h"
#include "harness/clock.h"
#include "harness/ptypair.h"
#include "sys/console.h"

using namespace std::chrono_literals;

// The keyboard thread reading the slave of a real pty pair, as it reads the
// user's terminal; the test types on the master side.
struct KbdThread : ::testing::Test {
    ptypair pty;
    int master = -1, slave = -1;
    std::string rundir;

    void SetUp() override
    {
        ASSERT_TRUE(pty.open(false));
        master = pty.master;
        slave = pty.slave;
        ASSERT_EQ(evtq_init(), 0);
        ASSERT_EQ(conopen(slave), 1);
        ASSERT_EQ(concooked(), 0);
        pmmode = 0;
        rundir = scratch_dir();
        setenv("XDG_RUNTIME_DIR", rundir.c_str(), 1);
    }
    void TearDown() override
    {
        KbdHandlerCleanup();
        platform_term_restore();
        conopen(-1);
        pmmode = 0;
        unsetenv("XDG_RUNTIME_DIR");
        rmdir(rundir.c_str());
    }
    void type(const std::string &s)
    {
        ASSERT_TRUE(pty.put(s));
    }
    std::vector<int> keys(size_t n)
    {
        std::vector<int> got;
        while (got.size() < n) {
            int k = congetkey(-200);
            if (k < 0)
                break;
            got.push_back(k);
        }
        return got;
    }
};

// Catches keys lost or mangled between the terminal and the queue, and
// sequences that reach the queue as their separate bytes.
TEST_F(KbdThread, TypedKeysArriveAsKeyCodes)
{
    ASSERT_EQ(KbdHandlerInit(), 0);
    type(std::string("a") + xkey::up + xkey::f1 + xkey::ctrl_left() + xkey::tab + xkey::enter);
    EXPECT_EQ(keys(6), std::vector<int>({'a', 0x248, 0x13B, 0x273, 0x109, 13}));
}

// Catches a binary mode in which Ctrl-C, Ctrl-S or Ctrl-Q still act on the
// terminal instead of reaching CONNECT as keys.
TEST_F(KbdThread, BinaryModePassesControlKeys)
{
    ASSERT_EQ(KbdHandlerInit(), 0);
    ASSERT_EQ(conbinary(), 0);
    type(xkey::ctrl('c') + xkey::ctrl('s') + xkey::ctrl('q') + xkey::ctrl('\\'));
    EXPECT_EQ(keys(4), std::vector<int>({3, 19, 17, 28}));
    ASSERT_EQ(concooked(), 0);
}

// Catches a lone Esc that waits for a key that never comes, an Esc and a
// letter typed together not taken as Alt, and a sequence split between two
// reads taken apart.
TEST_F(KbdThread, EscAloneAndInSequences)
{
    ASSERT_EQ(KbdHandlerInit(), 0);
    type(xkey::esc);
    EXPECT_EQ(keys(1), std::vector<int>({27}));
    type("b");
    EXPECT_EQ(keys(1), std::vector<int>({'b'}));
    type(xkey::alt('x'));
    EXPECT_EQ(keys(1), std::vector<int>({0x12D}));
    type("\033[");
    std::this_thread::sleep_for(2ms);
    type("B");
    EXPECT_EQ(keys(1), std::vector<int>({0x250}));
}

// Catches a UTF-8 terminal's character reaching the queue as two bytes.
TEST_F(KbdThread, Utf8TerminalCharacters)
{
    const char *lc = getenv("LC_ALL");
    std::string saved = lc ? lc : "";
    setenv("LC_ALL", "C.UTF-8", 1);
    ASSERT_EQ(KbdHandlerInit(), 0);
    lc ? setenv("LC_ALL", saved.c_str(), 1) : unsetenv("LC_ALL");
    type("\xC3\xA9z");
    EXPECT_EQ(keys(2), std::vector<int>({0xE9, 'z'}));
}

// Catches a stopped thread that still takes keys (a shell command would lose
// them) and a thread that cannot be started again afterwards.
TEST_F(KbdThread, StoppedThreadLeavesKeysToOthers)
{
    ASSERT_EQ(KbdHandlerInit(), 0);
    ASSERT_EQ(KbdHandlerCleanup(), 0);
    type("z");
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(conchk(), 0);
    unsigned char b = 0;
    EXPECT_EQ(platform_fd_read(slave, &b, 1, 500), 1);
    EXPECT_EQ(b, 'z');

    ASSERT_EQ(KbdHandlerInit(), 0);
    type("q");
    EXPECT_EQ(keys(1), std::vector<int>({'q'}));
}

// Catches the thread reading standard input (or the line) when the console
// is no keyboard: those bytes belong to the command loop or the peer.
TEST_F(KbdThread, NoKeyboardNothingRead)
{
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    EXPECT_EQ(conopen(p[0]), 0);
    EXPECT_EQ(conkbd, 0);
    ASSERT_EQ(KbdHandlerInit(), 0);
    ASSERT_EQ(write(p[1], "set", 3), 3);
    type("t");
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(conchk(), 0);
    KbdHandlerCleanup();
    unsigned char buf[8];
    EXPECT_EQ(platform_fd_read(p[0], buf, sizeof buf, 100), 3);
    close(p[0]);
    close(p[1]);
}

static size_t count(const std::string &text, const std::string &what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        n++;
    return n;
}

// Catches -P without a front end leaving the program without a keyboard, or
// its messages repeated each time the thread starts again.
TEST_F(KbdThread, FrontEndMissing)
{
    fdcapture out;
    ASSERT_TRUE(out.start(1));
    pmmode = 1;
    ASSERT_EQ(KbdHandlerInit(), 0);
    bool fell_back = waitfor([] { return __atomic_load_n(&pmmode, __ATOMIC_ACQUIRE) == 0; }, 2000);
    type("k");
    std::vector<int> got = keys(1);
    KbdHandlerCleanup();
    ASSERT_EQ(KbdHandlerInit(), 0);
    type("m");
    std::vector<int> again = keys(1);
    std::string text = out.stop();
    EXPECT_TRUE(fell_back);
    EXPECT_EQ(got, std::vector<int>({'k'}));
    EXPECT_EQ(again, std::vector<int>({'m'}));
    EXPECT_EQ(count(text, "\n  The Pipe Open / Connection API returned rc = 02\n"), 1u) << text;
    EXPECT_EQ(count(text, "\n  Make sure Palvex PM is running.\n\n"), 1u) << text;
}

// Catches keys from the front end translated (they are plain characters),
// a thread that cannot be stopped while the front end is silent, and a
// front end that goes away leaving no keyboard.
TEST_F(KbdThread, FrontEndPipe)
{
    int l = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    snprintf(a.sun_path, sizeof a.sun_path, "%s/%s", rundir.c_str(), PMPIPE_NAME);
    ASSERT_EQ(bind(l, (sockaddr *)&a, sizeof a), 0);
    ASSERT_EQ(listen(l, 1), 0);

    pmmode = 1;
    ASSERT_EQ(KbdHandlerInit(), 0);
    pollfd p{l, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 2000), 1);
    int fe = accept(l, nullptr, nullptr);
    ASSERT_GE(fe, 0);
    ASSERT_EQ(write(fe, "\033[Ax", 4), 4);
    EXPECT_EQ(keys(4), std::vector<int>({27, '[', 'A', 'x'}));

    long t0 = mono_ms();
    KbdHandlerCleanup();
    EXPECT_LT(mono_ms() - t0, 2000);
    ASSERT_EQ(KbdHandlerInit(), 0);
    ASSERT_EQ(write(fe, "y", 1), 1);
    EXPECT_EQ(keys(1), std::vector<int>({'y'}));

    fdcapture out;
    ASSERT_TRUE(out.start(1));
    close(fe);
    close(l);
    unlink(a.sun_path);
    bool fell_back = waitfor([] { return __atomic_load_n(&pmmode, __ATOMIC_ACQUIRE) == 0; }, 2000);
    type("w");
    std::vector<int> got = keys(1);
    std::string text = out.stop();
    EXPECT_TRUE(fell_back);
    EXPECT_EQ(got, std::vector<int>({'w'}));
    EXPECT_EQ(count(text, "Make sure Palvex PM is running."), 1u) << text;
}
