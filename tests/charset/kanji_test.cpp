// The Japanese conversions between JIS7, Shift-JIS, EUC and DEC Kanji
// files and the EUC transfer set, in both directions. Catches a wrong row
// or cell in the Shift-JIS arithmetic, a shift sequence missing or doubled,
// and a byte lost or turned into the end of the file when a pair is
// invalid or cut short.
#include <gtest/gtest.h>

#include <string>

#include "charset/kanji.h"
#include "charset/xlat.h"
#include "cmd/settings.h"

namespace {

// The callbacks have no context argument, so the bytes they read and write, and the faults they
// act out, are kept in these globals; toeuc and fromeuc set their own side anew for each
// conversion.
std::string src;
size_t srcpos;
int srcend = -1;      // what the getter gives at the end
std::string dst;
int failafter = -1;   // the putter fails after this many bytes

// The cast keeps a byte such as 0xFF at 255; as a signed char it would come out as -1 and look
// like the end. Once the source is used up, each further call gives srcend again.
int getter()
{
    return srcpos < src.size() ? (unsigned char)src[srcpos++] : srcend;
}

// The count is taken from dst, so dst must be cleared before failafter is set. With failafter at
// 2, two bytes are stored and the third is refused.
int putter(int c)
{
    if (failafter >= 0 && (int)dst.size() >= failafter)
        return -1;
    dst += (char)c;
    return 0;
}

struct kanjifix : testing::Test {
    // Taken when the fixture is built, which gtest does anew for each test, so a test may leave
    // fcharset at any set.
    int saved = fcharset;
    void TearDown() override { fcharset = saved; }

    // The file's bytes as EUC, with the getter's end value as the last.
    std::string toeuc(int set, const std::string &file, int *last = nullptr)
    {
        fcharset = set;
        src = file;
        srcpos = 0;
        kanjigetinit();
        std::string out;
        // The bound turns a converter that never reports the end into a failure instead of a hang.
        // The longest input here, in RoundTrips, gives 17800 bytes of EUC.
        for (int i = 0; i < 100000; i++) {
            int c = kanjigetc(getter);
            if (c < 0) {
                if (last)
                    *last = c;
                return out;
            }
            // Checked before the cast to char, which would cut a value above 0xFF down to a
            // plausible byte.
            if (c > 0xFF) {
                ADD_FAILURE() << "byte out of range " << c;
                return out;
            }
            out += (char)c;
        }
        ADD_FAILURE() << "no end";
        return out;
    }

    std::string fromeuc(int set, const std::string &euc, bool end = true)
    {
        fcharset = set;
        dst.clear();
        failafter = -1;
        kanjiputinit();
        // The unsigned loop variable hands bytes from 0x80 up to kanjiputc as positive numbers.
        for (unsigned char c : euc)
            EXPECT_EQ(kanjiputc(c, putter), 0);
        // A lead byte cannot be written until its second byte is known, so one that closes the
        // text comes out only here.
        if (end) {
            EXPECT_EQ(kanjiputend(putter), 0);
        }
        return dst;
    }
};

// A list of numbers keeps neighbours apart: in a string literal the 'A' after \xB1 would be read
// as a further hex digit.
std::string b(std::initializer_list<int> bytes)
{
    std::string s;
    for (int c : bytes)
        s += (char)c;
    return s;
}

const int ESC = 0x1B, SO = 0x0E, SI = 0x0F;

struct getcase {
    const char *what;
    int set;
    std::string file, euc;
};

}

