// Ways out of the program, the interrupt trap, and the small shared services
// around them.
#include "cmd/exit.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cmd/cmdline.h"
#include "cmd/cmdstack.h"
#include "cmd/log.h"
#include "cmd/logcmd.h"
#include "cmd/macros.h"
#include "cmd/settings.h"
#include "net/netbios.h"
#include "platform/sysinfo.h"
#include "platform/thread.h"
#include "platform/wakeup.h"
#include "sys/alarm.h"
#include "sys/console.h"
#include "sys/files/filenum.h"
#include "sys/line.h"
#include "sys/startup.h"
#include "xfer/display.h"
#include "xfer/packet.h"

int backgrd = 0;
int showprompt = 1;
int showmsgs = 1;
char myhost[HOSTNAMLEN];

static char fatalbuf[FSPECLEN];

void exitclean()
{
    if (pktlogon)
        *pktlogname = '\0';
    pktlogon = 0;
    zclosefn(ZPLOGFN);
    if (seslogon)
        *seslogname = '\0';
    seslogon = 0;
    zclosefn(ZSLOGFN);
    if (tralogon) {
        tlog(F100, "Transaction Log Closed", "", 0);
        *tralogname = '\0';
        tralogon = 0;
    }
    zclosefn(ZTLOGFN);
    zclosefn(ZREADFN);
    zclosefn(ZWRITEFN);
    if (dial_dirfp) {
        std::fclose(dial_dirfp);
        dial_dirfp = nullptr;
    }

    // The entry loses its name before it runs, so an EXIT inside it
    // cannot start it a second time.
    if (macrotable && nmacros > 0 && cmdstk) {
        char name[] = "on_exit";
        int x = mlook(macrotable, name, nmacros);
        if (x >= 0 && macrotable[x].name) {
            macrotable[x].name[0] = '\0';
            int lvl = cmdlvl;
            if (dodo(x, "")) {
                while (cmdlvl > lvl)
                    parser(1);
                sstate = 0;
            }
        }
    }

    ttclose();
    if (local) {
        std::strcpy(ttname, defline);
        local = deflocal;
    }
    os2_cleanup();
}

void doexit(int status, int more)
{
    if (debuglogon) {
        debug(F101, "doexit exitstat", "", status);
        debug(F101, "doexit what", "", more);
    }
    exitclean();
    if (more != -1)
        status |= more;
    if (debuglogon)
        debug(F101, "Palvex EXIT status", "", status);
    *debuglogname = '\0';
    debuglogon = 0;
    zclosefn(ZDEBUGFN);
    sys_endprocess(status);
}

void fatal(const char *msg)
{
    if (!msg)
        msg = "";
    screen(XD_ERROR, 0, 0, msg);
    if (debuglogon)
        debug(F110, "fatal", msg, 0);
    tlog(F110, "Fatal:", msg, 0);
    doexit(1, exitstatus | 1);
}

void fatalarg(const char *arg, const char *msg)
{
    std::snprintf(fatalbuf, sizeof fatalbuf, "\"%s\" - %s", arg ? arg : "", msg ? msg : "");
    fatal(fatalbuf);
}

void ermsg(const char *msg)
{
    if (!msg)
        msg = "";
    if (debuglogon)
        debug(F110, "ermsg", msg, 0);
    if (local)
        screen(XD_ERROR, 0, 0, msg);
    tlog(F110, "Protocol Error:", msg, 0);
}

volatile int intrdefer = 0;
volatile int intrjumpok = 0;
// The marked interrupt: set by the handler, read by the helper thread too.
static std::atomic<int> intrpending{0};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler sets it");

[[noreturn]] static void trapexit(int sig)
{
    intrpending = 0;
    intrdefer = 0;
    intrjumpok = 0;
    if (debuglogon)
        debug(F101, "^C trap() caught signal", "", sig);
    zclosefn(ZXINFN);
    zclosefn(ZXOUTFN);
    apc_running = 0;
    conputs("^C...\n");
    nb_trapcancel();
    alarm_cancel();
    // answers held for a transfer left here are not sent later into another
    holdanswers = 0;
    ttdropheld();
    sig_longjump(cmjbuf, 1);
}

// Leaving a command through the jump while it holds a lock (the console's
// wait, the allocator, a stream) would hang the program later, so while
// the command loop runs the interrupt is only marked. A keyboard read is
// woken for it with Ctrl-U, which abandons the line being typed and
// returns to the loop.
void trap(int sig)
{
    if (intrdefer && !intrjumpok && conkbd) {
        intrpending = sig;
        wakeup_post();
        return;
    }
    trapexit(sig);
}

void intrpoint()
{
    if (int sig = intrpending.load())
        trapexit(sig);
}

static void intrhelper(void *)
{
    // An interrupt already taken (the command ended and the loop jumped) needs
    // no wake-up: a late Ctrl-U would erase what the user types next.
    while (wakeup_wait() == 0)
        if (intrpending)
            putkey(21);
}

int intrinit()
{
    static thread_id helper;
    if (wakeup_init() < 0)
        return -1;
    return thread_start(&helper, intrhelper, nullptr, THREAD_MIN_STACK);
}

void nulltrap(int sig)
{
    (void)sig;
}

int chkbg()
{
    if (bgset == -1)
        showprompt = backgrd == 0;
    else
        showprompt = bgset == 0;
    showmsgs = cmdlvl != 0 ? 0 : (showprompt && !quiet);
    return showprompt;
}

int armtraps()
{
    conint(trap, nulltrap);
    return chkbg();
}

int moreprompt()
{
    // Nobody can answer when commands come from a pipe or a file.
    if (!conkbd)
        return 1;
    for (;;) {
        std::printf("more? (Y or space-bar for yes, N for no) ");
        std::fflush(stdout);
        int c = coninc(0);
        if (intrpending)
            return 0;
        int yes;
        if (c == '\n' || c == '\r' || c == ' ' || c == 'Y' || c == 'y')
            yes = 1;
        else if (c == 'N' || c == 'n' || c == 'Q' || c == 'q' || c < 0)
            yes = 0;
        else {
            std::printf("Y or space-bar for yes, N for no\n");
            continue;
        }
        std::printf(yes ? "\r      \r" : "\r\n");
        std::printf("\r%41s\r", "");
        std::fflush(stdout);
        return yes;
    }
}

static void hostcopy(char *buf, int len, const char *name)
{
    const char *v = std::getenv(name);
    if (v)
        std::strncpy(buf, v, (size_t)len);
}

char *gethostenv(char *buf, int len)
{
    if (!buf || len < 1)
        return buf;
    std::memset(buf, 0, (size_t)len);
    if (std::getenv("HOSTNAME"))
        hostcopy(buf, len, "HOSTNAME");
    else
        hostcopy(buf, len, "SYSTEMNAME");
    if (!buf[0])
        hostcopy(buf, len, "HOST");
    buf[len - 1] = '\0';
    return buf;
}

char *ctlchrstr(int c)
{
    static char buf[4];
    int i = 0;
    c &= 0xFF;
    if (c >= 128) {
        buf[i++] = '~';
        c &= 0x7F;
    }
    if (c < 32) {
        buf[i++] = '^';
        buf[i++] = (char)(c ^ 64);
    } else if (c == 127) {
        buf[i++] = '^';
        buf[i++] = '?';
    } else {
        buf[i++] = (char)c;
    }
    buf[i] = '\0';
    return buf;
}

const char *parnam(int p)
{
    switch (p) {
    case 0: return "none";
    case 'e': return "even";
    case 'm': return "mark";
    case 'o': return "odd";
    case 's': return "space";
    }
    return "invalid";
}
