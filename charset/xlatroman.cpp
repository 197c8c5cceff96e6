// Translation functions of the Roman-alphabet sets: Latin-1, Latin-2, ASCII,
// the national ISO-646 sets and the code pages of the PC, the Macintosh,
// DEC, NeXT, Data General and Hewlett Packard.
#include "charset/csfunc.h"
#include "charset/cslocal.h"

using namespace cstab;

namespace {

// Chains of two tables (and a few fixed exceptions) are looked up once.
constexpr bytetab dgi_lat2 = compose(dgi_lat1, lat1_lat2);
// The arguments stand in the order the byte travels: CP850 to Latin-1, then Latin-1 to Latin-2.
constexpr bytetab cp850_lat2 = compose(cp850_lat1, lat1_lat2);
constexpr bytetab cp437_lat2 = compose(cp437_lat1, lat1_lat2);
// With Latin-1 in the middle, a Latin-2 letter that Latin-1 lacks arrives as whatever lat2_lat1
// substitutes for it.
constexpr bytetab lat2_mac = compose(lat2_lat1, lat1_mac);
constexpr bytetab lat2_cp850 = compose(lat2_lat1, lat1_cp850);
constexpr bytetab lat2_cp437 = compose(lat2_lat1, lat1_cp437);
constexpr bytetab lat2_dgi = compose(lat2_lat1, lat1_dgi);
// CP852 is tied to Latin-2, so here Latin-2 is the middle step and Latin-1 the far end.
constexpr bytetab lat1_cp852 = compose(lat1_lat2, lat2_cp852);
constexpr bytetab cp852_lat1 = compose(cp852_lat2, lat2_lat1);
constexpr bytetab cp852_asc = compose(cp852_lat2, lat2_asc);

// Latin-2 holds the accents that Latin-1 lacks, and the Polish, Czech and
// Slovak letters of the other sets.
constexpr bytetab mac_lat2 = patch(compose(mac_lat1, lat1_lat2),
                                   {{0xF9, 0xA2}, {0xFA, 0xFF}, {0xFD, 0xBD}});
// Each pair is the NeXT byte and its Latin-2 result, overriding what the way through Latin-1 gave.
// 0xE8, for one, becomes 0xA3, the Polish L with stroke.
constexpr bytetab next_lat2 = patch(compose(next_lat1, lat1_lat2),
                                    {{0x90, 0xD0}, {0xC6, 0xA2}, {0xC7, 0xFF}, {0xCD, 0xBD},
                                     {0xCE, 0xB2}, {0xCF, 0xB7}, {0xE6, 0xF0}, {0xE8, 0xA3},
                                     {0xF8, 0xB3}});
// The same nine pairs as in next_lat2, turned round, so these characters survive a round trip:
// 0xE8 to 0xA3 and back to 0xE8. A change to one list needs the same change in the other.
constexpr bytetab lat2_next = patch(compose(lat2_lat1, lat1_next),
                                    {{0xD0, 0x90}, {0xA2, 0xC6}, {0xFF, 0xC7}, {0xBD, 0xCD},
                                     {0xB2, 0xCE}, {0xB7, 0xCF}, {0xF0, 0xE6}, {0xA3, 0xE8},
                                     {0xB3, 0xF8}});
constexpr bytetab rom8_lat2 = patch(compose(rom8_lat1, lat1_lat2), {{0xEB, 0xA9}, {0xEC, 0xB9}});
// Mirrors the two pairs of rom8_lat2; keep both in step.
constexpr bytetab lat2_rom8 = patch(compose(lat2_lat1, lat1_rom8), {{0xA9, 0xEB}, {0xB9, 0xEC}});

// Characters Latin-1 lacks get ASCII look-alikes of their own.
constexpr bytetab rom8_asc = patch(compose(rom8_lat1, lat1_asc),
                                   {{0xAF, 'L'}, {0xBE, 'f'}, {0xEB, 'S'}, {0xEC, 's'},
                                    {0xF6, '-'}, {0xFC, '*'}});
// The entries for 0xD7 and 0xF7 count when the language is not French; with French, cs_dgi_asc
// spells those two bytes as OE and oe before it looks here.
constexpr bytetab dgi_asc = patch(compose(dgi_lat1, lat1_asc),
                                  {{0xAF, '?'}, {0xB3, '?'}, {0xDC, '?'}, {0xDE, '?'}, {0xDF, '?'},
                                   {0xFE, '?'}, {0xFF, '?'}, {0xB4, 'f'}, {0xB7, '<'}, {0xB8, '>'},
                                   {0xBA, 0x60}, {0xBF, '^'}, {0xD7, 'O'}, {0xF7, 'o'}});

// Starts from lat1_asc, since the British set is 7-bit and other accented letters must fall back
// to ASCII. The pound sign takes the position of '#'.
constexpr bytetab lat1_brit = patch(lat1_asc, {{0xA3, '#'}});
// Starts from identity: '#' becomes the pound sign 0xA3 and all other bytes stay as they are.
constexpr bytetab brit_lat1 = patch(identity, {{'#', 0xA3}});
// A national set puts its letters on ASCII punctuation positions, so '[' (0x5B) in a Hungarian
// file is read as 0xC9, E with acute. lat2_hung holds the same ten pairs reversed.
constexpr bytetab hung_lat2 = patch(identity, {{0x24, 0xA4}, {0x40, 0xC1}, {0x5B, 0xC9},
                                               {0x5C, 0xD6}, {0x5D, 0xDC}, {0x60, 0xE1},
                                               {0x7B, 0xE9}, {0x7C, 0xF6}, {0x7D, 0xFC},
                                               {0x7E, 0xBD}});
constexpr bytetab germ_lat2 = patch(identity, {{0x40, 0xA7}, {0x5B, 0xC4}, {0x5C, 0xD6},
                                               {0x5D, 0xDC}, {0x7B, 0xE4}, {0x7C, 0xF6},
                                               {0x7D, 0xFC}, {0x7E, 0xDF}});
// Built on lat2_asc and not on identity: a Latin-2 letter with no Hungarian position must still
// end as ASCII.
constexpr bytetab lat2_hung = patch(lat2_asc, {{0xA4, 0x24}, {0xC1, 0x40}, {0xC9, 0x5B},
                                               {0xD6, 0x5C}, {0xDC, 0x5D}, {0xE1, 0x60},
                                               {0xE9, 0x7B}, {0xF6, 0x7C}, {0xFC, 0x7D},
                                               {0xBD, 0x7E}});
// The eight pairs of germ_lat2 reversed, over the same ASCII fallback as lat2_hung.
constexpr bytetab lat2_germ = patch(lat2_asc, {{0xA7, 0x40}, {0xC4, 0x5B}, {0xD6, 0x5C},
                                               {0xDC, 0x5D}, {0xE4, 0x7B}, {0xF6, 0x7C},
                                               {0xFC, 0x7D}, {0xDF, 0x7E}});

// The language is asked for on each call, so a change takes effect with the next byte and no table
// made from this choice outlives it.
const spelltab &lat1asc_send()
{
    switch (cslang()) {
    case LANG_DUTCH:
        return lat1asc_dutch;
    case LANG_FINNISH:
    case LANG_NORWEGIAN:
    case LANG_SWEDISH:
    case LANG_DANISH:
        return lat1asc_nordic;
    case LANG_GERMAN:
        return lat1asc_german;
    case LANG_ICELANDIC:
        return lat1asc_icelandic;
    default:
        return lat1asc_plain;
    }
}

// Differs from the sending choice in two places: the Nordic languages have a table of their own
// for receiving, and Icelandic falls to the plain one. Dutch and German use the same table both
// ways.
const spelltab &lat1asc_recv()
{
    switch (cslang()) {
    case LANG_DUTCH:
        return lat1asc_dutch;
    case LANG_FINNISH:
    case LANG_NORWEGIAN:
    case LANG_SWEDISH:
    case LANG_DANISH:
        return lat1asc_nordic_r;
    case LANG_GERMAN:
        return lat1asc_german;
    default:
        return lat1asc_plain;
    }
}

// French spells the OE ligatures that Latin-1 and ASCII lack: the first
// letter, or -1 when c is neither ligature or the language is another.
int frenchoe(int c, int big, int small)
{
    // Masking first lets a sign-extended byte match: -41 becomes 0xD7.
    c &= 0xFF;
    // -1 can never be a converted byte, so callers test for r >= 0 and otherwise go on to their
    // own table.
    if (cslang() != LANG_FRENCH || (c != big && c != small))
        return -1;
    // One input byte yields two: the first letter is the result and the second goes to cs2sink,
    // which must be set for it to be kept.
    return c == big ? spell2('O', 'E') : spell2('o', 'e');
}

}

