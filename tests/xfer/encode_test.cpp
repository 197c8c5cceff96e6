// Data-field encoding: a prefix split across packets, a packet longer than
// the peer accepts, a wrong repeat count or shift would corrupt the file on
// the other side; each case below shows one.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "harness/fileio.h"
#include "harness/pty.h"
#include "xfertest.h"
#include "charset/xlat.h"
#include "cmd/settings.h"
#include "sys/files/filenum.h"
#include "sys/files/xferbuf.h"
#include "xfer/buffers.h"
#include "xfer/params.h"
#include "xfer/encode.h"
#include "xfer/protostate.h"

static std::string sink;
static int collect(int c)
{
    sink += (char)c;
    return 0;
}

// The data field capacity for a send packet length: what no packet may pass.
static int capacity(int bufmax)
{
    int d = bufmax - 5;
    if ((d > 92 && d < 96) || (d > 92 && !lpcapu))
        d = 92;
    return d - bctlen - (d > 92 ? 3 : 0);
}

static std::vector<std::string> encodemem(const std::string &s, int translate = 1)
{
    std::vector<std::string> pkts;
    memsrc = 1;
    memptr = s.c_str();
    getstate = 1;
    int n;
    while ((n = getpkt(spsiz, translate)) > 0)
        pkts.emplace_back(encdata, (size_t)n);
    memsrc = 0;
    return pkts;
}

struct prefixing {
    const char *name;
    int ebq, rpt, ls;      // 8th-bit prefixing, repeat counts, locking shifts (2 forced)
    int qctl, qbin, qrpt;  // the prefix characters
    int bare;              // every control byte but NUL travels bare
};

static const prefixing choices[] = {
    {"none", 0, 0, 0, '#', '&', '~', 0},
    {"8th-bit", 1, 0, 0, '#', '&', '~', 0},
    {"repeat", 0, 1, 0, '#', '&', '~', 0},
    {"8th-bit and repeat", 1, 1, 0, '#', '&', '~', 0},
    {"locking shifts", 1, 0, 1, '#', '&', '~', 0},
    {"locking shifts and repeat", 1, 1, 1, '#', '&', '~', 0},
    {"locking shifts forced", 0, 1, 2, '#', '&', '~', 0},
    {"other prefix characters", 1, 1, 0, '!', '`', '*', 0},
    {"controls bare", 1, 1, 0, '#', '&', '~', 1},
    {"controls bare, locking shifts", 1, 1, 1, '#', '&', '~', 1},
};

static void apply(const prefixing &p)
{
    ebqflg = p.ebq;
    rptflg = p.rpt;
    lscapu = p.ls;
    ctlq = myctlq = p.qctl;
    ebq = p.qbin;
    rptq = p.qrpt;
    if (p.bare)
        for (int i = 1; i < 256; i++)
            ctlpfx[i] = 0;
}

// Every byte value, each one doubled, runs around the repeat limit, a
// stretch that switches between 7-bit and 8-bit text in runs of all lengths,
// and lines of words with a prefix character, a doubled letter or a byte at
// the edge of the printable range at each place (the word-sized bulk paths).
static std::string testbytes()
{
    std::string s;
    const std::string words = "The quick brown fox jumps over a lazy dog";
    for (size_t at = 0; at < 20; at++) {
        for (int c : {(int)'#', (int)'&', (int)'~', (int)'!', (int)'`', (int)'*', 0x1F, 0x7F, 0x80, 0xFE, -1}) {
            std::string line = words;
            line.insert(at, 1, c < 0 ? words[at] : (char)c);
            s += line + "\r\n";
        }
    }
    for (int c = 0; c < 256; c++)
        s += (char)c;
    for (int c = 0; c < 256; c++)
        s += std::string(2, (char)c);
    for (int c : {0, (int)'#', (int)'&', (int)'~', 0x8D, 0xFF, (int)'a'})
        for (int k : {3, 93, 94, 95, 200})
            s += std::string((size_t)k, (char)c);
    unsigned x = 12345;
    for (int i = 0; i < 3000; i++) {
        x = x * 1103515245u + 12345u;
        int run = (int)((x >> 16) % 7);
        int high = (x >> 8) & 1;
        for (int k = 0; k <= run; k++) {
            x = x * 1103515245u + 12345u;
            s += (char)((((x >> 16) & 0x7F)) | (high ? 0x80 : 0));
        }
    }
    return s;
}

static std::string tempfile(const std::string &bytes)
{
    std::string dir = scratch_dir();
    std::string path = dir + "/in.bin";
    if (!writefile(path, bytes))
        ADD_FAILURE() << "cannot write " << path;
    return path;
}

