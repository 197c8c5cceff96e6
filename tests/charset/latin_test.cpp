// The Roman-alphabet translation functions, all 256 bytes each, against
// tables written from the character-set tables and rules, and against the
// published code charts. Catches a wrong byte in any table, a chain of two
// tables taken in the wrong order, a rule exception lost, or a code-page
// pair that does not return every byte.
#include "cstest.h"

#include <utility>
#include <vector>

#include "charset/csfunc.h"

using namespace cstest;

namespace {

// Latin-1 and Latin-2 into ASCII, 0xA0..0xFF (0x80..0x9F give '?').
const char lat1asc_hi[] = " !c#$Y|P\"Ca\"~-R_o?23'u--,1o\"????"
                          "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTs"
                          "aaaaaaaceeeeiiiidnooooo/ouuuuyty";
// Three rows of 32 characters, starting at 0xA0, 0xC0 and 0xE0. Byte 0xA3 is at index 3, so it
// becomes 'L'.
const char lat2asc_hi[] = " A?L?LS?\"SSTZ-ZZ?a?l'ls?,sstz?zz"
                          "RAAAALCCCEEEEIIDDNNOOOOxRUUUUYTs"
                          "raaaalccceeeeiiddnnoooo/ruuuuyt.";

// Bytes below 0x80 keep the values from identity(). The string must hold at least 96 characters,
// one for each byte from 0xA0 to 0xFF.
table toascii(const char *hi)
{
    table t = identity();
    for (int c = 0x80; c < 0xA0; c++)
        t[c] = '?';
    for (int c = 0xA0; c < 256; c++)
        t[c] = (unsigned char)hi[c - 0xA0];
    return t;
}

const table lat1asc = toascii(lat1asc_hi);
const table lat2asc = toascii(lat2asc_hi);

// Turns a one-byte table into the form that can also hold two-letter spellings; -1 as the second
// value means that no second byte follows.
spelltable plain(const table &t)
{
    spelltable s;
    for (int c = 0; c < 256; c++)
        s[c] = {t[c], -1};
    return s;
}

// The table is taken by value, so shared constants such as lat1asc are not altered. The pairs are
// applied in order, and a later pair for the same byte would win.
table with(table t, const std::vector<std::pair<int, int>> &over)
{
    for (auto [from, to] : over)
        t[from] = to;
    return t;
}

// Latin-1 and Latin-2 into each other: the characters both charts hold, and
// the rules for the rest.
table lat1lat2()
{
    auto l1 = chart("ISO-8859-1"), l2 = chart("ISO-8859-2");
    table t = identity();
    for (int c = 0xA0; c < 256; c++) {
        int b = byteof(l2, l1[c]);
        // A character found in the upper part of the other chart takes its byte there; anything
        // else falls back to its ASCII look-alike. Latin-1 0xC6 has no place in Latin-2 and so
        // becomes 'A', while 0xE4 is the same letter in both and stays.
        t[c] = b >= 0xA0 ? b : lat1asc[c];
    }
    // These go on last because they overrule the charts as well as the fallback. 0xCE is the same
    // letter in both sets and still becomes a plain 'I', 0xD0 keeps its byte although the two sets
    // hold different letters there, and 0xA3 becomes 'L' where the ASCII table has '#'.
    return with(t, {{0xCE, 'I'}, {0xEE, 'i'}, {0xD0, 0xD0}, {0xF0, 0xF0}, {0xA1, 'A'}, {0xA3, 'L'},
                    {0xAB, '<'}, {0xAC, '>'}, {0xBB, '>'}, {0xA2, '?'}, {0xA5, '?'}, {0xA6, '?'},
                    {0xAF, '?'}, {0xB2, '?'}, {0xB3, '?'}, {0xB5, '?'}, {0xB6, '?'}, {0xB7, '?'},
                    {0xB9, '?'}, {0xDE, '?'}, {0xFE, '?'}});
}

table lat2lat1()
{
    auto l1 = chart("ISO-8859-1"), l2 = chart("ISO-8859-2");
    table t = identity();
    for (int c = 0xA0; c < 256; c++) {
        int b = byteof(l1, l2[c]);
        t[c] = b >= 0xA0 ? b : lat2asc[c];
    }
    // The list is not the mirror of the one in lat1lat2: 0xDF is the sharp s in both charts, yet
    // it becomes 's' in this direction and stays 0xDF in the other.
    return with(t, {{0xCE, 'I'}, {0xEE, 'i'}, {0xDF, 's'}, {0xD0, 0xD0}, {0xF0, 0xF0}});
}

// Records what a function does now as a table. Second letters are dropped and the result depends
// on the language in force, so the caller must have set language 0 for a table of plain single
// bytes.
table f2t(csfunc f)
{
    table t;
    for (int c = 0; c < 256; c++)
        t[c] = run(f, c).first;
    return t;
}

}

TEST(LatinTables, AsciiAndLatin2)
{
    // Under language 0 the Latin-1 letters give one byte each. With German, id 4, byte 0xE4 would
    // give "ae" and the tables below would not match.
    withlanguage none(0);
    expect_table(cs_lat1_asc, lat1asc, "cs_lat1_asc");
    expect_table(cs_lat1_asc_r, lat1asc, "cs_lat1_asc_r");
    expect_table(cs_lat2_asc, lat2asc, "cs_lat2_asc");
    // The British set has its pound sign at the position of '#', and the ASCII table already sends
    // 0xA3 to '#', so the same table serves. The way back differs from identity in that one byte.
    expect_table(cs_lat1_brit, lat1asc, "cs_lat1_brit");
    expect_table(cs_brit_lat1, with(identity(), {{'#', 0xA3}}), "cs_brit_lat1");
    expect_table(cs_lat1_lat2, lat1lat2(), "cs_lat1_lat2");
    expect_table(cs_lat2_lat1, lat2lat1(), "cs_lat2_lat1");
}