// The sending side. The code page and Macintosh functions below also end here, so they follow the
// language as well.
int cs_lat1_asc(int c)
{
    return spelled(lat1asc_send(), c);
}

int cs_lat1_asc_r(int c)
{
    return spelled(lat1asc_recv(), c);
}

// The mask in this and the other lookups keeps the index within the 256 entries, whatever the
// upper bits of c hold.
int cs_lat2_asc(int c) { return lat2_asc[c & 0xFF]; }
int cs_lat1_lat2(int c) { return lat1_lat2[c & 0xFF]; }
int cs_lat2_lat1(int c) { return lat2_lat1[c & 0xFF]; }

int cs_lat1_brit(int c) { return lat1_brit[c & 0xFF]; }
int cs_brit_lat1(int c) { return brit_lat1[c & 0xFF]; }

// One table per national set, chosen by a fixed NAT_ index; the language setting plays no part in
// this group or in the reverse one.
int cs_lat1_dutch(int c) { return lat1_nat[NAT_DUTCH][c & 0xFF]; }
int cs_lat1_finn(int c) { return lat1_nat[NAT_FINNISH][c & 0xFF]; }
int cs_lat1_fren(int c) { return lat1_nat[NAT_FRENCH][c & 0xFF]; }
int cs_lat1_cafr(int c) { return lat1_nat[NAT_CAFRENCH][c & 0xFF]; }
int cs_lat1_germ(int c) { return lat1_nat[NAT_GERMAN][c & 0xFF]; }
int cs_lat1_hung(int c) { return lat1_nat[NAT_HUNGARIAN][c & 0xFF]; }
int cs_lat1_ital(int c) { return lat1_nat[NAT_ITALIAN][c & 0xFF]; }
int cs_lat1_nord(int c) { return lat1_nat[NAT_NORDIC][c & 0xFF]; }
int cs_lat1_port(int c) { return lat1_nat[NAT_PORTUGUESE][c & 0xFF]; }
int cs_lat1_span(int c) { return lat1_nat[NAT_SPANISH][c & 0xFF]; }
int cs_lat1_swed(int c) { return lat1_nat[NAT_SWEDISH][c & 0xFF]; }
int cs_lat1_swis(int c) { return lat1_nat[NAT_SWISS][c & 0xFF]; }

