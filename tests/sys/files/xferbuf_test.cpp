// The 4096-byte transfer buffers of files 2 and 3, and text in transfer form.
#include <gtest/gtest.h>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include "cmd/settings.h"
#include "filetest.h"
#include "sys/files/files.h"

using TransferBuffers = FileLayer;

static std::string pattern(size_t n)
{
    std::string s(n, 0);
    for (size_t i = 0; i < n; i++)
        s[i] = (char)(i * 7 + i / 251);
    return s;
}

// Catches bytes lost or doubled at the buffer's edges, both ways.
TEST_F(TransferBuffers, BinaryBytesPassUnchangedAtEveryEdge)
{
    binary = 1;
    // the buffer's edges, and those of the stretches the file is read and written in
    for (size_t n : {0, 1, 4095, 4096, 4097, 8192, 12289, 65535, 65536, 65537, 200001}) {
        SCOPED_TRACE(n);
        std::string data = pattern(n);
        writefile("in.bin", data);
        ASSERT_EQ(zopeni(ZXINFN, "in.bin"), 1);
        EXPECT_TRUE(samebytes(drainfile2(), data));
        EXPECT_EQ(zinfill(), -1) << "end of file must stay the end";
        EXPECT_EQ(zclosefn(ZXINFN), 1);

        ASSERT_EQ(zopeno(ZXOUTFN, "out.bin", nullptr, nullptr), 1);
        ASSERT_EQ(feedfile3(data), 0);
        EXPECT_EQ(zclosefn(ZXOUTFN), 1);
        EXPECT_TRUE(samebytes(readfile("out.bin"), data));
    }
}

// Catches LF not sent as CR LF (or CR LF not stored as LF), also where a
// line end falls on a buffer's edge.
TEST_F(TransferBuffers, TextTravelsWithCrLf)
{
    binary = 0;
    struct {
        const char *name;
        std::string local;
        std::string wire;
    } cases[] = {
        {"plain lines", "a\nb\n", "a\r\nb\r\n"},
        {"no final line end", "a\nb", "a\r\nb"},
        {"lf on the edge", std::string(4095, 'x') + "\n" + "y\n", std::string(4095, 'x') + "\r\n" + "y\r\n"},
        {"lf after the edge", std::string(4096, 'x') + "\n", std::string(4096, 'x') + "\r\n"},
        {"cr of the file kept", "a\r\nb\r", "a\r\r\nb\r"},
        {"only line ends", std::string(5000, '\n'), [] {
             std::string s;
             for (int i = 0; i < 5000; i++)
                 s += "\r\n";
             return s;
         }()},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        writefile("in.txt", c.local);
        ASSERT_EQ(zopeni(ZXINFN, "in.txt"), 1);
        EXPECT_TRUE(samebytes(drainfile2(), c.wire));
        zclosefn(ZXINFN);

        ASSERT_EQ(zopeno(ZXOUTFN, "out.txt", nullptr, nullptr), 1);
        ASSERT_EQ(feedfile3(c.wire), 0);
        EXPECT_EQ(zclosefn(ZXOUTFN), 1);
        EXPECT_TRUE(samebytes(readfile("out.txt"), c.local));
    }
}

// Catches a line end lost, doubled or split wrongly where it falls at each
// place of a sixteen-byte step, of a buffer and of a stretch read.
TEST_F(TransferBuffers, TextLineEndsAtEveryPlace)
{
    binary = 0;
    std::string local, wire;
    for (int i = 0; local.size() < 140000; i++) {
        std::string line((size_t)(i * 7 % 41), (char)('a' + i % 26));
        local += line + "\n";
        wire += line + "\r\n";
    }
    writefile("in.txt", local);
    ASSERT_EQ(zopeni(ZXINFN, "in.txt"), 1);
    EXPECT_TRUE(samebytes(drainfile2(), wire));
    zclosefn(ZXINFN);
}

// Catches a CR LF split between two dumps of file 3 being kept as CR LF.
TEST_F(TransferBuffers, CrLfSplitAcrossDumps)
{
    binary = 0;
    std::string wire = std::string(4095, 'x') + "\r\n" + "z\r";
    ASSERT_EQ(zopeno(ZXOUTFN, "out.txt", nullptr, nullptr), 1);
    ASSERT_EQ(feedfile3(wire), 0);
    EXPECT_EQ(zclosefn(ZXOUTFN), 1);
    EXPECT_EQ(readfile("out.txt"), std::string(4095, 'x') + "\n" + "z\r");
}

// Catches a read error reported as the end of the file (a short file sent as complete).
TEST_F(TransferBuffers, ReadErrorIsNotEndOfFile)
{
    binary = 1;
    ASSERT_EQ(mkdir("adir", 0755), 0);
    ASSERT_EQ(zopeni(ZXINFN, "adir"), 1);
    EXPECT_EQ(zinfill(), -2);
}

