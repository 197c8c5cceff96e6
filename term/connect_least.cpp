// Least command-screen calls until the terminal is built: a 24 x 80 screen
// that is never cleared.
#include "term/connect.h"

int cmd_rows = 24;
int cmd_cols = 80;

int ttgcwsiz() { return 1; }
void getcmdattr() {}
void clearcmdscreen() {}
