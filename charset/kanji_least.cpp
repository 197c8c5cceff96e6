// Japanese conversions until they are built: bytes pass unchanged.
#include "charset/kanji.h"

int kanjigetc(int (*getter)())
{
    return getter();
}

void kanjigetinit() {}

int kanjiputc(int c, int (*putter)(int c))
{
    return putter(c);
}

void kanjiputinit() {}
