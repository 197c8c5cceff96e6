// Least mouse bindings until the terminal is built: none.
#include "term/mouse.h"

void mousemapinit(int, int) {}
void mousenamesinit() {}
