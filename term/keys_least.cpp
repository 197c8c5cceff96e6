// Least key tables until the terminal is built: every key is itself.
#include "term/keys.h"

unsigned short *keymap = nullptr;
char **macrotab = nullptr;

void keymapinit() {}
void keynaminit() {}
