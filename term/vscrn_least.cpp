// Least virtual screen until the terminal is built: there is none.
#include "term/vscrn.h"

int vscrn_rows = 0;

int VscrnScroll(int, int, int, int, int) { return 0; }
void clearvscrn() {}
void resetvscrn() {}
