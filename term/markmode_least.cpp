// Least mark mode until mark mode is built: it is never on.
#include "term/markmode.h"

int markstate = 0;

void markmode(int) {}
