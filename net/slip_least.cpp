// Least SLIP sharing: no SLIP driver runs here, so nothing holds a port
// that needs handing over.
#include "net/slip.h"

int slippause(const char *)
{
    return 0;
}

int slipresume(int code)
{
    return code;
}
