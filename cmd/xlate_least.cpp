// Least TRANSMIT and TRANSLATE until they are built: nothing is sent or
// written and both say so and fail.
#include "cmd/xlate.h"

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