int cs_dutch_lat1(int c) { return nat_lat1[NAT_DUTCH][c & 0xFF]; }
int cs_finn_lat1(int c) { return nat_lat1[NAT_FINNISH][c & 0xFF]; }
int cs_fren_lat1(int c) { return nat_lat1[NAT_FRENCH][c & 0xFF]; }
int cs_cafr_lat1(int c) { return nat_lat1[NAT_CAFRENCH][c & 0xFF]; }
int cs_germ_lat1(int c) { return nat_lat1[NAT_GERMAN][c & 0xFF]; }
int cs_hung_lat1(int c) { return nat_lat1[NAT_HUNGARIAN][c & 0xFF]; }
int cs_ital_lat1(int c) { return nat_lat1[NAT_ITALIAN][c & 0xFF]; }
int cs_nord_lat1(int c) { return nat_lat1[NAT_NORDIC][c & 0xFF]; }
int cs_port_lat1(int c) { return nat_lat1[NAT_PORTUGUESE][c & 0xFF]; }
int cs_span_lat1(int c) { return nat_lat1[NAT_SPANISH][c & 0xFF]; }
int cs_swed_lat1(int c) { return nat_lat1[NAT_SWEDISH][c & 0xFF]; }
int cs_swis_lat1(int c) { return nat_lat1[NAT_SWISS][c & 0xFF]; }

