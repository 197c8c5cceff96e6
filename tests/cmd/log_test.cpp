// The debug and transaction record writers, byte for byte: every format
// code, the texts that are too long, the character forms of code 0, and a
// log that is switched off by a failed write.
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "cmd/log.h"
#include "harness/fileio.h"
#include "harness/pty.h"
#include "sys/files/files.h"

namespace {


struct Rec {
    int code;
    const char *s1;
    const char *s2;
    int64_t n;
    const char *want;
};

// Runs one writer over a fresh file and returns what reached it.
template <typename Writer>
std::string written(int fn, int *flag, Writer w)
{
    std::string path = scratch_dir() + "/log";
    EXPECT_EQ(zopeno(fn, path.c_str(), nullptr, nullptr), 1);
    *flag = 1;
    w();
    *flag = 0;
    EXPECT_EQ(zclosefn(fn), 1);
    return readfile(path);
}

// Catches records formatted with the wrong punctuation, the wrong character
// form for control and 8-bit numbers, or numbers cut to 32 bits.
TEST(DebugLog, RecordsByFormatCode)
{
    const Rec cases[] = {
        {F000, "x", "y", 13, "xy:^M\n"},
        {F000, "x", "y", 200, "xy:~H\n"},
        {F000, "x", "y", 65, "xy:A\n"},
        {F000, "x", "y", 300, "xy:300\n"},
        {F000, "x", "y", 0, "xy:^@\n"},
        {F000, "x", "y", 31, "xy:^_\n"},
        {F000, "x", "y", 32, "xy: \n"},
        {F000, "x", "y", 126, "xy:~\n"},
        {F000, "x", "y", 127, "xy:^?\n"},
        {F000, "x", "y", 128, "xy:~^@\n"},
        {F000, "x", "y", 159, "xy:~^_\n"},
        {F000, "x", "y", 160, "xy:~ \n"},
        {F000, "x", "y", 255, "xy:~\x7f\n"},
        {F000, "x", "y", 256, "xy:256\n"},
        {F000, "x", "y", -1, "xy:-1\n"},
        {F001, "a", "b", 42, "=42\n"},
        {F010, "a", "b", 42, "[b]\n"},
        {F011, "a", "b", -7, "[b]=-7\n"},
        {F100, "alone", "b", 42, "alone\n"},
        {F101, "spsiz", "", 90, "spsiz=90\n"},
        {F110, "a", "b", 42, "a[b]\n"},
        {F111, "a", "b", 9223372036854775807LL, "a[b]=9223372036854775807\n"},
        {F111, "a", "b", INT64_MIN, "a[b]=-9223372036854775808\n"},
        {8, "a", "b", 1, "\n?Invalid format for debug() - 8\n"},
        {-1, "a", "b", 1, "\n?Invalid format for debug() - -1\n"},
        {F110, nullptr, nullptr, 0, "(NULL)[(NULL)]\n"},
    };
    for (const Rec &c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " n " << c.n);
        EXPECT_EQ(written(ZDEBUGFN, &debuglogon, [&] { debug(c.code, c.s1, c.s2, c.n); }),
                  c.want);
    }
}

// Catches the length limits applied at the wrong place, and a long text
// that overruns the record buffer instead of being replaced.
TEST(DebugLog, TextsTooLongAreReplaced)
{
    std::string t100(100, 'a'), t101(101, 'a'), t2198(2198, 'b'), t2199(2199, 'b');
    struct {
        const std::string *s1, *s2;
        std::string want;
    } cases[] = {
        {&t100, &t2198, t100 + "[" + t2198 + "]=-9223372036854775807\n"},
        {&t101, &t2198, "(string too long)[" + t2198 + "]=-9223372036854775807\n"},
        {&t100, &t2199, t100 + "[(string too long)]=-9223372036854775807\n"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.s1->size() << " " << c.s2->size());
        EXPECT_EQ(written(ZDEBUGFN, &debuglogon,
                          [&] { debug(F111, c.s1->c_str(), c.s2->c_str(), -INT64_MAX); }),
                  c.want);
    }
}

// Catches transaction lines with the wrong separators, a text 2 that keeps
// its line end, and limits checked against the wrong lengths.
TEST(TransactionLog, LinesByFormatCode)
{
    std::string t285(285, 'a'), t286(286, 'a'), t290(290, 'a'), t294(294, 'b'), t295(295, 'b');
    struct {
        int code;
        std::string s1, s2;
        int64_t n;
        std::string want;
    } cases[] = {
        {F000, "Files", "sent", 5, "Files 5 sent\n"},
        {F001, "a", "b", 7, " 7\n"},
        {F010, "a", "name.txt\n", 0, "[name.txt]\n"},
        {F010, "a", "dos.txt\r\n", 0, "[dos.txt]\n"},
        {F011, "a", "x", 9, "[x] 9\n"},
        {F100, "Transaction begins", "b", 0, "Transaction begins\n"},
        {F101, "Files", "", 3, "Files: 3\n"},
        {F110, "Sending", "a.txt\n", 0, "Sending a.txt\n"},
        {F111, "Sending", "a.txt", 1234, "Sending a.txt: 1234\n"},
        {F111, "Sending", t290, 1234, "?String too long\n"},
        {F111, "Sending", "x", 9223372036854775807LL, "Sending x: 9223372036854775807\n"},
        {F000, t285, "", 1, t285 + " 1 \n"},
        {F000, t286, "", 1, "?T-Log string too long\n"},
        {F010, "", t294, 0, "[" + t294 + "]\n"},
        {F010, "", t295, 0, "?String too long\n"},
        {F011, "", t295, 0, "?String too long\n"},
        {F101, t285, "", 1, t285 + ": 1\n"},
        {F101, t286, "", 1, "?String too long\n"},
        {F110, t285, std::string(11, 'c'), 0, t285 + " " + std::string(11, 'c') + "\n"},
        {F110, t285, std::string(12, 'c'), 0, "?String too long\n"},
        {9, "a", "b", 4, "?Invalid format for tlog() - 4\n"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " " << c.s1.size() << "/"
                                        << c.s2.size());
        EXPECT_EQ(written(ZTLOGFN, &tralogon,
                          [&] { tlog(c.code, c.s1.c_str(), c.s2.c_str(), c.n); }),
                  c.want);
    }
}

// Catches a writer that goes on (or fails loudly) after its file is gone:
// the first failed write switches the log off.
TEST(LogWriters, AFailedWriteSwitchesTheLogOff)
{
    ASSERT_EQ(zisopen(ZDEBUGFN), 0);
    debuglogon = 1;
    debug(F110, "a", "b", 0);
    EXPECT_EQ(debuglogon, 0);
    ASSERT_EQ(zisopen(ZTLOGFN), 0);
    tralogon = 1;
    EXPECT_LT(tlog(F110, "a", "b", 0), 0);
    EXPECT_EQ(tralogon, 0);
}

// Catches a closed debug log that still allocates its record buffer.
TEST(LogWriters, ClosedDebugLogAllocatesNothing)
{
    debuglogon = 0;
    size_t before = mallinfo2().uordblks;
    for (int i = 0; i < 100; i++)
        debug(F111, "closed", "log", i);
    EXPECT_EQ(mallinfo2().uordblks, before);
    EXPECT_EQ(tlog(F111, "closed", "log", 1), 0);
}

}  // namespace
