// The command-source stack (keyboard, command files, macros) and the
// command loop that runs the current source's commands through docmd.
#include "cmd/cmdstack.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "cmd/ctlflow.h"
#include "cmd/dispatch.h"
#include "cmd/exit.h"
#include "cmd/fieldreader.h"
#include "cmd/log.h"
#include "cmd/macros.h"
#include "cmd/parser.h"
#include "cmd/remote.h"
#include "cmd/settings.h"
#include "cmd/xxstring.h"
#include "sys/console.h"
#include "xfer/protocol.h"

int cmdlvl = 0;
cmdframe *cmdstk = nullptr;
int *ifcmd = nullptr;
int *count = nullptr;
int *iftest = nullptr;
int *intime = nullptr;
int *inpcas = nullptr;
int *takerr = nullptr;
int *merror = nullptr;

int tlevel = -1;
FILE *takefile[MAXTAKE];
char *takename[MAXTAKE];

int maclvl = -1;
char *macdef[MACLEVELS];
char *macpos[MACLEVELS];
char *macretval[MACLEVELS + 1];

char sstate = 0;
char *askprompt = nullptr;

// A pushed level starts with no IF history and inherits the settings
// that SET TAKE, SET MACRO, SET COUNT, SET INPUT and SET CASE made below it.
static void pushlevel(int kind, int index)
{
    cmdlvl++;
    cmdstk[cmdlvl].kind = kind;
    cmdstk[cmdlvl].index = index;
    ifcmd[cmdlvl] = 0;
    iftest[cmdlvl] = 0;
    count[cmdlvl] = count[cmdlvl - 1];
    intime[cmdlvl] = intime[cmdlvl - 1];
    inpcas[cmdlvl] = inpcas[cmdlvl - 1];
    takerr[cmdlvl] = takerr[cmdlvl - 1];
    merror[cmdlvl] = merror[cmdlvl - 1];
}

int dodo(int mx, const char *args)
{
    if (mx < 0 || mx >= nmacros || !macrotable)
        return 0;
    if (maclvl + 1 >= MACLEVELS) {
        std::printf("Macros nested too deeply\n");
        return 0;
    }
    if (cmdlvl + 1 >= CMDSTKL) {
        std::printf("?TAKE files and DO commands nested too deeply\n");
        return 0;
    }
    // The level runs its own copy, so the macro may redefine or delete
    // itself while it runs.
    const char *def = macrotable[mx].def ? macrotable[mx].def : "";
    char *copy = strdup(def);
    char *name = strdup(macrotable[mx].name ? macrotable[mx].name : "");
    char *argcopy = args ? strdup(args) : nullptr;
    if (!copy || !name || (args && !argcopy)) {
        std::free(copy);
        std::free(name);
        std::free(argcopy);
        std::printf("?Memory allocation failure\n");
        return 0;
    }
    maclvl++;
    std::free(macdef[maclvl]);
    macdef[maclvl] = copy;
    macpos[maclvl] = copy;
    pushlevel(CS_MACRO, maclvl);
    std::free(macretval[maclvl]);
    macretval[maclvl] = nullptr;

    char var[4] = "%0";
    addmac(var, name);
    std::free(name);
    for (int i = 1; i <= 9; i++) {
        var[1] = (char)('0' + i);
        delmac(var);
    }
    macroargc[maclvl] = 1;
    if (argcopy) {
        xwords(argcopy, 9, nullptr);
        std::free(argcopy);
    }
    return 1;
}

int domac(char *name, const char *def)
{
    int mx = addmac(name, def);
    if (mx < 0) {
        success = 0;
        return 0;
    }
    int lvl = maclvl;
    if (dodo(mx, nullptr)) {
        while (maclvl > lvl) {
            sstate = parser(1);
            if (sstate)
                proto();
        }
    }
    return success;
}

int dotake(const char *name)
{
    if (tlevel + 1 >= MAXTAKE) {
        std::printf("?Take files nested too deeply\n");
        success = 0;
        return 0;
    }
    tlevel++;
    FILE *f = std::fopen(name, "r");
    if (!f) {
        std::printf("%s: %s\n", name, std::strerror(errno));
        if (debuglogon)
            debug(F110, "Failure to open", name, 0);
        success = 0;
        tlevel--;
        return 0;
    }
    if (cmdlvl + 1 >= CMDSTKL) {
        std::printf("?TAKE files and/or DO commands nested too deeply\n");
        success = 0;
        std::fclose(f);
        tlevel--;
        return 0;
    }
    std::free(takename[tlevel]);
    takename[tlevel] = strdup(name);
    takefile[tlevel] = f;
    pushlevel(CS_TAKE, tlevel);
    return 1;
}

