// CONNECT: the checks, the swap to the terminal screen, the three session threads, the
// watch over the carrier, and the way back.
#include "term/connect.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cmd/cmdline.h"
#include "cmd/exit.h"
#include "cmd/log.h"
#include "cmd/settings.h"
#include "dial/dial.h"
#include "platform/thread.h"
#include "platform/video.h"
#include "sys/alarm.h"
#include "sys/console.h"
#include "sys/line.h"
#include "sys/startup.h"
#include "sys/syscmd.h"
#include "term/emulator.h"
#include "term/gset.h"
#include "term/helpbox.h"
#include "term/keys.h"
#include "term/linereader.h"
#include "term/markmode.h"
#include "term/mouse.h"
#include "term/runconnect.h"
#include "term/screenmode.h"
#include "term/scrollback.h"
#include "term/sender.h"
#include "term/status.h"
#include "term/updater.h"
#include "term/vscrn.h"

int conactive = 0;
int conhangup = 0;
int conexit = 0;
char conmsg[CONMSGLEN];
int exitaftercon = 0;
const char *conexitlabel = "Prompt:";
char answerbackmsg[ANSWERBACKLEN] = "OS/2 Palvex\r";
int contermtype = 5;
int rxbytemask = 0xFF;
int tt_ctsms = 5000;
int escpending = 0;
int savedborder = -1;
uint16_t helpkeys[HK_SLOTS];
uint16_t helpmouse[HM_SLOTS];
int wherex = 1;
int wherey = 1;
int cmd_rows = 24;
int cmd_cols = 80;
unsigned char colorcmd = 0x07;
scrnstate cmdscreen = {{0, 0}, 1, 1, 0x07, nullptr};
scrnstate conscreen = {{0, 0}, 1, 1, 0x07, nullptr};

hev readerstart;
hev kbdhstart;

enum { WHAT_CONNECT = 16, WHAT_NOTHING = 0 };
#define SESSION_STACK 131072

// Posted when the session ends, so the watch loop does not sleep out its second.
static hev conended;

// The verbs whose keys help boxes and the status line name, in slot order; for the
// scrollback verbs the highest key code wins, for the others the lowest.
static const struct { int verb; int last; } hkverbs[HK_SLOTS] = {
    {K_HELP, 0},        {K_EXIT, 0},        {K_UPSCN, 1},        {K_DNSCN, 1},
    {K_UPONE, 1},       {K_DNONE, 1},       {K_HOMSCN, 1},       {K_ENDSCN, 1},
    {K_HANGUP, 0},      {K_BREAK, 0},       {K_LBREAK, 0},       {K_DUMP, 0},
    {K_PRTCTRL, 0},     {K_PRTAUTO, 0},     {K_OS2, 0},          {K_PRINTFF, 0},
    {K_FLIPSCN, 0},     {K_DEBUG, 0},       {K_RESET, 0},        {K_COMPOSE, 0},
    {K_MARKSTART, 0},   {K_MARKCANCEL, 0},  {K_MARKCOPYCLIP, 0}, {K_MARKCOPYHOST, 0},
    {K_PASTE, 0},       {K_HOLDSCRN, 0},
};

int isconactive()
{
    return __atomic_load_n(&conactive, __ATOMIC_ACQUIRE);
}

void setconactive(int v)
{
    connmtx_request(-1);
    __atomic_store_n(&conactive, v, __ATOMIC_RELEASE);
    connmtx_release();
    if (!v && conended)
        event_post(conended);
}

void setanswerback()
{
    const char *name = tt_type >= 0 && tt_type < ntermtypes ? termtypes[tt_type].name : "";
    snprintf(answerbackmsg, sizeof answerbackmsg, "OS/2 Palvex %ld %s\n", vernum, name);
}

// The mouse verbs that the mouse help box names, in slot order.
static const int hmverbs[HM_SLOTS] = {
    K_MOUSECURPOS, K_MARKCOPYHOST, K_MARKCOPYCLIP, K_PASTE, K_DUMP, K_MOUSEMARK,
};

