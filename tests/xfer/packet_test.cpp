// Packets on a real pseudo-terminal: the exact bytes that go out for given
// settings, and what comes back of the peer's bytes, damaged ones included.
#include <gtest/gtest.h>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include "harness/fileio.h"
#include "harness/pty.h"
#include "xfertest.h"
#include "cmd/logcmd.h"
#include "cmd/settings.h"
#include "net/telnet.h"
#include "sys/console.h"
#include "sys/files/filenum.h"
#include "sys/line.h"
#include "xfer/blockcheck.h"
#include "xfer/buffers.h"
#include "xfer/packet.h"
#include "xfer/params.h"
#include "xfer/protostate.h"
#include "xfer/window.h"

// Checks packet writing and reading against literal bytes. The fixture puts a pseudo-terminal
// between the packet code and the test: spack writes and the line object fetches what went out,
// while line.put plays the peer and rpack reads it. Check type, parity, window slots and sequence
// tables are globals, so a test sets what it needs before it sends or reads, and the fixture
// resets the state around it. The Parity tests at the end call parchk and addpar directly, without
// a line or a reset.
class Packets : public ::testing::Test {
protected:
    ptyline line;
    void SetUp() override
    {
        xfer_reset();
        // A fatal failure here makes gtest leave out the test body, so nothing is sent or awaited
        // without a line.
        ASSERT_TRUE(line.open());
    }
    void TearDown() override { xfer_reset(); }
};

// A short packet is spelled out whole in want. The big ones are compared by head, tail and total
// length, which still pins the header, the check and the end character.
struct spackcase {
    const char *name;
    int type, seq, bct;
    std::string data;
    bool inplace;            // the data is already in the slot
    std::string want;        // the whole packet as written; empty: see wanthead/wanttail
    std::string wanthead, wanttail;
    size_t wantlen;
};

TEST_F(Packets, ExactBytesWritten)
{
    // LEN is 32 plus the number of characters after it, check included. Nine data characters, SEQ,
    // TYPE and a two-character check make 13, '-'. With 91 data characters it reaches 94, '~', the
    // most it can hold. One more makes the packet long: LEN is a blank, and two base-95 digits
    // count only data and check, 92 + 1 = 93, ' ' and '}'. For 1000 data characters with type 3,
    // 1003 = 10 * 95 + 53 gives '*' and 'U'.
    const spackcase cases[] = {
        {"Send-Init of the defaults", 'S', 0, 1, "z* @-#Y1~^! z0___D", false,
         "\x01" "5 Sz* @-#Y1~^! z0___DP\r", "", "", 0},
        {"type 2 check", 'D', 5, 2, "Hello#M#J", true, "\x01-%DHello#M#J-G\r", "", "", 0},
        {"type 3 check", 'D', 5, 3, "Hello#M#J", true, "\x01.%DHello#M#J\"QV\r", "", "", 0},
        {"blank-free check", 'D', 5, 4, "Hello#M#J", false, "\x01-%DHello#M#J.H\r", "", "", 0},
        {"empty ACK of 63", 'Y', 63, 1, "", false, "\x01#_Y>\r", "", "", 0},
        {"94 is still normal", 'D', 1, 1, std::string(91, 'a'), true, "", "\x01~!D", "a?\r", 97},
        {"95 is long", 'D', 1, 1, std::string(92, 'a'), true, "", "\x01 !D }B", "a!\r", 101},
        {"long with type 3", 'D', 2, 3, std::string(1000, 'b'), true, "", "\x01 \"D*U%", "b$XF\r", 1011},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        bctu = c.bct;
        // The check length has to follow the check type, as both LEN and the packet size include
        // it.
        bctlen = chklen(c.bct);
        ASSERT_EQ(getsbuf(c.seq), c.seq);
        const char *src = c.data.c_str();
        if (c.inplace) {
            // encdata points into the slot taken by getsbuf, so the copy must come after that
            // call. These cases hand spack its own slot as the source, the others a separate
            // string.
            memcpy(encdata, c.data.data(), c.data.size());
            src = encdata;
        }
        int n = spack(c.type, c.seq, (int)c.data.size(), src);
        std::string got = line.getpkt();
        // The result counts everything written. For 91 data characters that is the start
        // character, LEN, the 94 characters LEN counts, and CR: 97.
        EXPECT_EQ(n, (int)got.size());
        if (!c.want.empty()) {
            EXPECT_EQ(got, c.want);
        } else {
            EXPECT_EQ(got.size(), c.wantlen);
            EXPECT_EQ(got.substr(0, c.wanthead.size()), c.wanthead);
            EXPECT_EQ(got.substr(got.size() - c.wanttail.size()), c.wanttail);
        }
        // the slot keeps the packet for a resend
        int slot = sseqtbl[c.seq];
        ASSERT_GE(slot, 0);
        EXPECT_EQ(s_pkt[slot].pk_typ, c.type);
        EXPECT_EQ(std::string(s_pkt[slot].pk_adr, (size_t)s_pkt[slot].pk_len), got);
        EXPECT_EQ(sndtyp, c.type);
        // The slot is given up by hand, as no ACK arrives here to release it; three of the cases
        // use sequence number 5 again.
        freesbuf(c.seq);
    }
}

