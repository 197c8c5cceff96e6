// The two translation matrices cell by cell as the character-set tables
// list them, the choice of transfer set between two file sets, and the
// descriptors that name the sets. Catches a function in the wrong cell (a
// send function on the receive side), a cell that should pass bytes
// unchanged, and a set number outside the tables used as an index.
#include "cstest.h"

#include <map>
#include <string>

#include "charset/csdesc.h"
#include "charset/csfunc.h"
#include "cmd/xlate.h"

using namespace cstest;

namespace {

using row = std::map<int, csfunc>;

// The receive matrix: transfer set into file set.
std::map<int, row> receive()
{
    // Outer key is the transfer set, inner key the file set. A row or cell left out stands for a
    // null function, meaning the bytes pass unchanged; rows 0 and 5 are left out whole, and so are
    // file sets 28 to 31 in every row.
    std::map<int, row> m;
    m[1] = {{24, cs_asc_cyr}, {25, cs_asc_cp866}, {26, cs_asc_skoi}, {27, cs_asc_koi8},
            {32, cs_asc_heb7}};
    // Cell 14 is left out because file set 14 is Latin-1 itself. The Cyrillic sets 24, 25 and 27
    // share the ASCII function, while 26 has one of its own.
    m[2] = {{0, cs_lat1_asc_r}, {1, cs_lat1_brit}, {2, cs_lat1_dutch}, {3, cs_lat1_finn},
            {4, cs_lat1_fren}, {5, cs_lat1_cafr}, {6, cs_lat1_germ}, {7, cs_lat1_hung},
            {8, cs_lat1_ital}, {9, cs_lat1_nord}, {10, cs_lat1_port}, {11, cs_lat1_span},
            {12, cs_lat1_swed}, {13, cs_lat1_swis}, {15, cs_lat1_lat2}, {16, cs_lat1_dmcs},
            {17, cs_lat1_next}, {18, cs_lat1_cp437}, {19, cs_lat1_cp850}, {20, cs_lat1_cp852},
            {21, cs_lat1_mac}, {22, cs_lat1_dgi}, {23, cs_lat1_rom8}, {24, cs_lat1_asc_r},
            {25, cs_lat1_asc_r}, {27, cs_lat1_asc_r}, {26, cs_lat1_skoi}, {32, cs_lat1_heb7},
            {33, cs_lat1_heb}, {34, cs_lat1_cp862}};
    for (int f = 0; f <= 13; f++)
        m[3][f] = cs_lat2_asc;
    // insert never replaces an existing key, so these keys must stay clear of the 0 to 13 filled
    // by the loop. Key 15, Latin-2 into itself, stays absent.
    m[3].insert({{14, cs_lat2_lat1}, {16, cs_lat2_lat1}, {17, cs_lat2_next}, {18, cs_lat2_cp437},
                 {19, cs_lat2_cp850}, {20, cs_lat2_cp852}, {21, cs_lat2_mac}, {22, cs_lat2_dgi},
                 {23, cs_lat2_rom8}, {24, cs_lat2_asc}, {25, cs_lat2_asc}, {27, cs_lat2_asc},
                 {33, cs_lat2_asc}, {34, cs_lat2_asc}, {26, cs_lat2_skoi}, {32, cs_lat2_heb7}});
    for (int f = 0; f <= 23; f++)
        m[4][f] = cs_cyr_asc;
    m[4].insert({{33, cs_cyr_asc}, {34, cs_cyr_asc}, {25, cs_cyr_cp866}, {26, cs_cyr_skoi},
                 {27, cs_cyr_koi8}, {32, cs_cyr_heb7}});
    // 26 is skipped so that its cell stays null, unlike its neighbours 25 and 27, which get
    // cs_heb_asc.
    for (int f = 0; f <= 27; f++)
        if (f != 26)
            m[6][f] = cs_heb_asc;
    // Plain assignment, after the loop, because 14 and 16 already hold cs_heb_asc and insert would
    // leave that in place.
    m[6][14] = m[6][16] = cs_heb_lat1;
    m[6][32] = cs_heb_heb7;
    m[6][34] = cs_heb_cp862;
    return m;
}

// The send matrix: file set into transfer set.
std::map<int, row> send()
{
    std::map<int, row> m;
    // Kept as a separate row because the Latin-2, Cyrillic and Hebrew rows below take their
    // fallback cells from it. It has no entry for 0 or 1, so those must not be read from it with
    // [], which would add a null cell.
    row ascii = {{2, cs_dutch_asc}, {3, cs_finn_asc}, {4, cs_fren_asc}, {5, cs_cafr_asc},
                 {6, cs_germ_asc}, {7, cs_hung_asc}, {8, cs_ital_asc}, {9, cs_nord_asc},
                 {10, cs_port_asc}, {11, cs_span_asc}, {12, cs_swed_asc}, {13, cs_swis_asc},
                 {14, cs_lat1_asc}, {15, cs_lat2_asc}, {16, cs_dmcs_asc}, {17, cs_next_asc},
                 {18, cs_cp437_asc}, {19, cs_cp850_asc}, {20, cs_cp852_asc}, {21, cs_mac_asc},
                 {22, cs_dgi_asc}, {23, cs_rom8_asc}, {24, cs_cyr_asc}, {25, cs_cp866_asc},
                 {26, cs_skoi_asc}, {27, cs_koi8_asc}, {32, cs_heb7_asc}, {33, cs_heb_asc},
                 {34, cs_cp862_asc}};
    m[1] = ascii;
    m[2] = {{1, cs_brit_lat1}, {2, cs_dutch_lat1}, {3, cs_finn_lat1}, {4, cs_fren_lat1},
            {5, cs_cafr_lat1}, {6, cs_germ_lat1}, {7, cs_hung_lat1}, {8, cs_ital_lat1},
            {9, cs_nord_lat1}, {10, cs_port_lat1}, {11, cs_span_lat1}, {12, cs_swed_lat1},
            {13, cs_swis_lat1}, {15, cs_lat2_lat1}, {16, cs_dmcs_lat1}, {17, cs_next_lat1},
            {18, cs_cp437_lat1}, {19, cs_cp850_lat1}, {20, cs_cp852_lat1}, {21, cs_mac_lat1},
            {22, cs_dgi_lat1}, {23, cs_rom8_lat1}, {24, cs_cyr_asc}, {25, cs_cp866_asc},
            {26, cs_skoi_asc}, {27, cs_koi8_asc}, {32, cs_heb7_asc}, {33, cs_heb_lat1},
            {34, cs_cp862_lat1}};
    row l2;
    for (int f = 2; f <= 13; f++)
        l2[f] = ascii[f];
    // German and Hungarian have their own Latin-2 functions, so these two lines must follow the
    // loop that gave them the ASCII ones.
    l2[6] = cs_germ_lat2;
    l2[7] = cs_hung_lat2;
    l2.insert({{14, cs_lat1_lat2}, {16, cs_lat1_lat2}, {17, cs_next_lat2}, {18, cs_cp437_lat2},
               {19, cs_cp850_lat2}, {20, cs_cp852_lat2}, {21, cs_mac_lat2}, {22, cs_dgi_lat2},
               {23, cs_rom8_lat2}});
    for (int f : {24, 25, 26, 27, 32, 33, 34})
        l2[f] = ascii[f];
    m[3] = l2;
    row cy;
    // The ASCII row has nothing for 0 and 1, so the loop below starts at 2 and these two are set
    // by hand.
    cy[0] = cy[1] = cs_asc_cyr;
    for (int f = 2; f <= 23; f++)
        cy[f] = ascii[f];
    cy.insert({{25, cs_cp866_cyr}, {26, cs_skoi_cyr}, {27, cs_koi8_cyr}});
    for (int f : {32, 33, 34})
        cy[f] = ascii[f];
    m[4] = cy;
    // Starts as a copy of the whole ASCII row; three cells are then replaced, and 33 is erased
    // because Hebrew into itself must be null, not cs_heb_asc.
    row he = ascii;
    he[14] = cs_lat1_heb;
    he[32] = cs_heb7_heb;
    he[34] = cs_cp862_heb;
    he.erase(33);
    m[6] = he;
    return m;
}

// want is taken by value because [] on a map is not const. Only cells inside the NXFERCS by
// NFILECS table are compared, so a listed key beyond those bounds would go unnoticed.
void expect_matrix(const csmatrix &got, std::map<int, row> want, const char *what)
{
    for (int t = 0; t < NXFERCS; t++)
        for (int f = 0; f < NFILECS; f++) {
            // Both counts come before the lookup, so an unlisted row or cell gives null:
            // want[2][14] is absent, so got[2][14] must be null.
            csfunc w = want.count(t) && want[t].count(f) ? want[t][f] : nullptr;
            EXPECT_EQ((void *)got[t][f], (void *)w)
                << what << " [" << tcsinfo[t].keyword << "][" << fcsinfo[f].keyword << "]";
        }
}

}

