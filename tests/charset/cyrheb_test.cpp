// The Cyrillic and Hebrew translation functions, all 256 bytes each,
// against tables written from the rules and the published code charts.
// Catches a Short KOI letter out of place, the Russian reading of ASCII
// applied without the language (or missing with it), a look-alike or
// drawing character lost, and a Hebrew letter moved to the wrong half.
#include "cstest.h"

#include <string>
#include <utility>
#include <vector>

#include "charset/csfunc.h"

using namespace cstest;

namespace {

// The position in this string is the code: letter i sits at 0x60 + i, so the 31 letters fill 0x60
// to 0x7E and reordering them changes both Short KOI tables. The hard sign is not among them and
// needs its own rule in cyrskoi().
const char *skoi_utf8 = "ЮАБЦДЕФГХИЙКЛМНОПЯРСТУЖВЬЫЗШЭЩЧ";

table skoicyr()
{
    // One byte per letter in ISO 8859-5, so the index into letters is also the offset from 0x60: А
    // is letter 1, hence 0x61 gives 0xB0.
    std::string letters = encode("ISO-8859-5", skoi_utf8);
    table t = identity();
    for (size_t i = 0; i < letters.size(); i++)
        t[0x60 + i] = (unsigned char)letters[i];
    // Copies the lower half, so it has to follow the letter loop: 0xE1 then reads 0x61 and gives
    // 0xB0 too.
    for (int c = 0x80; c < 256; c++)
        t[c] = t[c & 0x7F];
    return t;
}

// Every character of ISO 8859-5 from 0xA0 on, as Short KOI: -1 where the
// rules give nothing (the test then fails on it).
table cyrskoi()
{
    std::string letters = encode("ISO-8859-5", skoi_utf8);
    // The lower-case values here are Short KOI letters, not Latin ones: 'e' is 0x65, the place of
    // Е, and 'k' is that of К. 'S', 'I' and 'J' are Latin look-alikes. Each character must exist
    // in ISO 8859-5, since code() otherwise gives -1, which is no valid index.
    std::vector<std::pair<const char *, int>> special = {
        {"\u00a0", ' '}, {"\u00ad", '-'}, {"Ё", 'e'}, {"ё", 'e'}, {"Ѕ", 'S'}, {"ѕ", 'S'},
        {"І", 'I'}, {"Ї", 'I'}, {"і", 'I'}, {"ї", 'I'}, {"Ј", 'J'}, {"ј", 'J'}, {"Ќ", 'k'},
        {"ќ", 'k'}, {"Ў", 'u'}, {"ў", 'u'}, {"Ъ", '\''}, {"ъ", '\''}, {"Ђ", '?'}, {"ђ", '?'},
        {"Ѓ", '?'}, {"ѓ", '?'}, {"Є", '?'}, {"є", '?'}, {"Љ", '?'}, {"љ", '?'}, {"Њ", '?'},
        {"њ", '?'}, {"Ћ", '?'}, {"ћ", '?'}, {"Џ", '?'}, {"џ", '?'}, {"№", '?'}, {"§", '?'}};
    // Same letter order as skoi_utf8, because one index serves both strings and both cases end on
    // one code.
    std::string lower = encode("ISO-8859-5", "юабцдефгхийклмнопярстужвьызшэщч");
    table t = identity();
    // Latin small letters give up their codes to the Cyrillic ones and fold to capitals: 'a'
    // becomes 'A'. 0x7F is left as it is.
    for (int c = 0x60; c < 0x7F; c++)
        t[c] = c - 0x20;
    for (int c = 0x80; c < 0xA0; c++)
        t[c] = c & 0x7F;
    for (int c = 0xA0; c < 256; c++)
        t[c] = -1;
    for (size_t i = 0; i < letters.size(); i++) {
        t[(unsigned char)letters[i]] = 0x60 + (int)i;
        t[(unsigned char)lower[i]] = 0x60 + (int)i;
    }
    for (auto [ch, v] : special)
        t[code("ISO-8859-5", ch)] = v;
    return t;
}

// Maps by character, not by code: the byte's Unicode value in one chart is looked up in the other,
// and a miss or a hit below 0xA0 becomes '?'. Bytes below 0xA0 stay unchanged in both directions.
table koi8(bool fromcyr)
{
    auto cyr = chart("ISO-8859-5"), k8 = chart("KOI-8");
    table t = identity();
    for (int c = 0xA0; c < 256; c++) {
        int b = fromcyr ? byteof(k8, cyr[c]) : byteof(cyr, k8[c]);
        t[c] = b >= 0xA0 ? b : '?';
    }
    if (!fromcyr)
        return t;
    std::vector<std::pair<const char *, int>> special = {
        {"Ё", 0xE5}, {"ё", 0xC5}, {"Ѕ", 'S'}, {"ѕ", 's'}, {"І", 'I'}, {"Ї", 'I'}, {"і", 'i'},
        {"ї", 'i'}, {"Ј", 'J'}, {"ј", 'j'}, {"Ќ", 0xEB}, {"ќ", 0xCB}, {"Ў", 0xF5}, {"ў", 0xD5},
        // the old set has no capital hard sign: the small one stands for it
        {"Ъ", 0xDF}};
    for (auto [ch, v] : special)
        t[code("ISO-8859-5", ch)] = v;
    return t;
}

table cp866(bool fromcyr)
{
    auto cyr = chart("ISO-8859-5"), pc = chart("CP866");
    table t = identity();
    if (!fromcyr) {
        for (int c = 0x80; c < 256; c++) {
            int b = byteof(cyr, pc[c]);
            // 0xFF is the no-break space in CP866 and would otherwise find 0xA0; the table wants
            // '?' for it.
            t[c] = b >= 0xA0 && c != 0xFF ? b : '?';
        }
        for (int c = 0xB0; c <= 0xDF; c++)
            t[c] = '?';
        return t;
    }
    // Indexed from 0x80: the Cyrillic set's upper control bytes 0x80 to 0x9E carry drawing
    // characters. Two more travel as 0x14 and 0x15.
    const int box[31] = {0xC4, 0xB3, 0xC0, 0xD9, 0xBF, 0xDA, 0xC3, 0xC1, 0xB4, 0xC2, 0xC5,
                         0xB0, 0xB1, 0xB2, 0xD3, 0xD8, 0xCD, 0xBA, 0xC8, 0xBC, 0xBB, 0xC9,
                         0xCC, 0xCA, 0xB9, 0xCB, 0xCE, 0xDF, 0xDC, 0xDB, 0xFE};
    for (int c = 0; c < 31; c++)
        t[0x80 + c] = box[c];
    t[0x9F] = '?';
    t[0x14] = 0xD0;
    t[0x15] = 0xD1;
    // Leaves -1 for a character CP866 lacks, so the two lists below must cover all of those.
    for (int c = 0xA0; c < 256; c++)
        t[c] = byteof(pc, cyr[c]);
    // Letters missing from CP866 take a similar Russian letter of the same case: Ђ (0xA2) becomes
    // Д, 0x84.
    std::vector<std::pair<const char *, const char *>> alike = {
        {"Ђ", "Д"}, {"Ѓ", "Г"}, {"Љ", "Л"}, {"Њ", "Н"}, {"Ћ", "Ч"}, {"Ќ", "К"}, {"Џ", "Ц"},
        {"ђ", "д"}, {"ѓ", "г"}, {"љ", "л"}, {"њ", "н"}, {"ћ", "ч"}, {"ќ", "к"}, {"џ", "ц"}};
    for (auto [ch, as] : alike)
        t[code("ISO-8859-5", ch)] = code("CP866", as);
    std::vector<std::pair<const char *, int>> ascii = {
        {"Ѕ", 'S'}, {"І", 'I'}, {"Ј", 'J'}, {"ѕ", 's'}, {"і", 'i'}, {"ј", 'j'}, {"\u00ad", '-'},
        {"§", 0x15}};
    for (auto [ch, v] : ascii)
        t[code("ISO-8859-5", ch)] = v;
    return t;
}

// The high bit is dropped in either case, so only the first half of ru is read: 0xE1 gives 0x61
// without Russian and ru[0x61] with it.
table mask7(bool russian, const table &ru)
{
    table t;
    for (int c = 0; c < 256; c++)
        t[c] = russian ? ru[c & 0x7F] : c & 0x7F;
    return t;
}

table eightq()
{
    table t = identity();
    for (int c = 0x80; c < 256; c++)
        t[c] = '?';
    return t;
}

// Takes a's result down to seven bits and folds 0x60..0x7F onto 0x40..0x5F, clear of the Cyrillic
// letters. This range includes 0x7F, which becomes 0x5F, unlike in cyrskoi().
table toskoi(const table &a)
{
    table t;
    for (int c = 0; c < 256; c++) {
        int v = a[c] & 0x7F;
        t[c] = v >= 0x60 ? v - 0x20 : v;
    }
    return t;
}

}

