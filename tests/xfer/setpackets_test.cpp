// What SET changes on the wire: the real program is given SET commands and
// a SEND on a pseudo-terminal line, and the test plays the receiving peer on
// the other side, comparing the Send-Init, file-header, attribute and data
// packets byte for byte. Catches a SET item that writes the wrong setting,
// or one whose value never reaches the packets.
#include <gtest/gtest.h>

#include <chrono>
#include <poll.h>
#include <string>
#include <unistd.h>

#include "harness/clock.h"
#include "harness/pty.h"
#include "transfer_harness.h"
#include "xfertest.h"

namespace {

// Bytes from fd until n have come or the time is up.
std::string readn(int fd, size_t n, long end)
{
    std::string out;
    while (out.size() < n) {
        long left = end - mono_ms();
        if (left <= 0)
            break;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, (int)left) <= 0)
            break;
        char c;
        if (read(fd, &c, 1) != 1)
            break;
        out += c;
    }
    return out;
}

// One packet as it came over the line: what precedes its start character,
// then by its length field through its end character (data may hold any
// byte once controls travel bare).
std::string readpkt(int fd, int start = 1, int ms = 8000)
{
    long end = mono_ms() + ms;
    std::string out;
    while (out.empty() || (out.back() & 0x7F) != start) {
        std::string c = readn(fd, 1, end);
        if (c.empty())
            return out;
        out += c;
    }
    std::string len = readn(fd, 1, end);
    out += len;
    if (len.empty())
        return out;
    int n = ((unsigned char)len[0] & 0x7F) - 32;
    if (n == 0) {
        std::string ext = readn(fd, 5, end);
        out += ext;
        if (ext.size() < 5)
            return out;
        n = 3 + (((unsigned char)ext[2] & 0x7F) - 32) * 95 + (((unsigned char)ext[3] & 0x7F) - 32);
        n -= 3;
    }
    return out + readn(fd, (size_t)n + 1, end);
}

void put(int fd, const std::string &s)
{
    ASSERT_EQ(write(fd, s.data(), s.size()), (ssize_t)s.size());
}

// The peer's parameters: 94-byte packets, no 8th-bit prefixing, check 1,
// repeat counts with '~', attribute packets.
const std::string peerparams = "~( @-#N1~(";

struct session {
    ptypair line;
    peer p;
    std::string dir = scratch_dir();

    // palvex with the SET commands, then a SEND of the file on the line
    bool start(const std::string &sets, const std::string &name, const std::string &data)
    {
        if (!line.open() || !writefile(dir + "/" + name, data))
            return false;
        peerspec s;
        s.args = {"-Y"};
        s.cwd = dir;
        s.env = {"PALVEX_COM1=/nonexistent/palvex-com1", "HOME=" + dir};
        s.input = "set line " + line.name + "\n" + sets + "send " + name + "\nexit\n";
        return p.start(s);
    }

    // The S packet, then ACKs for it, the file header and the attributes:
    // the four packets as they came.
    void exchange(std::string got[4], const std::string &params = peerparams)
    {
        got[0] = readpkt(line.master);
        put(line.master, frame('Y', 0, params));
        got[1] = readpkt(line.master);
        put(line.master, frame('Y', 1, ""));
        got[2] = readpkt(line.master);
        put(line.master, frame('Y', 2, ""));
        got[3] = readpkt(line.master);
        put(line.master, frame('E', 3, "test ends here"));
    }

    ~session()
    {
        if (p.pid > 0)
            p.wait(10000);
    }
};

struct sinitcase {
    const char *what;
    const char *sets;
    const char *data;   // our Send-Init parameters
};

