// Opening, writing, reading and closing by file number; commands bound to
// file numbers; the current directory.
#include <gtest/gtest.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>
#include "cmd/settings.h"
#include "filetest.h"
#include "harness/ptypair.h"
#include "harness/child.h"
#include "sys/files/files.h"
#include "sys/startup.h"

using FileNumbers = FileLayer;

// Catches writes lost between the stream and the descriptor, or lines read wrongly back.
TEST_F(FileNumbers, WrittenByNumberReadsBackByNumber)
{
    ASSERT_EQ(zopeno(ZWRITEFN, "out.txt", nullptr, nullptr), 1);
    EXPECT_EQ(zputstr(ZWRITEFN, "one "), 0);
    EXPECT_EQ(zputline(ZWRITEFN, "line"), 0);
    EXPECT_EQ(zchout(ZWRITEFN, 'x'), 0);
    EXPECT_EQ(zwrite(ZWRITEFN, "yz\n", 3), 3);
    EXPECT_EQ(zclosefn(ZWRITEFN), 1);
    EXPECT_EQ(readfile("out.txt"), "one line\nxyz\n");

    ASSERT_EQ(zopeni(ZREADFN, "out.txt"), 1);
    char buf[100];
    EXPECT_EQ(zsinl(ZREADFN, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "one line");
    EXPECT_EQ(zsinl(ZREADFN, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "xyz");
    EXPECT_EQ(zsinl(ZREADFN, buf, sizeof buf), -1);
    EXPECT_EQ(zclosefn(ZREADFN), 1);
    EXPECT_EQ(zclosefn(ZREADFN), 0);
}

// Catches a number opened twice, numbers outside the table, and writes to closed numbers.
TEST_F(FileNumbers, RefusesNumbersOutsideTheTableOrInUse)
{
    EXPECT_EQ(zisopen(12), -1);
    EXPECT_EQ(zisopen(-1), -1);
    EXPECT_EQ(zopeno(12, "x", nullptr, nullptr), 0);
    EXPECT_EQ(zopeni(-1, "x"), 0);
    EXPECT_EQ(zputstr(ZWRITEFN, ""), -1);
    EXPECT_EQ(zputstr(ZWRITEFN, "x"), -1);
    EXPECT_EQ(zchout(ZWRITEFN, 'x'), -1);
    ASSERT_EQ(zopeno(ZWRITEFN, "a", nullptr, nullptr), 1);
    EXPECT_EQ(zisopen(ZWRITEFN), 1);
    EXPECT_EQ(zopeno(ZWRITEFN, "b", nullptr, nullptr), 0);
    EXPECT_EQ(zputstr(ZWRITEFN, ""), 0);
    EXPECT_EQ(zputstr(ZWRITEFN, nullptr), 0);
    EXPECT_EQ(zopeni(ZSYSFN, "a"), 0);
    EXPECT_EQ(zopeni(ZREADFN, "missing"), 0);
    EXPECT_EQ(zxcmd(12, "true"), -1);
    EXPECT_EQ(zxcmd(1, "true"), 0);
}

// Catches append and replace swapped for the session log.
TEST_F(FileNumbers, AppendOrReplaceByTheDescriptor)
{
    writefile("s.log", "old\n");
    fcb f = {};
    f.disp = 1;
    ASSERT_EQ(zopeno(ZSLOGFN, "s.log", nullptr, &f), 1);
    zputstr(ZSLOGFN, "new\n");
    zclosefn(ZSLOGFN);
    EXPECT_EQ(readfile("s.log"), "old\nnew\n");
    f.disp = 0;
    ASSERT_EQ(zopeno(ZSLOGFN, "s.log", nullptr, &f), 1);
    zputstr(ZSLOGFN, "only\n");
    zclosefn(ZSLOGFN);
    EXPECT_EQ(readfile("s.log"), "only\n");
}

// Catches lines split wrongly at CRs, a last line without its end being lost,
// and Ctrl-Z not ending a text file.
TEST_F(FileNumbers, LinesAsTheLineReaderSplitsThem)
{
    struct {
        const char *name;
        std::string data;
        int mode;
        std::vector<std::string> lines;
    } cases[] = {
        {"crlf", "a\r\nb\n", 0, {"a", "b"}},
        {"lone cr kept", "a\rb\n", 0, {"a\rb"}},
        {"many crs before lf", "a\r\r\r\nb\n", 0, {"a", "b"}},
        {"many crs inside", "a\r\r\rb\n", 0, {"a\rb"}},
        {"no final line end", "first\nlast", 0, {"first", "last"}},
        {"cr at end", "a\r", 0, {"a"}},
        {"empty lines", "\n\nx\n", 0, {"", "", "x"}},
        {"empty file", "", 0, {}},
        {"ctrl-z ends text", "a\nb\x1a" "c\n", 0, {"a", "b"}},
        {"ctrl-z is data in binary", "a\x1a" "b\n", 1, {"a\x1a" "b"}},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        binary = c.mode;
        writefile("in.txt", c.data);
        ASSERT_EQ(zopeni(ZREADFN, "in.txt"), 1);
        std::vector<std::string> got;
        char buf[100];
        while (zsinl(ZREADFN, buf, sizeof buf) == 0)
            got.push_back(buf);
        EXPECT_EQ(got, c.lines);
        zclosefn(ZREADFN);
    }
}

// Catches a line longer than the buffer overrunning it or losing characters.
TEST_F(FileNumbers, LongLineIsSplitNotLost)
{
    std::string line(25, 'x');
    line[10] = '\r';
    writefile("in.txt", line + "\n");
    ASSERT_EQ(zopeni(ZREADFN, "in.txt"), 1);
    std::string all;
    char buf[8];
    while (zsinl(ZREADFN, buf, sizeof buf) == 0) {
        EXPECT_LT(strlen(buf), sizeof buf);
        all += buf;
    }
    EXPECT_EQ(all, line);
}

// Catches a command left unwaited (a zombie) or its output cut off at close.
TEST_F(FileNumbers, CommandOutputIsReadAndTheCommandWaitedFor)
{
    ASSERT_EQ(zxcmd(ZREADFN, "echo $$ > pid; printf 'one\\ntwo\\n'; echo err >&2; exit 3"), 1);
    EXPECT_EQ(fpcmd[ZREADFN], 1);
    char buf[100];
    std::vector<std::string> got;
    while (zsinl(ZREADFN, buf, sizeof buf) == 0)
        got.push_back(buf);
    EXPECT_EQ(got, (std::vector<std::string>{"one", "two", "err"}));
    EXPECT_EQ(zclosefn(ZREADFN), 1);
    EXPECT_EQ(fpcmd[ZREADFN], 0);
    int pid = atoi(readfile("pid").c_str());
    ASSERT_GT(pid, 0);
    EXPECT_EQ(kill(pid, 0), -1) << "the command is still there: not waited for";
    EXPECT_EQ(errno, ESRCH);
}

// Catches a close that returns before the command has taken all its input.
TEST_F(FileNumbers, CommandInputIsCompleteWhenCloseReturns)
{
    ASSERT_EQ(zxcmd(ZWRITEFN, "sleep 0.2; cat > got.txt"), 1);
    for (int i = 0; i < 100; i++)
        zputline(ZWRITEFN, "a line of text");
    EXPECT_EQ(zclosefn(ZWRITEFN), 1);
    std::string want;
    for (int i = 0; i < 100; i++)
        want += "a line of text\n";
    EXPECT_EQ(readfile("got.txt"), want);
}

// Catches a command's output sent without the CR LF of text in transfer form.
TEST_F(FileNumbers, CommandOutputAsTransferInput)
{
    ASSERT_EQ(zxcmd(ZXINFN, "printf 'a\\nb\\n'"), 1);
    EXPECT_EQ(drainfile2(), "a\r\nb\r\n");
    EXPECT_EQ(zclosefn(ZXINFN), 1);
}

// Catches a command killed by a signal reported as a good close.
TEST_F(FileNumbers, KilledCommandFailsItsClose)
{
    ASSERT_EQ(zxcmd(ZREADFN, "kill -9 $$"), 1);
    char buf[10];
    EXPECT_EQ(zsinl(ZREADFN, buf, sizeof buf), -1);
    EXPECT_EQ(zclosefn(ZREADFN), -1);
}

// Runs f in a child with the given standard input; the child's exit code
// and what it wrote to its error output.
static int inchild(int stdinfd, int (*f)(), std::string &err)
{
    int ep[2];
    if (pipe(ep) != 0)
        return -100;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(stdinfd, 0);
        dup2(ep[1], 2);
        close(ep[0]);
        _exit(f());
    }
    close(ep[1]);
    readuntil(ep[0], err, [](const std::string &) { return false; }, 10000);
    close(ep[0]);
    int r = waitchild(pid, 10000);
    return r < 128 ? r : -1;
}

static int openstdin()
{
    if (zopeni(1, "") != 1)
        return 10;
    std::string got = drainfile2();
    return got == "piped\r\n" ? 0 : 20;
}

// Catches standard input taken from the keyboard, and piped input not read.
TEST_F(FileNumbers, StandardInputOnlyWhenRedirected)
{
    ptypair pty;
    ASSERT_TRUE(pty.open(false));
    std::string err;
    EXPECT_EQ(inchild(pty.slave, openstdin, err), 10);
    EXPECT_NE(err.find("Terminal input not allowed"), std::string::npos) << err;
    pty.close();

    int p[2];
    ASSERT_EQ(pipe(p), 0);
    ASSERT_EQ(write(p[1], "piped\n", 6), 6);
    close(p[1]);
    err.clear();
    EXPECT_EQ(inchild(p[0], openstdin, err), 0) << err;
    close(p[0]);
}

// Catches zchdir editing the caller's text or HOME, and the lower-case retry missing.
TEST_F(FileNumbers, ChangingDirectoryLeavesItsArgumentAlone)
{
    ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0755), 0);
    std::string want = dir + "/sub";
    char arg[4096];
    snprintf(arg, sizeof arg, "%s/", want.c_str());
    std::string before = arg;
    EXPECT_EQ(zchdir(arg), 1);
    EXPECT_EQ(std::string(arg), before);
    EXPECT_EQ(std::string(zgtdir()), want);

    ASSERT_EQ(zchdir(dir.c_str()), 1);
    EXPECT_EQ(zchdir("SUB"), 1);
    EXPECT_EQ(std::string(zgtdir()), want);
    EXPECT_EQ(zchdir((dir + "/none").c_str()), 0);

    const char *oldhome = getenv("HOME");
    std::string keep = oldhome ? oldhome : "";
    std::string home = want + "/";
    setenv("HOME", home.c_str(), 1);
    ASSERT_EQ(zchdir(dir.c_str()), 1);
    EXPECT_EQ(zchdir(""), 1);
    EXPECT_EQ(std::string(zgtdir()), want);
    EXPECT_EQ(std::string(getenv("HOME")), home);
    EXPECT_STREQ(zhomedir(), home.c_str());
    unsetenv("HOME");
    EXPECT_STREQ(zhomedir(), startupdir);
    if (oldhome)
        setenv("HOME", keep.c_str(), 1);
}
