// The keyboard verbs: what a key bound to a verb, a \K in a key definition, the mouse or a
// queued verb event does during CONNECT.
#include "term/verbs.h"

#include <cstdio>

#include "cmd/log.h"
#include "cmd/logcmd.h"
#include "cmd/settings.h"
#include "net/telnet.h"
#include "sys/alarm.h"
#include "sys/files/filenum.h"
#include "sys/line.h"
#include "term/clipboard.h"
#include "term/connect.h"
#include "term/emulator.h"
#include "term/helpbox.h"
#include "term/keys.h"
#include "term/markmode.h"
#include "term/print.h"
#include "term/ringbell.h"
#include "term/scrollback.h"
#include "term/sender.h"
#include "term/status.h"
#include "term/vscrn.h"

// Carries out one verb at a time, with doverb() as the entry. It offers the verb first to mark
// mode, then to the scrollback view, then to vtkey(), and only then looks it up in verbtab, whose
// rows name the handlers. The order matters because verbs such as K_EXIT and K_HELP go elsewhere
// while the user is marking or scrolled back. A verb that nobody takes rings the bell. Handlers
// end a session by clearing the active flag, which loops such as the updater's test.
#define HOLDSTART_MS 100      // the status line is drawn before the screen stops

void endsession()
{
    setconactive(0);
}

void hangupsession()
{
    conhangup = 1;
    setconactive(0);
    snprintf(conmsg, sizeof conmsg, "Hangup.\n");
}

void sendtncmd(int cmd)
{
    if (!netconn || ttnproto != PROTO_TELNET) {
        ringbell(3);
        return;
    }
    // The casts are needed because braces reject narrowing an int to char.
    const char b[2] = {(char)TN_IAC, (char)cmd};
    if (ttwrite(b, 2) != 2)
        debug(F101, "sendtncmd failed", "", cmd);
}

void dumpscreen()
{
    int ff = printffon;
    printffon = 0;
    prtscreen(1, vscrn_rows);
    printffon = ff;
}

static bool scrollverb(int v)
{
    // The range test works only while the verbs from K_DNONE to K_HOMSCN stay consecutive, with no
    // others between.
    return v >= K_DNONE && v <= K_HOMSCN;
}

static bool markverb(int v)
{
    return v == K_EXIT || v == K_DUMP || v == K_HELP || (v >= K_MARKSTART && v <= K_MARKCOPYHOST) ||
           (v >= K_UPARR && v <= K_LFARR) || scrollverb(v);
}

static void v_exit(int)
{
    endsession();
}

static void v_break(int)
{
    ttbreak();
}

static void v_lbreak(int)
{
    ttlongbreak();
}

static void v_reset(int)
{
    vtreset(1);
}

static void v_push(int)
{
    conpush();
}

static void v_hangup(int)
{
    hangupsession();
}

static void v_dump(int)
{
    dumpscreen();
}

static void v_null(int)
{
    sendkey(0);
}

// The important-keys box; the help key in it turns to the mouse box and back.
static void v_help(int)
{
    int kind = 0;
    while (conhelpbox(kind) == (KVERB | K_HELP))
        kind = kind == 0 ? 5 : 0;
}

// The screen stops being drawn until the holdscrn key again, or until the session ends.
static void v_holdscrn(int)
{
    // The old fields are saved before the title replaces them; the other four are emptied because
    // the long title runs over their columns.
    pushstatus();
    const char *name = keyname(helpkeys[HK_HOLDSCRN]);
    snprintf(sttitle, sizeof sttitle, "SCROLL-LOCK      Press %s to unlock", name ? name : "");
    sthelp[0] = stexit[0] = sthost[0] = stmode[0] = '\0';
    VscrnIsDirty();
    sleep_msecs(HOLDSTART_MS);
    // The updater needs this mutex to draw, so holding it freezes the picture while the virtual
    // screen can still change. A key other than the hold key beeps; a negative key ends the hold.
    updmtx_request(-1);
    for (;;) {
        int k = connextkey();
        if (k < 0 || (keymap && keymap[k] == (KVERB | K_HOLDSCRN)))
            break;
        ringbell(2);
    }
    popstatus();
    updmtx_release();
}

static void v_ignore(int)
{
}

// The line reader writes the session log under the emulator's lock, so it is turned
// on and off under it too.
static void v_logoff(int)
{
    vtlock();
    // The earlier state is read under the lock, but the bell rings after its release; logging that
    // was already off earns only the bell.
    int was = seslogon;
    seslogon = 0;              // the file stays open, to resume in
    vtunlock();
    if (!was)
        ringbell(2);
}

static void v_logon(int)
{
    vtlock();
    int bell = 0;
    if (seslogon)
        bell = 2;
    else if ((seslogname[0] && zisopen(ZSLOGFN) == 1) || openseslog("session.log", 0))
        seslogon = 1;
    else
        bell = 3;
    vtunlock();
    if (bell)
        ringbell(bell);
}

