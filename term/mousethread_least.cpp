// Least mouse thread until the mouse is built: the updater starts none.
#include "term/mouse.h"

int os2_mouseon() { return 0; }
void os2_mouseoff() {}
