// Least virtual screen until the terminal is built: there is none.
#include "term/vscrn.h"

int vscrn_rows = 0;
int vscrn_cols = 0;

int VscrnScroll(int, int, int, int, int) { return 0; }
void clearvscrn() {}
void resetvscrn() {}
long VscrnGetLinecount() { return 0; }
void showvscrn() {}

// Every eighth column from the first, as a terminal starts.
char tabstops[256];
static const bool tabsset = [] {
    for (int i = 0; i < 256; i++)
        tabstops[i] = i % 8 == 1 ? 'T' : '0';
    return true;
}();
