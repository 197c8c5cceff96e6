// Top-level command dispatcher.
#include "cmd/dispatch.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "charset/charset.h"
#include "cmd/cmdini.h"
#include "cmd/cmdline.h"
#include "cmd/cmdstack.h"
#include "cmd/ctlflow.h"
#include "cmd/exit.h"
#include "cmd/expr.h"
#include "cmd/help.h"
#include "cmd/inout.h"
#include "cmd/log.h"
#include "cmd/logcmd.h"
#include "cmd/macros.h"
#include "cmd/parser.h"
#include "cmd/remote.h"
#include "cmd/rexx.h"
#include "cmd/script.h"
#include "cmd/set.h"
#include "cmd/settings.h"
#include "cmd/show.h"
#include "cmd/vars.h"
#include "cmd/xlate.h"
#include "cmd/xxstring.h"
#include "dial/dial.h"
#include "net/netline.h"
#include "sys/console.h"
#include "sys/files/files.h"
#include "sys/line.h"
#include "sys/startup.h"
#include "sys/syscmd.h"
#include "term/connect.h"
#include "term/ringbell.h"
#include "term/vscrn.h"

// The top-level commands, in lookup order: "minput" stands before "mget"
// and the "_" entries after "z", and the lookup depends on it.
const kwentry cmdtab[] = {
    {"!", XXSHE, 1},          {"#", XXCOM, 1},          {":", XXLBL, 1},
    {"<", XXREDIR, 1},        {"@", XXSHE, 1},          {"apc", XXAPC, 0},
    {"asg", XXASS, 1},        {"ask", XXASK, 0},        {"askq", XXASKQ, 0},
    {"assign", XXASS, 0},     {"beep", XXBEEP, 0},      {"bug", XXBUG, 0},
    {"bye", XXBYE, 0},        {"c", XXCON, 3},          {"cat", XXTYP, 1},
    {"cd", XXCWD, 0},         {"check", XXCHK, 0},      {"clear", XXCLE, 0},
    {"close", XXCLO, 0},      {"comment", XXCOM, 0},    {"connect", XXCON, 0},
    {"copy", XXCPY, 0},       {"cwd", XXCWD, 1},        {"dcl", XXDCL, 1},
    {"declare", XXDCL, 0},    {"decrement", XXDEC, 0},  {"define", XXDEF, 0},
    {"delete", XXDEL, 0},     {"dial", XXDIAL, 0},      {"directory", XXDIR, 0},
    {"disable", XXDIS, 0},    {"do", XXDO, 0},          {"e-packet", XXERR, 1},
    {"echo", XXECH, 0},       {"else", XXELS, 1},       {"enable", XXENA, 0},
    {"end", XXEND, 0},        {"evaluate", XXEVAL, 0},  {"ex", XXEXI, 3},
    {"exit", XXEXI, 0},       {"extproc", XXCOM, 1},    {"f", XXFIN, 3},
    {"finish", XXFIN, 0},     {"fo", XXFOR, 3},         {"for", XXFOR, 0},
    {"forward", XXFWD, 1},    {"fot", XXDIR, 1},        {"g", XXGET, 3},
    {"ge", XXGET, 3},         {"get", XXGET, 0},        {"getc", XXGETC, 0},
    {"getok", XXGOK, 0},      {"goto", XXGOTO, 0},      {"hangup", XXHAN, 0},
    {"help", XXHLP, 0},       {"i", XXINP, 3},          {"if", XXIF, 0},
    {"in", XXINP, 3},         {"increment", XXINC, 0},  {"input", XXINP, 0},
    {"introduction", XXINT, 0}, {"l", XXLOG, 3},        {"log", XXLOG, 0},
    {"ls", XXDIR, 1},         {"mail", XXMAI, 0},       {"man", XXHLP, 1},
    {"minput", XXMINP, 0},    {"mget", XXGET, 1},       {"mmove", XXMMOVE, 0},
    {"move", XXMOVE, 0},      {"mpause", XXMSL, 1},     {"mput", XXMSE, 1},
    {"ms", XXMSE, 3},         {"msend", XXMSE, 0},      {"msleep", XXMSL, 0},
    {"mv", XXREN, 1},         {"news", XXNEW, 0},       {"o", XXOUT, 3},
    {"open", XXOPE, 0},       {"output", XXOUT, 0},     {"pause", XXPAU, 0},
    {"ping", XXPNG, 0},       {"pop", XXEND, 1},        {"print", XXPRI, 0},
    {"psend", XXPSEN, 0},     {"pu", XXSHE, 1},         {"push", XXSHE, 0},
    {"put", XXSEN, 1},        {"pwd", XXPWD, 0},        {"quit", XXQUI, 0},
    {"r", XXREC, 3},          {"read", XXREA, 0},       {"receive", XXREC, 0},
    {"red", XXRED, 3},        {"redi", XXRED, 3},       {"redial", XXRED, 0},
    {"redirect", XXREDIR, 0}, {"reinput", XXREI, 0},    {"remote", XXREM, 0},
    {"rename", XXREN, 0},     {"replay", XXTYP, 1},     {"resend", XXRSEN, 0},
    {"return", XXRET, 0},     {"rexx", XXREXX, 0},      {"rm", XXDEL, 1},
    {"run", XXSHE, 0},        {"s", XXSEN, 3},          {"script", XXSCRI, 0},
    {"send", XXSEN, 0},       {"server", XXSER, 0},     {"set", XXSET, 0},
    {"show", XXSHO, 0},       {"sleep", XXPAU, 1},      {"sp", XXSPA, 3},
    {"spa", XXSPA, 3},        {"space", XXSPA, 0},      {"spawn", XXSHE, 1},
    {"statistics", XXSTA, 0}, {"stop", XXSTO, 0},       {"take", XXTAK, 0},
    {"telnet", XXTEL, 0},     {"test", XXTES, 1},       {"translate", XXXLA, 0},
    {"transmit", XXTRA, 0},   {"type", XXTYP, 0},       {"updates", XXUPD, 0},
    {"version", XXVER, 0},    {"wait", XXWAI, 0},       {"while", XXWHI, 0},
    {"who", XXWHO, 0},        {"wr", XXWRI, 3},         {"wri", XXWRI, 3},
    {"writ", XXWRI, 3},       {"write", XXWRI, 0},      {"write-line", XXWRL, 0},
    {"writeln", XXWRL, 1},    {"xif", XXXIF, 0},        {"xlate", XXXLA, 1},
    {"xmit", XXTRA, 1},       {"z", XXSUS, 1},          {"_assign", XXASX, 1},
    {"_define", XXDFX, 1},    {"_getargs", XXGTA, 1},   {"_putargs", XXPTA, 1},
};
const int ncmds = sizeof cmdtab / sizeof cmdtab[0];
static_assert(sizeof cmdtab / sizeof cmdtab[0] == 144, "the top-level table has 144 keywords");