TEST(CyrillicTables, ShortKoi)
{
    withlanguage none(0);
    table sc = skoicyr(), cs = cyrskoi();
    // Stops the test at a gap in the expected table itself, before it could be reported as a wrong
    // translation.
    for (int c = 0; c < 256; c++)
        ASSERT_NE(cs[c], -1) << "no rule for Cyrillic 0x" << std::hex << c;
    expect_table(cs_skoi_cyr, sc, "cs_skoi_cyr");
    expect_table(cs_cyr_skoi, cs, "cs_cyr_skoi");
    expect_table(cs_asc_skoi, toskoi(identity()), "cs_asc_skoi");
    // With no language set a Short KOI letter has no ASCII reading. High bytes are not masked
    // here: 0xC8 gives '?', while cs_asc_skoi turns it into 'H'.
    table skoiasc = identity();
    for (int c = 0x60; c < 256; c++)
        skoiasc[c] = '?';
    expect_table(cs_skoi_asc, skoiasc, "cs_skoi_asc");
    EXPECT_EQ(run(cs_asc_skoi, 'H').first, 'H');
    EXPECT_EQ(run(cs_asc_skoi, 'I').first, 'I');
    EXPECT_EQ(run(cs_asc_skoi, '8').first, '8');
    EXPECT_EQ(run(cs_asc_skoi, 0xC8).first, 'H');
}