const sinitcase sinitcases[] = {
    {"defaults", "", "z* @-#Y1~^! z0___D"},
    {"block check 2", "set block-check 2\n", "z* @-#Y2~^! z0___D"},
    {"block check 3", "set block 3\n", "z* @-#Y3~^! z0___D"},
    {"blank-free-2", "set block blank-free-2\n", "z* @-#YB~^! z0___D"},
    {"receive packet length long", "set receive packet-length 1000\n", "~* @-#Y1~^!*Q0___D"},
    {"receive packet length short", "set receive packet-length 40\n", "H* @-#Y1~^! H0___D"},
    {"window", "set window 8\n", "z* @-#Y1~^( z0___D"},
    {"window refits the long length", "set receive packet-length 9024\nset window 32\nset buffers 90000 90000\n",
     "~* @-#Y1~^@=R0___D"},
    {"timeout", "set receive timeout 20\n", "z4 @-#Y1~^! z0___D"},
    {"padding", "set receive padding 3\nset receive pad-character 7\n", "z*#G-#Y1~^! z0___D"},
    {"end of packet", "set receive end-of-packet 10\n", "z* @*#Y1~^! z0___D"},
    {"control prefix", "set send control-prefix 62\n", "z* @->Y1~^! z0___D"},
    {"repeat prefix", "set repeat prefix 96\n", "z* @-#Y1`^! z0___D"},
    {"repeat counts off", "set repeat counts off\n", "z* @-#Y1 ^! z0___D"},
    {"attributes off", "set attributes off\n", "z* @-#Y1~V! z0___D"},
    {"locking shift forced", "set transfer locking-shift forced\n", "z* @-#N1~>! z0___D"},
    {"locking shift off", "set transfer locking-shift off\n", "z* @-#Y1~>! z0___D"},
    {"binary", "set file type binary\n", "z* @-#Y1~^! z0___F"},
    {"literal names", "set file names literal\n", "z* @-#Y1~^! z0___@"},
    {"parity", "set parity even\n", "z* @-#&1~^! z0___D"},
};

class SendInit : public testing::TestWithParam<sinitcase> {};

}

TEST_P(SendInit, CarriesTheSettings)
{
    const sinitcase &c = GetParam();
    session s;
    ASSERT_TRUE(s.start(c.sets, "f.txt", "x\n"));
    std::string got = readpkt(s.line.master);
    for (char &ch : got)
        ch &= 0x7F;     // under parity the test reads what the bytes stand for
    pktfields f = parse(got);
    ASSERT_TRUE(f.ok) << got << "\n" << s.p.output();
    EXPECT_EQ(f.type, 'S');
    EXPECT_EQ(f.data, c.data) << s.p.output();
    put(s.line.master, frame('E', 0, "test ends here"));
}

INSTANTIATE_TEST_SUITE_P(Settings, SendInit, testing::ValuesIn(sinitcases),
                         [](const testing::TestParamInfo<sinitcase> &i) {
                             std::string n;
                             for (const char *p = i.param.what; *p; p++)
                                 n += isalnum((unsigned char)*p) ? *p : '_';
                             return n;
                         });

// Padding, start and end characters frame every packet we send.
TEST(SendFraming, PaddingStartAndEnd)
{
    session s;
    ASSERT_TRUE(s.start("set send padding 2\nset send pad-character 5\nset send start-of-packet 2\n"
                        "set send end-of-packet 10\n",
                        "f.txt", "x\n"));
    std::string got = readpkt(s.line.master, 2);
    ASSERT_GE(got.size(), 6u) << s.p.output();
    EXPECT_EQ(got.substr(0, 3), std::string("\5\5\2"));
    EXPECT_EQ(got.back(), '\n');
    std::string asif = got.substr(2);
    asif[0] = '\1';
    asif.back() = '\r';
    pktfields f = parse(asif);
    EXPECT_TRUE(f.ok) << got;
    EXPECT_EQ(f.type, 'S');
    put(s.line.master, frame('E', 0, "test ends here"));
}