namespace {

// Latin-1 into a national set differs from Latin-1 into ASCII (with the C1
// area unchanged and the symbols that no national set holds as '?') in the
// bytes listed.
table natbase()
{
    // Starts from the ASCII table, so a symbol not in the list below keeps its look-alike: 0xA9 is
    // still 'C'. A set that does hold one of the listed symbols puts its own byte back through
    // fromlat1_over.
    table t = lat1asc;
    for (int c = 0x80; c < 0xA0; c++)
        t[c] = c;
    for (int c : {0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xAA, 0xAC, 0xAF, 0xB0, 0xB2, 0xB3, 0xB6,
                  0xB7, 0xB9, 0xBA, 0xD0, 0xDE, 0xF0, 0xFE})
        t[c] = '?';
    return t;
}

using pairs = std::vector<std::pair<int, int>>;

// One national set in three directions. The held pairs give the expected table into Latin-1,
// fromlat1_over is laid over natbase() for the way back, and spellings is laid over identity for
// ASCII.
struct natcase {
    const char *name;
    csfunc tolat1, fromlat1, toascii;
    pairs held;          // national position, its Latin-1 character
    pairs fromlat1_over; // Latin-1 byte, national byte, beyond natbase
    // Each text has one or two characters and must not be empty, since the test reads both text[0]
    // and text[1].
    std::vector<std::pair<int, const char *>> spellings;   // into ASCII
};

// German 0x5B shows how the lists fit together: it becomes 0xC4 in Latin-1, 0xC4 comes back to
// 0x5B, a Latin-1 '[' becomes '?' because its position is taken, and ASCII gets "Ae". The way back
// is still not a plain inverse and has to be listed in full. French 0x7E goes to 0xA8, but 0xA8
// returns as 0x22; Dutch sends 0xB0, 0xC4 and 0xFF all to 0x5B; Hungarian has no '?' entries, so
// '@' passes as 0x40 although that position holds 0xC1.
const std::vector<natcase> natcases = {
    {"dutch", cs_dutch_lat1, cs_lat1_dutch, cs_dutch_asc,
     {{0x23, 0xA3}, {0x40, 0xBE}, {0x5B, 0xFF}, {0x5C, 0xBD}, {0x5D, 0x7C}, {0x7B, 0xA8},
      {0x7C, 0xA4}, {0x7D, 0xBC}, {0x7E, 0x27}},
     {{0x23, '?'}, {0x40, '?'}, {0x5B, '?'}, {0x5C, '?'}, {0x5D, '?'}, {0x7B, '?'}, {0x7C, '?'},
      {0x7D, '?'}, {0x7E, 0x27}, {0xA3, 0x23}, {0xBE, 0x40}, {0xFF, 0x5B}, {0xBD, 0x5C},
      {0xA8, 0x7B}, {0xA4, 0x7C}, {0xBC, 0x7D}, {0xA7, 0x5D}, {0xB0, 0x5B}, {0xB4, 0x7E},
      {0xC4, 0x5B}},
     {{0x5B, "ij"}, {0x5D, "|"}, {0x40, "?"}, {0x5C, "?"}, {0x7C, "?"}, {0x7D, "?"}, {0x7B, "\""},
      {0x7E, "'"}}},
    {"finnish", cs_finn_lat1, cs_lat1_finn, cs_finn_asc,
     {{0x5B, 0xC4}, {0x5C, 0xD6}, {0x5D, 0xC5}, {0x5E, 0xDC}, {0x60, 0xE9}, {0x7B, 0xE4},
      {0x7C, 0xF6}, {0x7D, 0xE5}, {0x7E, 0xFC}},
     {{0x5B, '?'}, {0x5C, '?'}, {0x5D, '?'}, {0x5E, '?'}, {0x60, '?'}, {0x7B, '?'}, {0x7C, '?'},
      {0x7D, '?'}, {0x7E, '?'}, {0x7F, '?'}, {0xC4, 0x5B}, {0xD6, 0x5C}, {0xC5, 0x5D},
      {0xDC, 0x5E}, {0xE9, 0x60}, {0xE4, 0x7B}, {0xF6, 0x7C}, {0xE5, 0x7D}, {0xFC, 0x7E}},
     {{0x5B, "Ae"}, {0x5C, "Oe"}, {0x5D, "Aa"}, {0x5E, "Ue"}, {0x60, "e"}, {0x7B, "ae"},
      {0x7C, "oe"}, {0x7D, "aa"}, {0x7E, "ue"}}},
    {"french", cs_fren_lat1, cs_lat1_fren, cs_fren_asc,
     {{0x23, 0xA3}, {0x40, 0xE0}, {0x5B, 0xB0}, {0x5C, 0xE7}, {0x5D, 0xA7}, {0x7B, 0xE9},
      {0x7C, 0xF9}, {0x7D, 0xE8}, {0x7E, 0xA8}},
     {{0x23, '?'}, {0x40, '?'}, {0x5B, '?'}, {0x5C, '?'}, {0x5D, '?'}, {0x7B, '?'}, {0x7C, '?'},
      {0x7D, '?'}, {0x7E, '?'}, {0xA3, 0x23}, {0xE0, 0x40}, {0xB0, 0x5B}, {0xE7, 0x5C},
      {0xA7, 0x5D}, {0xE9, 0x7B}, {0xF9, 0x7C}, {0xE8, 0x7D}, {0xA8, 0x22}},
     {{0x40, "a"}, {0x5B, "?"}, {0x5D, "?"}, {0x5C, "c"}, {0x7B, "e"}, {0x7D, "e"}, {0x7C, "u"},
      {0x7E, "\""}}},
    {"canadian-french", cs_cafr_lat1, cs_lat1_cafr, cs_cafr_asc,
     {{0x40, 0xE0}, {0x5B, 0xE2}, {0x5C, 0xE7}, {0x5D, 0xEA}, {0x5E, 0xEE}, {0x60, 0xF4},
      {0x7B, 0xE9}, {0x7C, 0xF9}, {0x7D, 0xE8}, {0x7E, 0xFB}},
     {{0x40, '?'}, {0x5B, '?'}, {0x5C, '?'}, {0x5D, '?'}, {0x5E, '?'}, {0x60, '?'}, {0x7B, '?'},
      {0x7C, '?'}, {0x7D, '?'}, {0x7E, '?'}, {0xE0, 0x40}, {0xE2, 0x5B}, {0xE7, 0x5C},
      {0xEA, 0x5D}, {0xEE, 0x5E}, {0xF4, 0x60}, {0xE9, 0x7B}, {0xF9, 0x7C}, {0xE8, 0x7D},
      {0xFB, 0x7E}},
     {{0x40, "a"}, {0x5B, "a"}, {0x5C, "c"}, {0x5D, "e"}, {0x7B, "e"}, {0x7D, "e"}, {0x5E, "i"},
      {0x60, "o"}, {0x7C, "u"}, {0x7E, "u"}}},
    {"german", cs_germ_lat1, cs_lat1_germ, cs_germ_asc,
     {{0x40, 0xA7}, {0x5B, 0xC4}, {0x5C, 0xD6}, {0x5D, 0xDC}, {0x7B, 0xE4}, {0x7C, 0xF6},
      {0x7D, 0xFC}, {0x7E, 0xDF}},
     {{0x40, '?'}, {0x5B, '?'}, {0x5C, '?'}, {0x5D, '?'}, {0x7B, '?'}, {0x7C, '?'}, {0x7D, '?'},
      {0x7E, '?'}, {0xA7, 0x40}, {0xC4, 0x5B}, {0xD6, 0x5C}, {0xDC, 0x5D}, {0xE4, 0x7B},
      {0xF6, 0x7C}, {0xFC, 0x7D}, {0xDF, 0x7E}},
     {{0x5B, "Ae"}, {0x5C, "Oe"}, {0x5D, "Ue"}, {0x7B, "ae"}, {0x7C, "oe"}, {0x7D, "ue"},
      {0x7E, "ss"}}},
    {"hungarian", cs_hung_lat1, cs_lat1_hung, cs_hung_asc,
     {{0x24, 0xA4}, {0x40, 0xC1}, {0x5B, 0xC9}, {0x5C, 0xD6}, {0x5D, 0xDC}, {0x60, 0xE1},
      {0x7B, 0xE9}, {0x7C, 0xF6}, {0x7D, 0xFC}, {0x7E, 0x22}},
     {{0xA4, 0x24}, {0xC1, 0x40}, {0xC9, 0x5B}, {0xD6, 0x5C}, {0xDC, 0x5D}, {0xE1, 0x60},
      {0xE9, 0x7B}, {0xF6, 0x7C}, {0xFC, 0x7D}},
     {{0x40, "A"}, {0x5B, "E"}, {0x5C, "O"}, {0x5D, "U"}, {0x60, "a"}, {0x7B, "e"}, {0x7C, "o"},
      {0x7D, "u"}, {0x7E, "\""}}},
    {"italian", cs_ital_lat1, cs_lat1_ital, cs_ital_asc,
     {{0x23, 0xA3}, {0x40, 0xA7}, {0x5B, 0xB0}, {0x5C, 0xE7}, {0x5D, 0xE9}, {0x60, 0xF9},
      {0x7B, 0xE0}, {0x7C, 0xF2}, {0x7D, 0xE8}, {0x7E, 0xEC}},
     {{0x23, '?'}, {0x40, '?'}, {0x5B, '?'}, {0x5C, '?'}, {0x5D, '?'}, {0x60, '?'}, {0x7B, '?'},
      {0x7C, '?'}, {0x7D, '?'}, {0x7E, '?'}, {0xA3, 0x23}, {0xA7, 0x40}, {0xB0, 0x5B},
      {0xE7, 0x5C}, {0xE9, 0x5D}, {0xF9, 0x60}, {0xE0, 0x7B}, {0xF2, 0x7C}, {0xE8, 0x7D},
      {0xEC, 0x7E}},
     {{0x5B, "?"}, {0x5C, "c"}, {0x5D, "e"}, {0x7D, "e"}, {0x60, "u"}, {0x7B, "a"}, {0x7C, "o"},
      {0x7E, "i"}}},
    {"norwegian/danish", cs_nord_lat1, cs_lat1_nord, cs_nord_asc,
     {{0x5B, 0xC6}, {0x5C, 0xD8}, {0x5D, 0xC5}, {0x7B, 0xE6}, {0x7C, 0xF8}, {0x7D, 0xE5}},
     {{0x5B, '?'}, {0x5C, '?'}, {0x5D, '?'}, {0x7B, '?'}, {0x7C, '?'}, {0x7D, '?'}, {0xC6, 0x5B},
      {0xD8, 0x5C}, {0xC5, 0x5D}, {0xE6, 0x7B}, {0xF8, 0x7C}, {0xE5, 0x7D}},
     {{0x5B, "AE"}, {0x5C, "O"}, {0x5D, "Aa"}, {0x7B, "ae"}, {0x7C, "o"}, {0x7D, "aa"}}},
    {"portuguese", cs_port_lat1, cs_lat1_port, cs_port_asc,
     {{0x5B, 0xC3}, {0x5C, 0xC7}, {0x5D, 0xD5}, {0x7B, 0xE3}, {0x7C, 0xE7}, {0x7D, 0xF5}},
     {{0x5B, '?'}, {0x5C, '?'}, {0x5D, '?'}, {0x7B, '?'}, {0x7C, '?'}, {0x7D, '?'}, {0xC3, 0x5B},
      {0xC7, 0x5C}, {0xD5, 0x5D}, {0xE3, 0x7B}, {0xE7, 0x7C}, {0xF5, 0x7D}},
     {{0x5B, "A"}, {0x5C, "C"}, {0x5D, "O"}, {0x7B, "a"}, {0x7C, "c"}, {0x7D, "o"}}},
    {"spanish", cs_span_lat1, cs_lat1_span, cs_span_asc,
     {{0x23, 0xA3}, {0x40, 0xA7}, {0x5B, 0xA1}, {0x5C, 0xD1}, {0x5D, 0xBF}, {0x7B, 0xB0},
      {0x7C, 0xF1}, {0x7D, 0xE7}},
     {{0x23, '?'}, {0x40, '?'}, {0x5B, '?'}, {0x5C, '?'}, {0x5D, '?'}, {0x7B, 0x60}, {0x7C, '?'},
      {0x7D, '?'}, {0xA3, 0x23}, {0xA7, 0x40}, {0xA1, 0x5B}, {0xD1, 0x5C}, {0xBF, 0x5D},
      {0xB0, 0x7B}, {0xF1, 0x7C}, {0xE7, 0x7D}},
     {{0x5B, "!"}, {0x5C, "N"}, {0x5D, "?"}, {0x7B, "?"}, {0x7C, "n"}, {0x7D, "c"}}},
    {"swedish", cs_swed_lat1, cs_lat1_swed, cs_swed_asc,
     {{0x40, 0xC9}, {0x5B, 0xC4}, {0x5C, 0xD6}, {0x5D, 0xC5}, {0x5E, 0xDC}, {0x60, 0xE9},
      {0x7B, 0xE4}, {0x7C, 0xF6}, {0x7D, 0xE5}, {0x7E, 0xFC}},
     {{0x40, '?'}, {0x5B, '?'}, {0x5C, '?'}, {0x5D, '?'}, {0x5E, '?'}, {0x60, '?'}, {0x7B, '?'},
      {0x7C, '?'}, {0x7D, '?'}, {0x7E, '?'}, {0xC9, 0x40}, {0xC4, 0x5B}, {0xD6, 0x5C},
      {0xC5, 0x5D}, {0xDC, 0x5E}, {0xE9, 0x60}, {0xE4, 0x7B}, {0xF6, 0x7C}, {0xE5, 0x7D},
      {0xFC, 0x7E}},
     {{0x40, "E"}, {0x60, "e"}, {0x5B, "Ae"}, {0x5C, "Oe"}, {0x5D, "Aa"}, {0x5E, "Ue"},
      {0x7B, "ae"}, {0x7C, "oe"}, {0x7D, "aa"}, {0x7E, "ue"}}},
    {"swiss", cs_swis_lat1, cs_lat1_swis, cs_swis_asc,
     {{0x23, 0xF9}, {0x40, 0xE0}, {0x5B, 0xE9}, {0x5C, 0xE7}, {0x5D, 0xEA}, {0x5E, 0xEE},
      {0x5F, 0xE8}, {0x60, 0xF4}, {0x7B, 0xE4}, {0x7C, 0xF6}, {0x7D, 0xFC}, {0x7E, 0xFB}},
     {{0x23, '?'}, {0x40, '?'}, {0x5B, '?'}, {0x5C, '?'}, {0x5D, '?'}, {0x5E, '?'}, {0x5F, '?'},
      {0x7B, '?'}, {0x7C, '?'}, {0x7D, '?'}, {0x7E, '?'}, {0xF9, 0x23}, {0xE0, 0x40},
      {0xE9, 0x5B}, {0xE7, 0x5C}, {0xEA, 0x5D}, {0xEE, 0x5E}, {0xE8, 0x5F}, {0xF4, 0x60},
      {0xE4, 0x7B}, {0xF6, 0x7C}, {0xFC, 0x7D}, {0xFB, 0x7E}},
     {{0x5B, "e"}, {0x5D, "e"}, {0x5F, "e"}, {0x5C, "c"}, {0x5E, "i"}, {0x40, "a"}, {0x60, "o"},
      {0x23, "u"}, {0x7E, "u"}, {0x7B, "ae"}, {0x7C, "oe"}, {0x7D, "ue"}}},
};

}