const char cmdtoks[] = "!#;:<@";

static const kwentry clrtab[] = {
    {"both", 3, 1},          {"command-screen", 8, 0}, {"device-and-input", 3, 0},
    {"device-buffer", 1, 0}, {"input-buffer", 2, 0},   {"scrollback", 4, 0},
    {"terminal-screen", 16, 0},
};

static const kwentry clstab[] = {
    {"append-file", LOGD_WRITE, 1},  {"debug-log", LOGD_DEBUG, 0},
    {"packet-log", LOGD_PACKET, 0},  {"read-file", LOGD_READ, 0},
    {"session-log", LOGD_SESSION, 0}, {"transaction-log", LOGD_TRANS, 0},
    {"write-file", LOGD_WRITE, 0},
};

static const kwentry conntab[] = {
    {"/quietly", 1, 0},
};

static const kwentry logtab[] = {
    {"debugging", LOGD_DEBUG, 0}, {"packets", LOGD_PACKET, 0},
    {"session", LOGD_SESSION, 0}, {"transactions", LOGD_TRANS, 0},
};

static const kwentry enatab[] = {
    {"all", 0, 0},     {"as", 16, 3},         {"asg", 16, 1},       {"assign", 16, 0},
    {"bye", 14, 0},    {"cd", 1, 0},          {"copy", 17, 0},      {"cwd", 1, 1},
    {"delete", 13, 0}, {"directory", 2, 0},   {"finish", 3, 0},     {"get", 4, 0},
    {"host", 5, 0},    {"query", 15, 0},      {"rename", 18, 0},    {"send", 8, 0},
    {"set", 9, 0},     {"space", 10, 0},      {"type", 11, 0},      {"who", 12, 0},
};

enum { WR_DEBUG = 0, WR_PACKET = 1, WR_SESSION = 2, WR_TRANS = 3, WR_SCREEN = 4,
       WR_FILE = 6, WR_ERROR = 7 };

static const kwentry writab[] = {
    {"append-file", WR_FILE, 1}, {"debug-log", WR_DEBUG, 0},  {"error", WR_ERROR, 0},
    {"file", WR_FILE, 0},        {"packet-log", WR_PACKET, 0}, {"screen", WR_SCREEN, 0},
    {"session-log", WR_SESSION, 0}, {"sys$output", WR_SCREEN, 1},
    {"transaction-log", WR_TRANS, 0},
};

static const kwentry beeptab[] = {
    {"error", 3, 0}, {"information", 1, 0}, {"warning", 2, 0},
};

#define NINSTR 16          // MINPUT search strings
#define MSFILES 100        // MSEND names
#define LABLEN 50          // GOTO label
#define MAILADDRLEN 94     // MAIL address
#define XLATENAMLEN 149    // TRANSLATE output name

char evalresult[32];
static char *instrings[NINSTR + 1];
static char *msfiles[MSFILES + 1];
static char gotolabel[LABLEN + 1];
static char *rcvsavedir = nullptr;     // where RECEIVE into a directory came from
static kwentry domactab[MAC_MAX];

static const char *const notice[] = {
    "Palvex is a communications program for serial lines, modems and networks.",
    "It comes with no warranty of any kind.",
    "",
};

// Commands a host-sent application program command may not run: they hand
// text to the command processor, write or receive files, send data, or
// serve the host. 'b' refuses before the fields are parsed, 'a' after.
static const struct {
    int cx;
    char when;
} apcrefuse[] = {
    {XXCPY, 'b'},  {XXDEL, 'b'},   {XXREN, 'b'},   {XXDIR, 'b'},  {XXREXX, 'b'},
    {XXENA, 'a'},  {XXDIS, 'a'},   {XXAPC, 'a'},   {XXOUT, 'a'},  {XXSHE, 'a'},
    {XXTRA, 'a'},  {XXSCRI, 'a'},  {XXREDIR, 'a'}, {XXWHO, 'a'},  {XXPNG, 'a'},
    {XXUPD, 'a'},  {XXPRI, 'a'},   {XXTYP, 'a'},   {XXMAI, 'a'},  {XXSEN, 'a'},
    {XXRSEN, 'a'}, {XXPSEN, 'a'},  {XXMOVE, 'a'},  {XXMSE, 'a'},  {XXMMOVE, 'a'},
    {XXLOG, 'a'},  {XXREC, 'a'},   {XXGET, 'a'},   {XXXLA, 'a'},  {XXSER, 'a'},
};

int apcguard()
{
    return apc_running && apc_setting != 2;
}

static int apcrefused(int cx, char when)
{
    if (!apcguard())
        return 0;
    for (const auto &r : apcrefuse)
        if (r.cx == cx && r.when == when) {
            debug(F101, "docmd refused under APC", "", cx);
            success = 0;
            return 1;
        }
    return 0;
}

// OPEN is allowed under the guard only for reading: its mode word, taken
// from the command text and evaluated, must select "read".
static int apcopenrefused()
{
    if (!apcguard())
        return 0;
    const char *p = cmdbuf;
    while (*p == ' ')
        p++;
    while (*p && *p != ' ')
        p++;
    while (*p == ' ')
        p++;
    char word[ATMBL];
    size_t n = 0;
    while (p[n] && p[n] != ' ' && p[n] != '\r' && p[n] != '\n' && n < sizeof word - 1)
        n++;
    snprintf(word, sizeof word, "%.*s", (int)n, p);
    char val[ATMBL];
    char *vp = val;
    int room = sizeof val;
    if (n > 0 && xxstring(word, &vp, &room) >= 0) {
        size_t l = strlen(val);
        if (l > 0 && l <= 4 && xxstrcmp(val, "read", (int)l) == 0)
            return 0;
    }
    debug(F110, "docmd OPEN refused under APC", word, 0);
    success = 0;
    return 1;
}