TEST_F(kanjifix, FileIntoEuc)
{
    // The first case by hand: lead 0x88 is seven above 0x81 and each lead covers two rows, so its
    // rows are 0x2F and 0x30. Trails from 0x9F up take the higher row, and 0x9F - 0x7E is cell
    // 0x21. Adding 0x80 to both gives 0xB0 0xA1. With trail 0x40 the row is 0x2F and the cell 0x40
    // - 0x1F, again 0x21, hence 0xAF 0xA1.
    const getcase cases[] = {
        {"first level-1 kanji", FCS_SJIS, b({0x88, 0x9F}), b({0xB0, 0xA1})},
        {"even row", FCS_SJIS, b({0x88, 0x40}), b({0xAF, 0xA1})},
        {"trail above DEL", FCS_SJIS, b({0x81, 0x80}), b({0xA1, 0xE0})},
        {"upper lead block", FCS_SJIS, b({0xE0, 0x40}), b({0xDF, 0xA1})},
        {"half-width katakana", FCS_SJIS, b({0xB1, 'A'}), b({0x8E, 0xB1, 'A'})},
        {"roman bytes pass", FCS_SJIS, "ab\r\n", "ab\r\n"},
        {"kanji shift", FCS_JIS7, b({ESC, '$', 'B', 0x30, 0x21, ESC, '(', 'B', 0x41}),
         b({0xB0, 0xA1, 0x41})},
        {"old kanji shift", FCS_JIS7, b({ESC, '$', '@', 0x30, 0x21, ESC, '(', 'J', 0x41}),
         b({0xB0, 0xA1, 0x41})},
        {"katakana shift", FCS_JIS7, b({SO, 0x31, SI}), b({0x8E, 0xB1})},
        {"controls pass in kanji", FCS_JIS7, b({ESC, '$', 'B', 0x30, 0x21, ' ', 0x30, 0x21, '\n'}),
         b({0xB0, 0xA1, ' ', 0xB0, 0xA1, '\n'})},
        {"escape escape dropped", FCS_JIS7, b({'a', ESC, ESC, 'b'}), "ab"},
        {"other escape sequence kept", FCS_JIS7, b({ESC, '(', 'I', 'x'}), b({ESC, '(', 'I', 'x'})},
        {"escape and one byte kept", FCS_JIS7, b({ESC, 'c', 'x'}), b({ESC, 'c', 'x'})},
        {"EUC as it is", FCS_EUC, b({0xB0, 0xA1, 0x8E, 0xB1}), b({0xB0, 0xA1, 0x8E, 0xB1})},
        {"DEC Kanji as it is", FCS_DECKANJI, b({0xB0, 0xA1}), b({0xB0, 0xA1})},
        // faults mended: nothing is lost, no byte ends the file early
        {"invalid trail", FCS_SJIS, b({0x88, 0x0A, 'x'}), b({0x88, 0x0A, 'x'})},
        {"trail DEL", FCS_SJIS, b({0x88, 0x7F}), b({0x88, 0x7F})},
        {"lead at the end", FCS_SJIS, b({'a', 0xE0}), b({'a', 0xE0})},
        {"lead before a lead", FCS_SJIS, b({0x88, 0x0A, 0x88, 0x9F}), b({0x88, 0x0A, 0xB0, 0xA1})},
        {"kanji cut by a line end", FCS_JIS7, b({ESC, '$', 'B', 0x30, '\n'}), b({0x30, '\n'})},
        {"kanji cut by the end", FCS_JIS7, b({ESC, '$', 'B', 0x30, 0x21, 0x30}),
         b({0xB0, 0xA1, 0x30})},
        {"escape at the end", FCS_JIS7, b({'a', ESC}), b({'a', ESC})},
        {"escape sequence cut by the end", FCS_JIS7, b({ESC, '$'}), b({ESC, '$'})},
    };
    for (const getcase &k : cases) {
        SCOPED_TRACE(k.what);
        // Zero is no end value, so it remains only if toeuc gave up without reaching the end.
        int last = 0;
        EXPECT_EQ(toeuc(k.set, k.file, &last), k.euc);
        EXPECT_EQ(last, -1);
    }
}

TEST_F(kanjifix, ReadErrorReturnedAfterTheBytesBefore)
{
    // A value other than -1 shows that the getter's own result is passed on. The input stops on a
    // lead byte, so the held 0x88 has to come out before the error does.
    srcend = -2;
    int last = 0;
    EXPECT_EQ(toeuc(FCS_SJIS, b({'a', 0x88}), &last), b({'a', 0x88}));
    EXPECT_EQ(last, -2);
    // Later tests expect -1 at the end, and toeuc does not reset this global.
    srcend = -1;
}

namespace {

struct putcase {
    const char *what;
    int set;
    std::string euc, file;
};

}

