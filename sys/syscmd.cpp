// Other programs run for the user. Text that comes from the user's fields or
// from a peer is always an argument of its own: only the user's environment
// and what the user typed for the command processor reach a shell.
#include "sys/syscmd.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cmd/settings.h"
#include "platform/proc.h"
#include "platform/signals.h"
#include "platform/term.h"
#include "sys/console.h"

namespace {

enum { HC_PRINT = HC_PING + 1, HC_MAIL, NHOSTCMDS };

// The host commands in the order of their kinds: the variable whose value
// replaces one, and the system's own program with its fixed arguments.
struct hostcmd {
    const char *env;          // null: nothing replaces it
    const char *argv[3];      // program, fixed arguments, null
    int emptynone;            // the variable set to nothing means no command at all
    int names;                // its arguments are file names
};

const hostcmd hostcmds[] = {
    {"QX_DIR", {"ls", "-l", nullptr}, 0, 1},
    {"QX_TYPE", {"cat", nullptr, nullptr}, 0, 1},
    {"QX_WHO", {"who", nullptr, nullptr}, 1, 0},
    {nullptr, {"pwd", nullptr, nullptr}, 0, 0},
    {nullptr, {"ping", nullptr, nullptr}, 0, 0},
    {nullptr, {"lpr", nullptr, nullptr}, 0, 0},
    {nullptr, {"mail", nullptr, nullptr}, 0, 0},
};
static_assert(sizeof hostcmds / sizeof hostcmds[0] == NHOSTCMDS, "one row per host command");

// Room for every name a wildcard can expand to (the file layer's limit).
enum { MAXARGS = 4096, TEXTMAX = 4096, ARGSPACE = 256 * TEXTMAX };

// One command's argument vector and the text it points into; static, as an
// interrupt may leave this path at any point before the command starts.
const char *av[MAXARGS + 8];
char avtext[ARGSPACE];
int nav;
size_t avused;

void avreset()
{
    nav = 0;
    avused = 0;
}

int avadd(const char *s)
{
    if (nav >= MAXARGS + 7)
        return -1;
    av[nav++] = s;
    av[nav] = nullptr;
    return 0;
}

// A copy of s in avtext, with prefix in front; null when it does not fit.
const char *avcopy(const char *prefix, const char *s)
{
    size_t n = strlen(prefix) + strlen(s) + 1;
    if (avused + n > sizeof avtext)
        return nullptr;
    char *p = avtext + avused;
    snprintf(p, n, "%s%s", prefix, s);
    avused += n;
    return p;
}

// A file name that begins with '-' would be read as an option.
int avname(const char *s)
{
    const char *p = *s == '-' ? avcopy("./", s) : s;
    return p ? avadd(p) : -1;
}

int toomany()
{
    printf("?Too many arguments for the command\n");
    return ZH_NOSTART;
}

// The user's interrupt key ended a command: once the command and all it
// started are gone, the program takes the interrupt too, so a command file
// that ran it stops and the prompt comes back.
void passinterrupt(int sig)
{
    fflush(stdout);
    int role = sig_roleof(sig);
    sig_raise(role == SR_BREAK ? SR_BREAK : SR_INT);
}

// Runs the vector with the console as the user had it and the keyboard
// thread stopped, so that no key goes to the program meanwhile.
int runav(const int *fds, const char *input, int console)
{
    fflush(stdout);
    if (console) {
        KbdHandlerCleanup();
        platform_term_restore();
    }
    int how;
    int r = proc_run(av, fds, input, console ? PRF_TERMINAL : 0, &how);
    if (console) {
        platform_term_resume();
        KbdHandlerInit();
    }
    if (r == PR_NOSTART)
        printf("?Can't start %s: %s\n", av[0], proc_strerror(how));
    else if (r == PR_NOWAIT)
        printf("?Command did not terminate: %d\r\n", how);
    else if (r == PR_INTR)
        passinterrupt(how);
    return r == PR_SIGNAL || r == PR_INTR ? ZH_KILLED
           : r == PR_NOSTART || r == PR_NOWAIT ? ZH_NOSTART : r;
}

// The arguments go to the shell as its positional parameters, so they stay
// whole whatever they hold; text is the user's own command line.
int shellav(const char *text, const char *const *args, const struct hostcmd *h)
{
    avreset();
    const char *script = avcopy("", text);
    if (!script)
        return toomany();
    avadd(proc_shell());
    avadd("-c");
    avadd(script);
    avadd("palvex");
    for (; args && *args; args++)
        if ((h && h->names ? avname(*args) : avadd(*args)) < 0)
            return toomany();
    return 0;
}

int hostrun(int kind, const char *const *args, const char *tail, const char *input)
{
    const hostcmd *h = &hostcmds[kind];
    const char *over = h->env ? getenv(h->env) : nullptr;
    if (over && !*over) {
        if (h->emptynone)
            return ZH_NONE;
        over = nullptr;
    }
    if (over || (tail && *tail)) {
        char text[TEXTMAX];
        int n;
        if (over) {
            n = snprintf(text, sizeof text, "%s \"$@\" %s", over, tail ? tail : "");
        } else {
            n = snprintf(text, sizeof text, "%s", "");
            for (const char *const *w = h->argv; *w && n >= 0 && n < (int)sizeof text; w++)
                n += snprintf(text + n, sizeof text - n, "%s ", *w);
            if (n >= 0 && n < (int)sizeof text)
                n += snprintf(text + n, sizeof text - n, "\"$@\" %s", tail);
        }
        if (n < 0 || n >= (int)sizeof text || shellav(text, args, h) < 0)
            return toomany();
    } else {
        avreset();
        for (const char *const *w = h->argv; *w; w++)
            avadd(*w);
        for (; args && *args; args++)
            if ((h->names ? avname(*args) : avadd(*args)) < 0)
                return toomany();
    }
    return runav(nullptr, input, 1);
}

}  // namespace

