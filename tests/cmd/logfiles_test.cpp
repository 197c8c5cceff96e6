// The log files as the program writes them, compared line by line: the
// headers of the debug and transaction logs, NEW and APPEND, a log whose
// file cannot be opened, names the kept name must hold whole, and the
// transaction log's last line at exit.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "harness/fileio.h"
#include "harness/pty.h"

namespace {

// The first lines of a file against patterns, one line each.
void startswith(const std::string &path, const std::vector<std::string> &want)
{
    std::vector<std::string> got = splitlines(readfile(path));
    ASSERT_GE(got.size(), want.size()) << readfile(path);
    for (size_t i = 0; i < want.size(); i++)
        EXPECT_TRUE(std::regex_match(got[i], std::regex(want[i])))
            << path << " line " << i + 1 << ": [" << got[i] << "] against " << want[i];
}

const std::string date = "[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}";

struct logrun {
    std::string dir = scratch_dir();
    std::string out;
    int run(const std::string &commands, std::vector<std::string> args = {"-Y"})
    {
        return runpiped(args, commands, out, 20000, {}, dir);
    }
    std::string path(const std::string &name) const { return dir + "/" + name; }
};

}  // namespace

// Catches headers with the wrong text or form, NEW that appends, APPEND
// that replaces, and a second LOG that keeps writing the first file.
TEST(LogFiles, HeadersAndDispositions)
{
    logrun r;
    ASSERT_TRUE(writefile(r.path("new.log"), "old text\n"));
    ASSERT_TRUE(writefile(r.path("app.log"), "old text\n"));
    ASSERT_EQ(r.run("log transactions new.log new\nlog debugging app.log append\n"
                    "log transactions second.log\nclose transaction-log\nclose debug-log\nexit\n"),
              0)
        << r.out;
    const std::vector<std::string> tlog = {"Transaction Log: Palvex 1\\.0", " OS/2", date, ""};
    startswith(r.path("new.log"), tlog);
    EXPECT_EQ(splitlines(readfile(r.path("new.log"))).size(), 4u) << readfile(r.path("new.log"));
    startswith(r.path("second.log"), tlog);
    startswith(r.path("app.log"), {"old text", "Debug Log \\[Palvex 1\\.0\\]", " OS/2", date, ""});

    // -d opens debug.log at once, with the same header
    logrun d;
    ASSERT_EQ(d.run("exit\n", {"-Y", "-d"}), 0) << d.out;
    startswith(d.path("debug.log"), {"Debug Log \\[Palvex 1\\.0\\]", " OS/2", date, ""});
}

// Catches an open failure that leaves the log open (or its old file still
// written), a directory's name that closes the log that was open, and the
// closing line missing at exit.
TEST(LogFiles, FailuresAndTheLastLine)
{
    logrun r;
    ASSERT_EQ(r.run("log transactions t1.log\nlog transactions nodir/t2.log\n"
                    "close transaction-log\nlog packets p.log\nlog packets .\nclose packet-log\n"
                    "log transactions t3.log\nexit\n"),
              0)
        << r.out;
    EXPECT_NE(r.out.find("?Transaction log wasn't open"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("?Sorry, . is a directory name"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("?Packet log wasn't open"), std::string::npos) << r.out;
    // t1 was closed by the LOG that failed, before anything more reached it
    EXPECT_EQ(splitlines(readfile(r.path("t1.log"))).size(), 4u) << readfile(r.path("t1.log"));
    std::vector<std::string> t3 = splitlines(readfile(r.path("t3.log")));
    ASSERT_FALSE(t3.empty());
    EXPECT_EQ(t3.back(), "Transaction Log Closed");
    EXPECT_EQ(t3.size(), 5u);
}

// Catches a kept name that is cut, so that SHOW shows another name than
// the file's and the CONNECT log verb would reopen a different file.
TEST(LogFiles, LongNamesAreKeptWhole)
{
    logrun r;
    std::string sub = std::string(120, 'd');
    ASSERT_EQ(mkdir(r.path(sub).c_str(), 0700), 0);
    std::string name = r.path(sub + "/session-log-with-a-long-name.log");
    ASSERT_EQ(r.run("log session " + name + "\nshow file\nclose session-log\nexit\n"), 0) << r.out;
    bool ok = false;
    readfile(name, &ok);
    EXPECT_TRUE(ok);
    EXPECT_NE(r.out.find("Session Log:      " + name), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("?Session log wasn't open"), std::string::npos) << r.out;
}
