// cmdlin in-process, where its results are not visible from outside yet:
// the -s file list, and -l after -j.
#include <gtest/gtest.h>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>
#include "harness/ptypair.h"
#include "cmd/cmdline.h"
#include "cmd/settings.h"
#include "harness/pty.h"
#include "sys/line.h"

namespace {

// Sets the words of a command line the way the main program keeps them.
struct words {
    std::vector<std::string> text;
    std::vector<char *> argv;
    explicit words(std::vector<std::string> w) : text(std::move(w))
    {
        for (auto &s : text)
            argv.push_back(s.data());
        argv.push_back(nullptr);
        origargc = xargc = (int)text.size();
        xargv = argv.data();
        progname = argv[0];
    }
};

// Catches a file list that is the raw rest of the command line (with the
// words that are no files, the next options and no end) instead of
// exactly the files accepted.
TEST(Cmdlin, SendListHoldsExactlyTheFiles)
{
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    std::string dir = scratch_dir();
    ASSERT_EQ(chdir(dir.c_str()), 0);
    for (const char *f : {"a", "b", "c1", "c2"}) {
        int fd = open(f, O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, "x\n", 2), 2);
        close(fd);
    }
    words w({"palvex", "-s", "a", "nosuch", "c*", "b", "=", "-q"});
    quiet = 0;
    EXPECT_EQ(cmdlin(), 's');
    ASSERT_NE(sendlist, nullptr);
    std::vector<std::string> got;
    for (char **p = sendlist; *p; p++)
        got.push_back(*p);
    EXPECT_EQ(got, (std::vector<std::string>{"a", "c*", "b"}));
    EXPECT_EQ(nfils, 3);
    EXPECT_EQ(quiet, 1);
    EXPECT_EQ(sndstdin, 0);
    ASSERT_EQ(chdir(cwd), 0);
}

// Catches -l that follows -j opening the device as a network host.
TEST(Cmdlin, LineAfterHostIsSerial)
{
    ptypair pty;
    ASSERT_TRUE(pty.open(false));
    const char *name = pty.name.c_str();
    modemtype = -1;        // what -j left
    netconn = 1;
    words w({"palvex", "-l", name});
    EXPECT_EQ(cmdlin(), 0);
    EXPECT_EQ(modemtype, 0);
    EXPECT_EQ(netconn, 0);
    EXPECT_STREQ(ttname, name);
    EXPECT_EQ(local, 1);
    EXPECT_EQ(ttnotopen(), 0);
    ttclose();
}

// Catches an inherited handle (-l _N) that does not reach the line layer
// as the handle number.
TEST(Cmdlin, InheritedHandle)
{
    ptypair pty;
    ASSERT_TRUE(pty.open(false));
    int slave = pty.slave;
    std::string word = "_" + std::to_string(slave);
    modemtype = 0;
    words w({"palvex", "-l", word});
    EXPECT_EQ(cmdlin(), 0);
    EXPECT_STREQ(ttname, word.c_str());
    EXPECT_EQ(ttnotopen(), 0);
    EXPECT_EQ(ttyfd, slave);
    ttclose();
    EXPECT_NE(fcntl(slave, F_GETFD), -1);    // an inherited handle stays open
}

}