TEST(LatinTables, NationalSets)
{
    withlanguage none(0);
    for (const natcase &n : natcases) {
        SCOPED_TRACE(n.name);
        // a 7-bit set's byte is its low seven bits
        table tolat1 = with(identity(), n.held);
        // Runs after the held pairs are in place, so that the upper half copies them too: German
        // 0xDB has the low bits 0x5B and is expected to give 0xC4.
        for (int c = 0x80; c < 256; c++)
            tolat1[c] = tolat1[c & 0x7F];
        expect_table(n.tolat1, tolat1, "into Latin-1");
        expect_table(n.fromlat1, with(natbase(), n.fromlat1_over), "from Latin-1");
        // Here the bytes from 0x80 up are expected unchanged, unlike in the table into Latin-1
        // above.
        spelltable asc = plain(identity());
        for (auto [pos, text] : n.spellings)
            asc[pos] = {(unsigned char)text[0], text[1] ? (unsigned char)text[1] : -1};
        expect_spelled(n.toascii, asc, "into ASCII");
    }
}

TEST(LatinTables, NationalSetsWithLatin2)
{
    // The German letters and the section sign have the same bytes in Latin-1 and Latin-2, so the
    // pairs equal those in natcases. The upper half differs: it stays as it is and is not folded
    // onto the low seven bits.
    expect_table(cs_germ_lat2,
                 with(identity(), {{0x40, 0xA7}, {0x5B, 0xC4}, {0x5C, 0xD6}, {0x5D, 0xDC},
                                   {0x7B, 0xE4}, {0x7C, 0xF6}, {0x7D, 0xFC}, {0x7E, 0xDF}}),
                 "cs_germ_lat2");
    // Byte 0x7E goes to 0xBD, the double acute accent, which Latin-2 holds; the Latin-1 table has
    // to make do with the quotation mark 0x22.
    expect_table(cs_hung_lat2,
                 with(identity(), {{0x24, 0xA4}, {0x40, 0xC1}, {0x5B, 0xC9}, {0x5C, 0xD6},
                                   {0x5D, 0xDC}, {0x60, 0xE1}, {0x7B, 0xE9}, {0x7C, 0xF6},
                                   {0x7D, 0xFC}, {0x7E, 0xBD}}),
                 "cs_hung_lat2");
}