int popclvl()
{
    if (cmdlvl <= 0) {
        cmdlvl = 0;
        tlevel = -1;
        maclvl = -1;
    } else if (cmdstk[cmdlvl].kind == CS_TAKE) {
        int t = cmdstk[cmdlvl].index;
        std::free(takename[t]);
        takename[t] = nullptr;
        if (takefile[t])
            std::fclose(takefile[t]);
        takefile[t] = nullptr;
        tlevel--;
        cmdlvl--;
    } else if (cmdstk[cmdlvl].kind == CS_MACRO) {
        int m = cmdstk[cmdlvl].index;
        if (debuglogon)
            debug(F110, "popclvl before", macdef[m] ? macdef[m] : "", cmdlvl);
        std::free(macdef[m]);
        macdef[m] = nullptr;
        macpos[m] = nullptr;
        if (cmdbuf)
            *cmdbuf = '\0';
        std::free(macretval[m + 1]);
        macretval[m + 1] = nullptr;
        maclvl--;
        cmdlvl--;
        if (debuglogon)
            debug(F110, "popclvl after ", maclvl >= 0 && macdef[maclvl] ? macdef[maclvl] : "", cmdlvl);
    } else {
        cmdlvl--;
    }
    if (cmdlvl == 0) {
        armtraps();
        concooked();
    }
    return cmdlvl;
}

void popall()
{
    while (cmdlvl > 0)
        popclvl();
    popclvl();
    while (cmpop() >= 0)
        ;
    cmstart(conkbd);
}

void intreset()
{
    xxstrreset();
    on_recall = 1;      // a field that kept its line out of the ring was left
    popall();
    chkbg();
    askpromptrestore();
    success = 0;
}

// Kept where an interrupt finds it.
void askpromptsave()
{
    char saved[PROMPTL];
    cmgetprompt(saved, sizeof saved);
    std::free(askprompt);
    askprompt = strdup(saved);
}

void askpromptrestore()
{
    if (askprompt) {
        cmsetprompt(askprompt);
        std::free(askprompt);
        askprompt = nullptr;
    }
}

char *macnext(char *s, int *len)
{
    int parens = 0, braces = 0;
    char *p = s;
    for (; *p; p++) {
        char c = *p;
        if (c == '(')
            parens++;
        else if (c == ')')
            parens--;
        else if (c == '{')
            braces++;
        else if (c == '}')
            braces--;
        else if (c == ',' && parens <= 0 && braces <= 0)
            break;
    }
    *len = (int)(p - s);
    return *p ? p + 1 : p;
}

int getncm(char *buf, int n)
{
    char *s = macpos[maclvl];
    if (!s || !*s) {
        popclvl();
        if (debuglogon)
            debug(F100, "getncm eom", "", 0);
        return -1;
    }
    int len;
    char *next = macnext(s, &len);
    int over = len > n - 2;
    int i = over ? n - 2 : len;
    std::memcpy(buf, s, (size_t)i);
    macpos[maclvl] = next;
    // An over-long piece runs as nothing rather than cut short.
    if (over) {
        std::printf("?Command too long, maximum length: %d.\n", CMDLINLEN);
        i = 0;
    }
    buf[i++] = '\r';
    buf[i] = '\0';
    if (macroecho && showprompt)
        std::printf("%s\n", buf);
    return 0;
}

// One line of the command file, line end included, at most n characters;
// 1 when it ends in a line end, 0 when the file ended first, -1 when a NUL
// came or the line did not fit.
static int takeline(FILE *f, char *lp, int n, int *len)
{
    int i = 0, nul = 0;
    while (i < n) {
        int c = std::getc(f);
        if (c == EOF)
            break;
        if (c == 0)
            nul = 1;
        lp[i++] = (char)c;
        if (c == '\n')
            break;
    }
    lp[i] = '\0';
    *len = i;
    if (nul)
        return -1;
    if (i > 0 && lp[i - 1] >= 10 && lp[i - 1] <= 13)
        return 1;
    return std::feof(f) ? 0 : -1;
}