// One argument for the command processor: single-quoted, so that nothing in
// it can end the argument or start another command. A name that begins
// with '-' is given a "./" so it is never taken for an option.
static int shquote(const char *s, char *out, size_t outlen, int isname)
{
    size_t o = 0;
    auto put = [&](char c) {
        if (o + 1 >= outlen)
            return false;
        out[o++] = c;
        return true;
    };
    if (!put('\''))
        return -1;
    if (isname && *s == '-' && !(put('.') && put('/')))
        return -1;
    for (; *s; s++) {
        if (*s == '\'') {
            if (!(put('\'') && put('\\') && put('\'') && put('\'')))
                return -1;
        } else if (!put(*s)) {
            return -1;
        }
    }
    if (!put('\''))
        return -1;
    out[o] = '\0';
    return 0;
}

// "cmd 'arg'" into tmpbuf; -1 when it does not fit.
static int buildcmd(const char *cmd, const char *arg, int isname)
{
    char q[LINBUFSIZ];
    if (shquote(arg, q, sizeof q, isname) < 0)
        return -1;
    int n = snprintf(tmpbuf, LINBUFSIZ, "%s %s", cmd, q);
    return n > 0 && n < LINBUFSIZ ? 0 : -1;
}

static int toolong()
{
    printf("?Command too long, maximum length: %d.\n", CMDBL);
    success = 0;
    return CM_REPORTED;
}

// Copies the current level's \%0-\%9 back to the macro two levels up, as
// _putargs does, when END leaves a loop or XIF body.
static int isbuilder(const char *name)
{
    return name && (strncmp(name, "_xif", 4) == 0 || strncmp(name, "_for", 4) == 0
                    || strncmp(name, "_whi", 4) == 0);
}

// The DO keyword table, from the macro table as it stands.
static int domacro()
{
    if (nmacros < 1) {
        printf("\n?No macros defined\n");
        return CM_ERROR;
    }
    for (int i = 0; i < nmacros; i++)
        domactab[i] = {macrotable[i].name, i, macrotable[i].flags};
    int x = cmkey(domactab, nmacros, "macro", "", xxstring);
    if (x == CM_EMPTY) {
        printf("?Macro name required\n");
        return CM_REPORTED;
    }
    if (x < 0)
        return x;
    char *s;
    int y = cmtxt("optional arguments", "", &s, xxstring);
    if (y < 0)
        return y;
    if (dodo(x, s))
        return 1;
    success = 0;
    return 0;
}

static void freeinstrings()
{
    for (char *&s : instrings) {
        free(s);
        s = nullptr;
    }
}

static int doinputcmd(int cx)
{
    freeinstrings();
    char dflt[16];
    snprintf(dflt, sizeof dflt, "%d", inputdeftimeout);
    int secs;
    int x = cmnum("seconds to wait for input", dflt, 10, &secs, xxstring);
    if (x < 0)
        return x;
    if (secs < 1)
        secs = 1;
    char *s;
    if (cx == XXMINP) {
        int n = 0;
        do {
            x = cmfld("List of input strings", "", &s, xxstring);
            if (x == CM_EMPTY && n > 0)
                break;
            if (x < 0)
                return x == CM_EMPTY ? CM_ERROR : x;
            size_t len = strlen(s);
            if (*s == '{') {
                s++;
                len--;
                const char *rb = strrchr(s, '}');
                if (rb)
                    len = (size_t)(rb - s);
            }
            if (!(instrings[n] = (char *)malloc(len + 1))) {
                printf("?Memory allocation failure\n");
                return CM_REPORTED;
            }
            memcpy(instrings[n], s, len);
            instrings[n][len] = '\0';
            n++;
        } while (x != GW_EOL && n < NINSTR);
    } else {
        if ((x = cmtxt("Material to be input", "", &s, xxstring)) < 0)
            return x;
        stripbraces(s);
        if (!(instrings[0] = strdup(s))) {
            printf("?Memory allocation failure\n");
            return CM_REPORTED;
        }
    }
    if (cx == XXREI)
        success = doreinput(secs, instrings[0]);
    else
        success = doinput(secs, instrings);
    if (intime[cmdlvl] && !success) {
        popclvl();
        if (showprompt && cmdlvl == 0)
            printf(cx == XXINP ? "?INPUT timed out\n"
                   : cx == XXMINP ? "?MINPUT timed out\n" : "?REINPUT failed\n");
    }
    return 0;
}

// OUTPUT: \B, \L and \N get a second backslash so that they survive the
// evaluation and reach dooutput as written.
static int dooutputcmd()
{
    char *s;
    int x = cmtxt("Text to be output", "", &s, nullptr);
    if (x < 0)
        return x;
    if (apcrefused(XXOUT, 'a'))
        return 0;
    debug(F110, "OUTPUT 1", s, 0);
    stripbraces(s);
    debug(F110, "OUTPUT 2", s, 0);
    // The copy and its evaluation share line: the copy with its NUL must
    // leave room for at least the evaluation's NUL.
    const int limit = LINBUFSIZ - 2;
    int o = 0;
    for (int i = 0; s[i]; i++) {
        if (strchr("BLNbln", s[i]) && i >= 1 && s[i - 1] == '\\'
            && (i == 1 || s[i - 2] != '\\')) {
            if (o >= limit)
                return toolong();
            line[o++] = '\\';
        }
        if (o >= limit)
            return toolong();
        line[o++] = s[i];
    }
    line[o] = '\0';
    debug(F110, "OUTPUT 3", line, 0);
    char *p = line + o + 1;
    int room = LINBUFSIZ - 1 - o;
    debug(F101, "OUTPUT size", "", room);
    char *res = p;
    if (xxstring(line, &p, &room) < 0) {
        success = 0;
        return 0;
    }
    debug(F110, "OUTPUT 4", res, 0);
    success = dooutput(res);
    return 0;
}