class Encode : public ::testing::Test {
protected:
    void SetUp() override
    {
        xfer_reset();
        binary = 1;   // bytes as they are: the file layer's text form is its own concern
    }
    void TearDown() override
    {
        zclosefn(ZXINFN);
        zclosefn(ZXOUTFN);
        xfer_reset();
    }
};

// Packet lengths and block checks the encoders are tried at.
struct pktsize {
    int spsiz, bct, longpk;
};
static const pktsize sizes[] = {{90, 1, 0}, {20, 3, 0}, {1000, 2, 1}, {9024, 3, 1}};

static void usesize(const pktsize &z)
{
    spsiz = z.spsiz;
    bctu = z.bct;
    bctlen = z.bct == 3 ? 3 : z.bct == 1 ? 1 : 2;
    lpcapu = z.longpk;
}

// Every byte value under every prefixing choice and several packet sizes:
// each packet within capacity and full, and decoding gives the bytes back.
TEST_F(Encode, EveryByteBackUnderEachPrefixing)
{
    const std::string bytes = testbytes();
    const std::string in = tempfile(bytes);
    for (const auto &p : choices) {
        for (const auto &z : sizes) {
            SCOPED_TRACE(std::string(p.name) + " spsiz " + std::to_string(z.spsiz));
            xfer_reset();
            binary = 1;
            apply(p);
            usesize(z);
            int e = capacity(spsiz);
            ASSERT_EQ(zopeni(ZXINFN, in.c_str()), 1);
            getstate = 1;
            shiftstate = 0;
            std::vector<std::string> pkts;
            int n;
            while ((n = getpkt(spsiz, 1)) > 0) {
                ASSERT_EQ(n, encsize);
                pkts.emplace_back(encdata, (size_t)n);
            }
            zclosefn(ZXINFN);
            ASSERT_FALSE(pkts.empty());
            for (size_t i = 0; i < pkts.size(); i++) {
                EXPECT_LE((int)pkts[i].size(), e) << "packet " << i;
                if (i + 1 < pkts.size()) {
                    EXPECT_GE((int)pkts[i].size(), e - 11) << "packet " << i << " not filled";
                }
            }
            EXPECT_EQ(filechars, (int64_t)bytes.size());
            shiftstate = 0;
            dlepend = 0;
            sink.clear();
            for (const auto &pk : pkts)
                ASSERT_EQ(pktdecode(pk.c_str(), collect, 1), 0);
            EXPECT_TRUE(sink == bytes) << "decoded " << sink.size() << " of " << bytes.size();
        }
    }
}

// The received file is written through the file layer's buffer, byte for byte.
TEST_F(Encode, DecodedIntoTheReceivedFile)
{
    const std::string bytes = testbytes();
    const std::string in = tempfile(bytes);
    const std::string out = in + ".out";
    apply(choices[5]);
    ASSERT_EQ(zopeni(ZXINFN, in.c_str()), 1);
    getstate = 1;
    std::vector<std::string> pkts;
    int n;
    while ((n = getpkt(spsiz, 1)) > 0)
        pkts.emplace_back(encdata, (size_t)n);
    zclosefn(ZXINFN);
    ASSERT_EQ(zopeno(ZXOUTFN, out.c_str(), nullptr, nullptr), 1);
    shiftstate = 0;
    filechars = 0;
    for (const auto &pk : pkts)
        ASSERT_EQ(pktdecode(pk.c_str(), putfil, 1), 0);
    EXPECT_EQ(zclosefn(ZXOUTFN), 1);
    EXPECT_EQ(filechars, (int64_t)bytes.size());
    EXPECT_TRUE(readfile(out) == bytes);
}