namespace {

// A code page and Latin-1 (or Latin-2, or Hebrew) are exact inverses: the
// characters both charts hold map to each other, except the pairs named.
struct permcase {
    const char *name;
    const char *page, *latin;    // charts
    // topage takes a Latin byte and frompage a code-page byte, while the fixed pairs are written
    // the other way round, with the code-page byte first.
    csfunc topage, frompage;
    pairs fixed;                 // code-page byte, Latin byte, where the charts are overruled
};

// The CP437 pairs are line-drawing characters that Latin-1 lacks. The chart comparison would pass
// over them, so they are checked only because they are listed. In CP852 the soft hyphen is 0xF0
// and by the charts would go to 0xAD, but that byte is given to 0xAA, and 0xF0 takes 0x9E so that
// no two bytes share a result. An empty list leaves the pairing of shared characters to the charts
// alone.
const std::vector<permcase> permcases = {
    {"cp437", "IBM437", "ISO-8859-1", cs_lat1_cp437, cs_cp437_lat1,
     {{0xB3, 0x90}, {0xC4, 0x91}, {0xDA, 0x92}, {0xBF, 0x93}, {0xC0, 0x94}, {0xD9, 0x95},
      {0xC3, 0x96}, {0xB4, 0x97}}},
    {"cp850", "IBM850", "ISO-8859-1", cs_lat1_cp850, cs_cp850_lat1, {}},
    // the currency sign of the Macintosh chart of its time
    {"macintosh", "MACINTOSH", "ISO-8859-1", cs_lat1_mac, cs_mac_lat1, {{0xDB, 0xA4}}},
    {"roman8", "HP-ROMAN8", "ISO-8859-1", cs_lat1_rom8, cs_rom8_lat1, {}},
    {"cp852", "IBM852", "ISO-8859-2", cs_lat2_cp852, cs_cp852_lat2, {{0xAA, 0xAD}, {0xF0, 0x9E}}},
    {"cp862", "IBM862", "ISO-8859-8", cs_heb_cp862, cs_cp862_heb, {{0xF9, 0xB7}, {0xFA, 0xFC}}},
};

// Shows in one pass that the two functions undo each other. If 256 inputs give 256 different
// bytes, every byte is reached, so checking that each one comes back covers both directions.
void expect_permutation(csfunc to, csfunc from, const char *what)
{
    bool seen[256] = {};
    int bad = 0;
    for (int c = 0; c < 256; c++) {
        int t = run(to, c).first;
        // The count rises only when the first condition holds, because && stops early. Every fault
        // is counted and at most five are printed; the final check on bad reports the total.
        if (seen[t] && bad++ < 5)
            ADD_FAILURE() << what << ": 0x" << std::hex << t << " given twice";
        seen[t] = true;
        if (run(from, t).first != c && bad++ < 5)
            ADD_FAILURE() << what << ": 0x" << std::hex << c << " does not come back";
        if (c < 0x80 && t != c && bad++ < 5)
            ADD_FAILURE() << what << ": ASCII 0x" << std::hex << c << " changed";
    }
    EXPECT_EQ(bad, 0) << what;
}

}

