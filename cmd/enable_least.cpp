// Least ENABLE and DISABLE until the server's functions are built: the
// command reads the rest of its line and fails with a message.
#include "cmd/vars.h"

#include "cmd/dispatch.h"

int doenable(int cx, int) { return notbuilt(cmdword(cx)); }
