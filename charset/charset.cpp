// The character-set and language keywords and the language rules.
#include "charset/charset.h"

#include "charset/cslocal.h"
#include "cmd/settings.h"

// Turns character-set and language keywords into numbers, and the current language setting into
// the id that the LANG_ values name. A number from fcstab is a row of fcsinfo, and one from tcstab
// a row of tcsinfo. lngtab yields a language id, while the language setting that cslang reads is a
// position in langs, so the two must not be mixed. Several words may share a number: danish and
// norwegian both give file set 9.
const kwentry fcstab[] = {
    {"apple-quickdraw", 21, 1}, {"ascii", 0, 0}, {"british", 1, 0},
    {"canadian-french", 5, 0}, {"cp437", 18, 0}, {"cp850", 19, 0}, {"cp852", 20, 0},
    {"cp862-hebrew", 34, 0}, {"cp866-cyrillic", 25, 0}, {"cyrillic-iso", 24, 0},
    {"danish", 9, 0}, {"dec-kanji", 31, 0}, {"dec-multinational", 16, 0},
    {"dg-international", 22, 0}, {"dutch", 2, 0}, {"finnish", 3, 0}, {"french", 4, 0},
    {"fr-canadian", 5, 1}, {"german", 6, 0}, {"he", 33, 3}, {"heb", 33, 3},
    {"hebr", 33, 3}, {"hebre", 33, 3}, {"hebrew", 33, 3}, {"hebrew-7", 32, 0},
    {"hebrew-iso", 33, 0}, {"hp-roman8", 23, 0}, {"hungarian", 7, 0}, {"italian", 8, 0},
    {"japanese-euc", 30, 0}, {"jis7-kanji", 28, 0}, {"koi8-cyrillic", 27, 0},
    {"l", 14, 3}, {"la", 14, 3}, {"lat", 14, 3}, {"lati", 14, 3}, {"latin", 14, 3},
    {"latin1-iso", 14, 0}, {"latin2-iso", 15, 0}, {"macintosh-latin", 21, 0},
    {"next-multinational", 17, 0}, {"norwegian", 9, 0}, {"portuguese", 10, 0},
    {"shift-jis-kanji", 29, 0}, {"short-koi", 26, 0}, {"spanish", 11, 0},
    {"swedish", 12, 0}, {"swiss", 13, 0},
};
// The header declares the array without a size, so the rows are counted here, where the size is
// known; the count follows when a row is added.
const int nfcstab = sizeof fcstab / sizeof fcstab[0];

// The short forms from l to latin fit both latin1-iso and latin2-iso; rows of their own settle
// them on 2, Latin-1.
const kwentry tcstab[] = {
    {"ascii", 1, 0}, {"cyrillic-iso", 4, 0}, {"hebrew-iso", 6, 0}, {"japanese-euc", 5, 0},
    {"l", 2, 3}, {"la", 2, 3}, {"lat", 2, 3}, {"lati", 2, 3}, {"latin", 2, 3},
    {"latin1-iso", 2, 0}, {"latin2-iso", 3, 0}, {"transparent", 0, 0},
};
const int ntcstab = sizeof tcstab / sizeof tcstab[0];

// Here transparent is 254, past the rows listed in fcsinfo, so it has to be told apart before the
// number serves as an index. In tcstab the same word is 0.
const kwentry ttcstab[] = {
    {"apple-quickdraw", 21, 1}, {"ascii", 0, 0}, {"british", 1, 0},
    {"canadian-french", 5, 0}, {"cp437", 18, 0}, {"cp850", 19, 0}, {"cp852", 20, 0},
    {"cp862-hebrew", 34, 0}, {"cp866-cyrillic", 25, 0}, {"cyrillic-iso", 24, 0},
    {"danish", 9, 0}, {"dec-multinational", 16, 0},
    {"dg-international", 22, 0}, {"dutch", 2, 0}, {"finnish", 3, 0}, {"french", 4, 0},
    {"fr-canadian", 5, 1}, {"german", 6, 0}, {"he", 33, 3}, {"heb", 33, 3},
    {"hebr", 33, 3}, {"hebre", 33, 3}, {"hebrew", 33, 3}, {"hebrew-7", 32, 0},
    {"hebrew-iso", 33, 0}, {"hp-roman8", 23, 0}, {"hungarian", 7, 0}, {"italian", 8, 0},
    {"koi8-cyrillic", 27, 0},
    {"l", 14, 3}, {"la", 14, 3}, {"lat", 14, 3}, {"lati", 14, 3}, {"latin", 14, 3},
    {"latin1-iso", 14, 0}, {"latin2-iso", 15, 0}, {"macintosh-latin", 21, 0},
    {"next-multinational", 17, 0}, {"norwegian", 9, 0}, {"portuguese", 10, 0},
    {"short-koi", 26, 0}, {"spanish", 11, 0},
    {"swedish", 12, 0}, {"swiss", 13, 0}, {"transparent", 254, 0},
};
const int nttcstab = sizeof ttcstab / sizeof ttcstab[0];

const kwentry lngtab[] = {
    {"ascii", 0, 1}, {"danish", 12, 0}, {"dutch", 1, 0}, {"english", 0, 1},
    {"finnish", 2, 0}, {"french", 3, 0}, {"german", 4, 0}, {"hebrew", 16, 1},
    {"hungarian", 5, 1}, {"icelandic", 13, 0}, {"italian", 6, 1}, {"japanese", 15, 1},
    {"norwegian", 7, 0}, {"none", 0, 0}, {"portuguese", 8, 1}, {"russian", 14, 0},
    {"spanish", 9, 1}, {"swedish", 10, 0}, {"ukrainian", 14, 0},
};
const int nlngtab = sizeof lngtab / sizeof lngtab[0];

// The rows run by description, not by id, so an id cannot be used as an index: id 1, Dutch, is at
// position 2.
const langinfo langs[] = {
    {0, 0, 1, "ASCII (American English)"}, {12, 9, 2, "Danish"}, {1, 2, 2, "Dutch"},
    {2, 3, 2, "Finnish"}, {3, 4, 2, "French"}, {4, 6, 2, "German"}, {16, 33, 6, "Hebrew"},
    {5, 7, 3, "Hungarian"}, {13, 0, 2, "Icelandic"}, {6, 8, 2, "Italian"},
    {15, 30, 5, "Japanese"}, {7, 9, 2, "Norwegian"}, {8, 10, 2, "Portuguese"},
    {14, 25, 4, "Russian"}, {9, 11, 2, "Spanish"}, {10, 12, 2, "Swedish"}, {11, 13, 2, "Swiss"},
};
const int nlangs = sizeof langs / sizeof langs[0];

int cslang()
{
    // Position 1 gives 12, Danish. A position below zero or past the last row gives 0, LANG_NONE.
    return language >= 0 && language < nlangs ? langs[language].id : 0;
}