static void findhelpkeys()
{
    memset(helpkeys, 0, sizeof helpkeys);
    memset(helpmouse, 0, sizeof helpmouse);
    if (keymap) {
        for (int code = 256; code < KMSIZE; code++) {
            int v = keymap[code];
            if (!(v & KVERB))
                continue;
            for (int s = 0; s < HK_SLOTS; s++)
                if ((v & ~KVERB) == hkverbs[s].verb && (hkverbs[s].last || !helpkeys[s]))
                    helpkeys[s] = (uint16_t)code;
        }
    }
    for (int b = 0; b < MOUSEBUTTONS; b++)
        for (int e = 0; e < MOUSEEVENTS; e++) {
            const mouseentry &m = mousemap[b][e];
            if (m.type != ME_VERB)
                continue;
            for (int s = 0; s < HM_SLOTS; s++)
                if ((m.value & ~KVERB) == hmverbs[s])
                    helpmouse[s] = (uint16_t)(b * 32 + e);
        }
}

int ttgcwsiz()
{
    viomode m;
    vgetmode(&m);
    if (m.rows != cmd_rows || m.cols != cmd_cols) {
        cmd_rows = m.rows;
        cmd_cols = m.cols;
    }
    return cmd_rows > 0 && cmd_cols > 0;
}

int ttgwsiz()
{
    viomode m;
    // Without a terminal there is no size to read: what the settings say stands.
    if (vgetmode(&m) != 0)
        return tt_rows > 0 && tt_cols > 0;
    if (m.rows - 1 != tt_rows || m.cols != tt_cols) {
        tt_rows = m.rows - 1;
        tt_cols = m.cols;
        checkscreenmode();
    }
    return tt_rows > 0 && tt_cols > 0;
}

void checkscreenmode()
{
    debug(F100, "checkscreenmode", "", 0);
    viomode m;
    vgetmode(&m);
    if (m.rows != cmd_rows || m.cols != cmd_cols) {
        cmd_rows = m.rows;
        cmd_cols = m.cols;
    }
    if ((long)VscrnGetLinecount() != tt_scrollback || vscrn_cols <= 0 || vscrn_rows <= 0 ||
        tt_cols <= 0 || tt_rows <= 0) {
        vscrninited = 0;
        if (tt_cols <= 0 || tt_rows <= 0) {
            tt_cols = m.cols > 255 ? 255 : m.cols;
            tt_rows = m.rows - 1 > 101 ? 101 : m.rows - 1;
        }
        if (vscrn_cols <= 0)
            vscrn_cols = tt_cols;
        if (vscrn_rows <= 0)
            vscrn_rows = tt_rows;
        marginbot = vscrn_rows;
        debug(F101, "tt_cols", "", tt_cols);
        debug(F101, "tt_rows", "", tt_rows);
        debug(F101, "m.row", "", m.rows);
        debug(F101, "m.col", "", m.cols);
    }
    conscreen.mode = {tt_rows + 1, tt_cols};
    conscreen.attr = defaultattr;
    // The terminal keeps the command screen's cells itself (its alternate screen is ours),
    // so cmdscreen holds no copy of them.
}

void x_save(scrnstate *s, int x, int y)
{
    vgetmode(&s->mode);
    s->x = (unsigned char)x;
    s->y = (unsigned char)y;
    s->attr = colorcmd;
    debug(F100, "x_save scrn", "", 0);
    debug(F101, "x_save wherex", "", x);
    debug(F101, "x_save wherey", "", y);
}

void x_rest(scrnstate *s)
{
    // The terminal shows the user's screen again, with the cursor where it was.
    if (video_cmdscreen() != 0)
        debug(F101, "x_rest screen write failed", "", errno);
    vsetmode(&s->mode);
    colorcmd = s->attr;
    wherey = s->y;
    wherex = s->x;
    debug(F100, "x_rest scrn", "", 0);
    debug(F101, "x_rest wherex", "", wherex);
    debug(F101, "x_rest wherey", "", wherey);
}

void x_savecon(scrnstate *s, int x, int y)
{
    vgetmode(&s->mode);
    s->x = (unsigned char)x;
    s->y = (unsigned char)y;
    s->attr = attribute;
}