// These use spelled() as cs_lat1_asc does, but the table follows from the file's set and not from
// cslang().
int cs_dutch_asc(int c) { return spelled(natasc[NAT_DUTCH], c); }
int cs_finn_asc(int c) { return spelled(natasc[NAT_FINNISH], c); }
int cs_fren_asc(int c) { return spelled(natasc[NAT_FRENCH], c); }
int cs_cafr_asc(int c) { return spelled(natasc[NAT_CAFRENCH], c); }
int cs_germ_asc(int c) { return spelled(natasc[NAT_GERMAN], c); }
int cs_hung_asc(int c) { return spelled(natasc[NAT_HUNGARIAN], c); }
int cs_ital_asc(int c) { return spelled(natasc[NAT_ITALIAN], c); }
int cs_nord_asc(int c) { return spelled(natasc[NAT_NORDIC], c); }
int cs_port_asc(int c) { return spelled(natasc[NAT_PORTUGUESE], c); }
int cs_span_asc(int c) { return spelled(natasc[NAT_SPANISH], c); }
int cs_swed_asc(int c) { return spelled(natasc[NAT_SWEDISH], c); }
int cs_swis_asc(int c) { return spelled(natasc[NAT_SWISS], c); }

int cs_germ_lat2(int c) { return germ_lat2[c & 0xFF]; }
int cs_hung_lat2(int c) { return hung_lat2[c & 0xFF]; }
int cs_lat2_germ(int c) { return lat2_germ[c & 0xFF]; }
int cs_lat2_hung(int c) { return lat2_hung[c & 0xFF]; }

int cs_lat1_dmcs(int c) { return lat1_dmcs[c & 0xFF]; }

// Apart from the French ligatures the byte passes unchanged, so 0xD7 in any other language stays
// 0xD7.
int cs_dmcs_lat1(int c)
{
    int r = frenchoe(c, 0xD7, 0xF7);
    return r >= 0 ? r : c & 0xFF;
}

// Falls back to the fixed table lat1_asc, so the language affects the ligatures alone; an umlaut
// gets the same single letter under German as under any other language.
int cs_dmcs_asc(int c)
{
    int r = frenchoe(c, 0xD7, 0xF7);
    return r >= 0 ? r : lat1_asc[c & 0xFF];
}

int cs_lat1_next(int c) { return lat1_next[c & 0xFF]; }

// The ligature is tested on the NeXT byte, before the table, because Latin-1 has no code by which
// it could be recognized afterwards.
int cs_next_lat1(int c)
{
    int r = frenchoe(c, 0xEA, 0xFA);
    return r >= 0 ? r : next_lat1[c & 0xFF];
}

int cs_next_asc(int c)
{
    int r = frenchoe(c, 0xEA, 0xFA);
    // Two fixed lookups, NeXT to Latin-1 to ASCII, again without the language's spelling.
    return r >= 0 ? r : lat1_asc[next_lat1[c & 0xFF]];
}

int cs_next_lat2(int c) { return next_lat2[c & 0xFF]; }
int cs_lat2_next(int c) { return lat2_next[c & 0xFF]; }

