// Whole transactions between two real palvex processes joined by a
// pseudo-terminal pair: one names the slave as its line, the other inherits
// the master. Every received file is compared byte for byte with the sent one.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

#include "harness/pty.h"
#include "transfer_harness.h"

namespace {

struct duo {
    ptypair line;
    std::string dirs[2];   // 0: the peer on the slave, 1: the peer on the master
    peer p[2];

    bool open()
    {
        dirs[0] = scratch_dir();
        dirs[1] = scratch_dir();
        return line.open();
    }

    // The peer on the slave opens its line first: opening drops what waits there.
    void start(peerspec onslave, peerspec onmaster)
    {
        onslave.cwd = dirs[0];
        onslave.args.insert(onslave.args.begin(), {"-Y", "-l", line.name});
        onmaster.cwd = dirs[1];
        onmaster.args.insert(onmaster.args.begin(),
                             {"-Y", "-l", "_" + std::to_string(PEERLINEFD)});
        onmaster.linefd = line.master;
        ASSERT_TRUE(p[0].start(onslave));
        ASSERT_TRUE(waitopen(p[0].pid, line.name));
        ASSERT_TRUE(p[1].start(onmaster));
    }

    std::string file(int side, const std::string &name, bool *ok = nullptr)
    {
        return readfile(dirs[side] + "/" + name, ok);
    }
    bool put(int side, const std::string &name, const std::string &data)
    {
        return writefile(dirs[side] + "/" + name, data);
    }
};

std::string zeros(size_t n) { return std::string(n, '\0'); }

// What a case sends: name and contents.
struct payload {
    const char *name;
    std::string (*make)();
};

std::string text200k() { return textlines(200000, 7); }
std::string random300k() { return randombytes(300000, 11); }
std::string zeros100k() { return zeros(100000); }
std::string empty() { return ""; }
std::string crlf() { return "one\r\ntwo\r\n\r\nthree\rfour\n"; }

struct xcase {
    const char *what;
    payload file;
    bool binary;
    const char *settings;   // both sides; "" for the real program
    std::vector<std::string> opts;   // both sides' options
    bool senderonslave;
};

class Transfers : public testing::TestWithParam<xcase> {};

}

TEST_P(Transfers, ReceivedFileIsIdentical)
{
    const xcase &c = GetParam();
    duo d;
    ASSERT_TRUE(d.open());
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
    s.args.insert(s.args.end(), {"-s", c.file.name});
    r.args.push_back("-r");
    if (ss == 0)
        d.start(s, r);
    else
        d.start(r, s);
    int sst = d.p[ss].wait(), rst = d.p[rs].wait();
    EXPECT_EQ(sst, 0) << d.p[ss].output();
    EXPECT_EQ(rst, 0) << d.p[rs].output();
    bool ok;
    std::string got = d.file(rs, c.file.name, &ok);
    ASSERT_TRUE(ok) << d.p[rs].output();
    EXPECT_EQ(got.size(), data.size());
    EXPECT_TRUE(got == data) << "received file differs";
}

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
        xcase{"window31", {"rand.bin", random300k}, true, "", {"-v", "31", "-e", "2000"}, true},
        xcase{"bct2", {"rand.bin", random300k}, true, "bctr=2", {}, true},
        xcase{"bct3", {"text.txt", text200k}, false, "bctr=3", {"-e", "9024"}, false},
        xcase{"bct4", {"rand.bin", random300k}, true, "bctr=4", {"-v", "8"}, true},
        xcase{"window32", {"rand.bin", random300k}, true, "wslotr=32 swcapr=1 urpsiz=9024 rpsiz=94",
              {}, false},
        xcase{"window32bct3", {"zeros.bin", zeros100k}, true,
              "wslotr=32 swcapr=1 bctr=3 urpsiz=4000 rpsiz=94", {}, true},
        xcase{"norepeat", {"zeros.bin", zeros100k}, true, "rptenable=0", {}, false},
        xcase{"noattrs", {"text.txt", text200k}, false, "atcapr=0", {}, true}),
    [](const testing::TestParamInfo<xcase> &i) { return std::string(i.param.what); });
