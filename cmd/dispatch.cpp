// Top-level dispatcher: the command table, one row per command with its
// handler and its class under a host's application program command, and
// docmd, which runs a row.
#include "cmd/dispatch.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "cmd/cmdstack.h"
#include "cmd/commands.h"
#include "cmd/ctlflow.h"
#include "cmd/exit.h"
#include "cmd/log.h"
#include "cmd/macros.h"
#include "cmd/parser.h"
#include "cmd/rexx.h"
#include "cmd/set.h"
#include "cmd/settings.h"
#include "cmd/show.h"
#include "cmd/vars.h"
#include "cmd/xxstring.h"
#include "dial/dial.h"
#include "sys/console.h"

// The top-level commands, in lookup order: "minput" stands before "mget"
// and the "_" entries after "z", and the lookup depends on it.
constexpr kwentry cmdtab[] = {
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
constexpr int ncmds = sizeof cmdtab / sizeof cmdtab[0];
static_assert(sizeof cmdtab / sizeof cmdtab[0] == 144, "the top-level table has 144 keywords");

const char cmdtoks[] = "!#;:<@";

// Handlers of other modules that take no value.
template <int (*F)()> static int noarg(int)
{
    return F();
}

// The commands by value, each with its handler and what it may do. A host's
// application program command runs only the AC_FREE ones.
constexpr cmdrow cmdrows[] = {
    {XXBYE, dobyecmd, AC_FREE},            {XXCLE, doclearcmd, AC_FREE},
    {XXCLO, doclosecmd, AC_FREE},          {XXCON, doconnectcmd, AC_FREE},
    {XXCPY, noarg<docopy>, AC_FILES},      {XXCWD, noarg<dochdir>, AC_FILES},
    {XXDEF, dodef, AC_FREE},               {XXDEL, noarg<dodelete>, AC_FILES},
    {XXDIR, noarg<dodir>, AC_SHELL},       {XXDIS, doenablecmd, AC_FILES},
    {XXECH, doechocmd, AC_FREE},           {XXEXI, doexitcmd, AC_FREE},
    {XXFIN, dobyecmd, AC_FREE},            {XXGET, dogetcmd, AC_FILES},
    {XXHLP, dohelpcmd, AC_FREE},           {XXINP, doinputcmd, AC_FREE},
    {XXLOG, dologcmd, AC_FILES},           {XXMAI, dosendcmd, AC_FILES},
    {XXOUT, dooutputcmd, AC_LINE},         {XXPAU, dopause, AC_FREE},
    {XXPRI, doprintcmd, AC_SHELL},         {XXQUI, doexitcmd, AC_FREE},
    {XXREC, doreceivecmd, AC_FILES},       {XXREM, doremotecmd, AC_FREE},
    {XXREN, noarg<dorename>, AC_FILES},    {XXSEN, dosendcmd, AC_FILES},
    {XXSER, doservercmd, AC_FILES},        {XXSET, dosetcmd, AC_SET},
    {XXSHE, doruncmd, AC_SHELL},           {XXSHO, doshowcmd, AC_FREE},
    {XXSPA, dospacecmd, AC_FREE},          {XXSTA, noarg<dostatistics>, AC_FREE},
    {XXTAK, dotakecmd, AC_FILES},          {XXTRA, dotransmitcmd, AC_LINE},
    {XXTYP, dotypecmd, AC_SHELL},          {XXWHO, dowhocmd, AC_SHELL},
    {XXDIAL, dodial, AC_LINE},             {XXSCRI, doscriptcmd, AC_LINE},
    {XXCOM, docommentcmd, AC_FREE},        {XXHAN, dohangupcmd, AC_LINE},
    {XXXLA, dotranslatecmd, AC_FILES},     {XXIF, doif, AC_FREE},
    {XXLBL, dolabelcmd, AC_FREE},          {XXGOTO, dogotocmd, AC_FREE},
    {XXEND, doendcmd, AC_FREE},            {XXSTO, doendcmd, AC_FREE},
    {XXDO, dodocmd, AC_FREE},              {XXPWD, dopwdcmd, AC_FREE},
    {XXTES, dotestcmd, AC_FREE},           {XXASK, doask, AC_FREE},
    {XXASKQ, doask, AC_FREE},              {XXASS, dodef, AC_FREE},
    {XXREI, doinputcmd, AC_FREE},          {XXINC, doincr, AC_FREE},
    {XXDEC, doincr, AC_FREE},              {XXELS, noarg<doelse>, AC_FREE},
    {XXWAI, dopause, AC_FREE},             {XXVER, doversioncmd, AC_FREE},
    {XXENA, doenablecmd, AC_FILES},        {XXWRI, dowritecmd, AC_WRITE},
    {XXRET, doreturncmd, AC_FREE},         {XXOPE, noarg<doopen>, AC_OPEN},
    {XXREA, doask, AC_FREE},               {XXDCL, dodeclarecmd, AC_FREE},
    {XXFOR, noarg<dofor>, AC_FREE},        {XXWHI, doif, AC_FREE},
    {XXXIF, doif, AC_FREE},                {XXSUS, dosuspendcmd, AC_FREE},
    {XXERR, doepacketcmd, AC_FREE},        {XXMSE, domsendcmd, AC_FILES},
    {XXBUG, noarg<dobug>, AC_FREE},        {XXRED, dodial, AC_LINE},
    {XXGTA, doxargscmd, AC_FREE},          {XXPTA, doxargscmd, AC_FREE},
    {XXGOK, doask, AC_FREE},               {XXTEL, dotelnetcmd, AC_LINE},
    {XXASX, dodef, AC_FREE},               {XXDFX, dodef, AC_FREE},
    {XXPNG, noarg<doping>, AC_SHELL},      {XXINT, dohelptextcmd, AC_FREE},
    {XXCHK, noarg<docheck>, AC_FREE},      {XXMSL, dopause, AC_FREE},
    {XXNEW, dohelptextcmd, AC_FREE},       {XXAPC, doapccmd, AC_LINE},
    {XXREDIR, doredirectcmd, AC_SHELL},    {XXWRL, dowritecmd, AC_WRITE},
    {XXREXX, noarg<dorexx>, AC_SHELL},     {XXMINP, doinputcmd, AC_FREE},
    {XXRSEN, dosendcmd, AC_FILES},         {XXPSEN, dosendcmd, AC_FILES},
    {XXGETC, doask, AC_FREE},              {XXEVAL, doevaluatecmd, AC_FREE},
    {XXFWD, dogotocmd, AC_FREE},           {XXUPD, doupdatescmd, AC_FREE},
    {XXBEEP, dobeepcmd, AC_FREE},          {XXMOVE, dosendcmd, AC_FILES},
    {XXMMOVE, domsendcmd, AC_FILES},
};
constexpr int ncmdrows = sizeof cmdrows / sizeof cmdrows[0];

enum { NCMDVALUES = XXMMOVE + 1 };

// Where each command value's row is, -1 for the unused values.
struct rowindex {
    int at[NCMDVALUES];
};

static constexpr rowindex makeindex()
{
    rowindex r{};
    for (int &a : r.at)
        a = -1;
    for (int i = 0; i < ncmdrows; i++)
        if (cmdrows[i].cx >= 0 && cmdrows[i].cx < NCMDVALUES)
            r.at[cmdrows[i].cx] = i;
    return r;
}
static constexpr rowindex cmdindex = makeindex();

// A command added to the keyword table without a row, a row without a
// keyword, rows out of the order of values, or a row without a handler or
// class stops the build.
static constexpr bool rowsarewhole()
{
    for (int i = 0; i < ncmdrows; i++) {
        const cmdrow &r = cmdrows[i];
        if (r.cx < 0 || r.cx >= NCMDVALUES || cmdindex.at[r.cx] != i || !r.run)
            return false;
        if (i > 0 && cmdrows[i - 1].cx >= r.cx)
            return false;
        if (r.apc < AC_FREE || r.apc > AC_SET)
            return false;
        bool named = false;
        for (const kwentry &k : cmdtab)
            named = named || k.value == r.cx;
        if (!named)
            return false;
    }
    for (const kwentry &k : cmdtab)
        if (k.value < 0 || k.value >= NCMDVALUES || cmdindex.at[k.value] < 0)
            return false;
    return true;
}
static_assert(rowsarewhole(), "every command has one row, with a handler and an APC class");

const cmdrow *cmdrowof(int cx)
{
    if (cx < 0 || cx >= NCMDVALUES || cmdindex.at[cx] < 0)
        return nullptr;
    return &cmdrows[cmdindex.at[cx]];
}

const char *cmdword(int cx)
{
    for (const kwentry &k : cmdtab)
        if (k.value == cx && !(k.flags & KW_HIDDEN))
            return k.keyword;
    for (const kwentry &k : cmdtab)
        if (k.value == cx)
            return k.keyword;
    return "";
}

int notbuilt(const char *what)
{
    char *s;
    int x = cmtxt("", "", &s, nullptr);
    if (x == CM_REPARSE)
        return x;
    printf("?Sorry, ");
    for (const char *p = what; *p; p++)
        putchar(toupper((unsigned char)*p));
    printf(" is not available yet\n");
    success = 0;
    return CM_REPORTED;
}

// Fields with the command's own messages for what is missing.
int needkey(const kwentry *tab, int n, const char *help, const char *empty)
{
    int x = cmkey(tab, n, help, "", xxstring);
    if (x == CM_EMPTY) {
        printf("%s", empty);
        return CM_REPORTED;
    }
    return x;
}

int bracedtext(const char *help, char **s)
{
    int x = cmtxt(help, "", s, xxstring);
    if (x >= 0)
        stripbraces(*s);
    return x;
}

int needfield(const char *help, const char *empty, char **s, cmevalfn f)
{
    int x = cmfld(help, "", s, f);
    if (x == CM_EMPTY) {
        printf("%s", empty);
        return CM_REPORTED;
    }
    return x;
}

int filefield(const char *help, const char *empty, int emptyrc, const char *wildmsg, int wildrc,
              char **s)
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

int apcguard()
{
    return apc_running && apc_setting != 2;
}

// The first word after the command keyword, taken from the command text and
// evaluated as the command would evaluate it; "" when there is none.
static void apcfirstword(char *val, int size)
{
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
    char *vp = val;
    int room = size;
    if (n == 0 || xxstring(word, &vp, &room) < 0)
        val[0] = '\0';
}

// Whether the word is an abbreviation of one of the keywords.
static int abbrevof(const char *w, const char *const *keywords)
{
    size_t l = strlen(w);
    for (; l > 0 && *keywords; keywords++)
        if (l <= strlen(*keywords) && xxstrcmp(w, *keywords, (int)l) == 0)
            return 1;
    return 0;
}

// The SET items that name a file the program then writes, or another line.
static int setrefused(char *word)
{
    static const char *const items[] = {"debug", "printer", "line", "port", "host"};
    int v = kwlookup(settab, word, nsettab, nullptr);
    for (const char *item : items)
        if (v >= 0 && v == kwexact(settab, item, nsettab))
            return 1;
    return 0;
}

// Under the guard OPEN may only open a file for reading, WRITE only write
// to the screen or the error output, and SET not name a file to write or
// another line: the first word must say so.
static int apcwordrefused(const cmdrow &r)
{
    static const char *const readonly[] = {"read", nullptr};
    static const char *const shown[] = {"screen", "error", "sys$output", nullptr};
    char val[ATMBL];
    apcfirstword(val, sizeof val);
    if (r.apc == AC_SET ? !setrefused(val) : abbrevof(val, r.apc == AC_OPEN ? readonly : shown))
        return 0;
    debug(F110, "docmd APC first word", val, 0);
    return 1;
}

// Under the guard a refused command's fields are read but never evaluated:
// none of the host's text runs, as a command or inside one.
static int apcrefused(const cmdrow &r)
{
    if (r.apc == AC_FREE || !apcguard())
        return 0;
    if ((r.apc == AC_OPEN || r.apc == AC_WRITE || r.apc == AC_SET) && !apcwordrefused(r))
        return 0;
    debug(F101, "docmd refused under APC", "", r.cx);
    char *s;
    cmtxt("", "", &s, nullptr);
    success = 0;
    return 1;
}

static int docmd1(int cx);

// A command that failed leaves the rest of its line unread; unless someone
// is typing it, that rest is read here unevaluated, so that none of it runs
// as the next command of the file, macro or stream.
int docmd(int cx)
{
    int r = docmd1(cx);
    if ((r == CM_ERROR || r == CM_REPORTED) && !(conkbd && cmdlvl == 0)) {
        char *s;
        cmtxt("", "", &s, nullptr);
    }
    return r;
}

static int docmd1(int cx)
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
    const cmdrow *r = cmdrowof(cx);
    if (!r) {
        debug(F101, "docmd unk arg", "", cx);
        return CM_ERROR;
    }
    if (apcrefused(*r))
        return 0;
    return r->run(cx);
}
