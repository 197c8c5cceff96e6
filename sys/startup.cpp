// System start-up and clean-up, and the small system queries around them.
#include "sys/startup.h"

#include <cstdio>
#include <cstring>

#include "cmd/log.h"
#include "cmd/rexx.h"
#include "cmd/settings.h"
#include "net/netline.h"
#include "platform/signals.h"
#include "platform/sysclip.h"
#include "platform/sysinfo.h"
#include "platform/term.h"
#include "sys/console.h"
#include "sys/line.h"
#include "term/clipboard.h"
#include "term/runconnect.h"

int mypid = 0;
char starttitle[TITLELEN];
int startcp = 0;
char ostext[40];
char startupdir[STARTUPDIRLEN + 2] = ".";
const char *defline = "com1";

hmtx hmtx_alarm;
hmtx hmtx_upd;
hmtx hmtx_scr;
hmtx hmtx_conn;
hev hev_alarm;

// The console draws the PC character set, so that is the code page in
// force; it is the only one prepared.
static const int preparedcp = 437;
static int proccp = preparedcp;

static char curtitle[TITLELEN];
static int titlepushed = 0;
static int started = 0;

// Code page -> file character set (ascii stays for the others).
static const struct { int cp; int cs; } cpsets[] = {
    {437, 18}, {850, 19}, {852, 20}, {862, 34}, {866, 25},
};

static void termexit(int sig)
{
    (void)sig;
    ttrestoreport();    // the line's port as it was found, like every other way out
    platform_term_restore();
    sig_install(SR_TERM, SIGH_DFL);
    sig_killself(SR_TERM);
}

const char *exepath()
{
    static char path[4096];
    static int known = 0;
    if (!known) {
        if (sys_exepath(path, sizeof path) < 0)
            path[0] = '\0';
        known = 1;
    }
    return path;
}

int os2_getcp()
{
    return proccp;
}

int os2_getcplist(int *cps, int size)
{
    int n = size / (int)sizeof(int);
    if (!cps || n < 1)
        return 0;
    cps[0] = proccp;
    if (n < 2)
        return 1;
    cps[1] = preparedcp;
    return 2;
}

int os2_setcp(int cp)
{
    if (cp != preparedcp)
        return 0;
    proccp = cp;
    return 1;
}

int os2_settitle(const char *title)
{
    std::snprintf(curtitle, sizeof curtitle, "%s", title ? title : "");
    if (!sys_isterminal(1))
        return 0;
    // The terminal keeps the user's title on its stack until the exit.
    if (!titlepushed) {
        conputs("\033[22;0t");
        titlepushed = 1;
    }
    char safe[TITLELEN];
    int i = 0;
    for (const unsigned char *p = (const unsigned char *)curtitle; *p && i < TITLELEN - 1; p++)
        safe[i++] = (*p < 32 || (*p >= 127 && *p < 160)) ? '?' : (char)*p;
    safe[i] = '\0';
    conputs("\033]2;");
    conputs(safe);
    conputs("\007");
    return 0;
}

int os2_gettitle(char *dst, int len)
{
    if (!dst || len < 1)
        return 0;
    std::memset(dst, 0, (size_t)len);
    std::strncpy(dst, curtitle, (size_t)len);
    dst[len - 1] = '\0';
    return 0;
}

int sigignore()
{
    sig_install(SR_INT, SIGH_IGN);
    return sig_install(SR_BREAK, SIGH_IGN) == SIGH_ERR ? -1 : 0;
}

const char *os2version()
{
    static char text[12];
    int major, minor;
    if (sys_version(&major, &minor) < 0)
        return "";
    std::snprintf(text, sizeof text, "%02d.%02d", major * 10, minor);
    return text;
}

const char *conkbg()
{
    if (debuglogon)
        debug(F101, "conkbg", "", 0);
    return "";
}

int os2_startup()
{
    // Thread priority classes have no Linux form; the main thread keeps its own.
    // The keyboard thread must know from its start whether there is a
    // keyboard at all: when standard input is no terminal it reads nothing.
    conopen(0);
    evtq_init();
    KbdHandlerInit();
    mypid = sys_getpid();

    mutex_create(&hmtx_alarm, 0);
    mutex_create(&hmtx_upd, 0);
    mutex_create(&hmtx_scr, 0);
    mutex_create(&hmtx_conn, 0);
    event_create(&hev_alarm, 0);

    clipopen();
    sigignore();
    sig_startup();
    sig_install(SR_TERM, termexit);

    os2_gettitle(starttitle, TITLELEN);
    startcp = os2_getcp();
    for (const auto &m : cpsets)
        if (m.cp == startcp) {
            fcharset = m.cs;
            termcslocal = m.cs;
        }

    int major, minor;
    if (sys_version(&major, &minor) < 0)
        major = minor = 0;
    std::snprintf(ostext, sizeof ostext, " OS/2 %1d.%02d %s", major, minor, "32-bit");

    sys_unbuffered();

    const char *p = exepath();
    const char *slash = std::strrchr(p, '/');
    if (slash) {
        size_t n = (size_t)(slash - p);
        if (n > STARTUPDIRLEN - 1)
            n = STARTUPDIRLEN - 1;
        std::memcpy(startupdir, p, n);
        startupdir[n] = '\0';
        if (n < STARTUPDIRLEN && (n == 0 || startupdir[n - 1] != '/'))
            std::strcat(startupdir, "/");
    }

    std::snprintf(ttopenname, sizeof ttopenname, "%s", defline);
    if (conkbd)
        concookedmode();
    os2_netinit();
    os2rexxinit();
    ttgwsiz();
    started = 1;
    return 0;
}

int os2_cleanup()
{
    platform_term_restore();
    if (!started)
        return 0;
    started = 0;
    netcleanup();
    if (titlepushed) {
        conputs("\033[23;0t");
        titlepushed = 0;
    }
    std::snprintf(curtitle, sizeof curtitle, "%s", starttitle);
    os2_setcp(startcp);
    sig_install(SR_INT, SIGH_DFL);
    sig_install(SR_BREAK, SIGH_DFL);
    mutex_close(&hmtx_alarm);
    mutex_close(&hmtx_upd);
    mutex_close(&hmtx_scr);
    mutex_close(&hmtx_conn);
    event_close(&hev_alarm);
    KbdHandlerCleanup();
    evtq_close();
    clipclose();
    sysclip_stop();
    return 0;
}
