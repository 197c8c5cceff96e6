// The terminal screen at the start of every CONNECT session.
#include "term/sender.h"

#include "cmd/settings.h"
#include "net/telnet.h"
#include "term/emulator.h"
#include "term/screenmode.h"
#include "term/scrollback.h"
#include "term/updater.h"
#include "term/vscrn.h"

// Brings size, border, colours and scrollback to their starting state, keeping what an earlier
// session left when nothing changed. The columns are set first because the window size report and
// the scroll by vscrn_rows use the result.
void conscreeninit()
{
    if (cols132)
        setcols132();
    else
        setvmode();
    if (tn_nawsok)
        tn_sendnaws();
    setborder();
    if (!vscrninited) {
        // First session only, so later ones keep their colours.
        defaultattr = attribute = (unsigned char)colorterm;
        underattr = (unsigned char)colorunder;
        scrupdmode = scrupdset;
        vscrninited = 1;
    }
    int fresh = VscrnSetBufferSize(tt_scrollback);
    int resized = 0;
    if (vscrn_resize && vscrn_rows > 0) {
        VscrnScroll(VSCRN_UP, 0, vscrn_rows - 1, vscrn_rows, 1);
        vscrn_resize = 0;
        resized = 1;
    }
    if (fresh || resized) {
        scrollbackon = 0;
        clearvscrn();
    }
    VscrnIsDirty();
}
