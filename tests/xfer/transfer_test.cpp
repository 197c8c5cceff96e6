// Whole transactions between two real palvex processes joined by a
// pseudo-terminal pair: one names the slave as its line, the other inherits
// the master. Every received file is compared byte for byte with the sent one.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "harness/pty.h"
#include "transfer_harness.h"

namespace {

std::string zeros(size_t n) { return std::string(n, '\0'); }

// What a case sends: name and contents.
struct payload {
    const char *name;
    // A function rather than a string, so that the table of cases stays small and the contents are
    // built only inside the test that sends them.
    std::string (*make)();
};

std::string text200k() { return textlines(200000, 7); }
std::string random300k() { return randombytes(300000, 11); }
std::string zeros100k() { return zeros(100000); }
std::string empty() { return ""; }
// Mixes the line ends a text transfer could spoil: CR LF pairs, an empty line, a CR alone and an
// LF alone. All 23 bytes must come back unchanged.
std::string crlf() { return "one\r\ntwo\r\n\r\nthree\rfour\n"; }

struct xcase {
    const char *what;
    payload file;
    bool binary;
    const char *settings;   // both sides; "" for the real program
    std::vector<std::string> opts;   // both sides' options
    bool senderonslave;
    // Searched for as a plain substring, so its spaces count: " bctr  =2" needs both blanks before
    // the equals sign. With "" the sender gets no -d and no log is read. The check matters because
    // a file can arrive whole even when a setting was ignored.
    const char *agreed = "";   // in the sender's debug log when the settings took
};

class Transfers : public testing::TestWithParam<xcase> {};

}

TEST_P(Transfers, ReceivedFileIsIdentical)
{
    const xcase &c = GetParam();
    duo d;
    ASSERT_TRUE(d.open());
    // Side 0 is the peer that names the slave, side 1 the one that inherits the master. With
    // senderonslave false, ss is 1 and rs is 0, so the file is put in directory 1 and looked for
    // in directory 0.
    int ss = c.senderonslave ? 0 : 1, rs = 1 - ss;
    std::string data = c.file.make();
    ASSERT_TRUE(d.put(ss, c.file.name, data));
    peerspec s, r;
    s.settings = r.settings = c.settings;
    s.args = r.args = c.opts;
    if (c.binary) {
        s.args.push_back("-i");
        r.args.push_back("-i");
    }
    // Only the sender writes a debug log; it is read back from the sender's directory once both
    // peers have ended.
    if (*c.agreed)
        s.args.push_back("-d");
    s.args.insert(s.args.end(), {"-s", c.file.name});
    r.args.push_back("-r");
    // The first argument of start is always the slave's peer, so the order of the two specs has to
    // follow ss.
    if (ss == 0)
        d.start(s, r);
    else
        d.start(r, s);
    // Both peers are waited for before anything is checked, so the received file and the debug log
    // are no longer being written when they are read. A peer that hangs is killed and gives -1,
    // which fails the comparison with 0.
    int sst = d.p[ss].wait(), rst = d.p[rs].wait();
    EXPECT_EQ(sst, 0) << d.p[ss].output();
    EXPECT_EQ(rst, 0) << d.p[rs].output();
    bool ok;
    std::string got = d.file(rs, c.file.name, &ok);
    ASSERT_TRUE(ok) << d.p[rs].output();
    EXPECT_EQ(got.size(), data.size());
    // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both contents on a failure, up to
    // 300000 bytes each. The size check before it still tells a short file from a damaged one.
    EXPECT_TRUE(got == data) << "received file differs";
    if (*c.agreed) {
        EXPECT_NE(d.file(ss, "debug.log").find(c.agreed), std::string::npos) << c.agreed;
    }
}

// The first field becomes the end of the test's name, as in
// Kinds/Transfers.ReceivedFileIsIdentical/window31, so it must be unique here and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Kinds, Transfers,
    testing::Values(
        xcase{"text", {"text.txt", text200k}, false, "", {}, true},
        xcase{"textcrlf", {"crlf.txt", crlf}, false, "", {}, false},
        xcase{"binary", {"rand.bin", random300k}, true, "", {}, false},
        xcase{"zeros", {"zeros.bin", zeros100k}, true, "", {}, true},
        xcase{"empty", {"empty.txt", empty}, false, "", {}, true},
        xcase{"parity7bit", {"rand.bin", random300k}, true, "", {"-p", "e"}, true},
        xcase{"long", {"rand.bin", random300k}, true, "", {"-e", "9024"}, false},
        xcase{"window31", {"rand.bin", random300k}, true, "", {"-v", "31", "-e", "2000"}, true,
              " wslotn=31"},
        xcase{"bct2", {"rand.bin", random300k}, true, "bctr=2", {}, true, " bctr  =2"},
        xcase{"bct3", {"text.txt", text200k}, false, "bctr=3", {"-e", "9024"}, false, " bctr  =3"},
        xcase{"bct4", {"rand.bin", random300k}, true, "bctr=4", {"-v", "8"}, true, " bctr  =4"},
        xcase{"window32", {"rand.bin", random300k}, true, "wslotr=32 swcapr=1 urpsiz=9024 rpsiz=94",
              {}, false, " wslotn=32"},
        xcase{"window32bct3", {"zeros.bin", zeros100k}, true,
              "wslotr=32 swcapr=1 bctr=3 urpsiz=4000 rpsiz=94", {}, true, " wslotn=32"},
        xcase{"norepeat", {"zeros.bin", zeros100k}, true, "rptenable=0", {}, false},
        xcase{"noattrs", {"text.txt", text200k}, false, "atcapr=0", {}, true}),
    [](const testing::TestParamInfo<xcase> &i) { return std::string(i.param.what); });