// One print mode on or off; the printer stays open while the other mode still needs it.
static void printmode(int *mode, int other)
{
    *mode = !*mode;
    // With both modes on, turning one off leaves the printer alone and just refreshes the status
    // line.
    if (*mode)
        printeron();
    else if (other)
        statusline();
    else
        printeroff();
}

static void v_prtctrl(int)
{
    printmode(&ctrlprint, autoprint);
}

static void v_prtauto(int)
{
    printmode(&autoprint, ctrlprint);
}

static void v_printff(int)
{
    // A negative result means printing could not begin, so prtend() is not called; otherwise it
    // gets the value back.
    int was = prtbegin();
    if (was >= 0) {
        fputc(12, printfp);
        prtend(was);
    }
}

static void v_flipscn(int)
{
    flipscreen();
    VscrnIsDirty();
}

static void v_debug(int)
{
    termdebug = !termdebug;
    if (!termdebug)
        attribute = defaultattr;
    // Skipped while a temporary state owns the fields, since statusline() would overwrite its
    // text.
    if (!scrollbackon && statusdepth() < 0)
        statusline();
}

static void v_tnayt(int)
{
    sendtncmd(TNC_AYT);
}

static void v_tnip(int)
{
    sendtncmd(TNC_IP);
}

static void v_paste(int)
{
    clippaste();
}

static void v_clearscreen(int)
{
    // Pushes all the rows into the scrollback first, 24 lines on a 24-row screen, so the clearing
    // does not take their text.
    if (vscrn_rows > 0)
        VscrnScroll(VSCRN_UP, 0, vscrn_rows - 1, vscrn_rows, 1);
    clearvscrn();
    VscrnIsDirty();
}

static void v_compose(int)
{
    compose();
}

static void v_kbenglish(int)
{
    setkbenglish();
}

static void v_kbhebrew(int)
{
    setkbhebrew();
}

static void v_kbrussian(int)
{
    setkbrussian();
}

static void v_mouseonly(int)
{
    ringbell(3);
}

struct verbrow {
    int first, last;
    void (*fn)(int v);
};

// Both ends of a row's range are inclusive and the first matching row wins; scrollback and
// markmode need the verb passed on because their rows cover several.
static const verbrow verbtab[] = {
    {K_COMPOSE, K_COMPOSE, v_compose},
    {K_DNONE, K_HOMSCN, scrollback},
    {K_KBENGLISH, K_KBENGLISH, v_kbenglish},
    {K_KBHEBREW, K_KBHEBREW, v_kbhebrew},
    {K_KBRUSSIAN, K_KBRUSSIAN, v_kbrussian},
    {K_MARKSTART, K_MARKCOPYHOST, markmode},
    {K_EXIT, K_EXIT, v_exit},
    {K_BREAK, K_BREAK, v_break},
    {K_RESET, K_RESET, v_reset},
    {K_OS2, K_OS2, v_push},
    {K_HANGUP, K_HANGUP, v_hangup},
    {K_DUMP, K_DUMP, v_dump},
    {K_LBREAK, K_LBREAK, v_lbreak},
    {K_NULL, K_NULL, v_null},
    {K_HELP, K_HELP, v_help},
    {K_HOLDSCRN, K_HOLDSCRN, v_holdscrn},
    {K_IGNORE, K_IGNORE, v_ignore},
    {K_LOGOFF, K_LOGOFF, v_logoff},
    {K_LOGON, K_LOGON, v_logon},
    {K_PRTCTRL, K_PRTCTRL, v_prtctrl},
    {K_PRINTFF, K_PRINTFF, v_printff},
    {K_FLIPSCN, K_FLIPSCN, v_flipscn},
    {K_DEBUG, K_DEBUG, v_debug},
    {K_TN_AYT, K_TN_AYT, v_tnayt},
    {K_TN_IP, K_TN_IP, v_tnip},
    {K_PASTE, K_PASTE, v_paste},
    {K_CLEARSCREEN, K_CLEARSCREEN, v_clearscreen},
    {K_PRTAUTO, K_PRTAUTO, v_prtauto},
    {K_MOUSECURPOS, K_MOUSEMARK, v_mouseonly},
};

void doverb(int v)
{
    v &= ~KVERB;
    if (markstate && markverb(v)) {
        markmode(v);
        return;
    }
    // Only these verbs are taken by the view; others go on to their usual handlers.
    if (scrollbackon && (v == K_EXIT || v == K_DUMP || v == K_HELP || scrollverb(v))) {
        scrollback(v);
        return;
    }
    if (vtkey(v))
        return;
    for (const verbrow &r : verbtab)
        if (v >= r.first && v <= r.last) {
            r.fn(v);
            return;
        }
    ringbell(2);
}
