// The file character-set keywords, ahead of the translation functions.
#include "charset/charset.h"

// Maps the file character-set keywords to their numbers with no translation code behind them. It
// defines the same fcstab and nfcstab as charset.cpp, with the same rows, so the two definitions
// would clash if both were linked into one program, and a change to a row belongs in both.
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
// The extern declaration in the header gives this const external linkage; without it the name
// would stay private to this file.
const int nfcstab = sizeof fcstab / sizeof fcstab[0];
