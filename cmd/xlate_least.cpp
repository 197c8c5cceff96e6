// Least TRANSMIT and TRANSLATE until they are built: nothing is sent or
// written and both fail.
#include "cmd/xlate.h"

int transmit(const char *, int) { return 0; }
int xlatefile(const char *, const char *, int, int) { return 0; }
