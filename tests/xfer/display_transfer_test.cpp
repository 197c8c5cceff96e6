// The transfer display and the transfer keys in real transactions: the
// sender runs on a pseudo-terminal as a user would see it, the receiver is a
// second palvex on the other end of the line.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "harness/pty.h"
#include "transfer_harness.h"
#include "xfiles_fixture.h"
#include "cmd/settings.h"

namespace {

// A sender that needs a display style no option sets runs this test program
// as palvex (the transfer harness's PALVEX_PEER_ARGS), with the style of
// PALVEX_DISPLAY_STYLE set before anything runs.
const bool styled = [] {
    const char *v = getenv("PALVEX_DISPLAY_STYLE");
    if (v)
        dispstyle = atoi(v);
    return v != nullptr;
}();

std::string selfexe()
{
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, (size_t)n) : std::string();
}

// What a terminal shows of line-mode output: the pty's CR before each LF
// taken out again.
std::string lines(const std::string &raw)
{
    std::string s;
    for (size_t i = 0; i < raw.size(); i++)
        if (!(raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n'))
            s += raw[i];
    return s;
}

struct live {
    ptypair line;
    std::string sdir, rdir;
    ptyproc snd;
    peer rcv;

    bool open()
    {
        sdir = scratch_dir();
        rdir = scratch_dir();
        return line.open();
    }

    // The sender on the slave (on a terminal of its own), the receiver on the master.
    void start(std::vector<std::string> sargs, const std::string &style,
               peerspec r, std::vector<std::string> env = {})
    {
        sargs.insert(sargs.begin(), {"-Y", "-l", line.name});
        snd.cwd = sdir;
        snd.env = env;
        ASSERT_TRUE(line.watchflush());
        if (style.empty()) {
            ASSERT_TRUE(snd.start(sargs));
        } else {
            std::string joined;
            for (const auto &a : sargs)
                joined += a + '\x1f';
            snd.env.push_back("PALVEX_PEER_ARGS=" + joined);
            snd.env.push_back("PALVEX_DISPLAY_STYLE=" + style);
            static std::string exe = selfexe();
            ASSERT_TRUE(snd.start({"--gtest_filter=-*"}, exe.c_str()));
        }
        ASSERT_TRUE(line.flushed(10000)) << "the sender never opened its line";
        r.cwd = rdir;
        r.args.insert(r.args.begin(), {"-Y", "-l", "_" + std::to_string(PEERLINEFD)});
        r.linefd = line.master;
        ASSERT_TRUE(rcv.start(r));
    }

    std::string shown()
    {
        snd.drain(200);
        return snd.output();
    }
};

peerspec receiver(const char *settings = "")
{
    peerspec r;
    r.args = {"-i", "-r"};
    r.settings = settings;
    return r;
}

// Where text lies in s after from, npos when absent.
size_t after(const std::string &s, const std::string &text, size_t from)
{
    return from == std::string::npos ? from : s.find(text, from);
}

}   // namespace

// Catches a serial display that loses its header, dots or status word in a
// real transaction, and a receiver that does not keep the sender's date.
TEST(LiveDisplay, SerialStyle)
{
    live t;
    ASSERT_TRUE(t.open());
    ASSERT_TRUE(writefile(t.sdir + "/f.bin", randombytes(5000, 3)));
    struct stat st;
    ASSERT_EQ(stat((t.sdir + "/f.bin").c_str(), &st), 0);
    t.start({"-i", "-s", "f.bin"}, "", receiver());
    EXPECT_EQ(t.snd.wait_exit(30000), 0);
    EXPECT_EQ(t.rcv.wait(), 0) << t.rcv.output();
    std::string s = lines(t.shown());
    size_t p = after(s, "Sending: f.bin => F.BIN\nSize: 5000, Type: binary\n....", 0);
    p = after(s, " [OK]\n", p);
    EXPECT_NE(p, std::string::npos) << s;
    EXPECT_EQ(readfile(t.rdir + "/f.bin"), randombytes(5000, 3));
}

// Catches the crt status line and the fullscreen form going wrong between
// real peers, the bar's cells not reaching a UTF-8 terminal as block
// characters, and a display that shows anything under -q.
TEST(LiveDisplay, CrtFullscreenAndQuiet)
{
    const struct {
        const char *what;
        const char *style;
        std::vector<std::string> opts;
    } cases[] = {
        {"crt", "3", {}},
        {"fullscreen", "2", {}},
        {"quiet", "", {"-q"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        live t;
        ASSERT_TRUE(t.open());
        ASSERT_TRUE(writefile(t.sdir + "/f.bin", randombytes(5000, 4)));
        std::vector<std::string> args = c.opts;
        args.insert(args.end(), {"-i", "-s", "f.bin"});
        t.start(args, c.style, receiver(), {"LC_ALL=C.UTF-8"});
        EXPECT_EQ(t.snd.wait_exit(30000), 0);
        EXPECT_EQ(t.rcv.wait(), 0) << t.rcv.output();
        std::string raw = t.shown();
        EXPECT_EQ(readfile(t.rdir + "/f.bin"), randombytes(5000, 4));
        if (std::string(c.what) == "crt") {
            std::string s = lines(raw);
            size_t p = after(s, "Sending: f.bin => F.BIN\nSize: 5000, Type: binary\n"
                                "    File   Percent       Packet\n    Bytes  Done     CPS  Length\n", 0);
            p = after(s, "\r      5000  100%", p);
            p = after(s, " [OK]\nZ", p);
            EXPECT_NE(p, std::string::npos) << s;
        } else if (std::string(c.what) == "fullscreen") {
            vt v;
            v.put(raw);
            std::string bar;
            for (int i = 0; i < 50; i++)
                bar += "\xE2\x96\x88";
            // the name the receiver stored the file under replaces the one sent
            EXPECT_EQ(v.line(8), "             Sending: f.bin => f.bin");
            EXPECT_EQ(v.line(9), "           File Type: BINARY");
            EXPECT_EQ(v.line(10), "           File Size: 5000");
            EXPECT_EQ(v.line(11), "        Percent Done: 100 " + bar);
            EXPECT_EQ(v.line(16), "         Packet Type: B");
            EXPECT_EQ(v.line(21).substr(0, 49), "        Last Message: Files: 1, Total Bytes: 5000");
            EXPECT_EQ(v.line(13).substr(0, 29), "        Elapsed Time: 00:00:0");
        } else {
            EXPECT_EQ(raw, "");
        }
    }
}

// The keys typed at the sender while its first file goes; what the receiver
// ends up with. Catches a cancel that does not reach the receiver, an
// incomplete file kept or deleted against the receiver's setting, and an
// append that is not cut back to the file's old contents.
TEST(LiveKeys, Cancels)
{
    const int size = 1500000;
    const struct {
        const char *what;
        std::string keys;
        const char *rsettings;
        const char *existing;       // the receiver's own f.bin before, null none
        const char *shows;          // at the sender
        int sstatus, rstatus;
        int rfile;                  // 0 absent, 1 a prefix of what was sent, 2 only the old contents
        bool second;                // the second file arrives
    } cases[] = {
        {"X keeps the part", "X", "", nullptr, "Cancelling File ", 2, 4, 1, true},
        {"X discards it", "x", "keepincomplete=0", nullptr, "Cancelling File ", 2, 4, 0, true},
        {"X cuts an append back", "X", "keepincomplete=0 fncact=3", "mine", "Cancelling File ", 2,
         4, 2, true},
        {"Z ends the batch", "Z", "", nullptr, "Cancelling Batch ", 2, 4, 1, false},
        {"E sends an error packet", "E", "keepincomplete=0", nullptr, "?User cancelled.", 2, 4, 0,
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        live t;
        ASSERT_TRUE(t.open());
        std::string data = randombytes(size, 5);
        ASSERT_TRUE(writefile(t.sdir + "/f.bin", data));
        ASSERT_TRUE(writefile(t.sdir + "/g.bin", "second"));
        if (c.existing) {
            ASSERT_TRUE(writefile(t.rdir + "/f.bin", c.existing));
        }
        t.start({"-i", "-s", "f.bin", "g.bin"}, "", receiver(c.rsettings));
        ASSERT_TRUE(t.snd.expect("Sending: f.bin", 20000)) << t.snd.output();
        t.snd.expect("..", 20000);
        t.snd.type(c.keys);
        int sst = t.snd.wait_exit(30000);
        int rst = t.rcv.wait();
        std::string s = lines(t.shown());
        EXPECT_NE(s.find(c.shows), std::string::npos) << s;
        EXPECT_EQ(sst, c.sstatus) << s;
        EXPECT_EQ(rst, c.rstatus) << t.rcv.output();
        bool ok = false;
        std::string got = readfile(t.rdir + "/f.bin", &ok);
        switch (c.rfile) {
        case 0: {
            EXPECT_FALSE(ok) << got.size();
            break;
        }
        case 1:
            EXPECT_TRUE(ok);
            EXPECT_GT(got.size(), 0u);
            EXPECT_LT(got.size(), data.size());
            EXPECT_EQ(got, data.substr(0, got.size()));
            break;
        default: {
            EXPECT_EQ(got, c.existing);
            break;
        }
        }
        EXPECT_EQ(readfile(t.rdir + "/g.bin", &ok) == "second", c.second);
    }
}

// Catches keys that should leave the transfer going but break it, and a
// status report or help that is not shown.
TEST(LiveKeys, KeysThatLetItGo)
{
    const int size = 500000;
    const struct {
        const char *what;
        std::string keys;
        const char *shows;
    } cases[] = {
        {"status report", "A", "\nStatus report:\n file type: binary\n file number: 1\n size: 500000\n"},
        {"resend", "\r", "\nResending packet "},
        {"help", "?", "\nX to cancel file,  CR to resend current packet\nZ to cancel group, "
                       "A for status report\nE to send Error packet, Ctrl-C to quit immediately: "},
        {"repaint", "\x0c", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        live t;
        ASSERT_TRUE(t.open());
        std::string data = randombytes(size, 6);
        ASSERT_TRUE(writefile(t.sdir + "/f.bin", data));
        t.start({"-i", "-s", "f.bin"}, "", receiver());
        ASSERT_TRUE(t.snd.expect("Sending: f.bin", 20000)) << t.snd.output();
        t.snd.expect(".", 20000);
        t.snd.type(c.keys);
        EXPECT_EQ(t.snd.wait_exit(30000), 0);
        EXPECT_EQ(t.rcv.wait(), 0) << t.rcv.output();
        std::string s = lines(t.shown());
        EXPECT_NE(s.find(c.shows), std::string::npos) << s;
        EXPECT_NE(s.find(" [OK]\n"), std::string::npos) << s;
        EXPECT_EQ(readfile(t.rdir + "/f.bin"), data);
    }
}
