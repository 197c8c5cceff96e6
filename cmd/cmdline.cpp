// The command line: the first scans before and after system start-up, and
// the options carried out once the initialisation file has run.
#include "cmd/cmdline.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cmd/exit.h"
#include "cmd/log.h"
#include "cmd/logcmd.h"
#include "cmd/parser.h"
#include "cmd/remote.h"
#include "cmd/settings.h"
#include "cmd/usage.h"
#include "dial/modem.h"
#include "platform/sysinfo.h"
#include "sys/console.h"
#include "sys/files/files.h"
#include "sys/line.h"
#include "xfer/buffers.h"
#include "xfer/params.h"

// Reads the command line in several scans that share xargc and xargv as a cursor. prescan looks
// over the words without moving the cursor and picks up what start-up must know early; cmdlin
// later consumes them, handing each option word to doarg, which records the choices in global
// variables or opens the line at once. An option's argument is taken by moving the same cursor, so
// the loop in cmdlin never meets it as a word of its own. Checks that involve several options wait
// until all words are read, and errors end in fatal or fatalarg.
int origargc = 0;
int xargc = 0;
char **xargv = nullptr;
char *progname = nullptr;
// Holds a letter such as 's', 'v', 'r' or 'x', or for -f the result of setgen. While it is
// nonzero, newaction refuses another.
int action = 0;
char claction = 0;
char cmdfil[CMDFILLEN];
int cmdfilgiven = 0;
char *cl_commands = nullptr;
char *palvrc = nullptr;
int rcflag = 0;
int noinit = 0;
int noherald = 0;
int remonly = 0;
int stayaftercmd = 0;
int cnctfirst = 0;
int cnctafter = 0;
sigjump cmjbuf;

static const char badoption[] = "invalid command-line option, type \"palvex -h\" for help";

// Line names of -l (and SET LINE): the digits are hidden shorthands.
const kwentry porttab[] = {
    {"1", 1, KW_HIDDEN}, {"2", 2, KW_HIDDEN}, {"3", 3, KW_HIDDEN}, {"4", 4, KW_HIDDEN},
    {"5", 5, KW_HIDDEN}, {"6", 6, KW_HIDDEN}, {"7", 7, KW_HIDDEN}, {"8", 8, KW_HIDDEN},
    {"com1", 1, 0}, {"com2", 2, 0}, {"com3", 3, 0}, {"com4", 4, 0},
    {"com5", 5, 0}, {"com6", 6, 0}, {"com7", 7, 0}, {"com8", 8, 0},
    {"slipcom1", 1, 0}, {"slipcom2", 2, 0}, {"slipcom3", 3, 0}, {"slipcom4", 4, 0},
    {"slipcom5", 5, 0}, {"slipcom6", 6, 0}, {"slipcom7", 7, 0}, {"slipcom8", 8, 0},
};
const int nports = sizeof porttab / sizeof porttab[0];

// Runs over the same words in both passes, so its cases must bear being repeated. Unknown letters
// are ignored here; doarg rejects them later.
void prescan(int pass)
{
    if (!palvrc) {
        palvrc = (char *)std::malloc(PALVRCLEN);
        if (!palvrc)
            fatal("cmdini: no memory for palvrc");
    }
    // Each pass starts again from the default name, which only a -y in pass 1 replaces.
    std::strcpy(palvrc, "palvex.ini");
    for (int i = 1; i < xargc; i++) {
        const char *w = xargv[i];
        if (*w == '=')
            break;
        if (*w != '-' || w[1] == '\0')
            continue;
        // Letters may be bundled: "-Sz" sets stayaftercmd and clears bgset.
        for (const char *p = w + 1; *p; p++) {
            if (debuglogon)
                debug(F000, "prescan arg", "", *p);
            switch (*p) {
            case 'N':
                nb_adapter = 0;
                if (i + 1 < xargc) {
                    // Moving i keeps the argument from being scanned as options. "2" gives adapter
                    // 2; anything but a single digit from 0 to 3 leaves adapter 0 for now, and
                    // doarg ends the program over it later.
                    const char *a = xargv[++i];
                    if (a[0] >= '0' && a[0] <= '3' && a[1] == '\0')
                        nb_adapter = a[0] - '0';
                }
                break;
            case 'R': remonly = 1; break;
            case 'S': stayaftercmd = 1; break;
            case 'Y':
            case 'h': noinit = 1; break;
            case 'z': bgset = 0; break;
            // The keyboard thread starts before the options are carried
            // out, so it must know already where its keys come from; by
            // the second pass it runs, and the mode is its own.
            case 'P':
                if (pass == 0)
                    pmmode = 1;
                break;
            case 'd':
                // Once logging is on, a second d or the second pass must not open the log again.
                if (!debuglogon)
                    opendebuglog("debug.log", 0);
                break;
            case 'y':
                if (pass == 0)
                    break;
                if (i + 1 >= xargc)
                    fatal("missing name in -y");
                // At most 256 characters fit, the last byte being for the NUL.
                if (std::strlen(xargv[i + 1]) >= PALVRCLEN)
                    fatalarg(xargv[i + 1], "initialization file name too long");
                std::strcpy(palvrc, xargv[++i]);
                rcflag = 1;
                break;
            default:
                break;
            }
        }
    }
}