static int dosendcmd(int cx)
{
    char *s;
    int wild = 0, x;
    if (cx == XXRSEN && binary != 1) {
        printf("?Sorry, FILE TYPE must be BINARY or IMAGE\n");
        return CM_REPORTED;
    }
    if ((cx == XXMAI || cx == XXRSEN) && !(atcapr && attr_disp_out)) {
        printf("?Sorry, ATTRIBUTE DISPOSITION must be ON\n");
        return CM_REPORTED;
    }
    cmarg = cmarg2 = "";
    x = cmifi("File(s) to send", "", &s, &wild, 0, xxstring);
    if (x == CM_EMPTY) {
        printf("?A file specification is required\n");
        return CM_REPORTED;
    }
    if (x < 0)
        return x;
    nfils = -1;
    snprintf(line, LINBUFSIZ, "%s", s);
    memset(fspec, 0, FSPECLEN);
    snprintf(fspec, FSPECLEN, "%s", s);
    int start = 0;
    if (cx == XXPSEN) {
        if (wild) {
            printf("?Sorry, wildcards not permitted in this command\n");
            return CM_REPORTED;
        }
        if ((x = cmnum("starting position (byte number)", "", 10, &start, xxstring)) < 0)
            return x;
    }
    if (cx != XXMAI) {
        if (wild) {
            if ((x = cmcfm()) < 0)
                return x;
        } else {
            if ((x = cmtxt("Name to send it with", "", &s, xxstring)) < 0)
                return x;
            cmarg2 = s;
        }
        if (apcrefused(cx, 'a'))
            return 0;
        cmarg = line;
        debug(F101, "Send: wild", "", wild);
        debug(F110, "Sending:", cmarg, 0);
        debug(F110, " as:", cmarg2, 0);
    } else {
        if (!(atcapr && attr_disp_out)) {
            printf("?Disposition Attribute is Off\n");
            return CM_REPORTED;
        }
        dispparm[0] = '\0';
        if ((x = cmtxt("Address to mail to", "", &s, xxstring)) < 0)
            return x;
        if (!*s) {
            printf("?Address required\n");
            return CM_REPORTED;
        }
        if (strlen(s) > MAILADDRLEN) {
            printf("?Option string too long\n");
            return CM_ERROR;
        }
        if (apcrefused(cx, 'a'))
            return 0;
        snprintf(dispparm, DISPPARMLEN, "%s", s);
        cmarg = line;
        sndmail = 1;
        debug(F101, "Mail: wild", "", wild);
        debug(F110, "Mailing:", cmarg, 0);
        debug(F110, "Mail to:", dispparm, 0);
    }
    sendstart = cx == XXPSEN ? start : 0;
    if (cx == XXMOVE)
        movefiles = 1;
    sstate = 's';
    sndkind = cx == XXRSEN ? 2 : cx == XXPSEN ? 3 : 0;
    if (local)
        dispflag = 1;
    return 0;
}

static int domsendcmd(int cx)
{
    char *s;
    int wild, x;
    size_t used = 0;
    nfils = 0;
    while ((x = cmifi("Names of files to send, separated by spaces", "", &s, &wild, 0,
                      xxstring)) >= 0) {
        size_t len = strlen(s) + 1;
        if (used + len > LINBUFSIZ) {
            printf("?MSEND list too long\n");
            line[0] = '\0';
            return CM_REPORTED;
        }
        if (nfils >= MSFILES) {
            printf("?Too many files in MSEND list - at most %d\n", MSFILES);
            line[0] = '\0';
            return CM_REPORTED;
        }
        memcpy(line + used, s, len);
        msfiles[nfils] = line + used;
        if (nfils == 0)
            fspec[0] = '\0';
        size_t fl = strlen(fspec);
        if (fl + len < FSPECLEN)
            snprintf(fspec + fl, FSPECLEN - fl, "%s ", s);
        used += len;
        nfils++;
        msfiles[nfils] = nullptr;
    }
    if (x != CM_EMPTY)
        return x;
    if (nfils == 0) {
        printf("?A file specification is required\n");
        return CM_REPORTED;
    }
    if (apcrefused(cx, 'a'))
        return 0;
    sendlist = msfiles;
    cmarg2 = "";
    sndsrc = nfils;
    sndkind = 1;
    sstate = 's';
    if (cx == XXMMOVE)
        movefiles = 1;
    if (local) {
        dispflag = 1;
        ttflui();
    }
    return 0;
}

static int isdrive(const char *s)
{
    return isalpha((unsigned char)s[0]) && s[1] == ':' && s[2] == '\0';
}

static int doreceivecmd()
{
    char *s;
    static const char rcvhelp[] =
        "\nName under which to store the (first) incoming file, or:\n"
        " name of directory in which to store all the file(s), or:\n"
        " confirm the command now to store the files in the current\n"
        " directory under their own names.";
    int x = cmofi(rcvhelp, "", &s, xxstring);
    if (x == CM_EMPTY) {
        s = (char *)"";
        x = 0;
    }
    if (x < 0)
        return x;
    snprintf(line, LINBUFSIZ, "%s", s);
    int isdir = x == 2 || isdrive(line);
    if ((x = cmcfm()) < 0)
        return x;
    if (apcrefused(XXREC, 'a'))
        return 0;
    if (isdir) {
        const char *cwd = zgtdir();
        char *saved = cwd ? strdup(cwd) : nullptr;
        if (!saved) {
            printf("?Can't get current directory\n");
            return CM_REPORTED;
        }
        if (!zchdir(line)) {
            free(saved);
            printf("?Can't access %s\n", line);
            return CM_REPORTED;
        }
        // A second RECEIVE before the restore keeps the first directory.
        if (rcvsavedir)
            free(saved);
        else
            rcvsavedir = saved;
        cmarg2 = "";
    } else {
        cmarg2 = line;
    }
    sstate = 'v';
    if (local)
        dispflag = 1;
    return 0;
}