// Into the file under every prefixing choice, at offsets that put single
// bytes and repeat runs across the edge of the 4096-byte output buffer: the
// file holds what the byte-at-a-time decoding gives.
TEST_F(Encode, FileMatchesTheGeneralDecodingAcrossBufferEdges)
{
    for (int lead : {0, 1, 4000, 4095}) {
        std::string bytes = std::string((size_t)lead, 'q') + testbytes();
        for (int k : {4096, 4097, 9000})
            bytes += std::string((size_t)k, (char)(k & 0xFF)) + "x";
        const std::string in = tempfile(bytes);
        const std::string out = in + ".out";
        for (const auto &p : choices) {
            SCOPED_TRACE(std::string(p.name) + " lead " + std::to_string(lead));
            xfer_reset();
            binary = 1;
            apply(p);
            spsiz = 9024;
            lpcapu = 1;
            ASSERT_EQ(zopeni(ZXINFN, in.c_str()), 1);
            getstate = 1;
            shiftstate = 0;
            std::vector<std::string> pkts;
            int n;
            while ((n = getpkt(spsiz, 1)) > 0)
                pkts.emplace_back(encdata, (size_t)n);
            zclosefn(ZXINFN);
            shiftstate = dlepend = 0;
            sink.clear();
            for (const auto &pk : pkts)
                ASSERT_EQ(pktdecode(pk.c_str(), collect, 1), 0);
            ASSERT_EQ(zopeno(ZXOUTFN, out.c_str(), nullptr, nullptr), 1);
            shiftstate = dlepend = 0;
            filechars = 0;
            for (const auto &pk : pkts)
                ASSERT_EQ(pktdecode(pk.c_str(), putfil, 1), 0);
            EXPECT_EQ(zclosefn(ZXOUTFN), 1);
            EXPECT_EQ(filechars, (int64_t)bytes.size());
            EXPECT_TRUE(sink == bytes);
            EXPECT_TRUE(readfile(out) == bytes);
        }
    }
}

struct enccase {
    const char *name;
    std::string in;
    int ebq, rpt, ls;
    std::string want;
};

