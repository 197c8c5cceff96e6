// Least scrollback view until the scrollback verbs are built: the view is never on.
#include "term/scrollback.h"

int scrollbackon = 0;
int scrolledback = 0;

void scrollback(int) {}