int rcvdirrestore()
{
    if (!rcvsavedir)
        return 0;
    debug(F110, "tmpdir restoring", rcvsavedir, 0);
    zchdir(rcvsavedir);
    free(rcvsavedir);
    rcvsavedir = nullptr;
    return 1;
}

// A file name field with the dispatcher's messages for empty and wild.
static int filefield(const char *help, const char *empty, int emptyrc, const char *wildmsg,
                     int wildrc, char **s)
{
    int wild = 0;
    int x = cmifi(help, "", s, &wild, 0, xxstring);
    if (x == CM_EMPTY) {
        printf("%s", empty);
        return emptyrc;
    }
    if (x < 0)
        return x;
    if (wild) {
        printf("%s", wildmsg);
        return wildrc;
    }
    return x;
}

static int doendcmd(int cx)
{
    int status;
    char *s;
    int x = cmnum("exit status code", "0", 10, &status, xxstring);
    if (x < 0)
        return x;
    if ((x = cmtxt("Message to print", "", &s, xxstring)) < 0)
        return x;
    stripbraces(s);
    if (*s)
        printf("%s\n", s);
    if (cx == XXSTO) {
        popall();
    } else {
        // END in a loop or XIF body ends the macro that holds the loop.
        while (maclvl > 0 && cmdstk[cmdlvl].kind == CS_MACRO
               && isbuilder(m_arg[maclvl - 1][0])) {
            copyargs(maclvl, maclvl - 2);
            popclvl();
            popclvl();
        }
        popclvl();
    }
    success = status == 0;
    return success;
}

static int dotestcmd()
{
    int x = cmcfm();
    if (x < 0)
        return x;
    printf("cmdlvl = %d, tlevel = %d, maclvl = %d\n", cmdlvl, tlevel, maclvl);
    if (maclvl < 0) {
        printf("%s\n", "Call me from inside a macro and I'll dump the argument stack");
        return 0;
    }
    printf("Macro level: %d, ARGC = %d\n     ", maclvl, macroargc[maclvl]);
    for (int i = 0; i < NARGS; i++)
        printf("%7d", i);
    for (int l = 0; l <= maclvl; l++) {
        printf("\n%2d:  ", l);
        for (int i = 0; i < NARGS; i++)
            printf("%7s", m_arg[l][i] ? m_arg[l][i] : "(none)");
    }
    printf("\n");
    return 0;
}

static int dowritecmd(int cx)
{
    int y = cmkey(writab, sizeof writab / sizeof writab[0], "to file or log", "", xxstring);
    if (y == CM_EMPTY) {
        printf("?Write to what?\n");
        return CM_EMPTY;
    }
    if (y < 0)
        return y;
    char *s;
    int x = cmtxt("text", "", &s, xxstring);
    if (x < 0)
        return x;
    stripbraces(s);
    if (y == WR_SCREEN || y == WR_ERROR) {
        FILE *f = y == WR_SCREEN ? stdout : stderr;
        fprintf(f, "%s", s);
        if (cmdlvl == 0)
            fprintf(f, "\n");
        fflush(f);
        success = 1;
        return 0;
    }
    int fn = y == WR_DEBUG ? ZDEBUGFN : y == WR_PACKET ? ZPLOGFN : y == WR_SESSION ? ZSLOGFN
             : y == WR_TRANS ? ZTLOGFN : ZWRITEFN;
    if (zisopen(fn) != 1) {
        printf("?File or log not open\n");
        success = 0;
        return CM_REPORTED;
    }
    int r = cx == XXWRI ? zputstr(fn, s) : zputline(fn, s);
    if (r < 0) {
        printf("?Write error\n");
        success = 0;
        return CM_REPORTED;
    }
    success = 1;
    return 0;
}

static int doreturncmd()
{
    char *s;
    int x;
    if (cmdlvl == 0) {
        if ((x = cmcfm()) < 0)
            return x;
        success = 1;
        return 1;
    }
    switch (cmdstk[cmdlvl].kind) {
    case CS_TAKE:
        if ((x = cmtxt("optional return value", "", &s, xxstring)) < 0)
            return x;
        if ((x = cmcfm()) < 0)
            return x;
        popclvl();
        success = 1;
        return 1;
    case CS_MACRO:
        // doreturn evaluates the value itself, once.
        if ((x = cmtxt("optional return value", "", &s, nullptr)) < 0)
            return x;
        return doreturn(s);
    default:
        return CM_ERROR;
    }
}

static int dotelnetcmd()
{
    if (!tcpip_avail) {
        printf("?Sorry, either TCP/IP is not available on this system or\n"
               "necessary DLLs did not load.  Use SHOW NETWORK to check network status.\n");
        success = 0;
        return CM_REPORTED;
    }
    int saved = nettypesel;
    nettypesel = NT_TCPIP;
    int x = setline(XYHOST, 0);
    if (x < 0) {
        nettypesel = saved;
        success = 0;
        return x;
    }
    success = x > 0 ? doconnect(0) : 0;
    return 0;
}

static int doclearcmd()
{
    int x = cmkey(clrtab, sizeof clrtab / sizeof clrtab[0], "buffer(s) to clear",
                  "device-and-input", xxstring);
    if (x < 0)
        return x;
    int y = cmcfm();
    if (y < 0)
        return y;
    int ok = 1;
    if ((x & 1) && ttflui() < 0)
        ok = 0;
    if (x & 2) {
        memset(inpbuf, 0, INPBUFSIZ);
        inpbufp = 0;
    }
    switch (x) {
    case 4:
        resetvscrn();
        break;
    case 8:
        getcmdattr();
        clearcmdscreen();
        break;
    case 16:
        if (vscrn_rows > 0) {
            VscrnScroll(VSCRN_UP, 0, vscrn_rows - 1, vscrn_rows, 1);
            clearvscrn();
        }
        break;
    }
    success = ok;
    return 0;
}