int cs_lat1_cp437(int c) { return lat1_cp437[c & 0xFF]; }
int cs_cp437_lat1(int c) { return cp437_lat1[c & 0xFF]; }
// The second step depends on the language at run time, so this pair cannot be composed into a
// constant table as cp852_asc is.
int cs_cp437_asc(int c) { return cs_lat1_asc(cp437_lat1[c & 0xFF]); }
int cs_cp437_lat2(int c) { return cp437_lat2[c & 0xFF]; }
int cs_lat2_cp437(int c) { return lat2_cp437[c & 0xFF]; }

int cs_lat1_cp850(int c) { return lat1_cp850[c & 0xFF]; }
int cs_cp850_lat1(int c) { return cp850_lat1[c & 0xFF]; }
int cs_cp850_asc(int c) { return cs_lat1_asc(cp850_lat1[c & 0xFF]); }
int cs_cp850_lat2(int c) { return cp850_lat2[c & 0xFF]; }
int cs_lat2_cp850(int c) { return lat2_cp850[c & 0xFF]; }

int cs_lat2_cp852(int c) { return lat2_cp852[c & 0xFF]; }
int cs_cp852_lat2(int c) { return cp852_lat2[c & 0xFF]; }
int cs_lat1_cp852(int c) { return lat1_cp852[c & 0xFF]; }
int cs_cp852_lat1(int c) { return cp852_lat1[c & 0xFF]; }
// Goes through Latin-2 in one fixed table, so unlike CP437 and CP850 the result does not vary with
// the language.
int cs_cp852_asc(int c) { return cp852_asc[c & 0xFF]; }

int cs_lat1_mac(int c) { return lat1_mac[c & 0xFF]; }

int cs_mac_lat1(int c)
{
    int r = frenchoe(c, 0xCE, 0xCF);
    return r >= 0 ? r : mac_lat1[c & 0xFF];
}

// Both steps follow the language: French ligatures are caught on the Macintosh byte, and
// everything else is spelled by cs_lat1_asc.
int cs_mac_asc(int c)
{
    int r = frenchoe(c, 0xCE, 0xCF);
    return r >= 0 ? r : cs_lat1_asc(mac_lat1[c & 0xFF]);
}

int cs_mac_lat2(int c) { return mac_lat2[c & 0xFF]; }
int cs_lat2_mac(int c) { return lat2_mac[c & 0xFF]; }

int cs_lat1_dgi(int c) { return lat1_dgi[c & 0xFF]; }

int cs_dgi_lat1(int c)
{
    int r = frenchoe(c, 0xD7, 0xF7);
    return r >= 0 ? r : dgi_lat1[c & 0xFF];
}

// The French test comes first; without it 0xD7 would give the table's single 'O'.
int cs_dgi_asc(int c)
{
    int r = frenchoe(c, 0xD7, 0xF7);
    return r >= 0 ? r : dgi_asc[c & 0xFF];
}

int cs_dgi_lat2(int c) { return dgi_lat2[c & 0xFF]; }
int cs_lat2_dgi(int c) { return lat2_dgi[c & 0xFF]; }

int cs_lat1_rom8(int c) { return lat1_rom8[c & 0xFF]; }
int cs_rom8_lat1(int c) { return rom8_lat1[c & 0xFF]; }
// No ligature test here: Roman-8 uses its patched table under every language.
int cs_rom8_asc(int c) { return rom8_asc[c & 0xFF]; }
int cs_rom8_lat2(int c) { return rom8_lat2[c & 0xFF]; }
int cs_lat2_rom8(int c) { return lat2_rom8[c & 0xFF]; }

// The C library's classification, without a locale: ASCII letters only.
int cs_toupper(int c)
{
    c &= 0xFF;
    // Accented letters stay as they are in any set: 'a' (0x61) becomes 0x41, but 0xE4 remains
    // 0xE4.
    return c >= 'a' && c <= 'z' ? c - 0x20 : c;
}

int cs_nop(int c)
{
    // Not quite a plain copy: the result is cut to 0..255, so -1 comes back as 255.
    return c & 0xFF;
}
