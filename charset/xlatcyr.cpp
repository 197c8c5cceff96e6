// Translation functions of the Cyrillic sets: ISO 8859-5, CP866, the old
// KOI-8 and Short KOI. With language Russian, ASCII text is read and
// written as Short KOI, whose Latin lower-case positions hold the Cyrillic
// capitals; otherwise only its 7-bit characters pass.
#include "charset/csfunc.h"
#include "charset/cslocal.h"

using namespace cstab;

namespace {

constexpr bytetab skoi_koi8 = compose(skoi_cyr, cyr_koi8);
constexpr bytetab skoi_cp866 = compose(skoi_cyr, cyr_cp866);
constexpr bytetab koi8_skoi = compose(koi8_cyr, cyr_skoi);
constexpr bytetab cp866_skoi = compose(cp866_cyr, cyr_skoi);

bool russian()
{
    return cslang() == LANG_RUSSIAN;
}

int eightbitq(int c)
{
    return c & 0x80 ? '?' : c;
}

int toskoi(int c)
{
    c &= 0x7F;
    return c >= 0x60 ? c - 0x20 : c;
}

}

int cs_asc_cyr(int c) { return russian() ? skoi_cyr[c & 0x7F] : c & 0x7F; }
int cs_asc_koi8(int c) { return russian() ? skoi_koi8[c & 0x7F] : c & 0x7F; }
int cs_asc_cp866(int c) { return russian() ? skoi_cp866[c & 0x7F] : c & 0x7F; }
int cs_asc_skoi(int c) { return toskoi(c); }

int cs_cyr_asc(int c) { return russian() ? cyr_skoi[c & 0xFF] : eightbitq(c & 0xFF); }
int cs_koi8_asc(int c) { return russian() ? koi8_skoi[c & 0xFF] : eightbitq(c & 0xFF); }
int cs_cp866_asc(int c) { return russian() ? cp866_skoi[c & 0xFF] : eightbitq(c & 0xFF); }

// The Cyrillic letters of Short KOI have no place in ASCII.
int cs_skoi_asc(int c)
{
    c &= 0xFF;
    return c >= 0x60 ? '?' : c;
}

int cs_cyr_skoi(int c) { return cyr_skoi[c & 0xFF]; }
int cs_cyr_koi8(int c) { return cyr_koi8[c & 0xFF]; }
int cs_cyr_cp866(int c) { return cyr_cp866[c & 0xFF]; }
int cs_koi8_cyr(int c) { return koi8_cyr[c & 0xFF]; }
int cs_cp866_cyr(int c) { return cp866_cyr[c & 0xFF]; }
int cs_skoi_cyr(int c) { return skoi_cyr[c & 0x7F]; }
int cs_skoi_cyr_r(int c) { return russian() ? skoi_cyr[c & 0x7F] : eightbitq(c & 0xFF); }

int cs_lat1_skoi(int c) { return toskoi(cs_lat1_asc_r(c)); }

// An 8-bit Latin-2 letter has no place in a 7-bit set: its base letter
// goes instead, upper case, as every ASCII letter does here.
int cs_lat2_skoi(int c)
{
    int r = lat2_asc[c & 0xFF];
    return r >= 'a' && r <= 'z' ? r - 0x20 : r;
}
