/*
 * Holds the national sets as short lists of differences from ASCII and expands them at compile
 * time into 256-entry lookup tables. natsets feeds nat_to_lat1 and lat1_to_nat, and natsets_table
 * runs one of them over all the sets to make nat_lat1 and lat1_nat. Where one letter may become
 * two, spell lays a list of spellings over a byte table instead, giving 16-bit entries that
 * spelled in cslocal.h takes apart. The national tables share one index, the NAT_ values, so their
 * rows must keep the same order.
 */
#pragma once
// The national ISO-646 sets and the two-letter spellings, as data, with the
// byte tables built from them. Only the character-set modules include this.
#include <cstdint>
#include <initializer_list>

#include "charset/cstables.h"

namespace cstab {

// A national set reuses some ASCII positions for its own characters.
struct natchar {
    // Read in both directions: pos is the code within the set, lat1 the Latin-1 code of the
    // character shown there.
    unsigned char pos, lat1;
};
// Unlike natchar this works one way only, from a source code to the code that replaces it.
struct natmap {
    unsigned char from, to;
};
struct natset {
    natchar held[12];
    // Counted by hand. A count too low silently drops the last pairs; one above 12 reads past the
    // array, which stops the compile.
    int nheld;
    natmap except[6];    // Latin-1 into the set: where the rule does not hold
    int nexcept;
    // With this true, as for Hungarian, Latin-1 '@' keeps its lat1_asc entry although the set uses
    // 0x40 for 0xC1; with it false '@' would become '?'.
    bool keepreused;     // Latin-1's own characters at the reused positions stay
};

// Each value is the file set number less 2: German is file set 6 and NAT_GERMAN is 4. A new name
// in the middle shifts the rows of natsets and natasc after it.
enum { NAT_DUTCH, NAT_FINNISH, NAT_FRENCH, NAT_CAFRENCH, NAT_GERMAN, NAT_HUNGARIAN,
       NAT_ITALIAN, NAT_NORDIC, NAT_PORTUGUESE, NAT_SPANISH, NAT_SWEDISH, NAT_SWISS, NNATSETS };

// In the order of the file sets 2 (Dutch) to 13 (Swiss).
constexpr natset natsets[NNATSETS] = {
    {{{0x23, 0xA3}, {0x40, 0xBE}, {0x5B, 0xFF}, {0x5C, 0xBD}, {0x5D, 0x7C}, {0x7B, 0xA8},
      {0x7C, 0xA4}, {0x7D, 0xBC}, {0x7E, 0x27}}, 9,
     {{0x7C, '?'}, {0x7E, 0x27}, {0xA7, 0x5D}, {0xB0, 0x5B}, {0xB4, 0x7E}, {0xC4, 0x5B}}, 6, false},
    {{{0x5B, 0xC4}, {0x5C, 0xD6}, {0x5D, 0xC5}, {0x5E, 0xDC}, {0x60, 0xE9}, {0x7B, 0xE4},
      {0x7C, 0xF6}, {0x7D, 0xE5}, {0x7E, 0xFC}}, 9,
     {{0x7F, '?'}}, 1, false},
    {{{0x23, 0xA3}, {0x40, 0xE0}, {0x5B, 0xB0}, {0x5C, 0xE7}, {0x5D, 0xA7}, {0x7B, 0xE9},
      {0x7C, 0xF9}, {0x7D, 0xE8}, {0x7E, 0xA8}}, 9,
     {{0xA8, 0x22}}, 1, false},
    {{{0x40, 0xE0}, {0x5B, 0xE2}, {0x5C, 0xE7}, {0x5D, 0xEA}, {0x5E, 0xEE}, {0x60, 0xF4},
      {0x7B, 0xE9}, {0x7C, 0xF9}, {0x7D, 0xE8}, {0x7E, 0xFB}}, 10,
     {}, 0, false},
    {{{0x40, 0xA7}, {0x5B, 0xC4}, {0x5C, 0xD6}, {0x5D, 0xDC}, {0x7B, 0xE4}, {0x7C, 0xF6},
      {0x7D, 0xFC}, {0x7E, 0xDF}}, 8,
     {}, 0, false},
    {{{0x24, 0xA4}, {0x40, 0xC1}, {0x5B, 0xC9}, {0x5C, 0xD6}, {0x5D, 0xDC}, {0x60, 0xE1},
      {0x7B, 0xE9}, {0x7C, 0xF6}, {0x7D, 0xFC}, {0x7E, 0x22}}, 10,
     {}, 0, true},
    {{{0x23, 0xA3}, {0x40, 0xA7}, {0x5B, 0xB0}, {0x5C, 0xE7}, {0x5D, 0xE9}, {0x60, 0xF9},
      {0x7B, 0xE0}, {0x7C, 0xF2}, {0x7D, 0xE8}, {0x7E, 0xEC}}, 10,
     {}, 0, false},
    {{{0x5B, 0xC6}, {0x5C, 0xD8}, {0x5D, 0xC5}, {0x7B, 0xE6}, {0x7C, 0xF8}, {0x7D, 0xE5}}, 6,
     {}, 0, false},
    {{{0x5B, 0xC3}, {0x5C, 0xC7}, {0x5D, 0xD5}, {0x7B, 0xE3}, {0x7C, 0xE7}, {0x7D, 0xF5}}, 6,
     {}, 0, false},
    {{{0x23, 0xA3}, {0x40, 0xA7}, {0x5B, 0xA1}, {0x5C, 0xD1}, {0x5D, 0xBF}, {0x7B, 0xB0},
      {0x7C, 0xF1}, {0x7D, 0xE7}}, 8,
     {{0x7B, 0x60}}, 1, false},
    {{{0x40, 0xC9}, {0x5B, 0xC4}, {0x5C, 0xD6}, {0x5D, 0xC5}, {0x5E, 0xDC}, {0x60, 0xE9},
      {0x7B, 0xE4}, {0x7C, 0xF6}, {0x7D, 0xE5}, {0x7E, 0xFC}}, 10,
     {}, 0, false},
    {{{0x23, 0xF9}, {0x40, 0xE0}, {0x5B, 0xE9}, {0x5C, 0xE7}, {0x5D, 0xEA}, {0x5E, 0xEE},
      {0x5F, 0xE8}, {0x60, 0xF4}, {0x7B, 0xE4}, {0x7C, 0xF6}, {0x7D, 0xFC}, {0x7E, 0xFB}}, 12,
     {{0x60, 0x60}}, 1, false},
};

// Symbols that a national set shows as '?' unless it holds them itself.
constexpr unsigned char natunheld[] = {0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xAA, 0xAC, 0xAF, 0xB0,
                                       0xB2, 0xB3, 0xB6, 0xB7, 0xB9, 0xBA, 0xD0, 0xDE, 0xF0, 0xFE};

// Starts from plain ASCII and overwrites the reused positions, so German 0x5B becomes 0xC4.
// sevenbit comes last, once the national characters are in place.
constexpr bytetab nat_to_lat1(const natset &s)
{
    bytetab t = withlow(hitab{});
    for (int i = 0; i < s.nheld; i++)
        t[s.held[i].pos] = s.held[i].lat1;
    return sevenbit(t);
}

// The steps overwrite each other, so their order decides the result. For German, 0xA7 is first set
// to '?' as an unheld symbol, then to 0x40 because the set holds it there, while '@' itself ends
// as '?'.
constexpr bytetab lat1_to_nat(const natset &s)
{
    // A letter that no later step touches keeps its ASCII replacement from this table.
    bytetab t = lat1_asc;
    // The control codes 0x80 to 0x9F pass through unchanged, whatever lat1_asc has for them.
    for (int c = 0x80; c < 0xA0; c++)
        t[c] = (unsigned char)c;
    for (unsigned char c : natunheld)
        t[c] = '?';
    // These positions now show something else, so sending the ASCII character unchanged would
    // display a national letter. This has to precede the next loop, which gives back a code to a
    // held character that is ASCII itself.
    if (!s.keepreused)
        for (int i = 0; i < s.nheld; i++)
            t[s.held[i].pos] = '?';
    // A national character that is ASCII itself keeps its own code.
    for (int i = 0; i < s.nheld; i++)
        t[s.held[i].lat1] = s.held[i].lat1 < 0x80 ? s.held[i].lat1 : s.held[i].pos;
    // Last, so that an exception beats every rule above: French holds 0xA8 at 0x7E, yet 0xA8 ends
    // as 0x22, and the Swiss entry restores 0x60, which the reuse step had made '?'.
    for (int i = 0; i < s.nexcept; i++)
        t[s.except[i].from] = s.except[i].to;
    return t;
}

constexpr std::array<bytetab, NNATSETS> natsets_table(bool tolat1)
{
    std::array<bytetab, NNATSETS> r{};
    // r[i] comes from natsets[i], so the result has the order of the NAT_ values.
    for (int i = 0; i < NNATSETS; i++)
        r[i] = tolat1 ? nat_to_lat1(natsets[i]) : lat1_to_nat(natsets[i]);
    return r;
}

// Indexed by set, then by byte: lat1_nat[NAT_GERMAN][0xC4] is 0x5B.
constexpr std::array<bytetab, NNATSETS> nat_lat1 = natsets_table(true);
constexpr std::array<bytetab, NNATSETS> lat1_nat = natsets_table(false);

// A spelling table gives the first character in its low byte and the second,
// when there is one, in its high byte.
using spelltab = std::array<uint16_t, 256>;
struct spelling {
    unsigned char c;
    // A second of 0 means a single letter; spelled then sends nothing to the sink.
    char first, second;
};

// Codes not listed keep their one-byte result from base, with a zero high byte. If a code is
// listed twice, the later entry wins.
constexpr spelltab spell(const bytetab &base, std::initializer_list<spelling> list)
{
    spelltab t{};
    for (int i = 0; i < 256; i++)
        t[i] = base[i];
    // German 0xC4, spelled 'A' then 'e', is stored as 0x6541. The casts to unsigned char matter
    // where char is signed: a first letter of 0x80 or more would otherwise spread its sign bit
    // over the second.
    for (const spelling &s : list)
        t[s.c] = (uint16_t)((unsigned char)s.first | (unsigned char)s.second << 8);
    return t;
}

// The base for natasc, whose lists then name only the positions that differ. The lambda fills the
// upper half, where h[1] stands for code 0x81.
constexpr bytetab identity = withlow(
    [] {
        hitab h{};
        for (int i = 0; i < 128; i++)
            h[i] = (unsigned char)(128 + i);
        return h;
    }());

// Latin-1 into ASCII by language: letters that the language spells out.
constexpr spelltab lat1asc_plain = spell(lat1_asc, {});
constexpr spelltab lat1asc_dutch = spell(lat1_asc, {{0xFF, 'i', 'j'}});
// Different letters may share a spelling: 0xC4 and 0xC6 both give "Ae", so the original letter
// cannot be recovered from the result.
constexpr spelltab lat1asc_nordic = spell(lat1_asc, {
    {0xC4, 'A', 'e'}, {0xC6, 'A', 'e'}, {0xC5, 'A', 'a'}, {0xD6, 'O', 'e'}, {0xD8, 'O', 'e'},
    {0xDC, 'U', 'e'}, {0xE4, 'a', 'e'}, {0xE6, 'a', 'e'}, {0xE5, 'a', 'a'}, {0xF6, 'o', 'e'},
    {0xF8, 'o', 'e'}, {0xFC, 'u', 'e'}});
// Received text keeps the ligature as one letter.
constexpr spelltab lat1asc_nordic_r = spell(lat1_asc, {
    {0xC4, 'A', 'e'}, {0xC5, 'A', 'a'}, {0xD6, 'O', 'e'}, {0xD8, 'O', 'e'}, {0xDC, 'U', 'e'},
    {0xE4, 'a', 'e'}, {0xE5, 'a', 'a'}, {0xF6, 'o', 'e'}, {0xF8, 'o', 'e'}, {0xFC, 'u', 'e'}});
constexpr spelltab lat1asc_german = spell(lat1_asc, {
    {0xC4, 'A', 'e'}, {0xD6, 'O', 'e'}, {0xDC, 'U', 'e'}, {0xDF, 's', 's'}, {0xE4, 'a', 'e'},
    {0xF6, 'o', 'e'}, {0xFC, 'u', 'e'}});
// 0xD0 and 0xF0 become the single letters D and d, while 0xDE and 0xFE take two, "Th" and "th".
constexpr spelltab lat1asc_icelandic = spell(lat1_asc, {
    {0xC6, 'A', 'e'}, {0xD0, 'D', 0}, {0xD6, 'O', 'e'}, {0xDE, 'T', 'h'}, {0xE6, 'a', 'e'},
    {0xF0, 'd', 0}, {0xF6, 'o', 'e'}, {0xFE, 't', 'h'}});

// The national sets into ASCII, spelled whatever the language.
constexpr spelltab natasc[NNATSETS] = {
    spell(identity, {{0x5B, 'i', 'j'}, {0x5D, 0x7C, 0}, {0x40, '?', 0}, {0x5C, '?', 0},
                     {0x7C, '?', 0}, {0x7D, '?', 0}, {0x7B, 0x22, 0}, {0x7E, 0x27, 0}}),
    spell(identity, {{0x5B, 'A', 'e'}, {0x5C, 'O', 'e'}, {0x5D, 'A', 'a'}, {0x5E, 'U', 'e'},
                     {0x60, 'e', 0}, {0x7B, 'a', 'e'}, {0x7C, 'o', 'e'}, {0x7D, 'a', 'a'},
                     {0x7E, 'u', 'e'}}),
    spell(identity, {{0x40, 'a', 0}, {0x5B, '?', 0}, {0x5D, '?', 0}, {0x5C, 'c', 0},
                     {0x7B, 'e', 0}, {0x7D, 'e', 0}, {0x7C, 'u', 0}, {0x7E, 0x22, 0}}),
    spell(identity, {{0x40, 'a', 0}, {0x5B, 'a', 0}, {0x5C, 'c', 0}, {0x5D, 'e', 0},
                     {0x7B, 'e', 0}, {0x7D, 'e', 0}, {0x5E, 'i', 0}, {0x60, 'o', 0},
                     {0x7C, 'u', 0}, {0x7E, 'u', 0}}),
    spell(identity, {{0x5B, 'A', 'e'}, {0x5C, 'O', 'e'}, {0x5D, 'U', 'e'}, {0x7B, 'a', 'e'},
                     {0x7C, 'o', 'e'}, {0x7D, 'u', 'e'}, {0x7E, 's', 's'}}),
    spell(identity, {{0x40, 'A', 0}, {0x5B, 'E', 0}, {0x5C, 'O', 0}, {0x5D, 'U', 0},
                     {0x60, 'a', 0}, {0x7B, 'e', 0}, {0x7C, 'o', 0}, {0x7D, 'u', 0},
                     {0x7E, 0x22, 0}}),
    spell(identity, {{0x5B, '?', 0}, {0x5C, 'c', 0}, {0x5D, 'e', 0}, {0x7D, 'e', 0},
                     {0x60, 'u', 0}, {0x7B, 'a', 0}, {0x7C, 'o', 0}, {0x7E, 'i', 0}}),
    spell(identity, {{0x5B, 'A', 'E'}, {0x5C, 'O', 0}, {0x5D, 'A', 'a'}, {0x7B, 'a', 'e'},
                     {0x7C, 'o', 0}, {0x7D, 'a', 'a'}}),
    spell(identity, {{0x5B, 'A', 0}, {0x5C, 'C', 0}, {0x5D, 'O', 0}, {0x7B, 'a', 0},
                     {0x7C, 'c', 0}, {0x7D, 'o', 0}}),
    spell(identity, {{0x5B, '!', 0}, {0x5C, 'N', 0}, {0x5D, '?', 0}, {0x7B, '?', 0},
                     {0x7C, 'n', 0}, {0x7D, 'c', 0}}),
    spell(identity, {{0x40, 'E', 0}, {0x60, 'e', 0}, {0x5B, 'A', 'e'}, {0x5C, 'O', 'e'},
                     {0x5D, 'A', 'a'}, {0x5E, 'U', 'e'}, {0x7B, 'a', 'e'}, {0x7C, 'o', 'e'},
                     {0x7D, 'a', 'a'}, {0x7E, 'u', 'e'}}),
    spell(identity, {{0x5B, 'e', 0}, {0x5D, 'e', 0}, {0x5F, 'e', 0}, {0x5C, 'c', 0},
                     {0x5E, 'i', 0}, {0x40, 'a', 0}, {0x60, 'o', 0}, {0x23, 'u', 0},
                     {0x7E, 'u', 0}, {0x7B, 'a', 'e'}, {0x7C, 'o', 'e'}, {0x7D, 'u', 'e'}}),
};

}
