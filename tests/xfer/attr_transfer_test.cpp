// Attribute packets between two real palvex processes: a received file
// takes the sender's date and file type, and a refused file leaves its
// reason in both transaction logs.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <utime.h>

#include "harness/pty.h"
#include "transfer_harness.h"

namespace {

const time_t JAN2 = 1704164645;   // 20240102 03:04:05 UTC

// Two peers that take their commands from standard input, each writing a
// transaction log t.log in its own directory.
struct logged {
    ptypair line;
    std::string dir[2];   // 0 the sender, on the slave; 1 the receiver, on the master
    peer p[2];

    bool open()
    {
        dir[0] = scratch_dir();
        dir[1] = scratch_dir();
        return line.open();
    }

    void start(const std::string &sendcmd, const char *ssettings, const char *rsettings,
               const std::string &ropts)
    {
        peerspec s, r;
        s.cwd = dir[0];
        s.args = {"-Y", "-l", line.name};
        s.input = "log transactions t.log\n" + sendcmd + "\nclose transactions\nexit\n";
        s.settings = ssettings;
        s.env = {"TZ=UTC"};
        r.cwd = dir[1];
        r.args = {"-Y", "-l", "_" + std::to_string(PEERLINEFD)};
        if (!ropts.empty())
            r.args.push_back(ropts);
        r.input = "log transactions t.log\nreceive\nclose transactions\nexit\n";
        r.settings = rsettings;
        r.env = {"TZ=UTC"};
        r.linefd = line.master;
        ASSERT_TRUE(line.watchflush());
        ASSERT_TRUE(p[0].start(s));
        ASSERT_TRUE(line.flushed(10000)) << "the sender never opened its line";
        ASSERT_TRUE(p[1].start(r));
        p[0].wait();
        p[1].wait();
    }

    std::string tlog(int side) { return readfile(dir[side] + "/t.log"); }
    std::string file(int side, const std::string &name, bool *ok = nullptr)
    {
        return readfile(dir[side] + "/" + name, ok);
    }
};

time_t mtime(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mtime : -1;
}

}   // namespace

// Catches a receiver that keeps its own file type over the one the A packet
// names, and a received file that gets the time of its arrival.
TEST(LiveAttributes, DateAndType)
{
    const struct {
        const char *what;
        const char *ssettings;  // the sender's
        const char *recvopt;
        const char *mode;       // what the receiver logs
    } cases[] = {
        {"text to a binary receiver", "", "-i", " mode: text\n"},
        {"binary to a text receiver", "binary=1", "", " mode: binary\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        logged t;
        ASSERT_TRUE(t.open());
        std::string data = "one\ntwo\n";   // goes over the line as one CR LF two CR LF
        ASSERT_TRUE(writefile(t.dir[0] + "/notes.txt", data));
        utimbuf ut{JAN2, JAN2};
        ASSERT_EQ(utime((t.dir[0] + "/notes.txt").c_str(), &ut), 0);
        t.start("send notes.txt", c.ssettings, "", c.recvopt);
        bool ok = false;
        t.file(1, "notes.txt", &ok);
        ASSERT_TRUE(ok) << t.p[0].output() << t.p[1].output();
        EXPECT_EQ(mtime(t.dir[1] + "/notes.txt"), JAN2);
        std::string log = t.tlog(1);
        EXPECT_NE(log.find(" local name: notes.txt\n" + std::string(c.mode)), std::string::npos)
            << log;
        // text arrives in the local form, binary as it was
        EXPECT_EQ(t.file(1, "notes.txt"), c.ssettings[0] ? data : "one\ntwo\n");
    }
}

// Catches a refusal that the sender does not take (it sends the data
// anyway), and reasons that are missing from the logs.
TEST(LiveAttributes, RefusalsInTheLogs)
{
    const struct {
        const char *what;
        const char *rsettings;
        time_t theirs;          // the receiver's own file's date
        const char *slog;       // the sender's log
        const char *rlog;       // the receiver's log
        const char *shows;      // the sender's display
    } cases[] = {
        {"not newer than the receiver's copy", "fncact=6", JAN2 + 3600, " refused: date\n",
         " refused: date\n", "Refused: date"},
        {"discarded by the collision action", "fncact=4", JAN2, " refused: name\n",
         " refused: name", "Refused: name"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        logged t;
        ASSERT_TRUE(t.open());
        ASSERT_TRUE(writefile(t.dir[0] + "/f.txt", "new contents\n"));
        ASSERT_TRUE(writefile(t.dir[1] + "/f.txt", "theirs\n"));
        utimbuf ours{JAN2, JAN2}, theirs{c.theirs, c.theirs};
        ASSERT_EQ(utime((t.dir[0] + "/f.txt").c_str(), &ours), 0);
        ASSERT_EQ(utime((t.dir[1] + "/f.txt").c_str(), &theirs), 0);
        t.start("send f.txt", "", c.rsettings, "");
        EXPECT_EQ(t.file(1, "f.txt"), "theirs\n");
        std::string slog = t.tlog(0), rlog = t.tlog(1);
        EXPECT_NE(slog.find(c.slog), std::string::npos) << slog;
        EXPECT_NE(rlog.find(c.rlog), std::string::npos) << rlog;
        EXPECT_NE(t.p[0].output().find(c.shows), std::string::npos) << t.p[0].output();
    }
}