// The word after the current one, for an option that takes it; NULL when
// there is none or it is another option.
static char *nextword()
{
    // xargc counts the current word too, so below 2 nothing follows. With "-l com1" it goes from 2
    // to 1 and xargv ends on "com1".
    if (xargc < 2 || xargv[1][0] == '-')
        return nullptr;
    xargc--;
    xargv++;
    return *xargv;
}

// xp points at the option's letter, so a further letter behind it means bundling: "-ql com1" is
// accepted, "-lq com1" is fatal. Callers use the result unchecked, relying on fatal not to return.
static char *argof(const char *xp, const char *bundling, const char *missing)
{
    if (xp[1] && bundling)
        fatal(bundling);
    char *w = nextword();
    if (!w)
        fatal(missing);
    return w;
}

// The receive packet length asked for must fit the window's slots of the
// pool, whichever of the two an option changed.
static void fitwindow()
{
    // rpsiz is the same length held to 94: an adjusted length of 1000 gives 94, one of 80 stays
    // 80. It must be derived after adjpkl has had its say.
    urpsiz = adjpkl(urpsiz, wslotr, bigrbsiz);
    rpsiz = urpsiz > 94 ? 94 : urpsiz;
}

static void newaction(int a)
{
    // A repeated action conflicts as well: -r and -k both ask for 'v', so giving the two together
    // ends here.
    if (action)
        fatal("conflicting actions");
    action = a;
}

// A whole decimal number, optionally signed; 0 when the text is not one.
static int wholenumber(const char *s, long *v)
{
    // "12x" stops at the x and is refused. A number too large for long comes back as the nearest
    // limit and counts as whole, so the callers check the range. Empty text leaves *v unset.
    char *end;
    if (!*s)
        return 0;
    *v = std::strtol(s, &end, 10);
    return *end == '\0';
}

static void setlinename(const char *name)
{
    if (std::strlen(name) >= TTNAMLEN)
        fatalarg(name, "communication line device name too long");
    std::strcpy(ttname, name);
}

static void optline(char *dev)
{
    netconn = 0;
    setlinename(dev);
    // Any name but "con" counts as a local line at first; ttopen gets the address of local as
    // well.
    local = std::strcmp(ttname, "con") != 0;
    const char *openas = ttname;
    char word[TTNAMLEN];
    std::strcpy(word, ttname);
    int x = -1;
    int v = kwlookup(porttab, word, nports, &x);
    // v is the port number and x the entry's place in porttab, which alone tells the groups apart:
    // "slipcom3" is entry 18 with value 3, so it opens "com3" with slipshare on, while "com3" or
    // "3" opens it with slipshare off.
    if (v >= 0 && x >= PORT_SLIPCOM) {
        std::snprintf(ttname, TTNAMLEN, "com%d", v);
        slipshare = 1;
    } else if (v >= 0) {
        std::snprintf(ttname, TTNAMLEN, "com%d", v);
        slipshare = 0;
    } else if (ttname[0] == '_') {
        // For "_5" the line layer is given "5", while ttname keeps "_5".
        if (!ttname[1] || !isdigits(ttname + 1))
            fatal("invalid format for file handle");
        slipshare = 0;
        openas = ttname + 1;    // the line layer takes an inherited handle by its number
    }
    // After -j the modem type names a network; -l opens a serial line.
    if (modemtype < 0)
        modemtype = 0;
    if (ttopen(openas, &local, modemtype, 0) < 0)
        fatal("can't open device");
    if (debuglogon)
        debug(F101, "cmdlin speed", "", speed);
    speed = ttgetspeed();
}

static void opthost(char *host)
{
    netconn = 0;
    setlinename(host);
    local = std::strcmp(ttname, "con") != 0;
    nettypesel = 1;
    modemtype = -1;
    if (ttopen(ttname, &local, modemtype, 0) < 0)
        fatal("can't open host connection");
    // Set only after the open succeeded; until then netconn stays 0.
    netconn = 1;
}

