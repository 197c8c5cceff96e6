// Least TRANSMIT and TRANSLATE until they are built: nothing is sent or
// written and both say so and fail. The transfer set's choice is already the
// real one: the terminal's character-set slots need it.
#include "cmd/xlate.h"

#include "charset/csdesc.h"
#include "cmd/dispatch.h"

int transmit(const char *, int)
{
    notbuilt("transmit");
    return 0;
}

int xlatefile(const char *, const char *, int, int)
{
    notbuilt("translate");
    return 0;
}

int pickxfercs(int set1, int set2)
{
    if (set1 < 0 || set1 >= NFILECS || set2 < 0 || set2 >= NFILECS)
        return XCS_TRANSPARENT;
    int a1 = fcsinfo[set1].alphabet, a2 = fcsinfo[set2].alphabet;
    if (a1 == 7 || a2 == 7)
        return XCS_TRANSPARENT;
    if (a2 == 2)
        return 4;
    if (set1 == 15 || set1 == 20 || set2 == 15 || set2 == 20)
        return 3;
    if (a1 == 5 || a2 == 5)
        return 6;
    return 2;
}
