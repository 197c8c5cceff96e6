// Whole transfers between two real palvex processes set up by SET commands
// typed into them (block checks, parity, windows of long packets), and the
// receiver's file collision actions. Catches a SET item whose value does not
// take part in the negotiation, or breaks the transfer it asks for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cmd/spine_env.h"
#include "harness/pty.h"
#include "transfer_harness.h"

namespace {

// One row of settings given alike to sender and receiver. The row passes only if the file arrives
// intact and the sender's own reports show the setting in force, so a value that was accepted but
// not used still fails.
struct setcase {
    const char *what;
    const char *sets;       // both sides
    const char *agreed;     // in the sender's debug log when the settings took
    const char *stats;      // in the sender's STATISTICS
};

// An empty agreed text skips the debug log check: even parity is proved by its statistics lines
// alone. In the log a block check appears as a number, so blank-free-2 is looked for as 4.
const setcase setcases[] = {
    {"block check 2", "set block-check 2\n", " bctr  =2", " block check type used  : 2\n"},
    {"block check 3", "set block-check 3\nset send packet-length 2000\nset receive packet-length 2000\n",
     " bctr  =3", " block check type used  : 3\n"},
    {"blank-free-2", "set block-check blank-free-2\n", " bctr  =4", " block check type used  : blank-free-2\n"},
    {"even parity", "set parity even\n", "", " parity                 : even\n 8th bit prefixing      : yes [&]\n"},
    {"window of long packets", "set window 16\nset receive packet-length 4000\nset send packet-length 4000\n",
     " wslotn=16", " (send), 4000 (receive)\n"},
    {"window 32", "set window 32\nset receive packet-length 9024\n", " wslotn=32", " of 32\n"},
};

class SetTransfers : public testing::TestWithParam<setcase> {};

// Commands are typed in the order given, so each string must end its lines with a newline and
// finish with exit, or the process would not be told to leave.
peerspec driven(const std::string &commands)
{
    peerspec p;
    p.args = {"-Y"};
    p.input = commands;
    return p;
}

}

TEST_P(SetTransfers, FileArrivesWhole)
{
    const setcase &c = GetParam();
    duo d;
    ASSERT_TRUE(d.open());
    // The size is repeated in the statistics text expected below, so the two must change together.
    std::string data = randombytes(200000, 5);
    ASSERT_TRUE(d.put(0, "r.bin", data));
    // Binary type on both sides keeps random bytes that look like line ends from being converted,
    // which would break the comparison.
    std::string sets = std::string(c.sets) + "set file type binary\n";
    // Logging starts before SEND so that the negotiation is in the log, and STATISTICS comes after
    // it to report this transfer.
    d.start(driven(sets + "log debug\nsend r.bin\nstatistics\nexit\n"), driven(sets + "receive\nexit\n"));
    EXPECT_EQ(d.p[0].wait(), 0) << d.p[0].output();
    EXPECT_EQ(d.p[1].wait(), 0) << d.p[1].output();
    bool ok;
    std::string got = d.file(1, "r.bin", &ok);
    ASSERT_TRUE(ok) << d.p[1].output();
    // Comparing inside EXPECT_TRUE keeps 200000 random bytes out of the failure message.
    EXPECT_TRUE(got == data) << "received file differs";
    EXPECT_TRUE(inorder(d.p[0].output(), {" files transferred      : 1\n", " files not transferred  : 0\n",
                                           " total file characters  : 200000\n", c.stats}))
        << d.p[0].output();
    if (*c.agreed) {
        EXPECT_NE(d.file(0, "debug.log").find(c.agreed), std::string::npos) << c.agreed;
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, SetTransfers, testing::ValuesIn(setcases),
                         [](const testing::TestParamInfo<setcase> &i) {
                             // Test names may hold only letters, digits and underscores and must
                             // be unique, so "block check 2" becomes block_check_2.
                             std::string n;
                             for (const char *p = i.param.what; *p; p++)
                                 n += isalnum((unsigned char)*p) ? *p : '_';
                             return n;
                         });

namespace {

struct collcase {
    const char *what;
    const char *sets;       // the receiver's
    std::string old;        // what r.txt held before
    std::string want;       // what it holds after
    const char *other;      // another file that must now exist ("" none)
};

// Backup and rename both leave two files but with opposite contents: backup moves the old text to
// r.txt.~1~, while rename puts the arriving text there.
const collcase collcases[] = {
    {"overwrite", "set file collision overwrite\n", "old\n", "new\n", ""},
    {"append", "set file collision append\n", "old\n", "old\nnew\n", ""},
    {"discard", "set file collision discard\n", "old\n", "old\n", ""},
    {"backup", "set file collision backup\n", "old\n", "new\n", "r.txt.~1~"},
    {"rename", "set file collision rename\n", "old\n", "old\n", "r.txt.~1~"},
    {"warning on is rename", "set file warning on\n", "old\n", "old\n", "r.txt.~1~"},
};

class Collisions : public testing::TestWithParam<collcase> {};

}

TEST_P(Collisions, ReceiverActsAsSet)
{
    const collcase &c = GetParam();
    duo d;
    ASSERT_TRUE(d.open());
    ASSERT_TRUE(d.put(0, "r.txt", "new\n"));
    // The receiver must already hold a file of the same name, or there is no collision to act on.
    ASSERT_TRUE(d.put(1, "r.txt", c.old));
    d.start(driven("send r.txt\nexit\n"), driven(std::string(c.sets) + "receive\nexit\n"));
    // Both processes are waited for before the files are read; their exit statuses are not
    // compared here.
    d.p[0].wait();
    d.p[1].wait();
    EXPECT_EQ(d.file(1, "r.txt"), c.want) << d.p[1].output();
    if (*c.other) {
        bool ok;
        std::string o = d.file(1, c.other, &ok);
        EXPECT_TRUE(ok) << c.other << " missing\n" << d.p[1].output();
        // The expected content depends on the row's label: one containing "rename" expects the new
        // text in the other file, any other label the old, so rewording a label can change the
        // check.
        EXPECT_EQ(o, std::string(c.what).find("rename") != std::string::npos ? "new\n" : "old\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, Collisions, testing::ValuesIn(collcases),
                         [](const testing::TestParamInfo<collcase> &i) {
                             std::string n;
                             for (const char *p = i.param.what; *p; p++)
                                 n += isalnum((unsigned char)*p) ? *p : '_';
                             return n;
                         });