TEST(LatinTables, CodePagePairsReturnEveryByte)
{
    withlanguage none(0);
    for (const permcase &p : permcases) {
        SCOPED_TRACE(p.name);
        expect_permutation(p.topage, p.frompage, p.name);
        auto page = chart(p.page), latin = chart(p.latin);
        // The chart gives -2 at 'A' when the C library has no converter for the page. Without this
        // stop the comparison below would find no shared characters and pass without testing
        // anything.
        ASSERT_NE(page[0x41], -2) << "no converter for " << p.page;
        bool fixedpage[256] = {}, fixedlatin[256] = {};
        for (auto [pb, lb] : p.fixed) {
            EXPECT_EQ(run(p.frompage, pb).first, lb) << std::hex << pb;
            // Both sides are marked. The page byte has been checked here, and the Latin byte is
            // taken, so another page byte whose chart character would lead to it must not be held
            // to that.
            fixedpage[pb] = fixedlatin[lb] = true;
        }
        for (int b = 0x80; b < 256; b++) {
            if (fixedpage[b])
                continue;
            int l = byteof(latin, page[b]);
            // A result below 0x80 means the Latin chart has no upper byte for this character, so
            // the charts do not say where it goes. Only the way from the page is compared, since
            // expect_permutation has already tied the other direction to it.
            if (l >= 0x80 && !fixedlatin[l]) {
                EXPECT_EQ(run(p.frompage, b).first, l) << p.page << " 0x" << std::hex << b;
            }
        }
    }
}

