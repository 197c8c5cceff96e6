#pragma once
// Character sets (the parts the command language uses).
//
//   fcstab/nfcstab   the file character-set keywords, in lookup order
//   tcstab/ntcstab   the transfer character-set keywords
//   ttcstab/nttcstab the terminal character-set keywords (file sets without the
//                    Japanese ones, and transparent 254)
//   lngtab/nlngtab   the language keywords, by language id
//   langs/nlangs     the language rules: id, file set, transfer set, description
#include "cmd/parser.h"

extern const kwentry fcstab[];
extern const int nfcstab;
extern const kwentry tcstab[];
extern const int ntcstab;
extern const kwentry ttcstab[];
extern const int nttcstab;
extern const kwentry lngtab[];
extern const int nlngtab;

struct langinfo {
    int id;
    int fileset;
    int xferset;
    const char *description;
};
extern const langinfo langs[];
extern const int nlangs;
