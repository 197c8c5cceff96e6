// Least REXX until the bridge is built: the command reads the rest of its
// line and fails with a message.
#include "cmd/rexx.h"

#include "cmd/dispatch.h"

char rexxbuf[REXXBUFLEN];

int dorexx() { return notbuilt("rexx"); }