TEST(Matrices, EveryCellAsListed)
{
    expect_matrix(rcvxlat, receive(), "receive");
    expect_matrix(sndxlat, send(), "send");
}

TEST(Matrices, SetNumbersOutsideTheTables)
{
    // A valid pair must give real functions first; otherwise lookups that always returned null
    // would pass the loop below.
    EXPECT_EQ((void *)sndfunc(XCS_LATIN1, FCS_CP850), (void *)cs_cp850_lat1);
    EXPECT_EQ((void *)rcvfunc(XCS_LATIN1, FCS_CP850), (void *)cs_lat1_cp850);
    // -1 is what a failed lookup returns, and NFILECS is the first number past the end of the file
    // table.
    for (int s : {253, 254, 255, -1, (int)NFILECS}) {
        SCOPED_TRACE(s);
        EXPECT_EQ(sndfunc(XCS_LATIN1, s), nullptr);
        EXPECT_EQ(rcvfunc(XCS_LATIN1, s), nullptr);
        EXPECT_EQ(sndfunc(s, FCS_CP850), nullptr);
        EXPECT_EQ(pickxfercs(s, s), XCS_TRANSPARENT);
        // One bad number is enough to get the transparent set, even beside a valid one.
        EXPECT_EQ(pickxfercs(FCS_LATIN1, s), XCS_TRANSPARENT);
    }
}

