// Least dialer until it is built: DIAL reads the rest of its line and fails
// with a message, and there is no modem to hang up.
#include "dial/dial.h"

#include "cmd/dispatch.h"

int dialstatus = -1;

int dodial(int cx) { return notbuilt(cmdword(cx)); }

int mdmhup() { return 0; }
