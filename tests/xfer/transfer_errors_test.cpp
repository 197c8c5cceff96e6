// A file whose transfer ends in an error is a failed file on both sides: the
// display never shows it as done and the transaction log never calls it
// complete. The errors: the line going dead (too many retries), the error key
// typed at the sender, and the error key at the receiver, which reaches the
// sender as an error packet.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "harness/pty.h"
#include "transfer_harness.h"
#include "harness/sanitizer.h"

namespace {

struct errcase {
    const char *what;
    bool keyedsender;   // the side at a console of its own is the sender
    const char *key;    // typed there while the data flows; "" none
    long cutafter;      // bytes the line passes before it goes dead; -1 never
};

void PrintTo(const errcase &c, std::ostream *os) { *os << c.what; }

class FailedFile : public testing::TestWithParam<errcase> {};

}

TEST_P(FailedFile, NeverShownOrLoggedAsComplete)
{
    const errcase &c = GetParam();
    if (std::string(c.what) == "toomanyretries")
        SKIP_UNDER_THREAD_SANITIZER("the time-out's signal, held back in a must-complete section, never comes");
    relay r;
    ASSERT_TRUE(r.open());
    std::string sdir = scratch_dir(), rdir = scratch_dir();
    ASSERT_TRUE(writefile(sdir + "/big.bin", randombytes(3000000, 51)));
    const std::string quick = "rtimo=1 stimo_user=1 retrylimit=2";

    // The side at a console runs as a peer does, so that it takes the
    // same short time-outs and retry limit.
    ptyproc keyed;
    keyed.cwd = c.keyedsender ? sdir : rdir;
    std::string args;
    for (const char *a : {"-Y", "-i", "-l"})
        args += std::string(a) + '\x1f';
    keyed.env = {"PALVEX_PEER_ARGS=" + args + r.side[0].name, "PALVEX_PEER_SET=" + quick};
    ASSERT_TRUE(keyed.start({}, "/proc/self/exe"));
    ASSERT_TRUE(keyed.expect("Palvex>", 10000)) << keyed.output();
    keyed.type("log transactions t.log\r");
    keyed.type(c.keyedsender ? "send big.bin\r" : "receive\r");
    peer other;
    peerspec o;
    o.cwd = c.keyedsender ? rdir : sdir;
    o.args = {"-Y", "-i", "-l", r.side[1].name};
    o.settings = quick;
    o.input = std::string("log transactions t.log\n") + (c.keyedsender ? "receive\n" : "send big.bin\n") +
              "exit\n";
    ASSERT_TRUE(other.start(o));
    faults f;
    f.cutafter = c.cutafter;
    r.start(f);

    ASSERT_TRUE(keyed.expect(c.keyedsender ? "Sending: " : "Receiving: ", 10000)) << keyed.output();
    if (*c.key) {
        ASSERT_TRUE(keyed.expect("....", 10000)) << keyed.output();
        keyed.type(c.key);
    }
    ASSERT_TRUE(keyed.expect("Palvex>", 30000)) << keyed.output();
    keyed.type("exit\r");
    int ks = keyed.wait_exit(10000), os = other.wait(30000);
    r.stop();
    EXPECT_NE(ks, 0) << keyed.output();
    EXPECT_NE(os, 0) << other.output();

    const struct {
        const char *side;
        std::string out, log;
    } sides[] = {
        {"console side", keyed.output(), readfile(keyed.cwd + "/t.log")},
        {"other side", other.output(), readfile(o.cwd + "/t.log")},
    };
    for (const auto &s : sides) {
        SCOPED_TRACE(s.side);
        EXPECT_EQ(s.out.find("[OK]"), std::string::npos) << s.out;
        EXPECT_NE(s.log.find("big.bin"), std::string::npos) << s.log;
        EXPECT_EQ(s.log.find(" complete, size"), std::string::npos) << s.log;
    }
    // the side that sent shows its file cut short
    const std::string &sout = c.keyedsender ? sides[0].out : sides[1].out;
    if (c.keyedsender) {
        EXPECT_NE(sout.find("[interrupted]"), std::string::npos) << sout;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Errors, FailedFile,
    testing::Values(errcase{"toomanyretries", true, "", 200000},
                    errcase{"errorkeyatsender", true, "e", -1},
                    errcase{"errorkeyatreceiver", false, "e", -1}),
    [](const testing::TestParamInfo<errcase> &i) { return std::string(i.param.what); });