// Data General International has no chart among the C library's; its
// characters that Latin-1 also holds are listed here.
TEST(LatinTables, DataGeneral)
{
    withlanguage none(0);
    // With the two functions shown to be inverses, the list below needs checking in one direction
    // only.
    expect_permutation(cs_lat1_dgi, cs_dgi_lat1, "dg-international");
    const pairs common = {
        {0xA0, 0xA0}, {0xA1, 0xAC}, {0xA2, 0xBD}, {0xA3, 0xB5}, {0xA4, 0xB2}, {0xA5, 0xB3},
        {0xA6, 0xA4}, {0xA7, 0xA2}, {0xA8, 0xA3}, {0xA9, 0xAA}, {0xAA, 0xBA}, {0xAB, 0xA1},
        {0xAC, 0xBF}, {0xAD, 0xA9}, {0xAE, 0xAE}, {0xB0, 0xBB}, {0xB1, 0xAB}, {0xB2, 0xB6},
        {0xB5, 0xA5}, {0xB6, 0xB1}, {0xB9, 0xB7}, {0xBB, 0xA7}, {0xBC, 0xB0}, {0xBD, 0xA8},
        {0xBE, 0xB4}, {0xC0, 0xC1}, {0xC1, 0xC0}, {0xC3, 0xC4}, {0xC4, 0xC3}, {0xC8, 0xC9},
        {0xC9, 0xC8}, {0xCC, 0xCD}, {0xCD, 0xCC}, {0xD0, 0xD1}, {0xD1, 0xD3}, {0xD2, 0xD2},
        {0xD4, 0xD6}, {0xD5, 0xD5}, {0xD6, 0xD8}, {0xD8, 0xDA}, {0xDB, 0xDC}, {0xE0, 0xE1},
        {0xE1, 0xE0}, {0xF0, 0xF1}, {0xF1, 0xF3}, {0xF6, 0xF8}, {0xF8, 0xFA}, {0xFB, 0xFC},
        {0xFC, 0xDF}, {0xFD, 0xFF}};
    for (auto [dg, l1] : common)
        EXPECT_EQ(run(cs_dgi_lat1, dg).first, l1) << std::hex << dg;
    // the characters Latin-1 lacks have ASCII look-alikes of their own
    const pairs asc = {{0xAF, '?'}, {0xB3, '?'}, {0xDC, '?'}, {0xDE, '?'}, {0xDF, '?'},
                       {0xFE, '?'}, {0xFF, '?'}, {0xB4, 'f'}, {0xB7, '<'}, {0xB8, '>'},
                       {0xBA, '`'}, {0xBF, '^'}, {0xD7, 'O'}, {0xF7, 'o'}, {0xDD, 'Y'},
                       {0xC0, 'A'}, {0xFC, 's'}};
    for (auto [dg, a] : asc)
        EXPECT_EQ(run(cs_dgi_asc, dg), (spelt{a, -1})) << std::hex << dg;
}

TEST(LatinTables, DecMultinational)
{
    withlanguage none(0);
    expect_table(cs_dmcs_lat1, identity(), "cs_dmcs_lat1");
    // This is not the inverse of the line above. Into Latin-1 each byte stays as it is, but on the
    // way back 0xA4 moves to 0xA8 and 0xFF to 0xFD, where DEC has those characters, and characters
    // that DEC lacks become look-alikes or '?'.
    table t = with(identity(), {{0xA4, 0xA8}, {0xFF, 0xFD}, {0xA0, ' '}, {0xA6, '|'}, {0xA8, '"'},
                                {0xAC, '~'}, {0xAE, 'R'}, {0xB4, '\''}, {0xB8, ','}, {0xD7, 'x'},
                                {0xF7, '/'}, {0xAD, '?'}, {0xAF, '?'}, {0xBE, '?'}, {0xD0, '?'},
                                {0xDE, '?'}, {0xF0, '?'}, {0xFD, '?'}, {0xFE, '?'}});
    expect_table(cs_lat1_dmcs, t, "cs_lat1_dmcs");
    // The step into Latin-1 changes nothing, so the Latin-1 table into ASCII serves unchanged.
    expect_table(cs_dmcs_asc, lat1asc, "cs_dmcs_asc");
}

// NeXT's chart is not among the C library's: the pairs the rules name, and
// a row of letters from the chart.
TEST(LatinTables, Next)
{
    withlanguage none(0);
    // A '?' marks a character that Latin-1 lacks. 0xEA, the OE ligature, is one of them while the
    // language is not French; the language cases below expect "OE" for it under French.
    const pairs tolat1 = {{0x80, 0xA0}, {0xB4, 0xB7}, {0xB7, '?'}, {0x81, 0xC0}, {0x85, 0xC4},
                          {0x90, 0xD0}, {0x9C, 0xDE}, {0x9E, 0xD7}, {0x9F, 0xF7}, {0xA0, 0xA9},
                          {0xA8, 0xA4}, {0xB5, 0xA6}, {0xC8, 0xA8}, {0xD5, 0xE0}, {0xE1, 0xC6},
                          {0xE6, 0xF0}, {0xE9, 0xD8}, {0xEA, '?'}, {0xFA, '?'}, {0xFB, 0xDF},
                          {0xFD, 0xFF}, {0xA6, '?'}, {0xE8, '?'}, {0xFE, '?'}, {0x41, 0x41}};
    for (auto [n, l] : tolat1)
        EXPECT_EQ(run(cs_next_lat1, n).first, l) << std::hex << n;
    // The C1 bytes 0x80 and 0x9F have no place in NeXT and give '?'. The no-break space becomes a
    // plain space, although NeXT 0x80 goes to 0xA0 in the other direction.
    const pairs fromlat1 = {{0xA0, ' '}, {0xB7, 0xB7}, {0xAD, '?'}, {0x80, '?'}, {0x9F, '?'},
                            {0xC0, 0x81}, {0xC4, 0x85}, {0xD0, 0x90}, {0xA9, 0xA0},
                            {0xA4, 0xA8}, {0xE0, 0xD5}, {0xFF, 0xFD}, {0xDF, 0xFB}};
    for (auto [l, n] : fromlat1)
        EXPECT_EQ(run(cs_lat1_next, l).first, n) << std::hex << l;
    // every character NeXT holds from Latin-1 comes back
    for (int c = 0xA1; c < 256; c++) {
        int n = run(cs_lat1_next, c).first;
        // A '?' means that NeXT lacks the character, so there is nothing to bring back. 0xB7 is
        // left out because it stays 0xB7 on the way in, and NeXT 0xB7 then gives '?' on the way
        // out. The loop starts at 0xA1 because 0xA0 turns into a plain space.
        if (n != '?' && c != 0xB7) {
            EXPECT_EQ(run(cs_next_lat1, n).first, c) << std::hex << c;
        }
    }
}

