// Least dialer until it is built: DIAL fails without a message and there
// is no modem to hang up.
#include "dial/dial.h"

#include "cmd/settings.h"

int dialstatus = -1;

int dodial(int)
{
    success = 0;
    return 0;
}

int mdmhup() { return 0; }
