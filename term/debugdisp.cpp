// The debug display: what the host sends, shown as it comes.
#include "term/debugdisp.h"

#include "cmd/log.h"
#include "cmd/settings.h"
#include "term/emulator.h"
#include "term/linereader.h"

int debugbold = 0;

static int lastshown = -1;

static unsigned char exchanged(unsigned char a)
{
    return (unsigned char)(((a & 0x0F) << 4) | ((a & 0xF0) >> 4));
}

static void put(int c, unsigned char a)
{
    unsigned char keep = attribute;
    attribute = a;
    vtputc(c);
    attribute = keep;
}

void debugshow(int c)
{
    // The ESC of a split C1 control is not shown; its letter shows the control itself.
    if (c1pending)
        return;
    int sh = c1split[1] ? 0x80 | (c1split[0] & 0x1F) : c & 0xFF;
    unsigned char ctl = revscreen ? exchanged((unsigned char)colorunder) : (unsigned char)colorunder;
    if (sh < 0x20)
        put(sh + 0x40, ctl);
    else if (sh == 0x7F)
        put('?', ctl);
    else if (sh >= 0x80 && sh <= 0x9F)
        put(sh, ctl);
    else if (vtstate != 0)
        put(sh, exchanged(defaultattr));
    else
        put(sh, debugbold ? (unsigned char)(defaultattr ^ 0x08) : defaultattr);
    // Lines break where the host breaks them.
    if (sh == 10 && lastshown == 13) {
        vtputc(13);
        vtputc(10);
    }
    lastshown = sh;
}

void flipbold()
{
    debugbold = 1 - debugbold;
}

void os2debugoff()
{
    debug(F100, "os2debugoff", "", 0);
    attribute = defaultattr;
}
