// Least printing until the printer is built: the printer never opens, so the print modes
// change their flags and nothing is printed. The reverse screen works.
#include "term/print.h"

#include "cmd/settings.h"
#include "term/connect.h"
#include "term/emulator.h"
#include "term/vscrn.h"

FILE *printfp = nullptr;
int printon = 0;
int ctrlprint = 0;
int autoprint = 0;
int userprint = 0;
int printffon = 0;
int printregion = 0;
int prtonreq = 0;
int prtoffreq = 0;

void printeron() {}
void printeroff() {}
void prtscreen(int, int) {}
void prtline(int, int) {}

// Foreground and background exchanged; intensity and blink are lost.
static unsigned char exchange(unsigned char a)
{
    return (unsigned char)(((a << 4) & 0x70) | ((a >> 4) & 0x07));
}

void swapcolors()
{
    if (!isconactive() || !VscrnGetLinecount())
        return;
    for (int r = 0; r < vscrn_rows; r++) {
        videoline *l = VscrnLineFromTop(r);
        if (!l || !l->cells)
            continue;
        for (int i = 0; i < l->width; i++)
            l->cells[i].a = exchange(l->cells[i].a);
    }
}

void flipscreen()
{
    if (revscreen) {
        revscreen = 0;
        defaultattr = (unsigned char)colorterm;
        underattr = (unsigned char)colorunder;
    } else {
        revscreen = 1;
        defaultattr = exchange((unsigned char)colorterm);
        underattr = exchange((unsigned char)colorunder);
    }
    attribute = exchange(attribute);
    swapcolors();
}
