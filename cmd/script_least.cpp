// Least SCRIPT until it is built: nothing is run and it fails.
#include "cmd/script.h"

int runscript(const char *) { return 0; }
