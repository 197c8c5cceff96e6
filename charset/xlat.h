#pragma once
// Translation between transfer and file character sets.
//
//   csfunc             one byte in, one byte out; a second character goes to cs2sink
//   sndxlat[t][f]      file set f into transfer set t (sending); null passes bytes unchanged
//   rcvxlat[t][f]      transfer set t into file set f (receiving)
//   sndfunc(t, f), rcvfunc(t, f)   the same cells, null for a set number outside the tables
//                      (the terminal's 253 graphics, 254 transparent, 255 unknown)
//   cs2sink            where this thread wants a second character put: the file sender,
//                      TRANSMIT and TRANSLATE push it back in front of their unread input,
//                      the file receiver in front of the packet data; null drops it (the
//                      terminal's threads never set it)
//   csbytetab(f, t)    f's result for every byte into t[256], under the language in force;
//                      1, or 0 when some byte spells two letters (t is then not to be used)
#include <array>

enum {
    NXFERCS = 7,
    XCS_TRANSPARENT = 0, XCS_ASCII, XCS_LATIN1, XCS_LATIN2, XCS_CYRILLIC, XCS_EUC, XCS_HEBREW,
};

enum {
    NFILECS = 35,
    FCS_ASCII = 0, FCS_BRITISH, FCS_DUTCH, FCS_FINNISH, FCS_FRENCH, FCS_CAFRENCH, FCS_GERMAN,
    FCS_HUNGARIAN, FCS_ITALIAN, FCS_NORDIC, FCS_PORTUGUESE, FCS_SPANISH, FCS_SWEDISH, FCS_SWISS,
    FCS_LATIN1, FCS_LATIN2, FCS_DECMCS, FCS_NEXT, FCS_CP437, FCS_CP850, FCS_CP852, FCS_MAC,
    FCS_DGI, FCS_ROMAN8, FCS_CYRILLIC, FCS_CP866, FCS_SHORTKOI, FCS_KOI8, FCS_JIS7, FCS_SJIS,
    FCS_EUC, FCS_DECKANJI, FCS_HEBREW7, FCS_HEBREW, FCS_CP862,
};

using csfunc = int (*)(int c);
using csmatrix = std::array<std::array<csfunc, NFILECS>, NXFERCS>;

extern const csmatrix sndxlat;
extern const csmatrix rcvxlat;
extern thread_local void (*cs2sink)(int c);

csfunc sndfunc(int t, int f);
csfunc rcvfunc(int t, int f);
int csbytetab(csfunc f, unsigned char *t);
