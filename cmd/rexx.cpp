// The REXX bridge: the REXX command, and the subcommand environment and
// external functions through which REXX programs run our commands.
#include "cmd/rexx.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cmd/cmdini.h"
#include "cmd/cmdline.h"
#include "cmd/cmdstack.h"
#include "cmd/exit.h"
#include "cmd/log.h"
#include "cmd/macros.h"
#include "cmd/parser.h"
#include "cmd/xxstring.h"
#include "platform/signals.h"

#define RXRESLEN 256      // the result buffer handed to the interpreter

char rexxbuf[REXXBUFLEN];

static const char rexxmacro[] = "_rexx_commands";

// Set when an interrupt abandoned a command that a program sent: the program
// has been told to halt, and the REXX command goes on to the interrupt's
// own jump once the interpreter has returned.
static int rexxintr;

int dorexx()
{
    char *s;
    int x = cmtxt("Rexx command", "", &s, xxstring);
    if (x < 0)
        return x;
    // The program's text stays ours while it runs, and a command it sends
    // may be another REXX command, so each has a copy of its own.
    char text[LINBUFSIZ];
    std::snprintf(text, sizeof text, "%s", s);
    int r = os2rexx(text, rexxbuf, REXXBUFLEN);
    if (rexxintr) {
        rexxintr = 0;
        intrdefer = 0;
        intrjumpok = 0;
        sig_longjump(cmjbuf, 1);
    }
    return r;
}

int os2rexx(const char *text, char *out, int size)
{
    if (debuglogon)
        debug(F110, "os2rexx: procedure", text, 0);
    char buf[RXRESLEN];
    rxstring result = {sizeof buf, buf};
    short rc = 0;
    long r = rx_start(text, std::strlen(text), "Palvex for OS/2 REXX Command", "Palvex", RX_FUNCTION,
                      &rc, &result);
    size_t n = result.ptr ? result.len : 0;
    if (debuglogon) {
        char shown[RXRESLEN];
        std::snprintf(shown, sizeof shown, "%.*s", (int)(n < sizeof shown ? n : sizeof shown - 1),
                      n ? result.ptr : "");
        debug(F111, "os2rexx: returns", shown, r);
    }
    int x;
    if (r != 0 || n >= (size_t)size) {
        *out = '\0';
        x = 1;
    } else {
        size_t i = 0;
        for (; i < n && result.ptr[i]; i++)
            out[i] = result.ptr[i];
        out[i] = '\0';
        x = 0;
    }
    if (result.ptr && result.ptr != buf)
        rx_free(result.ptr);
    return x;
}

// One text from a program, run as the macro _rexx_commands to its end. An
// interrupt lands here instead of at the prompt, since the jump to the
// prompt would leave the interpreter in the middle of the program: the
// commands are abandoned and the program is told to halt.
static int runfromrexx(const char *text, const char *what)
{
    sigjump outer;
    std::memcpy(&outer, &cmjbuf, sizeof outer);
    const int lvl = cmdlvl;
    const int defer = intrdefer, jumpok = intrjumpok;
    volatile int r = 0;
    if (sig_setjump(cmjbuf) == 0) {
        rx_ours();
        char name[sizeof rexxmacro];
        std::memcpy(name, rexxmacro, sizeof name);
        r = domac(name, text);
    } else {
        while (cmdlvl > lvl)
            popclvl();
        intrdefer = defer;
        intrjumpok = jumpok;
        rexxintr = 1;
        rx_halt();
    }
    rx_theirs();
    std::memcpy(&cmjbuf, &outer, sizeof outer);
    if (debuglogon)
        debug(F111, what, text, r);
    char name[sizeof rexxmacro];
    std::memcpy(name, rexxmacro, sizeof name);
    delmac(name);
    return r;
}

// The text of a descriptor as a string of its own; an omitted argument is empty.
static char *textof(const rxstring *s)
{
    size_t n = s && s->ptr ? s->len : 0;
    char *t = static_cast<char *>(std::malloc(n + 1));
    if (!t)
        return nullptr;
    if (n)
        std::memcpy(t, s->ptr, n);
    t[n] = '\0';
    return t;
}

// The current macro return value, as \v(return) gives it.
static void returnvalue(rxstring *ret)
{
    const char *v = macretval[maclvl + 1];
    if (!v)
        v = "";
    if (rx_setresult(ret, v, std::strlen(v)) < 0)
        std::printf("?Memory allocation failure\n");
}

static void runtext(const rxstring *s, const char *what)
{
    char *text = textof(s);
    if (!text) {
        std::printf("?Memory allocation failure\n");
        return;
    }
    runfromrexx(text, what);
    std::free(text);
}

int os2rexxsubcom(const rxstring *cmd, unsigned short *flags, rxstring *ret)
{
    runtext(cmd, "os2rexxsubcom");
    *flags = 0;
    returnvalue(ret);
    return 0;
}

int os2rexxqxcmd(const char *, unsigned long argc, const rxstring *argv, const char *, rxstring *ret)
{
    for (unsigned long i = 0; i < argc && !rexxintr; i++)
        runtext(&argv[i], "os2rexxqxcmd");
    returnvalue(ret);
    return 0;
}

long os2rexxinit()
{
    rx_regfunc("Palvex", os2rexxqxcmd);
    rx_regfunc("QXCommand", os2rexxqxcmd);
    return rx_regsubcom("Palvex", os2rexxsubcom);
}