static int dotranslatecmd()
{
    char *s;
    int x = filefield("File to translate", "?Name of an existing file\n", CM_REPORTED,
                      "?A single file please\n", CM_ERROR, &s);
    if (x < 0)
        return x;
    snprintf(line, LINBUFSIZ, "%s", s);
    int from = cmkey(fcstab, nfcstab, "from character-set", "", xxstring);
    if (from < 0)
        return from;
    int to = cmkey(fcstab, nfcstab, "to character-set", "", xxstring);
    if (to < 0)
        return to;
    x = cmofi("output file", "con", &s, xxstring);
    if (x < 0)
        return x;
    if (x == 2) {
        printf("?Directory name not allowed\n");
        return CM_REPORTED;
    }
    if (strlen(s) > XLATENAMLEN) {
        printf("?Output file name too long - %s\n", s);
        return CM_REPORTED;
    }
    char out[XLATENAMLEN + 1];
    snprintf(out, sizeof out, "%s", s);
    if ((x = cmcfm()) < 0)
        return x;
    if (apcrefused(XXXLA, 'a'))
        return 0;
    success = xlatefile(line, out, from, to);
    return 0;
}

static int dospacecmd()
{
    char *s;
    int x = cmtxt("Press Enter for current disk,\n or specify a disk letter like A:", "", &s,
                  xxstring);
    if (x < 0)
        return x;
    if (!*s) {
        printf(" Free space: %ldK\n", (long)(diskfree(0) / 1024));
    } else {
        int c = toupper((unsigned char)*s);
        printf(" Drive %c: %ldK free\n", c, (long)(diskfree(c - 64) / 1024));
    }
    success = 1;
    return 0;
}

static int dotypecmd()
{
    char *s;
    int x = filefield("File to type", "?Name of an existing file\n", CM_REPORTED,
                      "?A single file please\n", CM_ERROR, &s);
    if (x < 0)
        return x;
    snprintf(line, LINBUFSIZ, "%s", s);
    if ((x = cmcfm()) < 0)
        return x;
    if (apcrefused(XXTYP, 'a'))
        return 0;
    const char *cmd = getenv("QX_TYPE");
    if (!cmd || !*cmd)
        cmd = "cat";
    if (buildcmd(cmd, line, 1) < 0)
        return toolong();
    zruncmd(tmpbuf);
    success = 1;
    return 0;
}

static int dowhocmd()
{
    char *s;
    int x = cmtxt("user name", "", &s, xxstring);
    if (x < 0)
        return x;
    if (apcrefused(XXWHO, 'a'))
        return 0;
    const char *cmd = getenv("QX_WHO");
    if (!cmd)
        cmd = "who";
    if (*cmd) {
        if (!*s)
            snprintf(tmpbuf, LINBUFSIZ, "%s", cmd);
        else if (buildcmd(cmd, s, 0) < 0)
            return toolong();
        zruncmd(tmpbuf);
    }
    success = 1;
    return 0;
}

static int doupdatescmd()
{
    char *s;
    int x = cmtxt("topic name", "", &s, xxstring);
    if (x < 0)
        return x;
    if (apcrefused(XXUPD, 'a'))
        return 0;
    char inf[LINBUFSIZ], q1[LINBUFSIZ], q2[LINBUFSIZ];
    snprintf(inf, sizeof inf, "%spalvex.inf", startupdir);
    if (shquote(inf, q1, sizeof q1, 1) < 0 || shquote(s, q2, sizeof q2, 0) < 0)
        return toolong();
    int n = snprintf(tmpbuf, LINBUFSIZ, "start view %s %s", q1, q2);
    if (n < 0 || n >= LINBUFSIZ)
        return toolong();
    zruncmd(tmpbuf);
    success = 1;
    return 0;
}

int doping()
{
    char host[TTNAMLEN] = "";
    if (netconn) {
        snprintf(host, sizeof host, "%s", ttname);
        char *colon = strchr(host, ':');
        if (colon)
            *colon = '\0';
    }
    char *s;
    int x = cmtxt("IP host name or number", host, &s, xxstring);
    if (x < 0)
        return x;
    if (apcrefused(XXPNG, 'a'))
        return 0;
    if (buildcmd("ping", s, 1) < 0)
        return toolong();
    success = zshcmd(tmpbuf);
    concooked();
    return success;
}

static int docmd1(int cx);

int docmd(int cx)
{
    // Macros a guarded host command left behind go before anything runs.
    macpurge();

    switch (cx) {
    case CM_REPORTED:
    case CM_REPARSE:
        return cx;
    case CM_EMPTY:
        return 0;
    case CM_EOF:
        if (showmsgs)
            printf("\r\n");
        doexit(0, exitstatus);
    case CM_NOKEY:
    case CM_ERROR:
        if (cx == CM_NOKEY) {
            size_t n = strlen(cmdbuf);
            if (n < CMDBL)
                strcpy(cmdbuf + n, "\r");
        }
        if (ifcmd[cmdlvl] == 2)
            ifcmd[cmdlvl] = 1;
        cmreset();
        return domacro();
    }
    if (cx < 0)
        return cx;
    if (apcrefused(cx, 'b'))
        return 0;
    if (cx == XXOPE && apcopenrefused())
        return 0;
    return docmd1(cx);
}

