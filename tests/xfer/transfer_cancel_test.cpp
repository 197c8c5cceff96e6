// Cancelling a file and the batch with the transfer keys, typed at the
// sender's or at the receiver's console (a pty) while the data flows.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "harness/pty.h"
#include "transfer_harness.h"

namespace {

struct cancelcase {
    const char *what;
    bool atsender;       // the key is typed at the sender, else at the receiver
    const char *key;     // x cancels the file, z the batch
    bool secondarrives;  // the second file of the batch is still sent
};

void PrintTo(const cancelcase &c, std::ostream *os) { *os << c.what; }

class Cancel : public testing::TestWithParam<cancelcase> {};

}

TEST_P(Cancel, KeyDuringData)
{
    const cancelcase &c = GetParam();
    ptypair line;
    ASSERT_TRUE(line.open());
    std::string sdir = scratch_dir(), rdir = scratch_dir();
    std::string big = randombytes(3000000, 31), small = textlines(5000, 32);
    ASSERT_TRUE(writefile(sdir + "/big.bin", big));
    ASSERT_TRUE(writefile(sdir + "/small.txt", small));

    // The side whose keys are typed runs on a console of its own, on the slave.
    ptyproc keyed;
    keyed.cwd = c.atsender ? sdir : rdir;
    std::vector<std::string> args = {"-Y", "-l", line.name};
    if (c.atsender)
        args.insert(args.end(), {"-i", "-s", "big.bin", "small.txt"});
    else
        args.push_back("-r");
    ASSERT_TRUE(line.watchflush());
    ASSERT_TRUE(keyed.start(args));
    ASSERT_TRUE(line.flushed(10000)) << "the keyed side never opened its line";
    peer other;
    peerspec o;
    o.cwd = c.atsender ? rdir : sdir;
    o.args = {"-Y", "-l", "_" + std::to_string(PEERLINEFD)};
    if (c.atsender)
        o.args.push_back("-r");
    else
        o.args.insert(o.args.end(), {"-i", "-s", "big.bin", "small.txt"});
    o.linefd = line.master;
    ASSERT_TRUE(other.start(o));

    ASSERT_TRUE(keyed.expect(c.atsender ? "Sending: " : "Receiving: ", 10000));
    ASSERT_TRUE(keyed.expect("....", 10000));
    keyed.type(c.key);
    ASSERT_TRUE(keyed.expect(*c.key == 'x' ? "Cancelling File" : "Cancelling Batch", 5000));
    int ks = keyed.wait_exit(30000), os = other.wait(30000);
    int sst = c.atsender ? ks : os, rst = c.atsender ? os : ks;
    std::string sout = c.atsender ? keyed.output() : other.output();
    std::string rout = c.atsender ? other.output() : keyed.output();
    EXPECT_EQ(sst, 2) << sout;
    EXPECT_EQ(rst, 4) << rout;
    EXPECT_NE(sout.find("[interrupted]"), std::string::npos) << sout;

    bool ok;
    std::string got = readfile(rdir + "/big.bin", &ok);
    EXPECT_LT(got.size(), big.size()) << "the cancelled file arrived whole";
    std::string second = readfile(rdir + "/small.txt", &ok);
    EXPECT_EQ(ok, c.secondarrives);
    if (c.secondarrives) {
        EXPECT_TRUE(second == small);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Cancel,
    testing::Values(cancelcase{"filesender", true, "x", true},
                    cancelcase{"batchsender", true, "z", false},
                    cancelcase{"filereceiver", false, "x", true},
                    cancelcase{"batchreceiver", false, "z", false}),
    [](const testing::TestParamInfo<cancelcase> &i) { return std::string(i.param.what); });

// A file past 4 GiB (sparse: nothing of it is read but its start) keeps its
// size at both ends: the sender's header, the length attribute and the
// receiver's display show every digit; the receiver then cancels it.
TEST(Cancel, SizeBeyondFourGiB)
{
    const long long size = 4500000017LL;
    ptypair line;
    ASSERT_TRUE(line.open());
    std::string sdir = scratch_dir(), rdir = scratch_dir();
    std::string path = sdir + "/huge.bin";
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(fseeko(f, size - 5, SEEK_SET), 0);
    ASSERT_EQ(fwrite("tail!", 1, 5, f), 5u);
    ASSERT_EQ(fclose(f), 0);

    peer sender;
    peerspec s;
    s.cwd = sdir;
    s.args = {"-Y", "-l", line.name, "-i", "-s", "huge.bin"};
    ASSERT_TRUE(line.watchflush());
    ASSERT_TRUE(sender.start(s));
    ASSERT_TRUE(line.flushed(10000)) << "the sender never opened its line";
    // the receiver's console is a pty of its own; its line is the master it inherits
    ptyproc receiver;
    receiver.cwd = rdir;
    ASSERT_TRUE(receiver.start({"-Y", "-l", "_" + std::to_string(line.master), "-r"}));
    ASSERT_TRUE(receiver.expect("Receiving: ", 10000)) << receiver.output();
    bool refused = receiver.expect("Refused", 500);
    if (!refused) {
        EXPECT_NE(receiver.output().find("Size: 4500000017"), std::string::npos)
            << receiver.output();
    }
    receiver.type("x");
    receiver.wait_exit(30000);
    EXPECT_EQ(sender.wait(30000), 2);
    EXPECT_NE(sender.output().find("Size: 4500000017"), std::string::npos) << sender.output();
}
