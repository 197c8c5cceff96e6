// The two translation matrices, [transfer set][file set]. An empty cell
// passes bytes unchanged. Transparent and Japanese EUC have empty rows and
// the Japanese file sets empty columns: those take the Japanese conversions.
#include "charset/xlat.h"

#include "charset/csfunc.h"

// Picks the function that converts one byte between a transfer set and a file set. Two constexpr
// builders fill one matrix for sending and one for receiving, by named cell, so an unnamed cell
// stays null and means no conversion. Callers fetch a cell through sndfunc or rcvfunc, test it for
// null and call it once per byte. A function that spells a letter as two returns the first and
// hands the second to cs2sink, which each thread sets for itself. csbytetab borrows that hook to
// find out whether a function can be flattened into a plain 256-byte table.
thread_local void (*cs2sink)(int c) = nullptr;

namespace {

// Every Roman file set into ASCII, and the others as far as ASCII holds them;
// the Cyrillic and Hebrew rows start from it.
constexpr std::array<csfunc, NFILECS> snd_ascii_row = [] {
    // Value initialization makes every cell null. ASCII and British are not assigned below, so
    // both go out as ASCII unchanged.
    std::array<csfunc, NFILECS> r{};
    r[FCS_DUTCH] = cs_dutch_asc;
    r[FCS_FINNISH] = cs_finn_asc;
    r[FCS_FRENCH] = cs_fren_asc;
    r[FCS_CAFRENCH] = cs_cafr_asc;
    r[FCS_GERMAN] = cs_germ_asc;
    r[FCS_HUNGARIAN] = cs_hung_asc;
    r[FCS_ITALIAN] = cs_ital_asc;
    r[FCS_NORDIC] = cs_nord_asc;
    r[FCS_PORTUGUESE] = cs_port_asc;
    r[FCS_SPANISH] = cs_span_asc;
    r[FCS_SWEDISH] = cs_swed_asc;
    r[FCS_SWISS] = cs_swis_asc;
    r[FCS_LATIN1] = cs_lat1_asc;
    r[FCS_LATIN2] = cs_lat2_asc;
    r[FCS_DECMCS] = cs_dmcs_asc;
    r[FCS_NEXT] = cs_next_asc;
    r[FCS_CP437] = cs_cp437_asc;
    r[FCS_CP850] = cs_cp850_asc;
    r[FCS_CP852] = cs_cp852_asc;
    r[FCS_MAC] = cs_mac_asc;
    r[FCS_DGI] = cs_dgi_asc;
    r[FCS_ROMAN8] = cs_rom8_asc;
    r[FCS_CYRILLIC] = cs_cyr_asc;
    r[FCS_CP866] = cs_cp866_asc;
    r[FCS_SHORTKOI] = cs_skoi_asc;
    r[FCS_KOI8] = cs_koi8_asc;
    r[FCS_HEBREW7] = cs_heb7_asc;
    r[FCS_HEBREW] = cs_heb_asc;
    r[FCS_CP862] = cs_cp862_asc;
    return r;
}();

constexpr csmatrix sndmatrix()
{
    csmatrix m{};

    m[XCS_ASCII] = snd_ascii_row;

    auto &l1 = m[XCS_LATIN1];
    l1[FCS_BRITISH] = cs_brit_lat1;
    l1[FCS_DUTCH] = cs_dutch_lat1;
    l1[FCS_FINNISH] = cs_finn_lat1;
    l1[FCS_FRENCH] = cs_fren_lat1;
    l1[FCS_CAFRENCH] = cs_cafr_lat1;
    l1[FCS_GERMAN] = cs_germ_lat1;
    l1[FCS_HUNGARIAN] = cs_hung_lat1;
    l1[FCS_ITALIAN] = cs_ital_lat1;
    l1[FCS_NORDIC] = cs_nord_lat1;
    l1[FCS_PORTUGUESE] = cs_port_lat1;
    l1[FCS_SPANISH] = cs_span_lat1;
    l1[FCS_SWEDISH] = cs_swed_lat1;
    l1[FCS_SWISS] = cs_swis_lat1;
    l1[FCS_LATIN2] = cs_lat2_lat1;
    l1[FCS_DECMCS] = cs_dmcs_lat1;
    l1[FCS_NEXT] = cs_next_lat1;
    l1[FCS_CP437] = cs_cp437_lat1;
    l1[FCS_CP850] = cs_cp850_lat1;
    l1[FCS_CP852] = cs_cp852_lat1;
    l1[FCS_MAC] = cs_mac_lat1;
    l1[FCS_DGI] = cs_dgi_lat1;
    l1[FCS_ROMAN8] = cs_rom8_lat1;
    // Latin-1 has no Cyrillic letters, so these sets share the ASCII functions; with language
    // Russian those give Short KOI, otherwise '?' for 8-bit bytes.
    l1[FCS_CYRILLIC] = cs_cyr_asc;
    l1[FCS_CP866] = cs_cp866_asc;
    l1[FCS_SHORTKOI] = cs_skoi_asc;
    l1[FCS_KOI8] = cs_koi8_asc;
    l1[FCS_HEBREW7] = cs_heb7_asc;
    l1[FCS_HEBREW] = cs_heb_lat1;
    l1[FCS_CP862] = cs_cp862_lat1;

    auto &l2 = m[XCS_LATIN2];
    // Copying the row first gives each set a fallback to ASCII; the assignments after it replace
    // the cells where Latin-2 can hold more, so they must stay below the copy.
    l2 = snd_ascii_row;
    // The copied cell would reduce Latin-2 to ASCII although both sides are the same set; null
    // lets the bytes through whole.
    l2[FCS_LATIN2] = nullptr;
    l2[FCS_GERMAN] = cs_germ_lat2;
    l2[FCS_HUNGARIAN] = cs_hung_lat2;
    l2[FCS_LATIN1] = cs_lat1_lat2;
    l2[FCS_DECMCS] = cs_lat1_lat2;
    l2[FCS_NEXT] = cs_next_lat2;
    l2[FCS_CP437] = cs_cp437_lat2;
    l2[FCS_CP850] = cs_cp850_lat2;
    l2[FCS_CP852] = cs_cp852_lat2;
    l2[FCS_MAC] = cs_mac_lat2;
    l2[FCS_DGI] = cs_dgi_lat2;
    l2[FCS_ROMAN8] = cs_rom8_lat2;

    auto &cy = m[XCS_CYRILLIC];
    cy = snd_ascii_row;
    // ASCII needs a function here because with language Russian its bytes from 0x60 up stand for
    // Cyrillic letters.
    cy[FCS_ASCII] = cs_asc_cyr;
    cy[FCS_BRITISH] = cs_asc_cyr;
    cy[FCS_CYRILLIC] = nullptr;
    cy[FCS_CP866] = cs_cp866_cyr;
    cy[FCS_SHORTKOI] = cs_skoi_cyr;
    cy[FCS_KOI8] = cs_koi8_cyr;

    auto &he = m[XCS_HEBREW];
    he = snd_ascii_row;
    he[FCS_LATIN1] = cs_lat1_heb;
    he[FCS_HEBREW7] = cs_heb7_heb;
    he[FCS_HEBREW] = nullptr;
    he[FCS_CP862] = cs_cp862_heb;

    return m;
}

constexpr csmatrix rcvmatrix()
{
    csmatrix m{};

    auto &as = m[XCS_ASCII];
    // Only sets that reuse the Latin lower-case positions, or that read ASCII as Short KOI under
    // Russian, need a cell; the Roman sets stay null and take ASCII as it comes.
    as[FCS_CYRILLIC] = cs_asc_cyr;
    as[FCS_CP866] = cs_asc_cp866;
    as[FCS_SHORTKOI] = cs_asc_skoi;
    as[FCS_KOI8] = cs_asc_koi8;
    as[FCS_HEBREW7] = cs_asc_heb7;

    auto &l1 = m[XCS_LATIN1];
    // The _r function chooses its spelling by the receiving rules, which differ from the sending
    // ones for the Nordic languages and Icelandic.
    l1[FCS_ASCII] = cs_lat1_asc_r;
    l1[FCS_BRITISH] = cs_lat1_brit;
    l1[FCS_DUTCH] = cs_lat1_dutch;
    l1[FCS_FINNISH] = cs_lat1_finn;
    l1[FCS_FRENCH] = cs_lat1_fren;
    l1[FCS_CAFRENCH] = cs_lat1_cafr;
    l1[FCS_GERMAN] = cs_lat1_germ;
    l1[FCS_HUNGARIAN] = cs_lat1_hung;
    l1[FCS_ITALIAN] = cs_lat1_ital;
    l1[FCS_NORDIC] = cs_lat1_nord;
    l1[FCS_PORTUGUESE] = cs_lat1_port;
    l1[FCS_SPANISH] = cs_lat1_span;
    l1[FCS_SWEDISH] = cs_lat1_swed;
    l1[FCS_SWISS] = cs_lat1_swis;
    l1[FCS_LATIN2] = cs_lat1_lat2;
    l1[FCS_DECMCS] = cs_lat1_dmcs;
    l1[FCS_NEXT] = cs_lat1_next;
    l1[FCS_CP437] = cs_lat1_cp437;
    l1[FCS_CP850] = cs_lat1_cp850;
    l1[FCS_CP852] = cs_lat1_cp852;
    l1[FCS_MAC] = cs_lat1_mac;
    l1[FCS_DGI] = cs_lat1_dgi;
    l1[FCS_ROMAN8] = cs_lat1_rom8;
    l1[FCS_CYRILLIC] = cs_lat1_asc_r;
    l1[FCS_CP866] = cs_lat1_asc_r;
    l1[FCS_SHORTKOI] = cs_lat1_skoi;
    l1[FCS_KOI8] = cs_lat1_asc_r;
    l1[FCS_HEBREW7] = cs_lat1_heb7;
    l1[FCS_HEBREW] = cs_lat1_heb;
    l1[FCS_CP862] = cs_lat1_cp862;

    auto &l2 = m[XCS_LATIN2];
    // The bounds rely on the enum order: ASCII to Swiss must stay contiguous, and a set inserted
    // between them gets this ASCII fallback too.
    for (int f = FCS_ASCII; f <= FCS_SWISS; f++)
        l2[f] = cs_lat2_asc;
    l2[FCS_LATIN1] = cs_lat2_lat1;
    l2[FCS_DECMCS] = cs_lat2_lat1;
    l2[FCS_NEXT] = cs_lat2_next;
    l2[FCS_CP437] = cs_lat2_cp437;
    l2[FCS_CP850] = cs_lat2_cp850;
    l2[FCS_CP852] = cs_lat2_cp852;
    l2[FCS_MAC] = cs_lat2_mac;
    l2[FCS_DGI] = cs_lat2_dgi;
    l2[FCS_ROMAN8] = cs_lat2_rom8;
    l2[FCS_CYRILLIC] = cs_lat2_asc;
    l2[FCS_CP866] = cs_lat2_asc;
    l2[FCS_SHORTKOI] = cs_lat2_skoi;
    l2[FCS_KOI8] = cs_lat2_asc;
    l2[FCS_HEBREW7] = cs_lat2_heb7;
    l2[FCS_HEBREW] = cs_lat2_asc;
    l2[FCS_CP862] = cs_lat2_asc;

    auto &cy = m[XCS_CYRILLIC];
    // Stops just before FCS_CYRILLIC, whose cell stays null because file and transfer set are then
    // the same.
    for (int f = FCS_ASCII; f <= FCS_ROMAN8; f++)
        cy[f] = cs_cyr_asc;
    cy[FCS_CP866] = cs_cyr_cp866;
    cy[FCS_SHORTKOI] = cs_cyr_skoi;
    cy[FCS_KOI8] = cs_cyr_koi8;
    cy[FCS_HEBREW7] = cs_cyr_heb7;
    cy[FCS_HEBREW] = cs_cyr_asc;
    cy[FCS_CP862] = cs_cyr_asc;

    auto &he = m[XCS_HEBREW];
    // Runs across the Japanese sets' lower neighbours only: FCS_JIS7 follows FCS_KOI8, so the
    // Japanese cells stay null. The particular cells below must be set after this loop.
    for (int f = FCS_ASCII; f <= FCS_KOI8; f++)
        he[f] = cs_heb_asc;
    he[FCS_LATIN1] = cs_heb_lat1;
    he[FCS_DECMCS] = cs_heb_lat1;
    he[FCS_SHORTKOI] = nullptr;
    he[FCS_HEBREW7] = cs_heb_heb7;
    he[FCS_CP862] = cs_heb_cp862;

    return m;
}

}

