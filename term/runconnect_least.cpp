// Least terminal session until the emulator is built: CONNECT is refused.
#include "term/runconnect.h"

#include <cstdio>

int runconnect()
{
    std::printf("?Sorry, CONNECT is not available yet\n");
    return 0;
}

int ttgwsiz()
{
    return 1;
}