void x_restcon(scrnstate *s)
{
    vsetmode(&s->mode);
    attribute = s->attr;
    setcursor(s->x, s->y);
}

// A terminal does not tell the colour under its cursor: the command screen keeps colorcmd.
void getcmdattr()
{
}

void clearcmdscreen()
{
    ttgcwsiz();
    video_cmdclear();
}

void conpush()
{
    viomode m;
    vgetmode(&m);
    x_savecon(&conscreen, wherex, wherey);
    concookedmode();
    // Holding the screen-update mutex keeps the updater from drawing over the shell.
    updmtx_request(-1);
    ttgcwsiz();
    video_cmdscreen();
    video_cmdclear();
    restorecursormode();
    printf("Enter EXIT to return to Palvex Connect Mode.\n");
    zshcmd("");
    conbinmode();
    sigignore();
    vsetmode(&m);
    setborder();
    setcursormode();
    vsetmode(&conscreen.mode);
    attribute = conscreen.attr;
    setcursor(conscreen.x, conscreen.y);
    video_redraw();
    updmtx_release();
    cursoron = 0;
    VscrnIsDirty();
}

static void escapecommand()
{
    pushstatus();
    escpending = 1;
    escstatus(0);
    int k = connextkey();
    if (k >= 0) {
        if (keymap)
            k = keymap[k & (KMSIZE - 1)];
        if (k == '?' || k == 'H' || k == 'h') {
            escstatus(1);
            k = conhelpbox(4);
        }
        escommand(k);
    }
    escpending = 0;
    popstatus();
}

void conkbdhandler(void *)
{
    senderstart();
    event_post(kbdhstart);
    thread_setpriority(-31);
    while (isconactive()) {
        // Keys kept while the line was blocked come first. Short waits: runconnect joins
        // this thread, and the session's end must not wait.
        conevent ev;
        if (!sendheld(&ev))
            ev = evtq_wait(-10);
        uint32_t v = conevent_value(&ev);
        if (!isconactive()) {
            if (ev.type == CE_MACRO)
                evtq_freestr(v);
            break;
        }
        switch (ev.type) {
        case CE_KEY: {
            int code = (int)(v & KEYCODE_LAST);
            int mapped = keymap ? keymap[code] : code;
            if (mapped == escchar)
                escapecommand();
            else if (!keylock)
                dokey(code);
            break;
        }
        case CE_MOUSE:
            debug(F100, "conkbdhandler - a mouse event arrived, ignored", "", 0);
            break;
        case CE_KVERB:
            doverb((int)(v & 0xFFFF));
            break;
        case CE_MACRO: {
            const char *s = evtq_str(v);
            if (s)
                sendkeydef(s);
            evtq_freestr(v);
            break;
        }
        default:
            break;
        }
    }
}

// Joins whichever session threads were started.
static void endthreads(bool upd, thread_id updid, bool rd, thread_id rdid, bool kb, thread_id kbid)
{
    VscrnIsDirty();
    if (upd)
        thread_join(updid);
    if (rd)
        thread_join(rdid);
    debug(F100, "rdcomwrtscr() thread dead", "", 0);
    if (kb)
        thread_join(kbid);
    event_close(&readerstart);
    event_close(&kbdhstart);
}

// Starts a session thread and waits until it has posted its start event.
static bool startposted(thread_id *id, void (*fn)(void *), hev *started)
{
    event_create(started, 0);
    event_reset(*started);
    if (thread_start(id, fn, nullptr, SESSION_STACK) != 0) {
        printf("Sorry, can't create thread\n");
        return false;
    }
    event_wait(*started, SEM_FOREVER);
    return true;
}

