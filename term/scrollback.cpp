// The scrollback view: the verbs that move it over the lines kept above the screen.
#include "term/scrollback.h"

#include "cmd/log.h"
#include "cmd/settings.h"
#include "sys/console.h"
#include "term/helpbox.h"
#include "term/keys.h"
#include "term/markmode.h"
#include "term/print.h"
#include "term/ringbell.h"
#include "term/screenmode.h"
#include "term/status.h"
#include "term/vscrn.h"

int scrollbackon = 0;
int scrolledback = 0;
int scrollendqueued = 0;

// The view is the scroll top in insert roll mode and the live screen's top in overwrite mode.
static long moveview(long n)
{
    return tt_roll == 1 ? VscrnMoveScrolltop(n) : VscrnMoveTop(n);
}

static void setview(long line)
{
    if (tt_roll == 1) {
        if (!scrolledback)
            VscrnSetScrolltop(VscrnGetTop());
        VscrnSetScrolltop(line);
    } else {
        VscrnSetTop(line);
    }
}

static long lastscreen()
{
    return (long)VscrnGetEnd() - vscrn_rows + 1;
}

// The lines in view go to the printer, without the form feed after them.
static void dumpview()
{
    int ff = printffon;
    printffon = 0;
    prtscreen(1, vscrn_rows);
    printffon = ff;
}

void scrollback(int v)
{
    v &= ~KVERB;
    scrollendqueued = 0;
    debug(F101, "scrollback key", "", v);
    debug(F101, "scrollback tt_roll", "", tt_roll);
    if (!VscrnGetLinecount()) {
        ringbell(2);
        return;
    }
    switch (v) {
    case K_DNONE:
    case K_UPONE:
        if (moveview(v == K_DNONE ? 1 : -1) < 0)
            ringbell(2);
        break;
    case K_DNSCN:
        if (moveview(vscrn_rows) < 0)
            setview(lastscreen());
        break;
    case K_UPSCN:
        if (moveview(-vscrn_rows) < 0)
            setview(VscrnGetBeg());
        break;
    case K_ENDSCN:
        if (tt_roll == 1)
            VscrnSetScrolltop(VscrnGetTop());
        else
            VscrnSetTop(lastscreen());
        break;
    case K_HOMSCN:
        setview(VscrnGetBeg());
        break;
    case K_MARKSTART:
        markmode(v);
        return;
    case K_EXIT:
        // Back to the bottom first; the exit verb queued behind it then ends the session.
        putkverb(K_ENDSCN);
        putkverb(K_EXIT);
        return;
    case K_DUMP:
        dumpview();
        break;
    case K_HELP:
        // The help key in the box shows it again; any other key closes it.
        while (conhelpbox(1) == (KVERB | K_HELP))
            ;
        killcursor();
        break;
    default:
        ringbell(2);
        return;
    }
    scrolledback = tt_roll == 1 && VscrnGetScrolltop() != VscrnGetTop();
    if (!scrollbackon) {
        scrollbackon = 1;
        scrollstatus();
    }
    long lc = VscrnGetLinecount();
    bool bottom = tt_roll == 1 ? !scrolledback
                               : ((long)VscrnGetTop() + vscrn_rows - 1) % lc == (long)VscrnGetEnd();
    if (bottom) {
        scrollbackon = 0;
        statusline();
    }
    VscrnIsDirty();
}
