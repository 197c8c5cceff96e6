// Least transfer display until the display styles are built: errors and
// warnings in line mode, which the display shows even when it is off.
#include "xfer/display.h"

#include "sys/console.h"

int fullscreenon = 0;

void screen(int f, int c, long n, const char *s)
{
    (void)c;
    (void)n;
    if (!s)
        s = "";
    if (f == XD_ERROR) {
        conputs("\n?");
        conputs(s);
        conputs("\n");
    } else if (f == XD_WARN) {
        conputs("\n");
        conputs(s);
        conputs("\n");
    } else if (f == XD_CLOSE) {
        fullscreenon = 0;
    }
}
