// Block checks: wrong tables, a lost 12-bit wrap, a blank in a blank-free
// check, or a check that changes under parity would make every packet of a
// transfer look damaged to the peer.
#include <gtest/gtest.h>
#include <string>
#include "cmd/settings.h"
#include "xfer/blockcheck.h"
#include "sys/line.h"
#include "xfer/packet.h"

struct checkcase {
    const char *text;
    int sum;
    unsigned crc;
    const char *c1, *c2, *c3, *cb;
};

static const checkcase checkcases[] = {
    {"123456789", 477, 0x2189, "@", "'=", "\"&)", "(>"},
    {"", 0, 0, " ", "  ", "   ", "!!"},
    {"A", 65, 21389, "\"", "!!", "%.-", "\"\""},
    {" ", 32, 8450, "@", " @", "\"$\"", "!A"},
    {"#N ", 145, 4395, "3", "\"1", "!$K", "#2"},
    {"z* @-#Y1~^! z0___D", 1286, 15116, "&", "4&", "#L,", "5'"},
    // 50 tildes and a DEL sum past 4095
    {"~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~\x7f", 2331, 26603, ";", "D;", "&?K", "E<"},
};

TEST(BlockCheck, KnownValuesOfAllFourTypes)
{
    parity = 0;
    for (const auto &c : checkcases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(sum12(c.text), c.sum);
        EXPECT_EQ(crc16(c.text), c.crc);
        char out[4];
        EXPECT_EQ(mkcheck(out, c.text, 1), 1);
        EXPECT_STREQ(out, c.c1);
        EXPECT_EQ(mkcheck(out, c.text, 2), 2);
        EXPECT_STREQ(out, c.c2);
        EXPECT_EQ(mkcheck(out, c.text, 3), 3);
        EXPECT_STREQ(out, c.c3);
        EXPECT_EQ(mkcheck(out, c.text, 4), 2);
        EXPECT_STREQ(out, c.cb);
        EXPECT_EQ(sum6(c.text), c.c1[0] - 32);
    }
}

TEST(BlockCheck, BlankFreeNeverSendsABlank)
{
    parity = 0;
    std::string s;
    for (int c = 33; c < 127; c++) {
        s += (char)c;
        char out[4];
        mkcheck(out, s.c_str(), 4);
        EXPECT_NE(out[0], ' ');
        EXPECT_NE(out[1], ' ');
    }
}

TEST(BlockCheck, UnderParityTheEighthBitDoesNotCount)
{
    const std::string plain = "#N z0___D";
    std::string high;
    for (char c : plain)
        high += (char)(c | 0x80);
    for (int par : {'e', 'o', 'm', 's'}) {
        SCOPED_TRACE(par);
        parity = par;
        EXPECT_EQ(sum12(high.c_str()), sum12(plain.c_str()));
        EXPECT_EQ(crc16(high.c_str()), crc16(plain.c_str()));
    }
    parity = 0;
    EXPECT_NE(sum12(high.c_str()), sum12(plain.c_str()));
}

// The CRC one bit at a time, as the polynomial defines it.
static unsigned crcbits(const std::string &s, int par)
{
    unsigned crc = 0;
    for (unsigned char c : s) {
        crc ^= par ? (c & 0x7Fu) : c;
        for (int k = 0; k < 8; k++)
            crc = crc & 1 ? (crc >> 1) ^ 0x8408 : crc >> 1;
    }
    return crc;
}

// Long packets are checked four bytes at a time: every length around those
// steps, every byte value, with and without parity.
TEST(BlockCheck, CrcOfEveryLengthAndByte)
{
    std::string s;
    unsigned x = 7;
    for (int i = 0; i < 1110; i++) {
        x = x * 1103515245u + 12345u;
        s += (char)(i < 256 ? i : (int)(x >> 16));
    }
    for (int par : {0, (int)'e'}) {
        parity = par;
        for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 255, 256, 257, 258, 1021, 1099}) {
            SCOPED_TRACE(std::to_string(n) + (par ? " parity" : ""));
            EXPECT_EQ(crc16n(s.c_str(), n), crcbits(s.substr(0, (size_t)n), par));
            EXPECT_EQ(crc16n(s.c_str() + 3, n), crcbits(s.substr(3, (size_t)n), par));
        }
    }
    parity = 0;
}

// The 12-bit sum a byte at a time, as its definition reads.
static int sumbytes(const std::string &s, int n, int par = 0)
{
    unsigned t = 0;
    for (int i = 0; i < n; i++)
        t += (unsigned char)s[(size_t)i] & (par ? 0x7F : 0xFF);
    return (int)(t % 4096);
}

// Catches a sum taken many bytes at a time whose partial sums overflow: runs
// of the highest bytes (the worst case), and of mixed ones, at every length
// up to the longest packet and a whole read-ahead of them.
TEST(BlockCheck, SumOfLongRunsOfHighBytes)
{
    parity = 0;
    std::string ones(RDBUFSIZ, '\xFF');
    std::string mixed(RDBUFSIZ, '\0');
    unsigned x = 99;
    for (auto &c : mixed) {
        x = x * 1103515245u + 12345u;
        c = (char)(0x80 | (x >> 16));
    }
    for (const std::string *s : {&ones, &mixed})
        for (int n = 0; n <= LONGPKT_MAX + 2; n++) {
            if (sum12n(s->c_str(), n) != sumbytes(*s, n)) {
                ADD_FAILURE() << "length " << n << (s == &ones ? " of 0xFF" : " of mixed high bytes")
                              << ": " << sum12n(s->c_str(), n) << " != " << sumbytes(*s, n);
                return;
            }
        }
    EXPECT_EQ(sum12n(ones.c_str(), (int)ones.size()), sumbytes(ones, (int)ones.size()));
    // a packet's worth of 0xFF, literally: 9024 * 255 = 2301120, modulo 4096
    EXPECT_EQ(sum12n(ones.c_str(), LONGPKT_MAX), 3264);
    // under parity every step leaves bit 7 out, from any starting place, of
    // bytes with and without it
    std::string any(RDBUFSIZ, '\0');
    for (auto &c : any) {
        x = x * 1103515245u + 12345u;
        c = (char)(x >> 16);
    }
    parity = 'e';
    for (int off : {0, 1, 7})
        for (int n : {31, 32, 33, 95, 4095, 4097, LONGPKT_MAX - 8}) {
            SCOPED_TRACE(std::to_string(n) + " from " + std::to_string(off));
            EXPECT_EQ(sum12n(any.c_str() + off, n), sumbytes(any.substr((size_t)off), n, 1));
        }
    parity = 0;
}
