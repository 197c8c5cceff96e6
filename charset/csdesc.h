#pragma once
// Character-set descriptors: the transfer sets and the file sets by number.
//
//   tcsinfo[t]   transfer set t (0..NXFERCS-1); its registration travels in
//                the encoding attribute
//   fcsinfo[f]   file set f (0..NFILECS-1)
//   xcslookup(reg)   the transfer set registered as reg; -1 when none is
#include "charset/xlat.h"

enum { ALPH_ROMAN = 1, ALPH_CYRILLIC = 2, ALPH_HEBREW = 5, ALPH_JAPANESE = 7, ALPH_NONE = 999 };

struct csdesc {
    const char *title;
    int size;
    int code;
    const char *designator;   // ISO registration, "" when none
    int alphabet;             // 1 Roman, 2 Cyrillic, 5 Hebrew, 7 Japanese, 999 none
    const char *keyword;
};

extern const csdesc tcsinfo[NXFERCS];
extern const csdesc fcsinfo[NFILECS];

int xcslookup(const char *reg);
