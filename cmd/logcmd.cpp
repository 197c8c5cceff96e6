// The LOG and CLOSE commands and the log openers.
#include "cmd/logcmd.h"

#include <cstdio>
#include <cstring>

#include "cmd/cmdini.h"
#include "cmd/log.h"
#include "cmd/parser.h"
#include "cmd/xxstring.h"
#include "cmd/cmdline.h"
#include "sys/console.h"
#include "sys/files/files.h"

// Opens and closes the four logs, each described by one table row, and carries out the LOG
// command. dolog parses a whole command first and then calls the opener for that log; every opener
// goes through openlog, which closes what was open under the file number and keeps the new name.
// The debug and transaction openers set their flags themselves and write a header, while for the
// other two the caller sets the flag.
int pktlogon = 0;
int seslogon = 0;
char debuglogname[LOGNAMLEN];
char pktlogname[LOGNAMLEN];
char seslogname[LOGNAMLEN];
char tralogname[LOGNAMLEN];

struct logdesc {
    int fn;                 // file number
    int *flag;
    char *name;             // kept name
    const char *dflt;
    const char *help;
    const char *notopen;    // CLOSE when it is not open
};

// Indexed by designator, so the rows must keep the order LOGD_DEBUG, LOGD_PACKET, LOGD_SESSION,
// LOGD_TRANS, which are 0 to 3.
static const logdesc logs[4] = {
    {ZDEBUGFN, &debuglogon, debuglogname, "debug.log", "Name of debugging log file",
     "?Debugging log wasn't open\n"},
    {ZPLOGFN, &pktlogon, pktlogname, "packet.log", "Name of packet log file",
     "?Packet log wasn't open\n"},
    {ZSLOGFN, &seslogon, seslogname, "session.log", "Name of session log file",
     "?Session log wasn't open\n"},
    {ZTLOGFN, &tralogon, tralogname, "transact.log", "Name of transaction log file",
     "?Transaction log wasn't open\n"},
};

static kwentry disptab[] = {
    {"append", 1, 0},
    {"new", 0, 0},
};

// The steps the four openers share; 1 when the file opened.
static int openlog(const logdesc &lg, const char *name, int append)
{
    // The old file is closed before the new name is checked, so a refused or failed open leaves
    // this log closed and its kept name empty.
    zclosefn(lg.fn);
    // a name the kept name cannot hold is refused, never cut
    if (!name || !*name || strlen(name) >= LOGNAMLEN) {
        lg.name[0] = '\0';
        return 0;
    }
    fcb app{};
    app.disp = 1;
    if (zopeno(lg.fn, name, 0, append ? &app : nullptr) == 0) {
        lg.name[0] = '\0';
        return 0;
    }
    snprintf(lg.name, LOGNAMLEN, "%s", name);
    return 1;
}

// Drops tlog's result to fit the void function pointer of openheaded; tlog clears tralogon itself
// when a write fails.
static void tlogrec(int code, const char *s1, const char *s2, int64_t n)
{
    tlog(code, s1, s2, n);
}

// Opens the debug or transaction log and writes its three header records.
static int openheaded(int designator, const char *name, int append, const char *title,
                      void (*rec)(int, const char *, const char *, int64_t))
{
    const logdesc &lg = logs[designator];
    *lg.flag = openlog(lg, name, append);
    if (!*lg.flag)
        return 0;
    char *tp = nullptr;
    // The flag has to be set by now, because debug() and tlog() discard records while it is 0.
    rec(F110, title, vertext, 0);
    rec(F100, " OS/2", "", 0);
    rec(F100, os2_timetext(&tp), "", 0);
    return 1;
}

int opendebuglog(const char *name, int append)
{
    return openheaded(LOGD_DEBUG, name, append, "Debug Log ", debug);
}

int openpktlog(const char *name, int append)
{
    return openlog(logs[LOGD_PACKET], name, append);
}

int openseslog(const char *name, int append)
{
    return openlog(logs[LOGD_SESSION], name, append);
}

int opentlog(const char *name, int append)
{
    return openheaded(LOGD_TRANS, name, append, "Transaction Log:", tlogrec);
}

int dolog(int designator)
{
    if (designator < 0 || designator > 3) {
        printf("\n?Unknown log designator - %d\n", designator);
        return CM_ERROR;
    }
    const logdesc &lg = logs[designator];
    char *s;
    int x = cmofi(lg.help, lg.dflt, &s, xxstring);
    if (x < 0)
        return x;
    if (x == 2) {
        printf("?Sorry, %s is a directory name\n", s);
        return CM_REPORTED;
    }
    size_t n = strlen(s);
    // The length excludes the terminator, so a name exactly as long as either limit is refused;
    // the copy below moves n + 1 bytes.
    if (n >= LOGNAMLEN || n >= LINBUFSIZ) {
        printf("?Log file name too long - %s\n", s);
        return CM_REPORTED;
    }
    memcpy(line, s, n + 1);
    int disp = cmkey(disptab, 2, "Disposition", "new", xxstring);
    if (disp < 0)
        return disp;
    // Nothing has been opened or closed up to here, so a parse error leaves the current log as it
    // was.
    if ((x = cmcfm()) < 0)
        return x;

    int r;
    switch (designator) {
    case LOGD_DEBUG: r = opendebuglog(line, disp); break;
    case LOGD_PACKET: r = openpktlog(line, disp); break;
    case LOGD_SESSION: r = openseslog(line, disp); break;
    default: r = opentlog(line, disp); break;
    }
    *lg.flag = r;
    return r;
}

int closelog(int designator)
{
    if (designator >= 0 && designator <= 3) {
        const logdesc &lg = logs[designator];
        if (!*lg.flag) {
            printf("%s", lg.notopen);
            return 0;
        }
        // Flag and name go first, so a failed close still leaves it closed.
        lg.name[0] = '\0';
        *lg.flag = 0;
        return zclosefn(lg.fn);
    }
    // These two have no flag or kept name here, so the file layer is asked whether they are open;
    // not being open counts as success. Designator 4 falls through to the message.
    if (designator == LOGD_READ || designator == LOGD_WRITE) {
        int fn = designator == LOGD_READ ? ZREADFN : ZWRITEFN;
        if (zisopen(fn) == 1)
            return zclosefn(fn);
        return 1;
    }
    printf("\n?Unexpected log designator - %d\n", designator);
    return 0;
}
