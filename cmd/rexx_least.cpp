// Least REXX until the bridge is built: the command fails without a message.
#include "cmd/rexx.h"

#include "cmd/settings.h"

char rexxbuf[REXXBUFLEN];

int dorexx()
{
    success = 0;
    return 0;
}
