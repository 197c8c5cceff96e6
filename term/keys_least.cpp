// Least key tables until the terminal is built: every key is itself.
#include "term/keys.h"

unsigned short *keymap = nullptr;
char **macrotab = nullptr;
int kmacrorun = 0;
int kmacindex = -1;

void keymapinit() {}
void keynaminit() {}