TEST(CyrillicTables, KoiAndCp866)
{
    withlanguage none(0);
    expect_table(cs_cyr_koi8, koi8(true), "cs_cyr_koi8");
    expect_table(cs_koi8_cyr, koi8(false), "cs_koi8_cyr");
    expect_table(cs_cyr_cp866, cp866(true), "cs_cyr_cp866");
    expect_table(cs_cp866_cyr, cp866(false), "cs_cp866_cyr");
    EXPECT_EQ(run(cs_cyr_cp866, 0x15).first, 0xD1);
    EXPECT_EQ(run(cs_cyr_cp866, 0xFD).first, 0x15);
}

// ASCII is read as Short KOI only with language Russian.
TEST(CyrillicTables, AsciiByLanguage)
{
    table sc = skoicyr(), cs = cyrskoi();
    table k8 = koi8(true), k8r = koi8(false), pc = cp866(true), pcr = cp866(false);
    for (bool russian : {false, true}) {
        SCOPED_TRACE(russian ? "russian" : "no language");
        // Lives for one pass of the loop; its destructor puts the previous language back before
        // the next.
        withlanguage l(russian ? 14 : 0);
        expect_table(cs_asc_cyr, mask7(russian, sc), "cs_asc_cyr");
        // ASCII goes by way of ISO 8859-5: 0x61 is А, 0xB0 there, and 0xE1 in KOI8.
        expect_table(cs_asc_koi8, mask7(russian, chain(sc, k8)), "cs_asc_koi8");
        expect_table(cs_asc_cp866, mask7(russian, chain(sc, pc)), "cs_asc_cp866");
        expect_table(cs_cyr_asc, russian ? cs : eightq(), "cs_cyr_asc");
        expect_table(cs_koi8_asc, russian ? chain(k8r, cs) : eightq(), "cs_koi8_asc");
        expect_table(cs_cp866_asc, russian ? chain(pcr, cs) : eightq(), "cs_cp866_asc");
        // Unlike cs_skoi_cyr, this function depends on the language: without Russian 0x61 stays
        // 'a'.
        table skr = russian ? sc : eightq();
        expect_table(cs_skoi_cyr_r, skr, "cs_skoi_cyr_r");
    }
}

TEST(CyrillicTables, FromLatin)
{
    withlanguage none(0);
    // These tables are filled by the library's own Latin-to-ASCII functions, so the test proves
    // that the Short KOI functions agree with them, not that they are right.
    table l1 = identity(), l2 = identity();
    for (int c = 0x80; c < 256; c++) {
        l1[c] = run(cs_lat1_asc_r, c).first;
        l2[c] = run(cs_lat2_asc, c).first;
    }
    expect_table(cs_lat1_skoi, toskoi(l1), "cs_lat1_skoi");
    // an 8-bit Latin-2 letter arrives as its base letter, upper case as every
    // letter in Short KOI
    table up = l2;
    // Folds letters only, where toskoi() would also move '{' and its neighbours.
    for (int c = 0; c < 256; c++)
        if (up[c] >= 'a' && up[c] <= 'z')
            up[c] -= 0x20;
    expect_table(cs_lat2_skoi, up, "cs_lat2_skoi");
    EXPECT_EQ(run(cs_lat2_skoi, 0xE9).first, 'E');
}