namespace {

// Groups of files: each case says how the sender names them and how the
// receiver takes them, and which file arrives under which name.
struct groupcase {
    const char *what;
    std::vector<std::string> sendargs;
    std::string sendinput;               // commands, when the sender is driven by them
    std::vector<std::string> rcvargs;
    std::string rcvinput;
    // The first name must be a key of originals in the test. The second is a path under the
    // receiver's directory, except "stdout", which stands for what the receiver printed.
    std::vector<std::pair<std::string, std::string>> arrive;   // sent name, received path
    std::vector<std::string> absent;     // received paths that must not exist
    std::vector<std::string> gone = {};  // sent files that must no longer exist
    // A key of originals, not a path; when set, that file's contents replace sendinput.
    const char *piped = nullptr;         // the file given to the sender as its standard input
};

class Groups : public testing::TestWithParam<groupcase> {};

}

TEST_P(Groups, EveryFileArrivesWhole)
{
    const groupcase &c = GetParam();
    duo d;
    ASSERT_TRUE(d.open());
    // The contents stay in memory because the move cases delete the sender's copies, and the
    // arrived files are still compared after that.
    const std::map<std::string, std::string> originals = {
        {"a.txt", textlines(30000, 1)},
        {"b.txt", textlines(5000, 2)},
        {"c.bin", randombytes(70000, 3)},
        {"x.dat", zeros(20000) + randombytes(100, 4)},
    };
    for (const auto &[name, data] : originals)
        ASSERT_TRUE(d.put(0, name, data));
    // A directory whose name matches *.txt: the wildcard must pass over it, and the sender must
    // still end with status 0.
    ASSERT_EQ(mkdir((d.dirs[0] + "/sub.txt").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((d.dirs[1] + "/incoming").c_str(), 0700), 0);
    peerspec s, r;
    s.args = c.sendargs;
    s.input = c.piped ? originals.at(c.piped) : c.sendinput;
    r.args = c.rcvargs;
    r.input = c.rcvinput;
    d.start(s, r);
    int sst = d.p[0].wait(), rst = d.p[1].wait();
    EXPECT_EQ(sst, 0) << d.p[0].output();
    EXPECT_EQ(rst, 0) << d.p[1].output();
    for (const auto &[sent, got] : c.arrive) {
        SCOPED_TRACE(sent + " -> " + got);
        // Starts true because the stdout branch never sets it.
        bool ok = true;
        // The receiver's whole output has to equal the file, so a single extra byte printed beside
        // the data fails the case.
        std::string data = got == "stdout" ? d.p[1].output() : d.file(1, got, &ok);
        ASSERT_TRUE(ok) << d.p[1].output();
        EXPECT_TRUE(data == originals.at(sent)) << "differs";
    }
    for (const auto &name : c.absent) {
        struct stat st;
        EXPECT_NE(stat((d.dirs[1] + "/" + name).c_str(), &st), 0) << name;
    }
    for (const auto &name : c.gone) {
        struct stat st;
        EXPECT_NE(stat((d.dirs[0] + "/" + name).c_str(), &st), 0) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, Groups,
    testing::Values(
        groupcase{"list", {"-i", "-s", "a.txt", "c.bin", "x.dat"}, "", {"-r"}, "",
                  {{"a.txt", "a.txt"}, {"c.bin", "c.bin"}, {"x.dat", "x.dat"}}, {"b.txt"}},
        groupcase{"wildcardoption", {"-s", "*.txt"}, "", {"-r"}, "",
                  {{"a.txt", "a.txt"}, {"b.txt", "b.txt"}}, {"c.bin", "sub.txt"}},
        groupcase{"wildcardandnames", {"-i", "-s", "x.dat", "?.txt", "c.bin"}, "", {"-r"}, "",
                  {{"x.dat", "x.dat"}, {"a.txt", "a.txt"}, {"b.txt", "b.txt"}, {"c.bin", "c.bin"}},
                  {}},
        groupcase{"sendcommand", {}, "send *.txt\n", {"-r"}, "",
                  {{"a.txt", "a.txt"}, {"b.txt", "b.txt"}}, {"c.bin"}},
        groupcase{"sendasname", {}, "send b.txt other.txt\n", {"-r"}, "",
                  {{"b.txt", "other.txt"}}, {"b.txt"}},
        groupcase{"msend", {"-i"}, "msend c.bin a.txt x.dat\n", {"-r"}, "",
                  {{"c.bin", "c.bin"}, {"a.txt", "a.txt"}, {"x.dat", "x.dat"}}, {}},
        groupcase{"receivecommand", {"-s", "a.txt", "b.txt"}, "", {}, "receive\n",
                  {{"a.txt", "a.txt"}, {"b.txt", "b.txt"}}, {}},
        groupcase{"receiveintodirectory", {"-i", "-s", "c.bin", "a.txt"}, "", {},
                  "receive incoming\n",
                  {{"c.bin", "incoming/c.bin"}, {"a.txt", "incoming/a.txt"}}, {"c.bin"}},
        groupcase{"receiveasname", {"-s", "a.txt"}, "", {"-r", "-a", "kept.txt"}, "",
                  {{"a.txt", "kept.txt"}}, {"a.txt"}},
        groupcase{"tostandardoutput", {"-i", "-s", "c.bin"}, "", {"-k"}, "",
                  {{"c.bin", "stdout"}}, {"c.bin"}},
        groupcase{"move", {}, "move b.txt\n", {"-r"}, "", {{"b.txt", "b.txt"}}, {}, {"b.txt"}},
        groupcase{"standardinput", {"-i", "-s", "-", "-a", "piped.bin"}, "", {"-r"}, "",
                  {{"c.bin", "piped.bin"}}, {"c.bin", "stdin"}, {}, "c.bin"},
        groupcase{"mmove", {"-i"}, "mmove c.bin x.dat\n", {"-r"}, "",
                  {{"c.bin", "c.bin"}, {"x.dat", "x.dat"}}, {}, {"c.bin", "x.dat"}}),
    [](const testing::TestParamInfo<groupcase> &i) { return std::string(i.param.what); });

static peerspec withargs(std::vector<std::string> args)
{
    peerspec p;
    p.args = std::move(args);
    return p;
}

// The default line com1 named by the environment is the line of a transfer
// as much as one named by -l.
TEST(DefaultLine, FromTheEnvironment)
{
    duo d;
    d.com1 = true;
    ASSERT_TRUE(d.open());
    std::string data = randombytes(40000, 43);
    ASSERT_TRUE(d.put(0, "e.bin", data));
    // Neither spec has -l, so peer 0 can reach the line only through com1. Only the sender is
    // given -i, yet the random bytes must arrive unchanged.
    d.start(withargs({"-i", "-s", "e.bin"}), withargs({"-r"}));
    EXPECT_EQ(d.p[0].wait(), 0) << d.p[0].output();
    EXPECT_EQ(d.p[1].wait(), 0) << d.p[1].output();
    EXPECT_TRUE(d.file(1, "e.bin") == data);
}

// The road of a SEND at the prompt: the command only leaves its start state,
// the transaction runs, and the prompt comes back for the next one, a
// RECEIVE from the same peer's side.
TEST(Prompt, SendThenReceiveInOneSession)
{
    duo d;
    ASSERT_TRUE(d.open());
    std::string out = textlines(20000, 41), back = randombytes(50000, 42);
    ASSERT_TRUE(d.put(0, "out.txt", out));
    ASSERT_TRUE(d.put(1, "back.bin", back));
    // This peer runs on a terminal of its own, where the prompt is read and commands are typed;
    // the packets travel on d.line.
    ptyproc user;
    user.cwd = d.dirs[0];
    // Must come before the start, so that the flush made when palvex opens the line cannot be
    // missed. The receiver is started only after that flush, since opening drops whatever already
    // waits on the line.
    ASSERT_TRUE(d.line.watchflush());
    ASSERT_TRUE(user.start({"-Y", "-l", d.line.name}));
    ASSERT_TRUE(user.expect("Palvex>", 10000)) << user.output();
    ASSERT_TRUE(d.line.flushed(10000)) << "the user's palvex never opened its line";
    peer r;
    ASSERT_TRUE(d.again(r, withargs({"-r"})));
    user.type("send out.txt\r");
    ASSERT_TRUE(user.expect("[OK]", 10000)) << user.output();
    ASSERT_TRUE(user.expect("Palvex>", 10000)) << user.output();
    // The receiver has to end before its file is read and before the next peer takes over the
    // master.
    EXPECT_EQ(r.wait(), 0) << r.output();
    EXPECT_TRUE(d.file(1, "out.txt") == out);

    peer s;
    // The roles turn round: the new peer on the master sends, and the same session at the prompt
    // receives into directory 0.
    ASSERT_TRUE(d.again(s, withargs({"-i", "-s", "back.bin"})));
    user.type("receive\r");
    ASSERT_TRUE(user.expect("[OK]", 10000)) << user.output();
    ASSERT_TRUE(user.expect("Palvex>", 10000)) << user.output();
    EXPECT_EQ(s.wait(), 0) << s.output();
    EXPECT_TRUE(d.file(0, "back.bin") == back);
    user.type("exit\r");
    EXPECT_EQ(user.wait_exit(5000), 0);
}