int zhostcmd(int kind, const char *const *args, const char *tail)
{
    if (kind < 0 || kind > HC_PING)
        return ZH_NOSTART;
    return hostrun(kind, args, tail, nullptr);
}

int zshcmd(const char *cmd)
{
    avreset();
    avadd(proc_shell());
    if (cmd && *cmd) {
        avadd("-c");
        avadd(cmd);
    }
    int r = runav(nullptr, nullptr, 1);
    if (!cmd || !*cmd)
        return r != ZH_NOSTART;
    return r == 0;
}

int zruncmd(const char *cmd)
{
    avreset();
    avadd(proc_shell());
    avadd("-c");
    avadd(cmd ? cmd : "");
    int r = runav(nullptr, nullptr, 1);
    return r < 0 ? -1 : r;
}

int zprintfile(const char *options, const char *file)
{
    // Each word of the options is one argument: options a peer sent with a
    // file can add to the print command, never change it.
    static char words[TEXTMAX];
    snprintf(words, sizeof words, "%s", options ? options : "");
    const char *args[MAXARGS + 2];
    int n = 0;
    for (char *w = strtok(words, " \t"); w; w = strtok(nullptr, " \t")) {
        if (n >= MAXARGS) {
            toomany();
            return -1;
        }
        args[n++] = w;
    }
    static char name[TEXTMAX];
    snprintf(name, sizeof name, "%s%s", *file == '-' ? "./" : "", file);
    args[n++] = name;
    args[n] = nullptr;
    return hostrun(HC_PRINT, args, nullptr, nullptr) == 0 ? 0 : -1;
}

int zmailfile(const char *address, const char *file)
{
    // The file is both subject and message; "--" keeps an address that
    // begins with '-' from being read as an option.
    const char *args[] = {"-s", file, "--", address, nullptr};
    return hostrun(HC_MAIL, args, nullptr, file) == 0 ? 0 : -1;
}

int ttredirect(const char *cmd)
{
    if (ttyfd < 0) {
        printf("?Sorry, device is not open\n");
        return 0;
    }
    avreset();
    avadd(proc_shell());
    avadd("-c");
    avadd(cmd ? cmd : "");
    const int fds[3] = {ttyfd, ttyfd, ttyfd};
    fflush(stdout);
    int how;
    int r = proc_run(av, fds, nullptr, 0, &how);
    switch (r) {
    case 0:
        return 1;
    case PR_NOSTART:
        return 0;
    case PR_NOWAIT:
        printf("?Command did not terminate: %d\r\n", how);
        return 0;
    case PR_SIGNAL:
        printf("?Command terminated abnormally: %d\r\n", how);
        return 0;
    case PR_INTR:
        printf("?Command terminated abnormally: %d\r\n", how);
        passinterrupt(how);
        return 0;
    default:
        printf("?Command exit status: %d\r\n", r);
        return 0;
    }
}