namespace {

struct filecase {
    const char *what;
    const char *sets;
    std::string file;
    const char *header;     // data of the F packet
    const char *attrs;      // attribute tags that must be there ("" none checked)
    const char *noattrs;    // tags that must not
    std::string data;       // data of the first D packet
    const char *holds = ""; // text the attribute packet must hold
};

const filecase filecases[] = {
    {"text", "", "ab\001\002\n", "F.TXT", "\"*#!1", "", "ab#A#B#M#J"},
    {"binary", "set file type binary\n", "ab\n", "F.TXT", "\"#!1", "*", "ab#J"},
    {"literal name", "set file names literal\n", "ab\n", "f.txt", "\"", "", "ab#M#J"},
    {"no date, no length", "set attributes date off\nset attributes length off\n", "ab\n", "F.TXT",
     "\"*", "#!1", "ab#M#J"},
    {"no type", "set attributes type off\n", "ab\n", "F.TXT", "#", "\"*", "ab#M#J"},
    {"transfer character set", "set transfer character-set latin1-iso\n", "ab\n", "F.TXT", "*", "",
     "ab#M#J", "*'CI6/100"},
    {"unprefixed controls", "set flow none\nset control unprefixed 1 2\n", "ab\001\002\003\n", "F.TXT", "",
     "", "ab\001\002#C#M#J"},
    {"unprefixed all", "set flow none\nset control unprefixed all\n", "a\001\033\n", "F.TXT", "", "",
     "a\001\033\r\n"},
    {"xon and xoff stay prefixed", "set flow xon/xoff\nset control unprefixed all\nset file type binary\n",
     "\021\023\001", "F.TXT", "", "", "#Q#S\001"},
    {"control prefix", "set send control-prefix 62\n", "a\001\n", "F.TXT", "", "", "a>A>M>J"},
    {"repeat counts", "set file type binary\n", "aaaaaaab", "F.TXT", "", "", "~'ab"},
    {"no repeat counts", "set file type binary\nset repeat counts off\n", "aaaaaaab", "F.TXT", "", "",
     "aaaaaaab"},
    {"7-bit file bytes", "set file type binary\nset file bytesize 7\n", "\xc1\xc2", "F.TXT", "", "", "AB"},
};

class FilePackets : public testing::TestWithParam<filecase> {};

// The tags of an attribute packet's data: tag, length, value, ...
std::string tagsof(const std::string &d)
{
    std::string tags;
    for (size_t i = 0; i + 1 < d.size();) {
        tags += d[i];
        i += 2 + (size_t)((unsigned char)d[i + 1] - 32);
    }
    return tags;
}

}

TEST_P(FilePackets, CarryTheSettings)
{
    const filecase &c = GetParam();
    session s;
    ASSERT_TRUE(s.start(c.sets, "f.txt", c.file));
    std::string got[4];
    s.exchange(got);
    pktfields fh = parse(got[1]), at = parse(got[2]), d = parse(got[3]);
    ASSERT_TRUE(fh.ok && at.ok && d.ok) << got[1] << "\n" << got[2] << "\n" << got[3] << "\n" << s.p.output();
    EXPECT_EQ(fh.type, 'F');
    EXPECT_EQ(fh.data, c.header);
    EXPECT_EQ(at.type, 'A');
    std::string tags = tagsof(at.data);
    for (const char *t = c.attrs; *t; t++) {
        EXPECT_NE(tags.find(*t), std::string::npos) << "missing " << *t << " in " << at.data;
    }
    for (const char *t = c.noattrs; *t; t++) {
        EXPECT_EQ(tags.find(*t), std::string::npos) << "unwanted " << *t << " in " << at.data;
    }
    EXPECT_NE(at.data.find(c.holds), std::string::npos) << at.data;
    EXPECT_EQ(d.type, 'D');
    EXPECT_EQ(d.data, c.data) << s.p.output();
}

INSTANTIATE_TEST_SUITE_P(Settings, FilePackets, testing::ValuesIn(filecases),
                         [](const testing::TestParamInfo<filecase> &i) {
                             std::string n;
                             for (const char *p = i.param.what; *p; p++)
                                 n += isalnum((unsigned char)*p) ? *p : '_';
                             return n;
                         });