namespace {

struct chaincase {
    const char *name;
    csfunc f;
    csfunc first, second;   // the functions whose tables are checked above
    // Byte and final result, laid over the finished chain and not over either of its steps.
    pairs exceptions;
};

}

// The functions made of two tables, with the exceptions the table gives.
TEST(LatinTables, Chains)
{
    withlanguage none(0);
    // In cs_lat2_cp850, byte 0xE4 stays 0xE4 in Latin-1 and then becomes 0x84. The exceptions into
    // and out of Latin-2 save characters that the middle step would lose: the Macintosh breve 0xF9
    // is not in Latin-1, but Latin-2 has it at 0xA2. Where both directions have exceptions they
    // mirror each other, as with 0xEB and 0xA9 for Roman-8.
    const std::vector<chaincase> cases = {
        {"cs_dgi_lat2", cs_dgi_lat2, cs_dgi_lat1, cs_lat1_lat2, {}},
        {"cs_cp850_lat2", cs_cp850_lat2, cs_cp850_lat1, cs_lat1_lat2, {}},
        {"cs_cp437_lat2", cs_cp437_lat2, cs_cp437_lat1, cs_lat1_lat2, {}},
        {"cs_lat2_mac", cs_lat2_mac, cs_lat2_lat1, cs_lat1_mac, {}},
        {"cs_lat2_cp850", cs_lat2_cp850, cs_lat2_lat1, cs_lat1_cp850, {}},
        {"cs_lat2_cp437", cs_lat2_cp437, cs_lat2_lat1, cs_lat1_cp437, {}},
        {"cs_lat2_dgi", cs_lat2_dgi, cs_lat2_lat1, cs_lat1_dgi, {}},
        {"cs_lat1_cp852", cs_lat1_cp852, cs_lat1_lat2, cs_lat2_cp852, {}},
        {"cs_cp852_lat1", cs_cp852_lat1, cs_cp852_lat2, cs_lat2_lat1, {}},
        {"cs_cp852_asc", cs_cp852_asc, cs_cp852_lat2, cs_lat2_asc, {}},
        {"cs_cp437_asc", cs_cp437_asc, cs_cp437_lat1, cs_lat1_asc, {}},
        {"cs_cp850_asc", cs_cp850_asc, cs_cp850_lat1, cs_lat1_asc, {}},
        {"cs_mac_asc", cs_mac_asc, cs_mac_lat1, cs_lat1_asc, {}},
        {"cs_next_asc", cs_next_asc, cs_next_lat1, cs_lat1_asc, {}},
        {"cs_mac_lat2", cs_mac_lat2, cs_mac_lat1, cs_lat1_lat2,
         {{0xF9, 0xA2}, {0xFA, 0xFF}, {0xFD, 0xBD}}},
        {"cs_next_lat2", cs_next_lat2, cs_next_lat1, cs_lat1_lat2,
         {{0x90, 0xD0}, {0xC6, 0xA2}, {0xC7, 0xFF}, {0xCD, 0xBD}, {0xCE, 0xB2}, {0xCF, 0xB7},
          {0xE6, 0xF0}, {0xE8, 0xA3}, {0xF8, 0xB3}}},
        {"cs_lat2_next", cs_lat2_next, cs_lat2_lat1, cs_lat1_next,
         {{0xD0, 0x90}, {0xA2, 0xC6}, {0xFF, 0xC7}, {0xBD, 0xCD}, {0xB2, 0xCE}, {0xB7, 0xCF},
          {0xF0, 0xE6}, {0xA3, 0xE8}, {0xB3, 0xF8}}},
        {"cs_rom8_lat2", cs_rom8_lat2, cs_rom8_lat1, cs_lat1_lat2, {{0xEB, 0xA9}, {0xEC, 0xB9}}},
        {"cs_lat2_rom8", cs_lat2_rom8, cs_lat2_lat1, cs_lat1_rom8, {{0xA9, 0xEB}, {0xB9, 0xEC}}},
        {"cs_rom8_asc", cs_rom8_asc, cs_rom8_lat1, cs_lat1_asc,
         {{0xAF, 'L'}, {0xBE, 'f'}, {0xEB, 'S'}, {0xEC, 's'}, {0xF6, '-'}, {0xFC, '*'}}},
    };
    for (const chaincase &k : cases) {
        SCOPED_TRACE(k.name);
        // The expected table is built from what the two functions return now. It shows a wrong
        // order or a lost exception; a wrong byte in a table that both sides use would agree with
        // itself and is left to the tests of the single functions.
        expect_table(k.f, with(chain(f2t(k.first), f2t(k.second)), k.exceptions), k.name);
    }
}

