// Least mouse until the terminal's mouse is built: no bindings, no mouse thread.
#include "term/mouse.h"

void mousemapinit(int, int) {}
void mousenamesinit() {}
int os2_mouseon() { return 0; }
void os2_mouseoff() {}
