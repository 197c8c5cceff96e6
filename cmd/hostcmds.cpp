// Commands that run another program: the command processor for RUN and
// REDIRECT, the host commands the system names for the rest. Their success
// is the program's exit status.
#include <cstdio>
#include <cstring>

#include "cmd/cmdini.h"
#include "cmd/commands.h"
#include "cmd/dispatch.h"
#include "cmd/parser.h"
#include "cmd/settings.h"
#include "cmd/xxstring.h"
#include "sys/console.h"
#include "sys/syscmd.h"

// success from a host command's result; a start that failed was reported.
static int hostresult(int r)
{
    success = r == 0;
    // A program that ran and failed still returns 0: exit status 2, say, clears success but is no
    // command error.
    return r == ZH_NOSTART ? CM_REPORTED : 0;
}

int doruncmd(int)
{
    char *s;
    int x = cmtxt("System command to execute", "", &s, xxstring);
    if (x < 0)
        return x;
    success = zshcmd(s);
    concooked();
    return 0;
}

int dotypecmd(int)
{
    char *s;
    int x = filefield("File to type", "?Name of an existing file\n", CM_REPORTED,
                      "?A single file please\n", CM_ERROR, &s);
    if (x < 0)
        return x;
    // The name is copied before the parser is called again to confirm the end of the command.
    snprintf(line, LINBUFSIZ, "%s", s);
    if ((x = cmcfm()) < 0)
        return x;
    const char *args[] = {line, nullptr};
    return hostresult(zhostcmd(HC_TYPE, args, nullptr));
}

int dowhocmd(int)
{
    char *s;
    int x = cmtxt("user name", "", &s, xxstring);
    if (x < 0)
        return x;
    // A null pointer ends the argument list, so an empty user name gives an empty list.
    const char *args[] = {*s ? s : nullptr, nullptr};
    int r = zhostcmd(HC_WHO, args, nullptr);
    // Tested before hostresult, which counts only a result of 0 as success.
    if (r == ZH_NONE) {
        success = 1;
        return 0;
    }
    return hostresult(r);
}

int dopwdcmd(int)
{
    int x = cmcfm();
    if (x < 0)
        return x;
    return hostresult(zhostcmd(HC_PWD, nullptr, nullptr));
}

int doprintcmd(int)
{
    char *s;
    int x = filefield("File to print", "?A file specification is required\n", CM_REPORTED,
                      "?Wildcards not allowed\n", CM_REPORTED, &s);
    if (x < 0)
        return x;
    // s is about to be reused for the print options, so the file name moves to line first.
    snprintf(line, LINBUFSIZ, "%s", s);
    if ((x = cmtxt("Local print command options, or carriage return", "", &s, xxstring)) < 0)
        return x;
    success = zprintfile(s, line) == 0;
    return 0;
}

int doping()
{
    char host[TTNAMLEN] = "";
    if (netconn) {
        snprintf(host, sizeof host, "%s", ttname);
        // The default host is the open connection's name without its service: "myhost:23" becomes
        // "myhost".
        char *colon = strchr(host, ':');
        if (colon)
            *colon = '\0';
    }
    char *s;
    int x = cmtxt("IP host name or number", host, &s, xxstring);
    if (x < 0)
        return x;
    const char *args[] = {*s ? s : nullptr, nullptr};
    success = zhostcmd(HC_PING, args, nullptr) == 0;
    concooked();
    // Returns success itself, 1 or 0, where the other commands here return 0 once the program has
    // run.
    return success;
}

int doredirectcmd(int)
{
    if (!local) {
        printf("?SET LINE or SET HOST required first\n");
        return CM_REPORTED;
    }
    if (netconn) {
        printf("?Sorry, REDIRECT doesn't work on network connections\n");
        return CM_REPORTED;
    }
    // The fixed words take 68 characters and the end mark one, so 96 beyond the name's room is
    // enough.
    char help[TTNAMLEN + 96];
    snprintf(help, sizeof help,
             "Local command to run,\nwith its standard input/output redirected to %s\n", ttname);
    char *s;
    int x = cmtxt(help, "", &s, xxstring);
    if (x < 0)
        return x;
    success = ttredirect(s);
    return 0;
}

// The updates were a document for the OS/2 viewer, which is not here.
int doupdatescmd(int)
{
    char *s;
    // The topic is read first, so a parse error or an unfinished command returns before the
    // message.
    int x = cmtxt("topic name", "", &s, xxstring);
    if (x < 0)
        return x;
    printf("?Sorry, UPDATES is not available on this system\n");
    success = 0;
    return CM_REPORTED;
}