// Catches a failed write of file 3 reported as success.
TEST_F(TransferBuffers, WriteFailureIsReported)
{
    binary = 1;
    ASSERT_EQ(zopeno(ZXOUTFN, "/dev/full", nullptr, nullptr), 1);
    EXPECT_EQ(feedfile3(pattern(4096)), -1);
    EXPECT_EQ(zoutcnt, 0);
    feedfile3("tail");
    EXPECT_EQ(zclosefn(ZXOUTFN), -1);
}

// Catches a failed write of a regular file reported as success: what is
// held back for a bigger write fails when it goes, at the latest at the close.
TEST_F(TransferBuffers, HeldWriteFailureIsReported)
{
    binary = 1;
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct sigaction ign = {}, was;
    ign.sa_handler = SIG_IGN;
    ASSERT_EQ(sigaction(SIGXFSZ, &ign, &was), 0);
    struct {
        const char *name;
        size_t limit, size;
        int fed, closed;     // what feeding and closing give
    } cases[] = {{"fails at the close", 1000, 4096, 0, -1}, {"fails on the way", 100000, 300000, -1, 1}};
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        struct rlimit lim = old;
        lim.rlim_cur = c.limit;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lim), 0);
        ASSERT_EQ(zopeno(ZXOUTFN, "out.bin", nullptr, nullptr), 1);
        int fed = feedfile3(pattern(c.size));
        int closed = zclosefn(ZXOUTFN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
        EXPECT_EQ(fed, c.fed);
        EXPECT_EQ(closed, c.closed);
    }
    sigaction(SIGXFSZ, &was, nullptr);
}

// Catches bytes for the console or a pipe held back: a reader at the other
// end has each dump as it is made.
TEST_F(TransferBuffers, DumpToAPipeGoesOutAtOnce)
{
    binary = 1;
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    fflush(stdout);
    int saved = dup(1);
    ASSERT_GE(saved, 0);
    ASSERT_EQ(dup2(p[1], 1), 1);
    ASSERT_EQ(zopeno(1, "", nullptr, nullptr), 1);
    std::string data = pattern(4096);
    int fed = feedfile3(data);
    std::string got(4096, '\0');
    int flags = fcntl(p[0], F_GETFL);
    fcntl(p[0], F_SETFL, flags | O_NONBLOCK);
    ssize_t n = read(p[0], got.data(), got.size());
    zclosefn(ZXOUTFN);
    dup2(saved, 1);
    close(saved);
    close(p[0]);
    close(p[1]);
    EXPECT_EQ(fed, 0);
    ASSERT_EQ(n, 4096) << "nothing came before the close";
    EXPECT_TRUE(samebytes(got, data));
}

// Catches the protocol's one-byte push-back of file 2 being lost.
TEST_F(TransferBuffers, PushBackRereadsTheByte)
{
    binary = 1;
    writefile("in.bin", "abc");
    ASSERT_EQ(zopeni(ZXINFN, "in.bin"), 1);
    int c = (--zinleft < 0) ? zinfill() : *zinnext++;
    EXPECT_EQ(c, 'a');
    c = (--zinleft < 0) ? zinfill() : *zinnext++;
    EXPECT_EQ(c, 'b');
    zinnext--;
    zinleft++;
    EXPECT_EQ(drainfile2(), "bc");
}

// Catches zfseek leaving read-ahead bytes from before the new position.
TEST_F(TransferBuffers, SeekStartsReadingThere)
{
    binary = 1;
    std::string data = pattern(10000);
    writefile("in.bin", data);
    ASSERT_EQ(zopeni(ZXINFN, "in.bin"), 1);
    EXPECT_GE(zinfill(), 0);
    ASSERT_EQ(zfseek(6000), 0);
    EXPECT_TRUE(samebytes(drainfile2(), data.substr(6000)));
}

// Catches Ctrl-Z ending file 2, which is read in bytes, not as text lines.
TEST_F(TransferBuffers, CtrlZEndsOnlyTextLines)
{
    binary = 0;
    writefile("z.txt", "ab\x1a" "cd");
    ASSERT_EQ(zopeni(ZXINFN, "z.txt"), 1);
    ASSERT_EQ(zopeni(ZREADFN, "z.txt"), 1);
    std::string two, nine;
    int c;
    while (zgetc(ZXINFN, &c) >= 0)
        two.push_back((char)c);
    while (zgetc(ZREADFN, &c) == 0)
        nine.push_back((char)c);
    EXPECT_EQ(two, "ab\x1a" "cd");
    EXPECT_EQ(nine, "ab");
}