// -s: the file words up to the next option become an exact list of the
// files that exist or match, NULL-ended; "-" asks for standard input.
static void optsend(const char *xp)
{
    newaction('s');
    if (xp[1])
        fatal("invalid argument bundling after -s");
    int avail = 0;
    // A lone "-" is not an option here, so in "-s a.txt - -q" two words belong to -s.
    while (avail + 1 < xargc && !(xargv[avail + 1][0] == '-' && xargv[avail + 1][1] != '\0'))
        avail++;
    std::free(sendlist);
    // One extra slot holds the ending NULL. The entries point at the command line's own words, so
    // only the list itself is ever freed.
    sendlist = (char **)std::calloc((size_t)avail + 1, sizeof *sendlist);
    if (!sendlist)
        fatal("no memory for the -s file list");
    nfils = 0;
    int dashes = 0;
    for (int i = 0; i < avail; i++) {
        xargc--;
        xargv++;
        char *w = *xargv;
        if (std::strcmp(w, "-") == 0)
            dashes++;
        else if (zchki(w) >= 0 || (zhaswild(w) && zxpand(w) > 0))
            sendlist[nfils++] = w;
    }
    sendlist[nfils] = nullptr;
    if (nfils == 0 && dashes == 0)
        fatal("No files for -s");
    if (dashes > 1)
        fatal("-s: too many -'s");
    if (dashes == 1 && nfils > 0)
        fatal("invalid mixture of filenames and '-' in -s");
    if (dashes == 1 && sys_isterminal(0))
        fatal("sending from terminal not allowed");
    if (dashes == 1)
        sndstdin = 1;
    if (debuglogon)
        debug(F101, *xargv, "", nfils);
}

// xp walks the letters of the option word, even after nextword has moved xargv on. Plain switches
// break and go on to the next letter; options that go through argof return, since argof has made
// sure that their letter was the word's last.
int doarg(char x)
{
    const char *xp = *xargv + 1;
    char *w;
    long n;
    while (x) {
        switch (x) {
        case 'a':
            cmarg2 = argof(xp, "invalid argument bundling after -a", "missing name in -a");
            return 0;
        case 'b':
            // The rate is divided by ten for ttsetcps, so "9600" is passed as 960; speed is then
            // read back from the line layer instead of being taken from the text.
            w = argof(xp, "invalid argument bundling", "missing bps");
            // Without a line there is no port to refuse the speed.
            if (!wholenumber(w, &n) || n < 0 || (ttsetcps(n / 10) < 0 && ttnotopen() == 0))
                fatal("unsupported transmission rate");
            speed = ttgetspeed();
            return 0;
        case 'c': cnctfirst = 1; break;
        case 'C':
            // Unlike the options that use argof, -C may have letters behind it: "-Cq" takes the
            // next word as its text and then carries out q.
            w = nextword();
            if (!w)
                fatal("No commands given for -C");
            cl_commands = w;
            break;
        // prescan has already acted on this letter; it is accepted here only so that it is not
        // refused as unknown.
        case 'd': break;
        case 'D':
            w = argof(xp, "invalid argument bundling", "missing delay value");
            if (!wholenumber(w, &n) || n < 0 || n > 0x7FFFFFFF)
                fatal("bad delay value");
            senddelay = (int)n;
            return 0;
        case 'e':
            w = argof(xp, "invalid argument bundling after -e", "missing length");
            if (!wholenumber(w, &n) || n < 11 || n > 9024)
                fatal("Unsupported packet length");
            urpsiz = (int)n;
            fitwindow();
            return 0;
        case 'f':
            // The 1 merely claims the action, so that a conflict is found before setgen builds
            // anything; its result then replaces it.
            newaction(1);
            action = setgen('F', "", "", "");
            break;
        case 'g':
            newaction('r');
            cmarg = argof(xp, "invalid argument bundling after -g", "missing filename for -g");
            return 0;
        case 'h':
            showusage();
            // prescan has seen every -S by now, so "-h -S" stays in the program just as "-S -h"
            // does.
            if (!stayaftercmd)
                doexit(0, -1);
            break;
        case 'H': noherald = 1; break;
        case 'i': binary = 1; break;
        case 'j':
            opthost(argof(xp, "invalid argument bundling after -l or -j", "communication line device name missing"));
            return 0;
        case 'k':
            newaction('v');
            rcvstdout = 1;
            break;
        case 'l':
            optline(argof(xp, "invalid argument bundling after -l or -j", "communication line device name missing"));
            return 0;
        case 'm': {
            w = argof(xp, "invalid argument bundling after -m", "modem type missing");
            char word[40];
            std::snprintf(word, sizeof word, "%s", w);
            int i;
            // A name of 40 characters or more was cut in the copy and is not looked up, since the
            // shortened text might match a keyword.
            int v = std::strlen(w) < sizeof word ? kwlookup(mdmnames, word, nmdmnames, &i) : -1;
            if (v < 0)
                fatal("unknown modem type");
            modemtype = v;
            return 0;
        }
        case 'n': cnctafter = 1; break;
        case 'N':
            w = argof(xp, "invalid argument bundling after -N", "missing NetBios Adapter number");
            if (w[0] < '0' || w[0] > '3' || w[1])
                fatal("invalid NetBios Adapter specified\nadapters 0 to 3 are valid");
            return 0;
        case 'p':
            w = argof(xp, "invalid argument bundling", "missing parity");
            // Only the first letter counts, so "even" and "e" mean the same.
            switch (w[0]) {
            case 'e': case 'm': case 'o': case 's': parity = w[0]; break;
            case 'n': parity = 0; break;
            default: fatal("invalid parity");
            }
            return 0;
        case 'P': break;           // taken by the first scan, before the keyboard thread
        case 'q': quiet = 1; break;
        case 'r': newaction('v'); break;
        case 'R': break;
        case 's':
            optsend(xp);
            return 0;
        case 'S': stayaftercmd = 1; break;
        case 't':
            handshake = 1;
            handshakech = 17;
            duplex = 1;
            flow = 0;
            break;
        case 'v':
            w = argof(xp, "invalid argument bundling", "missing or bad window size");
            if (!wholenumber(w, &n) || n > 31)
                fatal("missing or bad window size");
            wslotr = (int)n;
            // Packet length and window share one pool, so the length is fitted again here, whether
            // -e came before or comes later.
            if (n > 1)
                swcapr = 1;
            fitwindow();
            return 0;
        case 'w':
            filewarning = 0;
            fncact = 1;
            break;
        case 'x': newaction('x'); break;
        case 'y':
            // prescan has already stored the name; the call only consumes the word, which cmdlin
            // would otherwise refuse as no option.
            argof(xp, "invalid argument bundling after -y", "missing filename in -y");
            return 0;
        case 'Y': noinit = 1; break;
        case 'z': bgset = 0; break;
        default:
            fatalarg(*xargv, badoption);
        }
        // Reaching the word's NUL ends the loop.
        x = *++xp;
    }
    return 0;
}

