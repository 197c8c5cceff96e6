// Interim writers: both logs stay closed until the log writers are built.
#include "cmd/log.h"

int debuglogon = 0;
int tralogon = 0;

void debug(int, const char *, const char *, int64_t) {}
int tlog(int, const char *, const char *, int64_t) { return 0; }
void rpardump(const char *, int) {}
void spardump(int) {}
