// The character-set descriptors: titles, sizes, registrations and alphabets
// of the transfer sets and the file sets.
#include "charset/csdesc.h"
#include <cstring>

// Describes the transfer sets and file sets in rows whose position is the set's number, so tcsinfo
// and fcsinfo can be indexed directly; the code field repeats that position. xcslookup goes the
// other way for transfer sets, from a registration string to a number. Rows must stay in number
// order and fill the array: one left out at the end would be zeroed, and xcslookup would pass its
// null designator to strcmp.
const csdesc tcsinfo[NXFERCS] = {
    {"TRANSPARENT", 256, 0, "", 999, "transparent"},
    {"ASCII", 128, 1, "", 1, "ascii"},
    {"LATIN1, ISO 8859-1", 256, 2, "I6/100", 1, "latin1-iso"},
    {"LATIN2, ISO 8859-2", 256, 3, "I6/101", 1, "latin2-iso"},
    {"CYRILLIC, ISO 8859-5", 256, 4, "I6/144", 2, "cyrillic-iso"},
    {"KANJI (EUC)", 16384, 5, "I14/87/13", 7, "japanese-euc"},
    {"HEBREW, ISO 8859-8", 256, 6, "I6/138", 5, "hebrew-iso"},
};

// The last field is not always a word of fcstab: row 9 reads norwegian/danish, where fcstab has
// two separate words that both give 9.
const csdesc fcsinfo[NFILECS] = {
    {"US ASCII", 128, 0, "", 1, "ascii"},
    {"British/UK ISO-646", 128, 1, "", 1, "british"},
    {"Dutch ISO-646", 128, 2, "", 1, "dutch"},
    {"Finnish ISO-646", 128, 3, "", 1, "finnish"},
    {"French ISO-646", 128, 4, "", 1, "french"},
    {"Canadian-French NRC", 128, 5, "", 1, "canadian-french"},
    {"German ISO-646", 128, 6, "", 1, "german"},
    {"Hungarian ISO-646", 128, 7, "", 1, "hungarian"},
    {"Italian ISO-646", 128, 8, "", 1, "italian"},
    {"Norwegian/Danish ISO-646", 128, 9, "", 1, "norwegian/danish"},
    {"Portuguese ISO-646", 128, 10, "", 1, "portuguese"},
    {"Spanish ISO-646", 128, 11, "", 1, "spanish"},
    {"Swedish ISO-646", 128, 12, "", 1, "swedish"},
    {"Swiss NRC", 128, 13, "", 1, "swiss"},
    {"ISO 8859-1 Latin-1", 256, 14, "", 1, "latin1-iso"},
    {"ISO 8859-2 Latin-2", 256, 15, "", 1, "latin2-iso"},
    {"DEC Multinational", 256, 16, "", 1, "dec-multinational"},
    {"NeXT Multinational", 256, 17, "", 1, "next-multinational"},
    {"IBM Code Page 437", 256, 18, "", 1, "cp437"},
    {"IBM Code Page 850", 256, 19, "", 1, "cp850"},
    {"IBM Code Page 852", 256, 20, "", 1, "cp852"},
    {"Apple Macintosh Latin", 256, 21, "", 1, "macintosh-latin"},
    {"Data General International", 256, 22, "", 1, "dg-international"},
    {"Hewlett Packard Roman8", 256, 23, "", 1, "hp-roman8"},
    {"ISO 8859-5 Latin/Cyrillic", 256, 24, "", 2, "cyrillic-iso"},
    {"CP866 Cyrillic", 256, 25, "", 2, "cp866"},
    {"Short KOI", 128, 26, "", 2, "short-koi"},
    {"Old KOI-8 Cyrillic", 256, 27, "", 2, "koi8-cyrillic"},
    {"Japanese JIS7", 256, 28, "", 7, "jis7-kanji"},
    {"Japanese Shift JIS", 16384, 29, "", 7, "shift-jis-kanji"},
    {"Japanese EUC", 16384, 30, "", 7, "japanese-euc"},
    {"Japanese DEC Kanji", 16384, 31, "", 7, "dec-kanji"},
    {"Hebrew-7 DEC", 128, 32, "", 5, "hebrew-7"},
    {"ISO 8859-8 Latin/Hebrew", 256, 33, "", 5, "hebrew-iso"},
    {"CP862 Hebrew", 256, 34, "", 5, "cp862-hebrew"},
};

// The whole string has to match, case included: "I6/101" gives 3, and an empty string gives 1,
// ASCII. reg must not be null.
int xcslookup(const char *reg)
{
    // transparent has no registration; ASCII's is empty
    for (int t = 1; t < NXFERCS; t++)
        if (strcmp(tcsinfo[t].designator, reg) == 0)
            return t;
    // This is no row number, so a caller has to test for it before indexing tcsinfo.
    return -1;
}