int getnct(char *buf, int n)
{
    // Kept from call to call: an interrupt may leave the read at any time.
    static char *lp;
    static int lpsize;
    FILE *f = takefile[tlevel];
    if (lpsize < n + 1) {
        std::free(lp);
        lp = (char *)std::malloc((size_t)n + 1);
        lpsize = lp ? n + 1 : 0;
    }
    if (!lp) {
        if (debuglogon)
            debug(F100, "getnct malloc failure", "", 0);
        return -2;
    }
    buf[0] = '\0';
    int used = 0;
    for (;;) {
        int len;
        intrjumpok = 1;
        int r = takeline(f, lp, n, &len);
        intrjumpok = 0;
        if (len == 0 && r == 0) {
            // A continued line at the end of the file still runs.
            if (used > 0) {
                buf[used++] = '\n';
                buf[used] = '\0';
                break;
            }
            return -1;
        }
        if (takeecho && showprompt)
            std::printf("%s", lp);
        if (r == 0) {
            if (len < 2)
                return -3;
            std::printf("Warning: Last line of TAKE file lacks terminator\n");
            lp[len++] = '\n';
            lp[len] = '\0';
        } else if (r < 0) {
            return -3;
        }
        // Line end kept, blanks, tabs and NULs before it dropped.
        int end = len;
        while (end > 0 && lp[end - 1] >= 10 && lp[end - 1] <= 13)
            end--;
        char eolc = lp[end];
        while (end > 0 && (lp[end - 1] == ' ' || lp[end - 1] == '\t' || lp[end - 1] == '\0'))
            end--;
        int start = used;
        for (int i = 0; i < end; i++) {
            if (CMDLINLEN - used < 2 || n - used < 2) {
                std::printf("?Command too long, maximum length: %d.\n", CMDLINLEN);
                popall();
                buf[0] = '\0';
                return 0;
            }
            buf[used++] = lp[i];
        }
        // A ; or # after a blank or tab starts a trailing comment.
        for (int i = start; i < used; i++) {
            if ((buf[i] == ';' || buf[i] == '#') && i > 0 && (buf[i - 1] == ' ' || buf[i - 1] == '\t')) {
                used = i;
                while (used > 0 && (buf[used - 1] == ' ' || buf[used - 1] == '\t'))
                    used--;
                break;
            }
        }
        if (used > 0 && (buf[used - 1] == '\\' || buf[used - 1] == '-')) {
            used--;
            buf[used] = '\0';
            continue;
        }
        buf[used++] = eolc;
        buf[used] = '\0';
        break;
    }
    untabify(buf);
    return 0;
}

// Moves text into a fresh command buffer for the field reader to parse.
static void startwith(const char *text)
{
    cmstart(conkbd);
    std::snprintf(cmdbuf, CMDBL + 1, "%s", text);
}

// The token characters of the top level stand for these commands.
static int tokencmd(int t)
{
    switch (t) {
    case '!':
    case '@': return XXSHE;
    case '#':
    case ';': return XXCOM;
    case ':': return XXLBL;
    case '<': return XXREDIR;
    }
    return CM_ERROR;
}

// SET COMMAND RETRY: the failed command minus its trailing blanks and its
// last word, so that typing goes on with a new word.
static int offeragain()
{
    char *copy = strdup(cmdbuf);
    if (!copy)
        return 0;
    size_t n = std::strlen(copy);
    while (n > 0 && (copy[n - 1] == ' ' || copy[n - 1] == '\t' || copy[n - 1] == '\r' || copy[n - 1] == '\n'))
        n--;
    while (n > 0 && copy[n - 1] != ' ' && copy[n - 1] != '\t')
        n--;
    copy[n] = '\0';
    startwith(copy);
    std::free(copy);
    prompt(xxstring);
    std::printf("%s", cmdbuf);
    std::fflush(stdout);
    return 1;
}

