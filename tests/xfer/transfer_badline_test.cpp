// Transfers over a bad line: the test's own relay between two pty pairs
// drops, damages and delays bytes, and the received file must still be the
// sent one; a line that stops passing anything ends both sides at the retry
// limit with their messages and exit status.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "harness/pty.h"
#include "harness/watchdog.h"
#include "transfer_harness.h"
#include "harness/sanitizer.h"

namespace {

struct badcase {
    const char *what;
    const char *settings;
    faults f;
    bool binary;
};

void PrintTo(const badcase &c, std::ostream *os) { *os << c.what; }

class BadLine : public testing::TestWithParam<badcase> {};

// Short time-outs on both sides, so that every lost packet costs a second.
const char quick[] = "rtimo=1 stimo_user=1 ";

}

TEST_P(BadLine, FileSurvives)
{
    const badcase &c = GetParam();
    if (c.f.drop || c.f.damage)
        SKIP_UNDER_THREAD_SANITIZER("the time-out's signal, held back in a must-complete section, never comes");
    watchdog_allow(110000);     // its own waits below end it sooner, with their messages
    relay r;
    ASSERT_TRUE(r.open());
    std::string sdir = scratch_dir(), rdir = scratch_dir();
    std::string data = c.binary ? randombytes(150000, 21) : textlines(100000, 22);
    ASSERT_TRUE(writefile(sdir + "/f.dat", data));
    // One-second time-outs against delays of up to 1.2 s: on a loaded machine ten
    // tries of one packet can all be lost, which is a dead line, not a bad one.
    std::string set = std::string(quick) + "retrylimit=60 " + c.settings;
    peerspec s, v;
    s.settings = v.settings = set;
    s.cwd = sdir;
    v.cwd = rdir;
    s.args = {"-Y", "-l", r.side[0].name};
    v.args = {"-Y", "-l", r.side[1].name};
    if (c.binary)
        s.args.push_back("-i");
    s.args.insert(s.args.end(), {"-s", "f.dat"});
    v.args.push_back("-r");
    peer ps, pv;
    ASSERT_TRUE(pv.start(v));
    ASSERT_TRUE(ps.start(s));
    r.start(c.f);
    EXPECT_EQ(ps.wait(90000), 0) << ps.output();
    EXPECT_EQ(pv.wait(10000), 0) << pv.output();
    r.stop();
    RecordProperty("dropped", (int)r.dropped);
    RecordProperty("damaged", (int)r.damaged);
    RecordProperty("delayed", (int)r.delayed);
    RecordProperty("sent", (int)r.watch.packets[0]);
    RecordProperty("resent", (int)r.watch.resent);
    RecordProperty("naks", (int)r.watch.naks);
    RecordProperty("misanswered", (int)r.watch.misanswered);
    // A NAK is answered with the packet it names: a resend of another one while
    // it waits costs a time-out. A few come from the sender's own time-outs,
    // more when the line holds bytes back for longer than a time-out.
    EXPECT_LE(r.watch.misanswered, r.watch.naks / 4 + r.delayed + 2)
        << r.watch.naks << " NAKs of packets in the window, " << r.watch.resent << " resends";
    EXPECT_GT(r.dropped + r.damaged + r.delayed, 2) << "the line was hardly bad at all";
    bool ok;
    std::string got = readfile(rdir + "/f.dat", &ok);
    ASSERT_TRUE(ok) << pv.output();
    EXPECT_EQ(got.size(), data.size());
    EXPECT_TRUE(got == data) << "received file differs";
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BadLine,
    testing::Values(
        badcase{"dropsw1", "", {3, 0, 0, 0, 1}, false},
        badcase{"damagew1", "", {0, 3, 0, 0, 2}, true},
        // A 6-bit sum takes one mangled packet in 64 as good (a shortened NAK
        // becomes one for a packet out of the window, which ends the transfer),
        // and two flips of one bit in opposite directions leave it as it was:
        // the many packets of a long window need a CRC.
        badcase{"dropsw32long", "wslotr=32 swcapr=1 urpsiz=9024 rpsiz=94 bctr=3", {1, 0, 0, 0, 3}, true},
        badcase{"damagew32long", "wslotr=32 swcapr=1 urpsiz=9024 rpsiz=94 bctr=3", {0, 2, 0, 0, 4},
                false},
        badcase{"delaysw8", "wslotr=8 swcapr=1 urpsiz=1000 rpsiz=94", {0, 0, 300, 1300, 5}, true},
        badcase{"allw16bct3", "wslotr=16 swcapr=1 urpsiz=3000 rpsiz=94 bctr=3",
                {1, 1, 200, 1200, 6}, true},
        badcase{"allw1bct2", "bctr=2", {1, 1, 10, 1200, 7}, false}),
    [](const testing::TestParamInfo<badcase> &i) { return std::string(i.param.what); });

// Once the line passes nothing, the sender gives up after its retries and the
// receiver after its NAKs; each says so and fails with its activity's bit.
TEST(BadLine, DeadLineEndsAtRetryLimit)
{
    SKIP_UNDER_THREAD_SANITIZER("the time-out's signal, held back in a must-complete section, never comes");
    watchdog_allow(110000);
    relay r;
    ASSERT_TRUE(r.open());
    std::string sdir = scratch_dir(), rdir = scratch_dir();
    ASSERT_TRUE(writefile(sdir + "/f.dat", randombytes(400000, 9)));
    peerspec s, v;
    s.settings = v.settings = std::string(quick) + "retrylimit=2";
    s.cwd = sdir;
    v.cwd = rdir;
    s.args = {"-Y", "-l", r.side[0].name, "-i", "-s", "f.dat"};
    v.args = {"-Y", "-l", r.side[1].name, "-r"};
    peer ps, pv;
    ASSERT_TRUE(pv.start(v));
    ASSERT_TRUE(ps.start(s));
    faults f;
    f.cutafter = 20000;
    r.start(f);
    EXPECT_EQ(ps.wait(60000), 2) << ps.output();
    EXPECT_EQ(pv.wait(60000), 4) << pv.output();
    r.stop();
    EXPECT_NE(ps.output().find("Too many retries."), std::string::npos) << ps.output();
    EXPECT_NE(pv.output().find("Sent too many NAKs."), std::string::npos) << pv.output();
}
