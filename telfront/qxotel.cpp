// The telnet front-end: takes the command line of the system's telnet
// client and runs palvex with the commands that do the same.
//
// palvex is started by its command name, with an argument vector and no
// command processor in between, and the option values that go into its
// command text may not add commands or fields of their own to it.
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <thread>

#include "platform/proc.h"
#include "platform/term.h"

#define PALVEXCMDLEN 4096
#define QXOTELVERSION "1.0"

// The options, each null when not given; they point into the arguments.
static const char *codepage;      // -c
static const char *debuglog;      // -d
static const char *envlist;       // -e
static const char *config;        // -f
static const char *height;        // -h
static const char *keyboard;      // -k
static const char *sessionlog;    // -l
static const char *printerfile;   // -o
static const char *tn_port;       // -p
static const char *termtype;      // -t
static const char *underline;     // -u
static const char *width;         // -w
static const char *hostname;      // the argument that is no option

// The commands for palvex's -C option.
static char palvexcmd[PALVEXCMDLEN];

// Text of the caller's, shown with its control characters made visible, so
// that none of them reaches the terminal.
static void showtext(const char *s)
{
    for (const unsigned char *p = (const unsigned char *)s; *p; p++) {
        if (*p < 32 || *p == 127)
            std::printf("^%c", *p ^ 64);
        else
            std::putchar(*p);
    }
}

static void printhelp(const char *progname)
{
    showtext(progname);
    std::printf(" -? - Version %s\n", QXOTELVERSION);
    static const char *const lines[] = {
        "OS/2 Palvex Telnet Stub - allows calls to IBM Telnet or IBM TelnetPM\n",
        "                            to be redirected to OS/2 Palvex.\n",
        "\n",
        "Usage: telnet [-c codepage] [-d filename] [-e envlist]\n",
        "              [-f config]   [-h height]   [-k keyboard]\n",
        "              [-l filename] [-o printer]  [-p port]\n",
        "              [-t termtype] [-u color]    [-w width]   [hostname]\n",
        "Option:\n",
        "  -?            display this help message\n",
        "  -c codepage   specify code page translation table\n",
        "  -d filename   specify debugging filename\n",
        "  -e envlist    specify environment variables\n",
        "  -f config     specify configuration filename in <ETC> directory\n",
        "  -h height     specify screen height\n",
        "  -k keyboard   specify keyboard type\n",
        "  -l filename   specify logging filename\n",
        "  -o printer    specify local printer port name\n",
        "  -p port       specify remote port number\n",
        "  -t termtype   specify terminal emulator type\n",
        "  -u color      specify color for underline\n",
        "  -w width      specify screen width\n",
    };
    for (const char *l : lines)
        std::fputs(l, stdout);
}

// 0 to go on, 1 to stop (help shown, or an option refused).
static int parsecmdline(int argc, char **argv)
{
    for (int i = 1; i < argc; i++) {
        const char *a = argv[i];
        if (a[0] != '-' && a[0] != '/') {
            hostname = a;
            continue;
        }
        const char **value = nullptr;
        switch (std::tolower((unsigned char)a[1])) {
        case '?': printhelp(argv[0]); return 1;
        case 'c': value = &codepage; break;
        case 'd': value = &debuglog; break;
        case 'e': value = &envlist; break;
        case 'f': value = &config; break;
        case 'h': value = &height; break;
        case 'k': value = &keyboard; break;
        case 'l': value = &sessionlog; break;
        case 'o': value = &printerfile; break;
        case 'p': value = &tn_port; break;
        case 's': break;
        case 't': value = &termtype; break;
        case 'u': value = &underline; break;
        case 'w': value = &width; break;
        default: {
            char flag[2] = {a[1], '\0'};
            std::printf("ERROR: Illegal flag \"-");
            showtext(flag);
            std::printf("\"\n");
            for (int j = 0; j < argc; j++) {
                showtext(argv[j]);
                std::printf(" ");
            }
            std::printf("\n");
            printhelp(argv[0]);
            // Time to read it before a window that closes on exit goes.
            std::fflush(stdout);
            std::this_thread::sleep_for(std::chrono::seconds(10));
            return 1;
        }
        }
        if (value && i + 1 < argc)
            *value = argv[++i];
    }
    return 0;
}

