/*
 * Feeds byte strings to the key decoder one byte at a time and compares the codes it gives with
 * expected lists. decode() runs a whole input through a new keydec and joins what the feeds and
 * the final flush return; the tests that care when codes come out, or about one long stream, drive
 * the decoder themselves. A keydec must be initialised before its first byte, and a flush stands
 * for the silence that ends an unfinished sequence. The keydec_fromuni hook belongs to no single
 * decoder, so the test that replaces it puts it back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"

// Feeds bytes one at a time, then (when the terminal would fall silent) flushes.
static std::vector<int> decode(const std::string &bytes, bool silence, int utf8 = 0)
{
    keydec d;
    keydec_init(&d, utf8);
    std::vector<int> got;
    // One call can give several codes: flushing "\033[1;5" gives five. The buffer is reused by the
    // next call, so the first n codes are copied out straight after each one.
    int codes[KEYDEC_MAX];
    // Unsigned, so that a byte such as 0xE9 goes in as 233 and not as a negative number where char
    // is signed.
    for (unsigned char b : bytes) {
        int n = keydec_feed(&d, b, codes);
        got.insert(got.end(), codes, codes + n);
    }
    // Without this flush a lone Esc would still be held in the decoder and missing from the
    // result.
    if (silence) {
        int n = keydec_flush(&d, codes);
        got.insert(got.end(), codes, codes + n);
    }
    return got;
}

// One input and the exact codes it must give; an empty list means the bytes are swallowed. bytes
// is a std::string so that it can hold a NUL, which the Ctrl-Space row builds by count because a
// literal would end at it.
struct keycase {
    const char *what;
    std::string bytes;
    std::vector<int> codes;
};

// Catches a wrong code for a key sequence, a sequence that leaks its bytes as
// typed characters, or a decoder that loses keys around a sequence.
TEST(KeyDecoder, XtermSequencesGiveTheKeyboardsCodes)
{
    // The number after the semicolon is one more than a sum of Shift 1, Alt 2, Ctrl 4 and Meta 8:
    // in "\033[1;6C", 6 - 1 = 5 = 1 + 4, so Ctrl-Shift-Right. An octal escape takes at most three
    // digits, so "\0331" is Esc and then the character 1. Terminal reports give nothing, while
    // most unknown sequences come back as their own bytes.
    const keycase cases[] = {
        {"plain letters", "ab", {'a', 'b'}},
        {"Enter is CR", "\r", {13}},
        {"Tab is the Tab key", "\t", {0x109}},
        {"Backspace sends DEL", "\177", {127}},
        {"Ctrl-A", "\001", {1}},
        {"Ctrl-Space sends NUL", std::string(1, '\0'), {0x220}},
        {"Up", "\033[A", {0x248}},
        {"Down", "\033[B", {0x250}},
        {"Right", "\033[C", {0x24D}},
        {"Left", "\033[D", {0x24B}},
        {"Up, application mode", "\033OA", {0x248}},
        {"Home", "\033[H", {0x247}},
        {"End", "\033[F", {0x24F}},
        {"Home, vt220", "\033[1~", {0x247}},
        {"End, vt220", "\033[4~", {0x24F}},
        {"Home, application mode", "\033OH", {0x247}},
        {"Insert", "\033[2~", {0x252}},
        {"Delete", "\033[3~", {0x253}},
        {"Page Up", "\033[5~", {0x249}},
        {"Page Down", "\033[6~", {0x251}},
        {"Shift-Up", "\033[1;2A", {0x348}},
        {"Shift-Delete", "\033[3;2~", {0x353}},
        {"Ctrl-Left", "\033[1;5D", {0x273}},
        {"Ctrl-Shift-Right", "\033[1;6C", {0x374}},
        {"Alt-Up", "\033[1;3A", {0x198}},
        {"Ctrl-Page Up", "\033[5;5~", {0x284}},
        {"Ctrl-Insert", "\033[2;5~", {0x292}},
        {"Shift-Insert", "\033[2;2~", {0x352}},
        {"Shift-Tab", "\033[Z", {0x10F}},
        {"F1", "\033OP", {0x13B}},
        {"F4", "\033OS", {0x13E}},
        {"F1, vt220", "\033[11~", {0x13B}},
        {"F5", "\033[15~", {0x13F}},
        {"F6", "\033[17~", {0x140}},
        {"F10", "\033[21~", {0x144}},
        {"F11", "\033[23~", {0x185}},
        {"F12", "\033[24~", {0x186}},
        {"Shift-F1", "\033[1;2P", {0x154}},
        {"Ctrl-F1", "\033[1;5P", {0x15E}},
        {"Alt-F1", "\033[1;3P", {0x168}},
        {"Ctrl-F12", "\033[24;5~", {0x18A}},
        {"Alt-F11", "\033[23;3~", {0x18B}},
        {"console F1", "\033[[A", {0x13B}},
        {"console F5", "\033[[E", {0x13F}},
        {"pad 5 without Num Lock", "\033[E", {0x14C}},
        {"pad 5, application keypad", "\033Ou", {0x235}},
        {"pad 0", "\033Op", {0x230}},
        {"pad Enter", "\033OM", {0x20D}},
        {"pad *", "\033Oj", {0x22A}},
        {"pad +", "\033Ok", {0x22B}},
        {"pad -", "\033Om", {0x22D}},
        {"pad .", "\033On", {0x22E}},
        {"pad /", "\033Oo", {0x22F}},
        {"Alt-x", "\033x", {0x12D}},
        {"Alt-X is Alt-x", "\033X", {0x12D}},
        {"Alt-q", "\033q", {0x110}},
        {"Alt-a", "\033a", {0x11E}},
        {"Alt-1", "\0331", {0x178}},
        {"Alt-0", "\0330", {0x181}},
        {"Alt-=", "\033=", {0x183}},
        {"Alt-minus", "\033-", {0x182}},
        {"Alt-.", "\033.", {0x134}},
        {"Alt-Backspace", "\033\177", {0x10E}},
        {"Alt-Enter", "\033\r", {0x11C}},
        {"Alt-Space has no code of its own", "\033 ", {27, ' '}},
        {"Esc then Ctrl-A", "\033\001", {27, 1}},
        {"keys around a sequence", "a\033[Ab", {'a', 0x248, 'b'}},
        {"two sequences back to back", "\033[A\033[B", {0x248, 0x250}},
        {"Esc, then a sequence", "\033\033[C", {27, 0x24D}},
        {"Esc twice, then a sequence", "\033\033\033[C", {27, 27, 0x24D}},
        {"console pad 5", "\033[G", {0x14C}},
        {"console Shift-F3 (F13)", "\033[25~", {0x156}},
        {"console Shift-F10 (F20)", "\033[34~", {0x15D}},
        {"Shift-F5", "\033[15;2~", {0x158}},
        {"Ctrl-F5", "\033[15;5~", {0x162}},
        {"Alt-F5", "\033[15;3~", {0x16C}},
        {"Meta-F5 is Alt-F5", "\033[15;9~", {0x16C}},
        {"Shift-F11", "\033[23;2~", {0x187}},
        {"Ctrl-Shift-Home", "\033[1;6H", {0x377}},
        {"Ctrl-End", "\033[1;5F", {0x275}},
        {"Shift-Page Down", "\033[6;2~", {0x351}},
        {"Ctrl-Delete", "\033[3;5~", {0x293}},
        {"old xterm Shift-F1", "\033O2P", {0x154}},
        {"Ctrl with pad Enter", "\033O5M", {0x20A}},
        {"Ctrl with pad 8", "\033O5x", {0x18D}},
        {"Alt with pad *", "\033O3j", {0x137}},
        {"SGR mouse report is swallowed", "\033[<0;10;5M", {}},
        {"old mouse report introducer is swallowed", "\033[M", {}},
        {"focus report is swallowed", "\033[I", {}},
        {"private reply is swallowed", "\033[?1;2c", {}},
        {"secondary attributes reply is swallowed", "\033[>0;95;0c", {}},
        {"status report is swallowed", "\033[0n", {}},
        {"cursor report is no key", "\033[12;40R", {}},
        {"a key the table lacks goes on as it came", "\033[99~",
         {27, '[', '9', '9', '~'}},
        {"so does a modified one", "\033[99;5~", {27, '[', '9', '9', ';', '5', '~'}},
        {"an unknown SS3 key", "\033Oz", {27, 'O', 'z'}},
        {"an unknown console key", "\033[[Z", {27, '[', '[', 'Z'}},
        {"cursor motion with a count goes on as it came", "\033[2A", {27, '[', '2', 'A'}},
        {"a broken sequence goes on as it was typed", "\033[1\rx",
         {27, '[', '1', 13, 'x'}},
        {"an overlong sequence is swallowed whole",
         "\033[" + std::string(100, '1') + "~z", {'z'}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Complete sequences are flushed too, so a decoder that still held something after the
        // last byte would add a code and fail the comparison.
        EXPECT_EQ(decode(c.bytes, true), c.codes);
    }
}

// Catches a lone Esc taken for the start of a sequence (the Esc key lost),
// or half a sequence turned into keys when the terminal falls silent.
TEST(KeyDecoder, SilenceEndsAnUnfinishedSequence)
{
    // Esc with just [ or O after it becomes one Alt key; anything longer comes back byte by byte.
    const keycase cases[] = {
        {"lone Esc", "\033", {27}},
        {"Esc [ alone is Alt-[", "\033[", {0x11A}},
        {"Esc O alone is Alt-o", "\033O", {0x118}},
        {"half a sequence goes on as it came", "\033[1;5", {27, '[', '1', ';', '5'}},
        {"half a console key goes on as it came", "\033[[", {27, '[', '['}},
        {"half a UTF-8 character gives nothing", "\xC3", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        keydec d;
        // UTF-8 mode is needed for the 0xC3 row: in 8-bit mode that byte is a character by itself
        // and would come out at once.
        keydec_init(&d, 1);
        int codes[KEYDEC_MAX];
        // Fed by hand rather than through decode(), which would hide a code that came out before
        // the silence.
        for (unsigned char b : c.bytes)
            EXPECT_EQ(keydec_feed(&d, b, codes), 0);
        // Holds for the half character as well, although its flush then gives no code.
        EXPECT_TRUE(keydec_pending(&d));
        int n = keydec_flush(&d, codes);
        EXPECT_EQ(std::vector<int>(codes, codes + n), c.codes);
        EXPECT_FALSE(keydec_pending(&d));
        // The decoder is back at the start: the next key comes through alone.
        EXPECT_EQ(keydec_feed(&d, 'z', codes), 1);
        // An Esc left over from the case before would have turned this into Alt-z.
        EXPECT_EQ(codes[0], 'z');
    }
}

// Catches UTF-8 passed through as several characters, or an 8-bit terminal's
// characters taken for UTF-8.
TEST(KeyDecoder, CharactersBeyondAscii)
{
    // The two bytes carry 0x03 and 0x29: 0x03 * 64 + 0x29 = 0xE9.
    EXPECT_EQ(decode("\xC3\xA9", true, 1), std::vector<int>({0xE9}));
    EXPECT_EQ(decode("\xE2\x82\xAC", true, 1), std::vector<int>({}));   // no code-page form
    // The unfinished character is dropped, but the byte that broke it off still counts as a key.
    EXPECT_EQ(decode("\xC3x", true, 1), std::vector<int>({'x'}));
    // Esc before a character beyond ASCII makes no Alt key; both come through separately.
    EXPECT_EQ(decode("\033\xC3\xA9", true, 1), std::vector<int>({27, 0xE9}));
    EXPECT_EQ(decode("\xE9", true, 0), std::vector<int>({0xE9}));
    EXPECT_EQ(decode("\xC3\xA9", true, 0), std::vector<int>({0xC3, 0xA9}));

    auto saved = keydec_fromuni;
    // The hook gets the whole code point, here 0x2000 + 0x80 + 0x2C = 0x20AC, and what it returns
    // becomes the key code.
    keydec_fromuni = [](uint32_t u) { return u == 0x20AC ? 0xD5 : -1; };
    EXPECT_EQ(decode("\xE2\x82\xAC", true, 1), std::vector<int>({0xD5}));
    keydec_fromuni = saved;
}

// Catches a code outside the key map's range from any byte stream.
TEST(KeyDecoder, NoCodeOutsideTheKeyMap)
{
    // One decoder takes the whole stream, so each byte meets whatever state the earlier ones left.
    keydec d;
    keydec_init(&d, 1);
    int codes[KEYDEC_MAX];
    // A fixed seed gives the same stream on every run, so a failure can be repeated.
    unsigned seed = 12345;
    for (int i = 0; i < 200000; i++) {
        seed = seed * 1103515245 + 12345;
        // The low bits of such a generator repeat after a short period, so the byte is taken from
        // bits 16 to 23.
        int b = (seed >> 16) & 0xFF;
        // About one byte in four becomes Esc; left to chance it would be one in 256, and few
        // sequences would ever start.
        if ((seed >> 8) % 4 == 0)
            b = 0x1B;
        int n = keydec_feed(&d, b, codes);
        // Checked before the loop, which would otherwise read past the end of codes.
        ASSERT_LE(n, KEYDEC_MAX);
        for (int j = 0; j < n; j++)
            ASSERT_TRUE(codes[j] >= 0 && codes[j] <= 0x3FF) << codes[j];
    }
}