TEST_F(Packets, ParityPaddingAndTelnetNewline)
{
    parity = 'e';
    const char *p = rpar();
    ASSERT_STREQ(p, "z* @-#&1~^! z0___D");   // with parity we ask for 8th-bit prefixing
    // This sends the string with 'Y', not the one rpar just returned, so only parity sets the
    // packet apart from that of the defaults. The check is 'P' in both, hence computed over the
    // 7-bit characters. The end character carries parity too: CR, with three bits set, becomes
    // 0x8D, while '5' has four and stays.
    spack('S', 0, 18, "z* @-#Y1~^! z0___D");
    EXPECT_EQ(line.getpkt(), "\x81" "5\xa0S\xfa\xaa\xa0\xc0-\xa3Y\xb1~\xde!\xa0\xfa" "0___DP\x8d");
    parity = 0;

    // the peer asks for two DEL pad characters before each packet
    spar("z*\"?-#Y1~^! z0___D");
    // The count '"' is 34 - 32 = 2; the pad character '?' is 63 with the 64 bit flipped, 127.
    EXPECT_EQ(npad, 2);
    spack('Y', 0, 0, "");
    EXPECT_EQ(line.getpkt(), "\x7f\x7f\x01# Y>\r");
    npad = 0;

    // Outside binary mode tn_newline picks what follows CR: 2 a LF, 1 a NUL, 0 nothing. In binary
    // mode tn_binnewline decides instead, so the fourth case sends a bare CR although tn_newline
    // is 2. The NUL needs a string built with an explicit length.
    struct { int bin, nl, binnl; std::string tail; } tn[] = {
        {0, 2, 0, "\r\n"}, {0, 1, 0, std::string("\r\0", 2)}, {0, 0, 0, "\r"}, {1, 2, 0, "\r"}, {1, 2, 2, "\r\n"},
    };
    netconn = 1;
    ttnproto = PROTO_TELNET;
    for (const auto &t : tn) {
        SCOPED_TRACE(t.nl * 10 + t.binnl);
        tn_binlocal = t.bin;
        tn_newline = t.nl;
        tn_binnewline = t.binnl;
        int n = spack('Y', 0, 0, "");
        std::string got = line.get(100);
        // The LF or NUL added for TELNET is part of the returned count.
        EXPECT_EQ(n, (int)got.size());
        EXPECT_EQ(got.substr(got.size() - t.tail.size()), t.tail);
    }
    netconn = 0;
    ttnproto = PROTO_NONE;
    tn_binlocal = 0;
    tn_newline = 2;
}

// want is the packet type, or 'Q' for a packet refused as damaged and 'e' for one taken as an
// echo. sndtyp and nakstate say what we sent last and whether we are receiving: the same NAK is an
// echo for a receiver and valid for a sender.
struct rpackcase {
    const char *name;
    std::string bytes;
    int bct;
    int sndtyp, nakstate;
    int want;
    std::string data;
};

// Builds only the header of a long packet, with a correct header check, so that a refusal must
// come from the length itself. total counts data plus block check. For hdrlong(1, 'D', 1) the five
// characters add up to 198, which folds to 9 and is written as ')'.
static std::string hdrlong(int seq, int type, int total)
{
    std::string h = " ";
    h += (char)tochar(seq);
    h += (char)type;
    h += (char)tochar(total / 95);
    h += (char)tochar(total % 95);
    int s = 0;
    for (char c : h)
        s += (unsigned char)c;
    h += (char)tochar(fold6(s & 07777));
    return "\x01" + h;
}

