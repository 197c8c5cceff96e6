// Least transfer display: errors and warnings on the console, nothing else,
// and no transfer keys.
#include "xfer/display.h"
#include "sys/console.h"

void screen(int f, int, long, const char *s)
{
    if (f != XD_ERROR && f != XD_WARN)
        return;
    conputs(f == XD_ERROR ? "\n?" : "\n");
    conputline(s ? s : "");
}

int chkxferkey()
{
    return 0;
}