int runconnect()
{
    apc_running = 0;
    if (!netconn && speed < 0) {
        printf("Sorry, you must set speed first.\n");
        return 0;
    }
    if (escchar < 0 || escchar > 127) {
        printf("Escape character out of range: %d\n", escchar);
        return 0;
    }
    if (ttopen(ttname, &local, netconn ? -nettypesel : modemtype, 0) < 0) {
        char text[TTNAMLEN + 32];
        snprintf(text, sizeof text, "Sorry, can't open %s", ttname);
        perror(text);
        return 0;
    }
    if (ttsetterm(speed, flow) < 0) {
        printf("Sorry, Can't condition communication line\n");
        return 0;
    }
    if (!netconn && carrierwatch) {
        int sigs = ttmodemsigs();
        if (sigs >= 0 && !(sigs & 4)) {
            printf("No carrier detected on %s.\n", ttname);
            printf("Hint: Use the DIAL command, or else SET CARRIER OFF.\n");
            printf("If you want to make a network connection, use SET HOST or TELNET.\n");
            return 0;
        }
    }

    whatdoing = WHAT_CONNECT;
    contermtype = tt_type;
    exitaftercon = (cnctfirst || cnctafter) && !stayaftercmd;
    conexitlabel = exitaftercon ? "Exit:" : "Prompt:";
    setanswerback();
    findhelpkeys();
    kmacrorun = 0;
    int savedlanguage = language;
    language = 0;
    kmacindex = -1;
    if (termdebug) {
        vtstate = 0;
        tt_wrap = 1;
    }
    rxbytemask = (parity ? 0x7F : 0xFF) & tt_bytemask;
    gsetpending();
    saveborder();
    checkscreenmode();
    setcursormode();
    int r, c;
    vgetcurpos(&r, &c);
    wherex = c + 1;
    wherey = r + 1;
    x_save(&cmdscreen, wherex, wherey);
    vsetmode(&conscreen.mode);
    attribute = conscreen.attr;
    setcursor(conscreen.x, conscreen.y);
    conscreeninit();
    if (os2FontSettable())
        os2SetFont();
    {
        uint32_t d = 0, lc = VscrnGetLinecount();
        if (scrollbackon && tt_roll == 1 && lc)
            d = (lc + VscrnGetTop() - VscrnGetScrolltop()) % lc;
        cursoron = !curvisible || VscrnGetCurPos()->y + d >= (uint32_t)vscrn_rows;
    }
    conbinmode();
    sigignore();
    statusline();
    if (scrollbackon)
        scrollstatus();
    tt_ctsms = tt_ctstmo * 1000;
    if (!conended)
        event_create(&conended, 0);
    else
        event_reset(conended);
    setconactive(1);
    conexit = 0;
    conhangup = 0;
    conmsg[0] = '\0';

    thread_id rdid = 0, kbid = 0, updid = 0;
    bool rd = startposted(&rdid, rdcomwrtscr, &readerstart);
    bool kb = rd && startposted(&kbid, conkbdhandler, &kbdhstart);
    bool upd = kb && thread_start(&updid, TermScrnUpd, nullptr, SESSION_STACK) == 0;
    if (!rd || !kb) {
        // Unwound, so that the line, the keyboard and the screen are as they were.
        setconactive(0);
        endthreads(upd, updid, rd, rdid, kb, kbid);
        language = savedlanguage;
        concookedmode();
        x_rest(&cmdscreen);
        whatdoing = WHAT_NOTHING;
        return 0;
    }
    // The CONNECT thread keeps its priority: on Linux a thread cannot raise it again, and
    // this thread runs the command language once the session is over.

    while (isconactive()) {
        event_wait(conended, 1000);
        int keep = (netconn || carrierwatch == 0 || (ttmodemsigs() & 4)) && isconactive();
        if (!keep)
            setconactive(0);
    }

    debug(F100, "Exiting connect mode", "", 0);
    endthreads(upd, updid, rd, rdid, kb, kbid);
    // The arrow keys are the user's again, whatever way the session ended.
    markreset();
    language = savedlanguage;
    concookedmode();
    x_savecon(&conscreen, wherex, wherey);
    if (os2FontSettable())
        os2ResetFont();
    if (savedborder >= 0)
        vsetstate(VS_BORDER, savedborder);
    x_rest(&cmdscreen);
    vsetcurtype(&savedcurtype);
    if (conmsg[0])
        printf("%s", conmsg);
    if (conhangup && mdmhup() < 1)
        tthangup();
    if (conexit)
        doexit(0, 0);
    whatdoing = WHAT_NOTHING;
    return 1;
}