namespace {

// 0x60..0x7A are Hebrew letters in the 7-bit set, so small letters fold to capitals and the
// backquote, which has no capital, becomes '?'. Codes from '{' up keep their place.
table toheb7(const table &a)
{
    table t;
    for (int c = 0; c < 256; c++) {
        int v = a[c];
        t[c] = v == 0x60 ? '?' : v >= 'a' && v <= 'z' ? v - 0x20 : v;
    }
    return t;
}

}

TEST(HebrewTables, Hebrew7)
{
    withlanguage none(0);
    table h7h = identity();
    for (int c = 0x60; c <= 0x7A; c++)
        h7h[c] = c + 0x80;
    // Needs the letters placed first: 0xE0 reads 0x60 and gives 0xE0, while 0xC1 drops to 0x41.
    for (int c = 0x80; c < 256; c++)
        h7h[c] = h7h[c & 0x7F];
    expect_table(cs_heb7_heb, h7h, "cs_heb7_heb");
    table hh7 = eightq();
    // Includes the backquote, which becomes 0x40 here but '?' through toheb7().
    for (int c = 0x60; c <= 0x7A; c++)
        hh7[c] = c - 0x20;
    for (int c = 0xE0; c <= 0xFA; c++)
        hh7[c] = c - 0x80;
    expect_table(cs_heb_heb7, hh7, "cs_heb_heb7");
    table h7a = identity();
    for (int c = 0x60; c <= 0x7A; c++)
        h7a[c] = '?';
    expect_table(cs_heb7_asc, h7a, "cs_heb7_asc");
    expect_table(cs_asc_heb7, toheb7(identity()), "cs_asc_heb7");
    EXPECT_EQ(run(cs_heb7_heb, 0x60).first, 0xE0);
    EXPECT_EQ(run(cs_heb7_heb, 0x7A).first, 0xFA);
}

TEST(HebrewTables, LatinAndAscii)
{
    withlanguage none(0);
    expect_table(cs_heb_asc, eightq(), "cs_heb_asc");
    expect_table(cs_cp862_asc, eightq(), "cs_cp862_asc");
    table hl = identity();
    // The multiplication and division signs have different codes in the two sets; lh below holds
    // the reverse pair.
    hl[0xAA] = 0xD7;
    hl[0xBA] = 0xF7;
    for (int c = 0xBF; c < 256; c++)
        hl[c] = '?';
    expect_table(cs_heb_lat1, hl, "cs_heb_lat1");
    table l1a = identity();
    for (int c = 0x80; c < 256; c++)
        l1a[c] = run(cs_lat1_asc, c).first;
    table lh = identity();
    lh[0xAA] = 'a';
    lh[0xBA] = 'o';
    for (int c = 0xBF; c < 256; c++)
        lh[c] = l1a[c];
    // Has to follow the loop from 0xBF, which would overwrite both signs with their ASCII forms.
    lh[0xD7] = 0xAA;
    lh[0xF7] = 0xBA;
    expect_table(cs_lat1_heb, lh, "cs_lat1_heb");
    table ph = identity(), hp = identity();
    for (int c = 0; c < 256; c++) {
        ph[c] = run(cs_cp862_heb, c).first;
        hp[c] = run(cs_heb_cp862, c).first;
    }
    // The expected result is the two-step path through the Hebrew set, so a direct function that
    // drifts from its parts fails here.
    expect_table(cs_cp862_lat1, chain(ph, hl), "cs_cp862_lat1");
    expect_table(cs_lat1_cp862, chain(lh, hp), "cs_lat1_cp862");
    expect_table(cs_lat1_heb7, toheb7(l1a), "cs_lat1_heb7");
    table l2a = identity();
    for (int c = 0x80; c < 256; c++)
        l2a[c] = run(cs_lat2_asc, c).first;
    expect_table(cs_lat2_heb7, toheb7(l2a), "cs_lat2_heb7");
    expect_table(cs_cyr_heb7, toheb7(eightq()), "cs_cyr_heb7");
    // the Hebrew letters of CP862 are its first 27 bytes
    EXPECT_EQ(run(cs_cp862_heb, 0x80).first, 0xE0);
    // Together with the check before it, this pins both ends of the run: 0x80..0x9A against
    // 0xE0..0xFA.
    EXPECT_EQ(run(cs_cp862_heb, 0x9A).first, 0xFA);
}