// A packet whose check character at back (1 the last, 2 the one before...)
// has one bit changed.
static std::string damagedcheck(int bct, int back, const std::string &data = "abc")
{
    std::string p = frame('D', 3, data, bct);
    // The last byte is the end character, so back = 1 lands on the check character just before it.
    p[p.size() - 1 - (size_t)back] ^= 1;
    return p;
}

TEST_F(Packets, WhatIsReadBack)
{
    std::string bad = damagedcheck(1, 1);
    const rpackcase cases[] = {
        {"a data packet", frame('D', 3, "abc#M"), 1, 0, 0, 'D', "abc#M"},
        {"a long one", frame('D', 4, std::string(1000, 'z'), 3), 3, 0, 0, 'D', std::string(1000, 'z')},
        {"bytes before the start character", "xyz\r" + frame('D', 3, "abc"), 1, 0, 0, 'D', "abc"},
        {"a damaged check", bad, 1, 0, 0, 'Q', ""},
        {"a length field below 3", "\x01\"#Dx\r", 1, 0, 0, 'Q', ""},
        // lengths that leave less than nothing for the data or the check
        {"normal length shorter than its check", "\x01#!Dx\r", 3, 0, 0, 'Q', ""},
        {"long length shorter than its check", hdrlong(1, 'D', 1) + "x\r", 3, 0, 0, 'Q', ""},
        {"a long NAK", hdrlong(1, 'N', 1) + "x\r", 1, 0, 0, 'Q', ""},
        // its check would be taken from the header and even match it
        {"a long length that ends before its data", "\x01 _D !$$\r", 2, 0, 0, 'Q', ""},
        {"sequence number 64", frame('D', 64, "abc"), 1, 0, 0, 'Q', ""},
        {"our own echo", frame('D', 3, "abc"), 1, 'D', 0, 'e', ""},
        {"a NAK while receiving", frame('N', 3, ""), 1, 'Y', 1, 'e', ""},
        {"a NAK while sending", frame('N', 3, ""), 3, 'D', 0, 'N', ""},
        {"Send-Init always with a type 1 check", frame('S', 0, "z* @-#Y3~^! z0___D"), 3, 0, 1, 'S',
         "z* @-#Y3~^! z0___D"},
        {"an error packet with a type 1 check", frame('E', 2, "Disk full"), 3, 'D', 0, 'E', "Disk full"},
        {"an error packet with the agreed check", frame('E', 2, "Disk full", 4), 4, 'D', 0, 'E', "Disk full"},
        {"a data packet with the wrong check type", frame('D', 2, "abcd"), 3, 0, 0, 'Q', ""},
        // every check character counts, the last ones too
        {"type 2, first check character damaged", damagedcheck(2, 2), 2, 0, 0, 'Q', ""},
        {"type 2, last check character damaged", damagedcheck(2, 1), 2, 0, 0, 'Q', ""},
        {"type 3, middle check character damaged", damagedcheck(3, 2), 3, 0, 0, 'Q', ""},
        {"type 3, last check character damaged", damagedcheck(3, 1), 3, 0, 0, 'Q', ""},
        {"blank-free, last check character damaged", damagedcheck(4, 1), 4, 0, 0, 'Q', ""},
        {"long packet, last check character damaged", damagedcheck(3, 1, std::string(500, 'q')), 3,
         0, 0, 'Q', ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // With a single receive slot, a packet that failed to return its slot would show as
        // rbufnum 0 below.
        mkrbuf(1);
        bctu = c.bct;
        bctlen = chklen(c.bct);
        sndtyp = c.sndtyp;
        nakstate = c.nakstate;
        line.put(c.bytes);
        int t = rpack();
        EXPECT_EQ(t, c.want);
        if (t == c.want && c.want != 'Q' && c.want != 'e') {
            EXPECT_EQ(std::string(rdatap, (size_t)rdatalen), c.data);
            // SEQ is two bytes after the start character; searching for that one first allows for
            // the junk in front of it in one case.
            EXPECT_EQ(rsn, unchar((unsigned char)c.bytes[c.bytes.find('\x01') + 2]));
            EXPECT_EQ(rseqtbl[rsn], 0);
        } else {
            EXPECT_EQ(rbufnum, 1) << "a refused packet gives its slot back";
        }
        line.get(50);
    }
}

TEST_F(Packets, DuplicateReplacesTheFirstCopy)
{
    // The second copy needs a slot of its own while the first is still held. Afterwards one of the
    // two is free again, and the retransmission is counted both in total and in the slot kept.
    window(2);
    line.put(frame('D', 5, "one"));
    ASSERT_EQ(rpack(), 'D');
    line.put(frame('D', 5, "one"));
    ASSERT_EQ(rpack(), 'D');
    EXPECT_EQ(pktretrans, 1);
    EXPECT_EQ(rbufnum, 1);
    EXPECT_EQ(r_pkt[rseqtbl[5]].pk_rtr, 1);
}

TEST_F(Packets, SensesMarkParity)
{
    std::string p = frame('D', 1, "abc");
    for (auto &c : p)
        c = (char)(c | 0x80);
    line.put(p);
    EXPECT_EQ(rpack(), 'D');
    EXPECT_EQ(parity, 'm');
    EXPECT_EQ(parsensed, 1);
    EXPECT_STREQ(rdatap, "abc");
}

TEST_F(Packets, PacketLogLines)
{
    const std::string path = scratch_dir() + "/packet.log";
    ASSERT_EQ(zopeno(ZPLOGFN, path.c_str(), nullptr, nullptr), 1);
    pktlogon = 1;
    timer_start();
    getsbuf(5);
    spack('D', 5, 3, "abc");
    line.get(100);
    // Nothing is waiting on the line, so the next read runs into this one-second time-out. The log
    // pattern accepts seconds 1 to 3 to leave room for a slow machine.
    timint = 1;
    EXPECT_EQ(rpack(), 'T');
    line.put(frame('Y', 5, ""));
    EXPECT_EQ(rpack(), 'Y');
    pktlogon = 0;
    zclosefn(ZPLOGFN);
    std::string log = readfile(path);
    // a packet read stops at its length: the end character is not part of it
    std::regex want("s-05-00-\x01&%DabcW\r\n"
                    "r-xx-0[1-3]-<timeout>\n"
                    "r-05-0[1-3]-\x01#%YC\n");
    // regex_match must cover the whole file, so an extra or missing line fails as well.
    EXPECT_TRUE(std::regex_match(log, want)) << log;
}

TEST(Parity, SensedFromTheFirstFourBytes)
{
    // The fifth byte plays no part in the result: 'C' has three bits set, yet it comes without its
    // parity bit in the even case and with it in the odd one. 'Y', with four bits set, is what
    // tells even from mark and odd from none. Five bytes must be there all the same: four that fit
    // even parity give -1.
    struct { const char *name; std::string pkt; int n, want; } cases[] = {
        {"none", "\x01#%YC", 5, 0},
        {"mark", "\x81\xa3\xa5\xd9\xc3", 5, 'm'},
        {"even", "\x81\xa3\xa5YC", 5, 'e'},
        {"odd", "\x01#%\xd9\xc3", 5, 'o'},
        {"neither", "\x81#%YC", 5, -1},
        {"not a packet start", "x#%YC", 5, -1},
        {"too short", "\x81\xa3\xa5Y", 4, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parchk(c.pkt.c_str(), 1, c.n), c.want);
    }
}

TEST(Parity, AddedToOneCharacter)
{
    // 'A' has two bits set and 'C' three, so even and odd parity each change just one of them. hi
    // is the result for 'A' with bit 8 already set: without parity the bit stays, otherwise it is
    // replaced, as 0xC1 becoming 0x41 under even parity shows.
    struct { int par, a, c, hi; } cases[] = {
        {0, 0x41, 0x43, 0xC1}, {'e', 0x41, 0xC3, 0x41}, {'o', 0xC1, 0x43, 0xC1},
        {'m', 0xC1, 0xC3, 0xC1}, {'s', 0x41, 0x43, 0x41},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.par);
        parity = c.par;
        EXPECT_EQ(addpar('A'), c.a);
        EXPECT_EQ(addpar('C'), c.c);
        EXPECT_EQ(addpar(0xC1), c.hi);
    }
    // TELNET binary mode from our side: the channel is 8 bits wide
    parity = 'e';
    netconn = 1;
    ttnproto = PROTO_TELNET;
    tn_binlocal = 1;
    // Even parity would make this 0xC3.
    EXPECT_EQ(addpar('C'), 'C');
    // This test has no fixture to reset the globals, so it must put them back itself.
    netconn = 0;
    ttnproto = PROTO_NONE;
    tn_binlocal = 0;
    parity = 0;
}