// A value that goes into the commands as a field may not end its command
// or field early, or be evaluated there: no commas, braces, parentheses,
// backslashes, quotes, blanks or control characters.
static int plainvalue(const char *v)
{
    for (const unsigned char *p = (const unsigned char *)v; *p; p++)
        if (*p <= 32 || *p == 127 || std::strchr(",{}()\\\"'", *p))
            return 0;
    return 1;
}

// A host name or address, a port or service name, a terminal type: only
// the characters that those are made of.
static int nameof(const char *v, const char *others)
{
    if (!*v)
        return 0;
    for (const unsigned char *p = (const unsigned char *)v; *p; p++)
        if (!std::isalnum(*p) && !std::strchr(others, *p))
            return 0;
    return 1;
}

static int checkvalues()
{
    struct textopt {
        char letter;
        const char *value;
    };
    const textopt texts[] = {
        {'d', debuglog}, {'l', sessionlog}, {'h', height}, {'w', width}, {'o', printerfile},
    };
    for (const textopt &t : texts)
        if (t.value && !plainvalue(t.value)) {
            std::printf("?The value of -%c may not hold blanks, commas, braces, parentheses,\n"
                        " backslashes, quotes or control characters\n",
                        t.letter);
            return -1;
        }
    if (hostname && !nameof(hostname, ".-_:")) {
        std::printf("?A host name holds only letters, digits, dots, hyphens, underscores and colons\n");
        return -1;
    }
    if (hostname && tn_port && !nameof(tn_port, "-")) {
        std::printf("?A port holds only letters, digits and hyphens\n");
        return -1;
    }
    if (termtype && !nameof(termtype, "-")) {
        std::printf("?A terminal type holds only letters, digits and hyphens\n");
        return -1;
    }
    return 0;
}

// Appends to palvexcmd; -1 when it would not fit.
static int add(const char *s)
{
    size_t have = std::strlen(palvexcmd), n = std::strlen(s);
    if (have + n >= sizeof palvexcmd)
        return -1;
    std::memcpy(palvexcmd + have, s, n + 1);
    return 0;
}

static int addcmd(const char *verb, const char *value)
{
    return add(", ") < 0 || add(verb) < 0 || add(value) < 0 ? -1 : 0;
}

static const char *charsetof(const char *cp)
{
    if (strcasecmp(cp, "tcpdecmu") == 0)
        return "dec-multinational";
    if (strcasecmp(cp, "tcp8859") == 0)
        return "latin1-iso";
    return "cp850";
}

// 0, or -1 when the commands do not fit.
static int constructcmdline()
{
    palvexcmd[0] = '\0';
    int r = add("set terminal code-page 850");
    if (debuglog)
        r |= addcmd("log debug ", debuglog);
    if (sessionlog)
        r |= addcmd("log session ", sessionlog);
    if (codepage)
        r |= addcmd("set terminal character-set ", charsetof(codepage));
    if (height)
        r |= addcmd("set terminal height ", height);
    if (width)
        r |= addcmd("set terminal width ", width);
    if (printerfile)
        r |= addcmd("set printer ", printerfile);
    if (termtype)
        r |= addcmd("set terminal type ", termtype);
    if (hostname) {
        r |= addcmd("telnet ", hostname);
        if (tn_port)
            r |= add(" ") | add(tn_port);
    }
    return r;
}

int main(int argc, char **argv)
{
    if (parsecmdline(argc, argv))
        return 1;
    if (checkvalues() < 0)
        return 1;
    if (constructcmdline() < 0) {
        std::printf("?The commands for palvex are too long, %d characters at most\n", PALVEXCMDLEN - 1);
        return 1;
    }
    std::fflush(stdout);
    const char *args[] = {"palvex", "-C", palvexcmd, nullptr};
    int how = 0;
    // palvex takes the terminal over while it runs, as the front-end's own
    // caller would have given it to the telnet client; without a terminal
    // (-1) it reads what the front-end would have read.
    platform_term_open(0);
    int r = proc_run(args, nullptr, nullptr, PRF_TERMINAL, &how);
    switch (r) {
    case PR_SIGNAL:
    case PR_INTR: return 128 + how;
    case PR_NOSTART:
        std::printf("?Can't run palvex: %s\n", proc_strerror(how));
        return 127;
    case PR_NOWAIT:
        std::printf("?Lost palvex: %s\n", proc_strerror(how));
        return 1;
    }
    return r;
}