static int docmd1(int cx)
{
    char *s;
    int x, y;

    switch (cx) {
    case XXBYE:
    case XXFIN:
        if ((x = cmcfm()) < 0)
            return x;
        sstate = setgen(cx == XXBYE ? 'L' : 'F', "", "", "");
        if (local)
            ttflui();
        return 0;

    case XXCLE:
        return doclearcmd();

    case XXCLO:
        x = cmkey(clstab, sizeof clstab / sizeof clstab[0], "Which log or file to close", "",
                  xxstring);
        if (x == CM_EMPTY) {
            printf("?You must say which file or log\n");
            return CM_REPORTED;
        }
        if (x < 0)
            return x;
        if ((y = cmcfm()) < 0)
            return y;
        success = closelog(x) == 1;
        return 0;

    case XXCON:
        x = cmkey(conntab, 1, "Carriage return to confirm, or option", "", xxstring);
        if (x == CM_EMPTY)
            x = 0;
        else if (x < 0)
            return x;
        else if ((y = cmcfm()) < 0)
            return y;
        success = doconnect(x);
        return 0;

    case XXCPY: return docopy();
    case XXCWD: return dochdir();
    case XXDEF:
    case XXASS:
    case XXASX:
    case XXDFX: return dodef(cx);
    case XXDEL: return dodelete();
    case XXDIR: return dodir();

    case XXDIS:
    case XXENA:
        x = cmkey(enatab, sizeof enatab / sizeof enatab[0],
                  cx == XXENA ? "Server function to enable" : "Server function to disable", "",
                  xxstring);
        if (x == CM_EMPTY) {
            printf("?Name of server function required\n");
            return CM_REPORTED;
        }
        if (x < 0)
            return x;
        if ((y = cmcfm()) < 0)
            return y;
        if (apcrefused(cx, 'a'))
            return 0;
        return doenable(cx, x);

    case XXECH:
        if ((x = cmtxt("Text to be echoed", "", &s, xxstring)) < 0)
            return x;
        stripbraces(s);
        printf("%s\n", s);
        return 1;

    case XXAPC:
        if ((x = cmtxt("Application Program Command text", "", &s, xxstring)) < 0)
            return x;
        stripbraces(s);
        if (apcrefused(cx, 'a'))
            return 0;
        if (snprintf(tmpbuf, LINBUFSIZ, "%c_%s%c\\", 27, s, 27) >= LINBUFSIZ)
            return toolong();
        if (local) {
            success = dooutput(tmpbuf);
            return 0;
        }
        printf("%s", tmpbuf);
        return 1;

    case XXEXI:
    case XXQUI: {
        char dflt[16];
        snprintf(dflt, sizeof dflt, "%d", exitstatus);
        int status;
        if ((x = cmnum("exit status code", dflt, 10, &status, xxstring)) < 0)
            return x;
        if ((x = cmcfm()) < 0)
            return x;
        if (!confirmclose(0)) {
            success = 0;
            return 0;
        }
        doexit(status, -1);
    }

    case XXGET:
        x = cmtxt("Name of remote file(s), or carriage return", "", &s, xxstring);
        if (x == CM_REPARSE || x == CM_ERROR)
            return x;
        if (x < 0)
            s = (char *)"";
        if (apcrefused(cx, 'a'))
            return 0;
        stripbraces(s);
        cmarg = s;
        return doget();

    case XXHLP:
        x = cmkey2(cmdtab, ncmds, "Palvex command", "help", cmdtoks, xxstring);
        if (x == CM_TOKEN) {
            switch (cmtokchk(cmdtoks)) {
            case '!': x = XXSHE; break;
            case '#':
            case ';': x = XXCOM; break;
            case ':': x = XXLBL; break;
            default:
                printf("\n?Invalid - %s\n", cmdbuf);
                return CM_ERROR;
            }
        }
        return dohelp(x);

    case XXINP:
    case XXREI:
    case XXMINP:
        return doinputcmd(cx);

    case XXLOG:
        x = cmkey(logtab, sizeof logtab / sizeof logtab[0], "What to log", "", xxstring);
        if (x == CM_EMPTY) {
            printf("?Type of log required\n");
            return CM_REPORTED;
        }
        if (x < 0)
            return x;
        if (apcrefused(cx, 'a'))
            return 0;
        if ((y = dolog(x)) < 0)
            return y;
        success = y;
        return 0;

    case XXMAI:
    case XXSEN:
    case XXRSEN:
    case XXPSEN:
    case XXMOVE:
        return dosendcmd(cx);

    case XXMSE:
    case XXMMOVE:
        return domsendcmd(cx);

    case XXOUT:
        return dooutputcmd();

    case XXPAU:
    case XXWAI:
    case XXMSL: return dopause(cx);

    case XXPRI: {
        if ((x = filefield("File to print", "?A file specification is required\n", CM_REPORTED,
                           "?Wildcards not allowed\n", CM_REPORTED, &s)) < 0)
            return x;
        snprintf(line, LINBUFSIZ, "%s", s);
        if ((x = cmtxt("Local print command options, or carriage return", "", &s, xxstring)) < 0)
            return x;
        if (apcrefused(cx, 'a'))
            return 0;
        success = zprintfile(s, line) == 0;
        return 0;
    }

    case XXREC:
        return doreceivecmd();

    case XXREM:
        x = cmkey(remtab, nremtab, "Remote Palvex server command", "", xxstring);
        if (x == CM_EMPTY) {
            printf("?You must specify a command for the remote server\n");
            return CM_REPORTED;
        }
        if (x < 0)
            return x;
        return doremote(x);

    case XXREN: return dorename();

    case XXSER:
        if ((x = cmcfm()) < 0)
            return x;
        if (apcrefused(cx, 'a'))
            return 0;
        sndkind = 0;
        sstate = 'x';
        if (local)
            dispflag = 1;
        return 0;

    case XXSET:
        x = cmkey(settab, nsettab, "Parameter", "", xxstring);
        if (x == CM_EMPTY) {
            printf("?You must specify a parameter to set\n");
            return CM_REPORTED;
        }
        if (x < 0)
            return x;
        y = doset(x, 0);
        if (y == CM_EMPTY) {
            printf("?More fields required\n");
            return CM_REPORTED;
        }
        return y;

    case XXSHE:
        if ((x = cmtxt("System command to execute", "", &s, xxstring)) < 0)
            return x;
        if (apcrefused(cx, 'a'))
            return 0;
        success = zshcmd(s);
        concooked();
        return 0;

    case XXSHO:
        x = cmkey(shotab, nshotab, "", "", xxstring);
        if (x < 0)
            return x;
        return doshow(x);

    case XXSPA: return dospacecmd();
    case XXSTA: return dostatistics();

    case XXTAK:
        if (tlevel >= MAXTAKE - 1) {
            printf("?Take files nested too deeply\n");
            return CM_ERROR;
        }
        if ((x = filefield("Palvex command file", "?A file name is required\n", CM_REPORTED,
                           "?Wildcards not allowed in command file name\n", CM_REPORTED, &s))
            < 0)
            return x;
        snprintf(line, LINBUFSIZ, "%s", s);
        if ((x = cmcfm()) < 0)
            return x;
        success = dotake(line);
        return 0;

    case XXTRA:
        if ((x = filefield("File to transmit", "?Name of an existing file\n", CM_REPORTED,
                           "?Only a single file may be transmitted\n", CM_ERROR, &s)) < 0)
            return x;
        snprintf(line, LINBUFSIZ, "%s", s);
        if ((x = cmcfm()) < 0)
            return x;
        if (apcrefused(cx, 'a'))
            return 0;
        success = transmit(line, xmitprompt);
        return 0;

    case XXTYP: return dotypecmd();
    case XXWHO: return dowhocmd();

    case XXDIAL:
    case XXRED: return dodial(cx);

    case XXSCRI:
        if ((x = cmtxt("expect-send expect-send ...", "", &s, xxstring)) < 0)
            return x;
        if (apcrefused(cx, 'a'))
            return 0;
        success = runscript(s);
        return 0;

    case XXCOM:
        if ((x = cmtxt("Text of comment line", "", &s, nullptr)) < 0)
            return x;
        return 0;

    case XXHAN:
        if ((x = cmcfm()) < 0)
            return x;
        x = mdmhup();
        success = x >= 1 ? 1 : tthangup() >= 0;
        return 0;

    case XXXLA: return dotranslatecmd();

    case XXIF:
    case XXWHI:
    case XXXIF: return doif(cx);

    case XXLBL:
        if ((x = cmfld("label", "", &s, xxstring)) == CM_EMPTY) {
            printf("?Label name required\n");
            return CM_REPORTED;
        }
        if (x < 0)
            return x;
        if ((x = cmcfm()) < 0)
            return x;
        return 0;

    case XXGOTO:
    case XXFWD:
        if ((x = cmfld("label", "", &s, xxstring)) == CM_EMPTY) {
            printf("?Label name required\n");
            return CM_REPORTED;
        }
        if (x < 0)
            return x;
        snprintf(gotolabel, sizeof gotolabel, "%s", s);
        if ((x = cmcfm()) < 0)
            return x;
        return dogoto(gotolabel, cx);

    case XXEND:
    case XXSTO: return doendcmd(cx);

    case XXDO: return domacro();

    case XXPWD:
        if ((x = cmcfm()) < 0)
            return x;
        zruncmd("pwd");
        success = 1;
        return 0;

    case XXTES: return dotestcmd();

    case XXASK:
    case XXASKQ:
    case XXREA:
    case XXGOK:
    case XXGETC: return doask(cx);

    case XXINC:
    case XXDEC: return doincr(cx);

    case XXELS: return doelse();

    case XXVER:
        if ((x = cmcfm()) < 0)
            return x;
        printf("%s, for%s\n Numeric: %ld", vertext, " OS/2", vernum);
        printf("\n");
        showhelptext(notice);
        success = 1;
        return 0;

    case XXWRI:
    case XXWRL: return dowritecmd(cx);

    case XXRET: return doreturncmd();
    case XXOPE: return doopen();

    case XXDCL: {
        if ((x = cmfld("Array name", "", &s, nullptr)) == CM_EMPTY) {
            printf("?Array name required\n");
            return CM_REPORTED;
        }
        if (x < 0)
            return x;
        char ref[ATMBL];
        snprintf(ref, sizeof ref, "%s", s);
        if ((x = cmcfm()) < 0)
            return x;
        int letter, n;
        if ((x = arrayref(ref, &letter, &n)) < 0)
            return x;
        if (arraydcl(letter, n) < 0) {
            printf("?Declare failed\n");
            success = 0;
        } else {
            success = 1;
        }
        return 0;
    }

    case XXFOR: return dofor();

    case XXSUS:
        if ((x = cmcfm()) < 0)
            return x;
        printf("Sorry, this version of Palvex cannot be suspended\n");
        return 0;

    case XXERR:
        if ((x = cmcfm()) < 0)
            return x;
        ttflui();
        epktreq = 1;
        sstate = 'a';
        return 0;

    case XXBUG: return dobug();

    case XXGTA:
    case XXPTA:
        debug(F100, "docmd XXGTA", "", 0);
        debug(F101, "docmd cx", "", cx);
        debug(F101, "docmd XXGTA maclvl", "", maclvl);
        x = doxargs(cx);
        debug(F101, "docmd dogta returns", "", x);
        debug(F101, "docmd dogta maclvl", "", maclvl);
        return x;

    case XXTEL: return dotelnetcmd();
    case XXPNG: return doping();

    case XXINT: return showhelptext(introtext);
    case XXNEW: return showhelptext(newstext);
    case XXCHK: return docheck();

    case XXREDIR: {
        if (!local) {
            printf("?SET LINE or SET HOST required first\n");
            return CM_REPORTED;
        }
        if (netconn) {
            printf("?Sorry, REDIRECT doesn't work on network connections\n");
            return CM_REPORTED;
        }
        char help[TTNAMLEN + 96];
        snprintf(help, sizeof help,
                 "Local command to run,\nwith its standard input/output redirected to %s\n",
                 ttname);
        if ((x = cmtxt(help, "", &s, xxstring)) < 0)
            return x;
        if (apcrefused(cx, 'a'))
            return 0;
        success = ttredirect(s);
        return 0;
    }

    case XXREXX: return dorexx();

    case XXEVAL: {
        if ((x = cmtxt("Integer arithmetic expression", "", &s, xxstring)) < 0)
            return x;
        const char *r = evalexpr(s);
        if (!r)
            r = "";
        if (*r)
            printf("%s\n", r);
        snprintf(evalresult, sizeof evalresult, "%s", r);
        success = *r != '\0';
        return 0;
    }

    case XXUPD: return doupdatescmd();

    case XXBEEP:
        x = cmkey(beeptab, sizeof beeptab / sizeof beeptab[0], "which kind of beep",
                  "information", xxstring);
        if (x < 0)
            return x;
        if ((y = cmcfm()) < 0)
            return y;
        ringbell(x);
        return 0;
    }

    debug(F101, "docmd unk arg", "", cx);
    return CM_ERROR;
}