TEST_F(kanjifix, EucIntoFile)
{
    // Into JIS7 the high bit goes and a shift is written only where the kind of character changes.
    // In the last case 0xE0 is no half-width katakana, so 0x8E is kept alone and 0xE0 starts a new
    // pair with 0xA1, which is 0xE0 0x9F in Shift-JIS.
    const putcase cases[] = {
        {"kanji then roman into JIS7", FCS_JIS7, b({0xB0, 0xA1, 0x41}),
         b({ESC, '$', 'B', 0x30, 0x21, ESC, '(', 'J', 0x41})},
        {"kanji kanji: one shift", FCS_JIS7, b({0xB0, 0xA1, 0xB0, 0xA2}),
         b({ESC, '$', 'B', 0x30, 0x21, 0x30, 0x22})},
        {"katakana into JIS7", FCS_JIS7, b({0x8E, 0xB1, 'a'}), b({SO, 0x31, SI, 'a'})},
        {"kanji after katakana", FCS_JIS7, b({0x8E, 0xB1, 0xB0, 0xA1}),
         b({SO, 0x31, SI, ESC, '$', 'B', 0x30, 0x21})},
        {"katakana after kanji", FCS_JIS7, b({0xB0, 0xA1, 0x8E, 0xB1}),
         b({ESC, '$', 'B', 0x30, 0x21, ESC, '(', 'J', SO, 0x31})},
        {"no closing shift", FCS_JIS7, b({0xB0, 0xA1}), b({ESC, '$', 'B', 0x30, 0x21})},
        {"katakana into Shift-JIS", FCS_SJIS, b({0x8E, 0xB1}), b({0xB1})},
        {"kanji into Shift-JIS", FCS_SJIS, b({0xB0, 0xA1}), b({0x88, 0x9F})},
        {"odd row above DEL", FCS_SJIS, b({0xA1, 0xE0}), b({0x81, 0x80})},
        {"katakana into DEC Kanji", FCS_DECKANJI, b({0x8E, 0xB1}), b({0xB1})},
        {"kanji into DEC Kanji", FCS_DECKANJI, b({0xB0, 0xA1}), b({0xB0, 0xA1})},
        // faults mended: a lead without a second byte is kept
        {"lead before a line end", FCS_SJIS, b({0xB0, '\n'}), b({0xB0, '\n'})},
        {"lead at the end", FCS_SJIS, b({'a', 0xE0}), b({'a', 0xE0})},
        {"lead at the end of JIS7 kanji", FCS_JIS7, b({0xB0, 0xA1, 0xB0}),
         b({ESC, '$', 'B', 0x30, 0x21, ESC, '(', 'J', 0xB0})},
        {"katakana lead before kanji", FCS_SJIS, b({0x8E, 0xE0, 0xA1}), b({0x8E, 0xE0, 0x9F})},
    };
    for (const putcase &k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(fromeuc(k.set, k.euc), k.file);
    }
}

TEST_F(kanjifix, FailingWriterReported)
{
    fcharset = FCS_JIS7;
    dst.clear();
    failafter = 2;
    kanjiputinit();
    // The lead is only held, so nothing is written and nothing can fail yet. The second byte
    // brings out the three-byte shift, whose last byte the putter refuses.
    EXPECT_EQ(kanjiputc(0xB0, putter), 0);
    EXPECT_EQ(kanjiputc(0xA1, putter), -1);
    failafter = -1;
}

// Every JIS X 0208 character and every half-width katakana: Shift-JIS to
// EUC and back, and EUC to JIS7 and back.
TEST_F(kanjifix, RoundTrips)
{
    std::string sjis;
    for (int lead = 0x81; lead <= 0xEF; lead++) {
        // 0xA1 to 0xDF are single-byte katakana in Shift-JIS, so the leads come in two blocks, 31
        // and 16 long. With 188 trails each that makes 8836 pairs, the full 94 by 94 grid.
        if (lead > 0x9F && lead < 0xE0)
            continue;
        for (int trail = 0x40; trail <= 0xFC; trail++)
            if (trail != 0x7F)
                sjis += b({lead, trail});
    }
    for (int k = 0xA1; k <= 0xDF; k++)
        sjis += (char)k;
    sjis += "\r\n";
    std::string euc = toeuc(FCS_SJIS, sjis);
    // A pair passed through unconverted would also survive the way back, so the EUC itself is
    // checked: a trail such as 0x40 left in place fails here.
    for (size_t i = 0; i < euc.size(); i++)
        ASSERT_TRUE((unsigned char)euc[i] >= 0xA1 || (unsigned char)euc[i] == 0x8E ||
                    euc[i] == '\r' || euc[i] == '\n')
            << "byte " << i;
    // Compared inside EXPECT_TRUE so that a mismatch does not print both long strings.
    EXPECT_TRUE(fromeuc(FCS_SJIS, euc) == sjis);
    std::string jis = fromeuc(FCS_JIS7, euc);
    EXPECT_TRUE(toeuc(FCS_JIS7, jis) == euc);
}
