// Least bell until the terminal's bell kinds are built: one BEL on the
// console for every kind, nothing when bells are off.
#include <cstdio>
#include "cmd/settings.h"
#include "term/ringbell.h"

void ringbell(int kind)
{
    (void)kind;
    if (tt_bell == 0)
        return;
    std::fputc(7, stdout);
    std::fflush(stdout);
}