static char parseloop(int m)
{
    static char pushed[CMDBL + 1];

    whatdoing = ACT_COMMAND;
    movefiles = 0;
    if (cmdlvl == 0)
        concooked();
    rcvdirrestore();
    int inlevel = cmdlvl;
    sstate = 0;
    sndmail = 0;
    sndprint = 0;
    dispparm[0] = '\0';
    rqcapture = 0;

    do {
        intrpoint();
        armtraps();
        if (!success) {
            if (cmdlvl > 0 && cmdstk[cmdlvl].kind == CS_TAKE && takerr[cmdlvl]) {
                std::printf("Command file terminated by error.\n");
                popclvl();
                if (cmdlvl == 0)
                    return 0;
            }
            if (cmdlvl > 0 && cmdstk[cmdlvl].kind == CS_MACRO && merror[cmdlvl]) {
                std::printf("Command error: macro terminated.\n");
                popclvl();
                if (m && cmdlvl < inlevel)
                    return sstate;
            }
        }
        while (cmdlvl > 0 && cmdstk[cmdlvl].kind == CS_TAKE && std::feof(takefile[tlevel])) {
            popclvl();
            cmstart(conkbd);
            if (cmdlvl == 0)
                return 0;
        }

        int kind = cmdstk[cmdlvl].kind;
        if (*savbuf) {
            // Text that IF and its like pushed back runs before the source's next command.
            std::snprintf(pushed, sizeof pushed, "%s", savbuf);
            startwith(pushed);
        } else if (kind == CS_MACRO) {
            maclvl = cmdstk[cmdlvl].index;
            cmstart(conkbd);
            if (getncm(cmdbuf, CMDBL) < 0) {
                if (m && cmdlvl < inlevel)
                    return sstate;
                continue;
            }
        } else if (kind == CS_TAKE) {
            cmstart(conkbd);
            int lvl = cmdlvl;
            int r = getnct(cmdbuf, CMDBL);
            if (r == -1)
                continue;
            if (r == -2 || r == -3) {
                std::printf("?Error in TAKE command file: %s\n",
                            r == -2 ? "Memory allocation failure" : "Line too long or contains NUL characters");
                popclvl();
                if (m && cmdlvl < inlevel)
                    return sstate;
                continue;
            }
            // An over-long command emptied the whole stack.
            if (cmdlvl < lvl) {
                if (m && cmdlvl < inlevel)
                    return sstate;
                continue;
            }
        } else {
            if (showprompt)
                prompt(xxstring);
            cmstart(conkbd);
        }

        dispflag = 0;
        int repars = 1;
        while (repars) {
            cmreset();
            int x = cmkey2(cmdtab, ncmds, "Command", "", cmdtoks, xxstring);
            if (x == CM_TOKEN) {
                x = tokencmd(cmtokchk(cmdtoks));
                if (x == CM_ERROR)
                    std::printf("\n?Invalid - %s\n", cmdbuf);
            }
            // A comment line reads as an empty command: like COMMENT it may
            // stand between an IF and its ELSE.
            if (ifcmd[cmdlvl]) {
                ifcmd[cmdlvl]++;
                if (ifcmd[cmdlvl] > 2 && x != XXELS && x != XXCOM && x != CM_EMPTY)
                    ifcmd[cmdlvl] = 0;
            }
            int y = docmd(x);
            intrpoint();
            if (debuglogon) {
                debug(F101, "docmd returns", "", y);
                debug(F110, "cmdbuf", cmdbuf, 0);
                debug(F110, "atmbuf", atmbuf, 0);
            }
            switch (y) {
            case CM_NOKEY:
            case CM_ERROR:
                std::printf("?Invalid: %s\n", cmdbuf);
                [[fallthrough]];
            case CM_REPORTED:
                success = 0;
                if (!showprompt && tlevel < 0)
                    fatal("Palvex command error in background execution");
                // What was typed after the failure belongs to the failed
                // command: none of it may run as a command of its own.
                if (kind == CS_KEYBOARD)
                    cm_droprest();
                // Offering the command again only helps someone at a keyboard.
                if (cmdretry && cmdlvl == 0 && conkbd && offeragain())
                    break;
                cmstart(conkbd);
                repars = 0;
                break;
            case CM_EMPTY:
                repars = 0;
                break;
            case CM_EOF:
                doexit(0, exitstatus);
            case CM_REPARSE:
                break;
            default:
                repars = 0;
                break;
            }
        }
        if (m && cmdlvl < inlevel)
            return sstate;
    } while (sstate == 0);
    return sstate;
}

char parser(int m)
{
    int saved = intrdefer;
    intrdefer = 1;
    char r = parseloop(m);
    intrdefer = saved;
    return r;
}