TEST_F(Encode, KnownEncodings)
{
    const enccase cases[] = {
        {"run of 200", std::string(200, 'a'), 0, 1, 0, "~~a~~a~,a"},
        {"two equal bytes", "aa", 0, 1, 0, "aa"},
        {"three equal bytes", "aaa", 0, 1, 0, "~#a"},
        {"CR", "\r", 0, 0, 0, "#M"},
        {"the control prefix", "#", 0, 0, 0, "##"},
        {"DEL", "\x7f", 0, 0, 0, "#?"},
        {"8-bit CR", "\x8d", 1, 0, 0, "&#M"},
        {"8-bit CR bare", "\x8d", 0, 0, 0, "#\xcd"},
        {"prefixes in use are quoted", "&~", 1, 1, 0, "#&#~"},
        {"prefixes not in use are not", "&~", 0, 0, 0, "&~"},
        {"8-bit run starts a shift", "\xc1\xc2\xc3\xc4\xc5", 1, 0, 1, "#NABCDE"},
        {"8-bit byte before 7-bit ones is prefixed", "\xc1\xc2" "ABCD", 1, 0, 1, "&A&BABCD"},
        {"7-bit run ends the shift", "\xc1\xc2\xc3\xc4\xc5" "ABCDEFG", 1, 0, 1, "#NABCDE#OABCDEFG"},
        {"7-bit byte inside 8-bit text is prefixed", "\xc1\xc2\xc3\xc4\xc5" "A\xc6\xc7\xc8\xc9", 1, 0, 1,
         "#NABCDE&AFGHI"},
        {"shift characters in the data", "\x0e\x0f\x10", 1, 0, 1, "#P#N#P#O#P#P"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        xfer_reset();
        binary = 1;
        ebqflg = c.ebq;
        rptflg = c.rpt;
        lscapu = c.ls;
        auto pkts = encodemem(c.in);
        ASSERT_EQ(pkts.size(), 1u);
        EXPECT_EQ(pkts[0], c.want);
        shiftstate = 0;
        sink.clear();
        ASSERT_EQ(pktdecode(pkts[0].c_str(), collect, 1), 0);
        EXPECT_EQ(sink, c.in);
    }
}

// A character whose encoding does not fit moves to the next packet whole:
// the shift code with it, so the packet stays within what the peer takes.
TEST_F(Encode, LastCharacterMovesWhole)
{
    binary = 1;
    ebqflg = 1;
    lscapu = 1;
    spsiz = 20;   // capacity 14
    const int e = capacity(spsiz);
    // 13 plain bytes, then a run of 8-bit bytes: its SO and first byte (3
    // characters) would end at 16
    const std::string head = "abcdefghijklm";
    std::string in = head + std::string(8, '\xc1') + "yyyyyyyy";
    auto pkts = encodemem(in);
    ASSERT_GE(pkts.size(), 2u);
    EXPECT_EQ(pkts[0], head);
    EXPECT_EQ(pkts[1].substr(0, 3), "#NA");
    for (const auto &p : pkts)
        EXPECT_LE((int)p.size(), e);
    shiftstate = 0;
    sink.clear();
    for (const auto &p : pkts)
        pktdecode(p.c_str(), collect, 1);
    EXPECT_EQ(sink, in);

    // a doubled byte: only the copy that does not fit moves
    xfer_reset();
    binary = 1;
    rptflg = 1;
    spsiz = 20;
    pkts = encodemem(head + "\r\r");
    ASSERT_EQ(pkts.size(), 2u);
    EXPECT_EQ(pkts[0], head);
    EXPECT_EQ(pkts[1], "#M#M");
    pkts = encodemem(head.substr(1) + "\r\r");
    ASSERT_EQ(pkts.size(), 2u);
    EXPECT_EQ(pkts[0], head.substr(1) + "#M");
    EXPECT_EQ(pkts[1], "#M");
}

TEST_F(Encode, StringsFitOrSayTheyDoNot)
{
    EXPECT_EQ(encstr("hello.txt"), 0);
    EXPECT_STREQ(encdata, "hello.txt");
    EXPECT_EQ(encsize, 9);
    EXPECT_EQ(getstate, 1);
    EXPECT_EQ(encstr(nullptr), 0);
    EXPECT_EQ(encsize, 0);
    const int e = capacity(spsiz);
    std::string exact(e, 'a'), over(e + 1, 'b');
    EXPECT_EQ(encstr(exact.c_str()), 0);
    EXPECT_EQ(encsize, e);
    EXPECT_EQ(encstr(over.c_str()), -1);
    EXPECT_EQ(std::string(encdata), std::string(e, 'b'));
    // the last one only just fails: its encoding is two characters
    std::string ctl = std::string(e - 1, 'c') + "\r";
    EXPECT_EQ(encstr(ctl.c_str()), -1);
    EXPECT_EQ(encsize, e - 1);
}

TEST_F(Encode, DecodingStopsAtALonePrefix)
{
    ebqflg = 1;
    rptflg = 1;
    struct { const char *data; const char *want; } cases[] = {
        {"ab#\0Z", "ab"}, {"ab&\0Z", "ab"}, {"ab~\0Z", "ab"}, {"ab~%\0Z", "ab"}, {"ab&#\0Z", "ab"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.data);
        sink.clear();
        EXPECT_EQ(pktdecode(c.data, collect, 0), 0);
        EXPECT_EQ(sink, c.want);
    }
}

// A string decoded on its own (a file name, a reply) neither starts from nor
// leaves behind the shift state of the file data around it.
TEST_F(Encode, StringsKeepTheirOwnShiftState)
{
    binary = 1;
    ebqflg = 1;
    lscapu = 1;
    shiftstate = 1;
    sink.clear();
    ASSERT_EQ(pktdecode("#NABCDE", collect, 0), 0);
    EXPECT_EQ(sink, "\xc1\xc2\xc3\xc4\xc5");
    EXPECT_EQ(shiftstate, 1);
    shiftstate = 0;
    ASSERT_EQ(encstr("\xc1\xc2\xc3\xc4\xc5"), 0);
    EXPECT_STREQ(encdata, "#NABCDE");
    EXPECT_EQ(shiftstate, 0);
}

TEST_F(Encode, CancelledFileDropsItsData)
{
    const std::string out = scratch_dir() + "/x.out";
    ASSERT_EQ(zopeno(ZXOUTFN, out.c_str(), nullptr, nullptr), 1);
    cxseen = 1;
    EXPECT_EQ(pktdecode("abc", putfil, 1), 0);
    cxseen = 0;
    EXPECT_EQ(pktdecode("de", putfil, 1), 0);
    zclosefn(ZXOUTFN);
    EXPECT_EQ(readfile(out), "de");
}

TEST_F(Encode, ServerBufferRefusesWhatDoesNotFit)
{
    std::string big((size_t)srvbufsiz + 10, 'q');
    srvptr = srvbuf;
    EXPECT_EQ(pktdecode("get a.txt", srvputc, 0), 0);
    EXPECT_STREQ(srvbuf, "get a.txt");
    srvptr = srvbuf;
    EXPECT_EQ(pktdecode(big.c_str(), srvputc, 0), -1);
    EXPECT_EQ(strlen(srvbuf), (size_t)srvbufsiz - 1);
}

// With 32 slots a slot holds just one packet of the length in use: an
// encoding that does not fit must not spill into the next slot's packet.
TEST_F(Encode, NeverWritesPastTheSlot)
{
    binary = 1;
    ebqflg = rptflg = lscapu = lpcapu = 1;
    ASSERT_EQ(window(32), 0);
    spsiz = adjpkl(9024, 32, bigsbsiz);
    const int e = capacity(spsiz);
    ASSERT_EQ(getsbuf(1), 1);
    ASSERT_EQ(s_pkt[0].bf_len, spsiz + 6);
    memset(s_pkt[1].bf_adr, 'Z', 8);
    std::string in;
    for (int i = 0; i < e - 1; i++)
        in += (char)('a' + i % 26);
    in += "\x8e\x8e" "abcdefgh";
    memsrc = 1;
    memptr = in.c_str();
    getstate = 1;
    EXPECT_EQ(getpkt(spsiz, 1), e - 1);
    EXPECT_EQ(std::string(s_pkt[1].bf_adr, 8), std::string(8, 'Z'));
    EXPECT_EQ(getpkt(spsiz, 1), 18);
    EXPECT_STREQ(encdata, "#P&#N#P&#Nabcdefgh");
    memsrc = 0;
}

static int sameback(int c)
{
    return c;
}

// The bulk path reads the file buffer in place and copies whole encodings; a
// translation that changes nothing takes the general way. Both must give the
// same packets, across buffer refills, runs cut at packet ends and text line ends.
TEST_F(Encode, BulkPathMatchesTheGeneralOne)
{
    std::string bytes;
    for (int k = 0; k < 5; k++)
        bytes += testbytes() + std::string(4093 + (size_t)k, k & 1 ? '\n' : '\0') + "\r\n\n#~&";
    const std::string in = tempfile(bytes);
    for (const auto &p : choices) {
        if (p.ls)
            continue;   // a locking shift always takes the general way
        for (const auto &z : sizes) {
            for (int text : {0, 1}) {
                SCOPED_TRACE(std::string(p.name) + " spsiz " + std::to_string(z.spsiz) +
                             (text ? " text" : " binary"));
                std::vector<std::string> got[2];
                int64_t chars[2], reps[2];
                for (int general : {0, 1}) {
                    xfer_reset();
                    binary = text ? 0 : 1;
                    apply(p);
                    usesize(z);
                    sndxfn = general ? sameback : nullptr;
                    ASSERT_EQ(zopeni(ZXINFN, in.c_str()), 1);
                    getstate = 1;
                    reptotal = 0;
                    int n;
                    while ((n = getpkt(spsiz, general)) > 0)
                        got[general].emplace_back(encdata, (size_t)n);
                    zclosefn(ZXINFN);
                    sndxfn = nullptr;
                    chars[general] = filechars;
                    reps[general] = reptotal;
                }
                ASSERT_EQ(got[0].size(), got[1].size());
                for (size_t i = 0; i < got[0].size(); i++)
                    ASSERT_EQ(got[0][i], got[1][i]) << "packet " << i;
                EXPECT_EQ(chars[0], chars[1]);
                EXPECT_EQ(reps[0], reps[1]);
            }
        }
    }
}

// Lines of words holding the prefix characters and doubled letters, of every
// length from empty to longer than a sixteen-byte stretch, so that line ends
// fall at every place of a buffer refill and of a packet.
static std::string wordlines(size_t n, unsigned seed)
{
    static const char letters[] = "abcdefghij klmnop #~& QRSTUV 0123 .,;";
    std::string s;
    unsigned x = seed;
    while (s.size() < n) {
        x = x * 1103515245u + 12345u;
        size_t len = (x >> 16) % 90;
        for (size_t i = 0; i < len; i++) {
            x = x * 1103515245u + 12345u;
            s += letters[(x >> 16) % (sizeof letters - 1)];
        }
        s += '\n';
    }
    return s;
}

// Runs of every length up to past the repeat limit, of plain bytes, prefix
// characters, controls and 8-bit bytes, each next to a different byte, so
// that runs start and end at every place of a sixteen-byte stretch and a
// packet, and some cross a packet's end.
static std::string runs(unsigned seed)
{
    static const int fill[] = {'a', '#', '~', '&', 0, '\n', '\r', 0x80, 0xA3, 0xFE, 0xFF, ' '};
    std::string s;
    unsigned x = seed;
    for (int len = 1; len <= 200; len++) {
        x = x * 1103515245u + 12345u;
        s += std::string((size_t)len, (char)fill[(x >> 16) % std::size(fill)]);
        s += (char)('A' + len % 26);
    }
    return s;
}

// Text is read as it is kept and each LF sent as CR LF: line ends of every
// kind (LF, CR LF and CR CR LF already in the file, runs of CR before an LF,
// runs of LF) after every length of plain text, so each falls at each place
// of a sixteen-byte stretch, and runs of CR around the repeat limit.
static std::string lineends()
{
    static const char *const ends[] = {"\n", "\r\n", "\r\r\n", "\n\n", "\n\r", "\r\n\r\n", "\r\r\r\n", "\n\n\n"};
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJ";
    std::string s;
    for (size_t at = 0; at < 40; at++)
        for (const char *e : ends)
            s += std::string(letters, at) + e;
    for (size_t k : {1, 2, 3, 15, 16, 17, 92, 93, 94, 95, 96, 200}) {
        s += std::string(k, '\r') + "\n" + letters;
        s += std::string(k, '\n') + letters;
        s += std::string(k, '\r') + letters;
    }
    return s;
}

static std::string randomfill(size_t n, unsigned seed)
{
    std::string s;
    unsigned x = seed;
    for (size_t i = 0; i < n; i++) {
        x = x * 1103515245u + 12345u;
        s += (char)(x >> 16);
    }
    return s;
}

// The packets of the file at path under the settings in force, through the
// bulk path or (general) one byte at a time, with the counts they leave (the
// bytes read after each packet, which the progress display shows).
struct encoded {
    std::vector<std::string> pkts;
    std::vector<int64_t> readby;
    int64_t chars, reps;
};

static encoded encodefile(const std::string &path, int general, csfunc xlate = nullptr)
{
    encoded r;
    encgeneral = general;
    sndxfn = xlate;
    if (zopeni(ZXINFN, path.c_str()) != 1) {
        ADD_FAILURE() << "cannot open " << path;
        encgeneral = 0;
        return r;
    }
    getstate = 1;
    reptotal = 0;
    int n;
    while ((n = getpkt(spsiz, 1)) > 0) {
        r.pkts.emplace_back(encdata, (size_t)n);
        r.readby.push_back(filechars);
    }
    zclosefn(ZXINFN);
    encgeneral = 0;
    sndxfn = nullptr;
    r.chars = filechars;
    r.reps = reptotal;
    return r;
}

// A byte translation (each control's low bit flipped, so CR and LF become
// other controls) that the bulk path takes as a table.
static int swapctl(int c)
{
    return c < 32 ? c ^ 1 : c;
}

// The sixteen-byte scan classes bytes by their value and stops at each
// repeat; the packets it gives must be those of the byte-at-a-time way for
// every prefixing it takes, every packet length, text and binary files, and
// contents and lengths that put each kind of byte at each edge.
TEST_F(Encode, BulkPathMatchesByteAtATime)
{
    struct content {
        const char *name;
        std::string bytes;
    };
    std::vector<content> contents = {
        {"mixed", testbytes()},
        {"random", randomfill(30000, 3)},
        {"lines", wordlines(30000, 5)},
        {"runs", runs(9)},
        {"every byte", [] {
             std::string s;
             for (int k = 1; k <= 3; k++)
                 for (int c = 0; c < 256; c++)
                     s += std::string((size_t)k, (char)c) + (char)(255 - c);
             return s;
         }()},
    };
    // short files and files ending at and around a buffer's end
    const std::string head = testbytes() + randomfill(9000, 11);
    for (size_t len : {0, 1, 2, 15, 16, 17, 31, 32, 33, 47, 48, 49, 4095, 4096, 4097, 8191, 8192, 8193})
        contents.push_back({"mixed, first bytes", head.substr(0, len)});
    // files starting with a line end, and line ends at a buffer's end and
    // across it (a CR the last byte of one buffer, its LF the first of the next)
    const std::string ends = lineends();
    contents.push_back({"line ends", ends});
    for (const char *start : {"\n", "\n\n", "\r\n", "\r\r\n"})
        contents.push_back({"starting with a line end", start + wordlines(5000, 13)});
    for (size_t at : {15, 16, 4094, 4095, 4096, 8191})
        for (const char *end : {"\n", "\r\n", "\r\r\n", "\n\n"})
            contents.push_back({"line end at a buffer's edge", randomfill(at, 17) + end + ends});
    for (const auto &c : contents) {
        const std::string in = tempfile(c.bytes);
        for (const auto &p : choices) {
            if (p.ls)
                continue;   // a locking shift always takes the general way
            for (const auto &z : sizes) {
                // text also through a translation table that moves CR and LF,
                // so the line end must be made before the table is applied
                for (int mode : {0, 1, 2}) {
                    SCOPED_TRACE(std::string(c.name) + " (" + std::to_string(c.bytes.size()) + " bytes), " + p.name +
                                 ", spsiz " + std::to_string(z.spsiz) +
                                 (mode == 0 ? ", binary" : mode == 1 ? ", text" : ", text translated"));
                    xfer_reset();
                    binary = mode ? 0 : 1;
                    apply(p);
                    usesize(z);
                    csfunc xl = mode == 2 ? swapctl : nullptr;
                    const encoded bulk = encodefile(in, 0, xl);
                    const encoded each = encodefile(in, 1, xl);
                    ASSERT_EQ(bulk.pkts.size(), each.pkts.size());
                    for (size_t i = 0; i < bulk.pkts.size(); i++)
                        ASSERT_EQ(bulk.pkts[i], each.pkts[i]) << "packet " << i;
                    EXPECT_EQ(bulk.readby, each.readby);
                    EXPECT_EQ(bulk.chars, each.chars);
                    EXPECT_EQ(bulk.reps, each.reps);
                }
            }
        }
    }
}

// The bulk path stores four bytes at a time and a line end made CR LF takes
// four: nothing may land past the data field's capacity, for binary bytes and
// for text dense in line ends, at packet lengths that put the capacity at
// each place of a sixteen-byte step's output, up to the longest that a
// 32-slot window holds (where the next slot starts just after).
TEST_F(Encode, BulkPathNeverWritesPastTheCapacity)
{
    struct filecase {
        const char *name;
        int text;
        std::string bytes;
    };
    const filecase files[] = {
        {"random, binary", 0, randomfill(20000, 21)},
        {"8-bit controls, binary", 0, [] {
             std::string s;
             for (int i = 0; i < 20000; i++)
                 s += (char)(0x80 + i % 32);
             return s;
         }()},
        {"every line empty", 1, std::string(20000, '\n')},
        {"short lines", 1, [] {
             std::string s;
             for (int i = 0; i < 10000; i++)
                 s += i % 3 ? "a\n" : "b\r\n";
             return s;
         }()},
        {"lines of words", 1, wordlines(20000, 23)},
    };
    ebqflg = rptflg = lpcapu = 1;
    ASSERT_EQ(window(32), 0);
    const int longest = adjpkl(9024, 32, bigsbsiz);
    ASSERT_EQ(getsbuf(1), 1);
    for (const auto &f : files) {
        const std::string in = tempfile(f.bytes);
        for (int len = longest - 80; len <= longest; len++) {
            SCOPED_TRACE(std::string(f.name) + ", packet length " + std::to_string(len));
            binary = f.text ? 0 : 1;
            spsiz = len;
            const int e = capacity(spsiz);
            // past the capacity, and never past the next slot's first bytes
            char *const past = encdata + e + 1;
            const size_t guard = std::min<size_t>(16, (size_t)(s_pkt[1].bf_adr + 8 - past));
            ASSERT_EQ(zopeni(ZXINFN, in.c_str()), 1);
            getstate = 1;
            int n, pkts = 0;
            do {
                memset(past, 'Z', guard);
                n = getpkt(spsiz, 1);
                ASSERT_LE(n, e);
                ASSERT_EQ(std::string(past, guard), std::string(guard, 'Z')) << "packet " << pkts;
                pkts++;
            } while (n > 0);
            zclosefn(ZXINFN);
        }
    }
}

// A text file cut short (one packet sent, then closed) leaves nothing of its
// way of reading behind: the next file read by another reader is in
// transfer form.
TEST_F(Encode, NextReaderAfterACutTextFileGetsLineEnds)
{
    binary = 0;
    rptflg = 1;
    const std::string first = tempfile(wordlines(20000, 29));
    ASSERT_EQ(zopeni(ZXINFN, first.c_str()), 1);
    getstate = 1;
    ASSERT_GT(getpkt(spsiz, 1), 0);
    zclosefn(ZXINFN);
    const std::string second = scratch_dir() + "/second.txt";
    ASSERT_TRUE(writefile(second, "one\ntwo\n\n"));
    ASSERT_EQ(zopeni(ZXINFN, second.c_str()), 1);
    std::string got;
    int c;
    while (zgetc(ZXINFN, &c) >= 0)
        got += (char)c;
    zclosefn(ZXINFN);
    EXPECT_EQ(got, "one\r\ntwo\r\n\r\n");
}

// Data fields as any peer may send them (prefixes in every place, lone
// prefixes, repeats of odd counts, bare controls and 8-bit bytes, CR and LF
// at packet and buffer edges) decoded into the file, against the same fields
// decoded a character at a time to a function, under each setting the
// file's fast path takes: the file must hold exactly that, with CR LF made LF
// in text mode.
TEST_F(Encode, FileDecodingMatchesTheCharacterAtATimeOne)
{
    struct setting {
        const char *name;
        int qctl, ebq, rpt, ls, text, xlate, mask;
    };
    static const setting settings[] = {
        {"8-bit, repeats", '#', 0, '~', 0, 0, 0, 0xFF},
        {"8th-bit, repeats", '#', '&', '~', 0, 0, 0, 0xFF},
        {"8th-bit, no repeats", '#', '&', 0, 0, 0, 0, 0xFF},
        {"other prefix characters", '!', '`', '*', 0, 0, 0, 0xFF},
        {"seven-bit file bytes", '#', '&', '~', 0, 0, 0, 0x7F},
        {"text", '#', 0, '~', 0, 1, 0, 0xFF},
        {"text, 8th-bit", '#', '&', '~', 0, 1, 0, 0xFF},
        {"text, translated", '#', '&', '~', 0, 1, 1, 0xFF},
        {"text, locking shifts", '#', '&', '~', 1, 1, 0, 0xFF},
    };
    for (const auto &set : settings) {
        SCOPED_TRACE(set.name);
        // fields of many lengths, from an alphabet heavy in prefixes and line ends
        const std::string q = std::string(1, (char)set.qctl) + (set.ebq ? std::string(1, (char)set.ebq) : "") +
                              (set.rpt ? std::string(1, (char)set.rpt) : "");
        const std::string alpha = q + q + q + "MJMJ\r\n\r\nAa ?_`~&#" + "\x01\x1f\x7f\x80\x8d\xff";
        std::vector<std::string> fields;
        unsigned x = 99;
        auto next = [&x]() { return (x = x * 1103515245u + 12345u) >> 16; };
        for (int len : {1, 2, 3, 15, 16, 17, 18, 31, 32, 33, 90, 94, 1000, 4095, 4096, 4097, 9000}) {
            for (int rep = 0; rep < 6; rep++) {
                std::string f;
                for (int i = 0; i < len; i++) {
                    unsigned r = next();
                    f += r % 4 ? alpha[(r >> 2) % alpha.size()] : (char)(1 + (r >> 2) % 255);
                }
                // long plain stretches as in text, with a CR or a prefix at their edges
                if (rep == 5)
                    f = std::string((size_t)len, 'w') + q + "M";
                fields.push_back(f);
            }
        }
        // a line end cut between fields, with the LF as a character, as a
        // repeat, after a repeat of none, or not there; the last CR ends the file
        const std::string c(1, (char)set.qctl), r(1, (char)(set.rpt ? set.rpt : 'r'));
        for (const std::string &f : {c + "M", c + "Jx" + c + "M", r + "#" + c + "J" + c + "M", r + " Z" + c + "J",
                                     "y" + c + "M", c + "M" + c + "J" + c + "M", std::string("\r"), "\nz" + c + "M"})
            fields.push_back(f);
        std::string general;
        for (int tofile : {0, 1}) {
            xfer_reset();
            binary = set.text ? 0 : 1;
            ctlq = myctlq = set.qctl;
            ebqflg = set.ebq != 0;
            ebq = set.ebq ? set.ebq : '&';
            rptflg = set.rpt != 0;
            rptq = set.rpt ? set.rpt : '~';
            lscapu = set.ls;
            fmask = set.mask;
            if (set.xlate) {
                tcharset = XCS_LATIN1;
                fcharset = FCS_CP850;
                rcvxfn = rcvxlat[XCS_LATIN1][FCS_CP850];
                ASSERT_NE(rcvxfn, nullptr);
            }
            const std::string out = scratch_dir() + "/fields.out";
            if (tofile) {
                ASSERT_EQ(zopeno(ZXOUTFN, out.c_str(), nullptr, nullptr), 1);
            }
            shiftstate = dlepend = 0;
            filechars = 0;
            sink.clear();
            for (const auto &f : fields)
                ASSERT_EQ(pktdecode(f.c_str(), tofile ? putfil : collect, 1), 0);
            if (!tofile) {
                general = sink;
                continue;
            }
            EXPECT_EQ(zclosefn(ZXOUTFN), 1);
            EXPECT_EQ(filechars, (int64_t)general.size());
            std::string want;
            for (size_t i = 0; i < general.size(); i++) {
                if (!set.text || general[i] != '\r' || i + 1 == general.size() || general[i + 1] != '\n')
                    want += general[i];
            }
            const std::string got = readfile(out);
            size_t d = 0;
            while (d < got.size() && d < want.size() && got[d] == want[d])
                d++;
            EXPECT_TRUE(got == want) << "file " << got.size() << " bytes, wanted " << want.size()
                                     << ", first difference at " << d;
        }
    }
}