namespace {

struct spellcase {
    const char *what;
    // Zero is no language. The names of the cases tell which id goes with which language, for
    // example 3 with French and 4 with German.
    int language;     // id
    csfunc f;
    int c;
    spelt want;
};

// The _r function follows rules of its own: Danish 0xC6 gives "Ae" from cs_lat1_asc but a single
// 'A' from cs_lat1_asc_r, while Norwegian 0xF8 still gives "oe" there. French spells the OE
// ligature even into Latin-1, which has no such character. Sets with two steps spell after the
// first one: CP437 0x84 is Latin-1 0xE4 and so gives "ae" in German. The last two cases run under
// language 0 because the national sets spell their letters in any case.
const spellcase spellcases[] = {
    {"german umlaut", 4, cs_lat1_asc, 0xE4, {'a', 'e'}},
    {"german sharp s", 4, cs_lat1_asc, 0xDF, {'s', 's'}},
    {"german sharp s received", 4, cs_lat1_asc_r, 0xDF, {'s', 's'}},
    {"german has no AE", 4, cs_lat1_asc, 0xC6, {'A', -1}},
    {"dutch ij", 1, cs_lat1_asc, 0xFF, {'i', 'j'}},
    {"dutch ij received", 1, cs_lat1_asc_r, 0xFF, {'i', 'j'}},
    {"swedish ring", 10, cs_lat1_asc, 0xE5, {'a', 'a'}},
    {"danish AE", 12, cs_lat1_asc, 0xC6, {'A', 'e'}},
    {"danish AE received as one letter", 12, cs_lat1_asc_r, 0xC6, {'A', -1}},
    {"norwegian o stroke received", 7, cs_lat1_asc_r, 0xF8, {'o', 'e'}},
    {"finnish y diaeresis", 2, cs_lat1_asc, 0xFF, {'y', -1}},
    {"icelandic AE", 13, cs_lat1_asc, 0xC6, {'A', 'e'}},
    {"icelandic thorn", 13, cs_lat1_asc, 0xFE, {'t', 'h'}},
    {"icelandic eth", 13, cs_lat1_asc, 0xD0, {'D', -1}},
    {"icelandic received without spellings", 13, cs_lat1_asc_r, 0xC6, {'A', -1}},
    {"no language", 0, cs_lat1_asc, 0xC6, {'A', -1}},
    {"french spells OE from the Macintosh", 3, cs_mac_asc, 0xCE, {'O', 'E'}},
    {"french oe from the Macintosh into Latin-1", 3, cs_mac_lat1, 0xCF, {'o', 'e'}},
    {"french OE from DEC", 3, cs_dmcs_lat1, 0xD7, {'O', 'E'}},
    {"french oe from DEC into ASCII", 3, cs_dmcs_asc, 0xF7, {'o', 'e'}},
    {"french OE from DG", 3, cs_dgi_lat1, 0xD7, {'O', 'E'}},
    {"french oe from DG into ASCII", 3, cs_dgi_asc, 0xF7, {'o', 'e'}},
    {"french OE from NeXT", 3, cs_next_lat1, 0xEA, {'O', 'E'}},
    {"french oe from NeXT into ASCII", 3, cs_next_asc, 0xFA, {'o', 'e'}},
    {"no OE spelled without French", 4, cs_dmcs_lat1, 0xD7, {0xD7, -1}},
    {"german CP437 a diaeresis", 4, cs_cp437_asc, 0x84, {'a', 'e'}},
    {"german CP850 sharp s", 4, cs_cp850_asc, 0xE1, {'s', 's'}},
    {"german Macintosh u diaeresis", 4, cs_mac_asc, 0x9F, {'u', 'e'}},
    {"national spelling whatever the language", 0, cs_germ_asc, 0x7B, {'a', 'e'}},
    {"finnish u diaeresis", 0, cs_finn_asc, 0x7E, {'u', 'e'}},
};

}

TEST(LatinTables, LanguageSpellings)
{
    for (const spellcase &s : spellcases) {
        SCOPED_TRACE(s.what);
        // Built inside the loop, so each case has its own language and the one before is undone
        // first.
        withlanguage l(s.language);
        EXPECT_EQ(run(s.f, s.c), s.want);
    }
}

// The cases the rules single out.
TEST(LatinTables, NamedCases)
{
    withlanguage none(0);
    {
        // The inner block ends the Icelandic setting before the next check, which expects the same
        // byte 0xC6 to give a single 'A' again under language 0.
        withlanguage ic(13);
        EXPECT_EQ(run(cs_lat1_asc, 0xC6), (spelt{'A', 'e'}));
        EXPECT_EQ(run(cs_lat1_asc_r, 0xC6), (spelt{'A', -1}));
    }
    EXPECT_EQ(run(cs_lat1_asc, 0xC6), (spelt{'A', -1}));
    EXPECT_EQ(run(cs_lat2_cp850, 0xE4).first, 0x84);
    EXPECT_EQ(run(cs_lat1_lat2, 0xCE).first, 'I');
    EXPECT_EQ(run(cs_lat1_lat2, 0xDF).first, 0xDF);
    EXPECT_EQ(run(cs_lat2_lat1, 0xDF).first, 's');
    // Both sets have a letter or sign of their own at 0x40, but only the German table gives up the
    // '@'.
    EXPECT_EQ(run(cs_lat1_hung, '@').first, 0x40);
    EXPECT_EQ(run(cs_lat1_germ, '@').first, '?');
    // without French, the Macintosh OE goes through Latin-1 into ASCII
    EXPECT_EQ(run(cs_mac_asc, 0xCE).first, run(cs_lat1_asc, run(cs_mac_lat1, 0xCE).first).first);
    // Only ASCII letters are raised: 0xE4 is a small letter in Latin-1 and still comes back
    // unchanged.
    EXPECT_EQ(run(cs_toupper, 'q').first, 'Q');
    EXPECT_EQ(run(cs_toupper, 0xE4).first, 0xE4);
    EXPECT_EQ(run(cs_nop, 0xE4).first, 0xE4);
}