int cmdlin()
{
    cmarg = "";
    cmarg2 = "";
    cnctfirst = 0;
    action = 0;
    // A command file named as the first word is stepped over here, because the loop below refuses
    // words without a dash.
    if (xargc > 1 && *xargv[0] != '-' && *xargv[1] != '-' && (cmdfilgiven || zchki(xargv[1]) > 0)) {
        xargc--;
        xargv++;
    }
    // For "palvex -l com1 -r" xargc starts at 4: it is 3 on -l, argof makes it 2 on com1, then it
    // is 1 on -r, and 0 ends the loop.
    while (--xargc > 0) {
        xargv++;
        // prescan stops at the same word. The checks below are not made and 0 is returned.
        if (**xargv == '=')
            return 0;
        if (**xargv != '-')
            fatalarg(*xargv, badoption);
        doarg((*xargv)[1]);
    }
    // Tested only now, so that -c may stand before the -l or -j it depends on.
    if (!local && cnctfirst)
        fatal("-l or -j or -X required");
    if (*cmarg2 && action != 's' && action != 'v' && action != 'r')
        fatal("-a without -s, -r, or -g");
    if ((action == 'v' || action == 'r') && *cmarg2) {
        // A directory becomes the current one and the name is dropped; any other name is kept in
        // cmarg2 and must be writable. With -s the name is left as it is.
        if (isdir(cmarg2)) {
            if (!zchdir(cmarg2))
                fatal("can't change to -a directory");
            cmarg2 = "";
        } else if (zchko(cmarg2) < 0) {
            fatal("write access to -a file denied");
        }
    }
    if (action == 'v' && rcvstdout && !local && sys_isterminal(1))
        fatal("unredirected -k can only be used in local mode");
    if (action == 's' || action == 'v' || action == 'r' || action == 'x') {
        if (local)
            dispflag = 1;
        // Standard output carries the file's data here, so neither the transfer display nor
        // messages may mix with it, even on a local line.
        if (rcvstdout) {
            dispflag = 0;
            quiet = 1;
        }
    }
    if (quiet)
        dispflag = 0;
    return action;
}