namespace {

struct pickcase {
    const char *set1, *set2;
    int want;
};

// Order within a pair matters, and so does precedence between families: Cyrillic as second set
// beats Latin-2, and Latin-2 beats Hebrew, as cp852 with hebrew-iso gives XCS_LATIN2.
const pickcase pickcases[] = {
    {"latin1-iso", "ascii", XCS_LATIN1},
    {"shift-jis-kanji", "ascii", XCS_TRANSPARENT},
    {"ascii", "japanese-euc", XCS_TRANSPARENT},
    {"cp866-cyrillic", "koi8-cyrillic", XCS_CYRILLIC},
    // only the second set is tested for Cyrillic
    {"koi8-cyrillic", "ascii", XCS_LATIN1},
    {"ascii", "cyrillic-iso", XCS_CYRILLIC},
    {"cp852", "ascii", XCS_LATIN2},
    {"german", "latin2-iso", XCS_LATIN2},
    {"latin2-iso", "cyrillic-iso", XCS_CYRILLIC},
    {"hebrew-7", "cp437", XCS_HEBREW},
    {"cp850", "cp862-hebrew", XCS_HEBREW},
    {"cp852", "hebrew-iso", XCS_LATIN2},
    {"cp850", "macintosh-latin", XCS_LATIN1},
};

int fileset(const char *kw)
{
    for (int i = 0; i < nfcstab; i++)
        if (std::string(fcstab[i].keyword) == kw)
            return fcstab[i].value;
    return -1;
}

}

TEST(Matrices, TransferSetBetweenTwoFileSets)
{
    for (const pickcase &p : pickcases) {
        SCOPED_TRACE(std::string(p.set1) + " => " + p.set2);
        int a = fileset(p.set1), b = fileset(p.set2);
        // A misspelled keyword gives -1, which can come back from pickxfercs as XCS_TRANSPARENT,
        // the very answer the Japanese pairs want, so it has to stop the test here.
        ASSERT_GE(a, 0);
        ASSERT_GE(b, 0);
        EXPECT_EQ(pickxfercs(a, b), p.want);
    }
}

TEST(Descriptors, NamesAndRegistrations)
{
    // an empty registration is ASCII's, never transparent
    EXPECT_EQ(xcslookup(""), XCS_ASCII);
    EXPECT_EQ(xcslookup("I6/100"), XCS_LATIN1);
    EXPECT_EQ(xcslookup("I14/87/13"), XCS_EUC);
    EXPECT_EQ(xcslookup("I6/999"), -1);
    // Set numbers serve directly as indexes into these tables, as in expect_matrix, so each entry
    // must sit at the position its code names.
    for (int f = 0; f < NFILECS; f++)
        EXPECT_EQ(fcsinfo[f].code, f);
    for (int t = 0; t < NXFERCS; t++)
        EXPECT_EQ(tcsinfo[t].code, t);
    // "l" and "lat" are Latin-1, hidden
    for (const char *kw : {"l", "lat"}) {
        // Without this flag a keyword missing from the table would pass, since the checks inside
        // the loop would never run.
        bool found = false;
        for (int i = 0; i < ntcstab; i++)
            if (std::string(tcstab[i].keyword) == kw) {
                found = true;
                EXPECT_EQ(tcstab[i].value, XCS_LATIN1);
                EXPECT_EQ(tcstab[i].flags, 3);
            }
        EXPECT_TRUE(found) << kw;
    }
}
