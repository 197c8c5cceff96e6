// Programs run for the user: the host commands reach their program with
// each argument whole and no shell between, the environment's replacement
// still wins, results are the real exit status, and REDIRECT's command has
// the line as its standard handles.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cmd/settings.h"
#include "harness/fileio.h"
#include "harness/pty.h"
#include "sys/syscmd.h"

namespace {

bool present(const std::string &path)
{
    return access(path.c_str(), F_OK) == 0;
}

// Stand-ins named as the system's own programs, first on PATH: each writes
// its arguments one per line into the directory's file args (and, when
// $FAKEINPUT is set, its standard input into input), then exits with
// $FAKESTATUS.
struct FakePrograms : ::testing::Test {
    std::string dir, oldpath;

    void SetUp() override
    {
        dir = scratch_dir();
        const char *p = getenv("PATH");
        oldpath = p ? p : "";
        for (const char *name : {"cat", "ls", "who", "pwd", "ping", "lpr", "mail", "printargs"}) {
            std::string path = dir + "/" + name;
            ASSERT_TRUE(writefile(path, "#!/bin/sh\n"
                                        "for a; do printf '%s\\n' \"$a\"; done > \"$FAKEDIR/args\"\n"
                                        "[ -z \"$FAKEINPUT\" ] || command -p cat > \"$FAKEDIR/input\"\n"
                                        "exit ${FAKESTATUS:-0}\n"));
            ASSERT_EQ(chmod(path.c_str(), 0700), 0);
        }
        setenv("PATH", (dir + ":" + oldpath).c_str(), 1);
        setenv("FAKEDIR", dir.c_str(), 1);
        unsetenv("FAKESTATUS");
        unsetenv("FAKEINPUT");
        for (const char *v : {"QX_DIR", "QX_TYPE", "QX_WHO"})
            unsetenv(v);
    }
    void TearDown() override
    {
        setenv("PATH", oldpath.c_str(), 1);
        unsetenv("FAKEDIR");
        unsetenv("FAKESTATUS");
        unsetenv("FAKEINPUT");
        for (const char *v : {"QX_DIR", "QX_TYPE", "QX_WHO"})
            unsetenv(v);
    }
    std::string args() { return readfile(dir + "/args"); }
};

// Catches text from a field that a shell splits, expands or runs, a name
// beginning with '-' taken for an option, and the wrong program or fixed
// arguments for a kind.
TEST_F(FakePrograms, HostCommandsGetEachArgumentWhole)
{
    struct {
        int kind;
        std::vector<const char *> args;
        const char *want;
    } cases[] = {
        {HC_TYPE, {"a;touch $FAKEDIR/x"}, "a;touch $FAKEDIR/x\n"},
        {HC_TYPE, {"-n"}, "./-n\n"},
        {HC_TYPE, {"$(touch $FAKEDIR/x) `touch $FAKEDIR/x` *"}, "$(touch $FAKEDIR/x) `touch $FAKEDIR/x` *\n"},
        {HC_DIR, {"my dir", "-l"}, "-l\nmy dir\n./-l\n"},
        {HC_WHO, {"bob >who.out"}, "bob >who.out\n"},
        {HC_WHO, {}, ""},
        {HC_PWD, {}, ""},
        {HC_PING, {"host; touch $FAKEDIR/x"}, "host; touch $FAKEDIR/x\n"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.want);
        unlink((dir + "/args").c_str());
        c.args.push_back(nullptr);
        EXPECT_EQ(zhostcmd(c.kind, c.args.data(), nullptr), 0);
        EXPECT_EQ(args(), c.want);
    }
    EXPECT_FALSE(present(dir + "/x"));
    EXPECT_FALSE(present("who.out"));
}

// Catches the environment's command losing to the default, arguments that
// its shell reinterprets, an empty QX_TYPE running the file name as a
// command, and an empty QX_WHO that still runs something.
TEST_F(FakePrograms, EnvironmentReplacesTheCommand)
{
    const char *arg[] = {"a b;touch $FAKEDIR/x", nullptr};
    setenv("QX_TYPE", "printargs --first", 1);
    EXPECT_EQ(zhostcmd(HC_TYPE, arg, nullptr), 0);
    EXPECT_EQ(args(), "--first\na b;touch $FAKEDIR/x\n");

    setenv("QX_TYPE", "", 1);
    unlink((dir + "/args").c_str());
    EXPECT_EQ(zhostcmd(HC_TYPE, arg, nullptr), 0);
    EXPECT_EQ(args(), "a b;touch $FAKEDIR/x\n");   // the default program, cat

    setenv("QX_WHO", "", 1);
    unlink((dir + "/args").c_str());
    EXPECT_EQ(zhostcmd(HC_WHO, arg, nullptr), ZH_NONE);
    EXPECT_FALSE(present(dir + "/args"));
    EXPECT_FALSE(present(dir + "/x"));
}

// Catches a typed tail (switches, a redirection) that does not reach the
// command processor, or that takes the arguments with it.
TEST_F(FakePrograms, TailGoesToTheCommandProcessor)
{
    const char *arg[] = {"one two", nullptr};
    std::string tail = "-a > " + dir + "/listing";
    EXPECT_EQ(zhostcmd(HC_DIR, arg, tail.c_str()), 0);
    EXPECT_EQ(args(), "-l\none two\n-a\n");
}

// Catches a result that is not the program's own exit status, a program
// that cannot start reported as run, and a killed one as a status.
TEST_F(FakePrograms, ResultIsTheExitStatus)
{
    setenv("FAKESTATUS", "3", 1);
    EXPECT_EQ(zhostcmd(HC_PWD, nullptr, nullptr), 3);
    EXPECT_EQ(zruncmd("exit 4"), 4);
    EXPECT_EQ(zshcmd("exit 4"), 0);
    EXPECT_EQ(zshcmd("true"), 1);
    EXPECT_EQ(zruncmd("kill -9 $$"), -1);
    setenv("QX_TYPE", "kill -9 $$; :", 1);
    const char *arg[] = {"f", nullptr};
    EXPECT_EQ(zhostcmd(HC_TYPE, arg, nullptr), ZH_KILLED);
    unsetenv("QX_TYPE");

    // A program that is nowhere on PATH.
    setenv("PATH", dir.c_str(), 1);
    unlink((dir + "/pwd").c_str());
    fdcapture out;
    ASSERT_TRUE(out.start(1));
    int r = zhostcmd(HC_PWD, nullptr, nullptr);
    std::string said = out.stop();
    EXPECT_EQ(r, ZH_NOSTART);
    EXPECT_EQ(said.rfind("?Can't start pwd: ", 0), 0u) << said;
}

// Catches print options a peer sent that a shell would run, or that are
// not split into words; a file name taken for an option; mail without its
// subject, without "--" before the address, or not fed the file.
TEST_F(FakePrograms, PrintAndMail)
{
    EXPECT_EQ(zprintfile("-P lp  -#2 ;touch $FAKEDIR/x", "-file"), 0);
    EXPECT_EQ(args(), "-P\nlp\n-#2\n;touch\n$FAKEDIR/x\n./-file\n");
    EXPECT_EQ(zprintfile("", "plain"), 0);
    EXPECT_EQ(args(), "plain\n");

    std::string body = dir + "/body";
    ASSERT_TRUE(writefile(body, "the message\n"));
    setenv("FAKEINPUT", "1", 1);
    EXPECT_EQ(zmailfile("-x u", body.c_str()), 0);
    unsetenv("FAKEINPUT");
    EXPECT_EQ(args(), "-s\n" + body + "\n--\n-x u\n");
    EXPECT_EQ(readfile(dir + "/input"), "the message\n");

    setenv("FAKESTATUS", "1", 1);
    EXPECT_EQ(zprintfile("", "plain"), -1);
    EXPECT_FALSE(present(dir + "/x"));
}

// Catches REDIRECT's command not reading and writing the line, a status
// that is not reported, and a missing line not refused.
TEST(Redirect, TheCommandHasTheLine)
{
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    timeval limit{5, 0};   // a command that never answers fails the test, not the suite
    ASSERT_EQ(setsockopt(sv[1], SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit), 0);
    int saved = ttyfd;
    ttyfd = sv[0];
    ASSERT_EQ(write(sv[1], "abc\n", 4), 4);
    EXPECT_EQ(ttredirect("read x; echo \"got $x\"; echo err >&2"), 1);
    char buf[64] = {};
    std::string back;
    while (back.find("err\n") == std::string::npos) {
        ssize_t n = read(sv[1], buf, sizeof buf);
        ASSERT_GT(n, 0) << "no answer from the command on the line: " << back;
        back.append(buf, (size_t)n);
    }
    EXPECT_EQ(back, "got abc\nerr\n");

    fdcapture out;
    ASSERT_TRUE(out.start(1));
    EXPECT_EQ(ttredirect("exit 3"), 0);
    EXPECT_EQ(ttredirect("kill -9 $$"), 0);
    ttyfd = -1;
    EXPECT_EQ(ttredirect("true"), 0);
    std::string said = out.stop();
    EXPECT_EQ(said, "?Command exit status: 3\r\n?Command terminated abnormally: 9\r\n"
                    "?Sorry, device is not open\n");
    ttyfd = saved;
    close(sv[0]);
    close(sv[1]);
}

}  // namespace