extern const csmatrix sndxlat = sndmatrix();
extern const csmatrix rcvxlat = rcvmatrix();

csfunc sndfunc(int t, int f)
{
    // Both indexes are checked before the lookup. Null therefore means either an empty cell or a
    // number out of range, and the caller treats both as unchanged bytes.
    return t >= 0 && t < NXFERCS && f >= 0 && f < NFILECS ? sndxlat[t][f] : nullptr;
}

csfunc rcvfunc(int t, int f)
{
    return t >= 0 && t < NXFERCS && f >= 0 && f < NFILECS ? rcvxlat[t][f] : nullptr;
}

namespace {
// Per thread, like cs2sink, so that two threads probing at once do not see each other's result.
thread_local int spelt;
void spelling(int) { spelt = 1; }
}

int csbytetab(csfunc f, unsigned char *t)
{
    // The caller may be in the middle of a transfer with its own sink in place, so it is put back
    // after the probe. f itself must not be null.
    void (*saved)(int) = cs2sink;
    cs2sink = spelling;
    spelt = 0;
    for (int c = 0; c < 256; c++)
        t[c] = (unsigned char)f(c);
    cs2sink = saved;
    // The table is filled to the end even when 0 is returned, but it then holds just the first
    // letter of each two-letter spelling.
    return !spelt;
}
