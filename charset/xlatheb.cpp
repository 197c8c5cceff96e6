// Translation functions of the Hebrew sets: ISO 8859-8, CP862 and DEC's
// Hebrew-7, which holds the Hebrew letters where ASCII has its lower case.
#include "charset/csfunc.h"
#include "charset/cslocal.h"

using namespace cstab;

namespace {

constexpr bytetab heb_asc = [] {
    bytetab t = identity;
    for (int c = 0x80; c < 256; c++)
        t[c] = '?';
    return t;
}();
constexpr bytetab cp862_asc = compose(cp862_heb, heb_asc);

int toheb7(int c)
{
    if (c == 0x60)
        return '?';
    return c >= 'a' && c <= 'z' ? c - 0x20 : c;
}

constexpr bytetab lat2_heb7 = [] {
    bytetab t{};
    for (int c = 0; c < 256; c++) {
        int a = lat2_asc[c];
        t[c] = (unsigned char)(a == 0x60 ? '?' : a >= 'a' && a <= 'z' ? a - 0x20 : a);
    }
    return t;
}();

// Hebrew's multiplication and division signs sit where Latin-1 has its
// ordinal indicators; the Hebrew letters have no Latin-1 counterpart.
constexpr bytetab heb_lat1 = [] {
    bytetab t = identity;
    t[0xAA] = 0xD7;
    t[0xBA] = 0xF7;
    for (int c = 0xBF; c < 256; c++)
        t[c] = '?';
    return t;
}();
constexpr bytetab cp862_lat1 = compose(cp862_heb, heb_lat1);

}

int cs_heb_asc(int c) { return heb_asc[c & 0xFF]; }
int cs_cp862_asc(int c) { return cp862_asc[c & 0xFF]; }

int cs_heb7_asc(int c)
{
    c &= 0xFF;
    return c >= 0x60 && c <= 0x7A ? '?' : c;
}

int cs_asc_heb7(int c) { return toheb7(c & 0xFF); }
int cs_cyr_heb7(int c) { return toheb7(cs_cyr_asc(c)); }
int cs_lat1_heb7(int c) { return toheb7(cs_lat1_asc(c)); }
int cs_lat2_heb7(int c) { return lat2_heb7[c & 0xFF]; }

int cs_heb7_heb(int c) { return heb7_heb[c & 0xFF]; }
int cs_heb_heb7(int c) { return heb_heb7[c & 0xFF]; }
int cs_cp862_heb(int c) { return cp862_heb[c & 0xFF]; }
int cs_heb_cp862(int c) { return heb_cp862[c & 0xFF]; }
int cs_heb_lat1(int c) { return heb_lat1[c & 0xFF]; }
int cs_cp862_lat1(int c) { return cp862_lat1[c & 0xFF]; }

int cs_lat1_heb(int c)
{
    c &= 0xFF;
    switch (c) {
    case 0xAA:
        return 'a';
    case 0xBA:
        return 'o';
    case 0xD7:
        return 0xAA;
    case 0xF7:
        return 0xBA;
    }
    return c >= 0xBF ? cs_lat1_asc(c) : c;
}

int cs_lat1_cp862(int c) { return heb_cp862[cs_lat1_heb(c)]; }
