// Transfer commands: each parses its fields and leaves a start state for the
// protocol, which the caller of the command loop runs.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cmd/cmdini.h"
#include "cmd/cmdstack.h"
#include "cmd/commands.h"
#include "cmd/dispatch.h"
#include "cmd/log.h"
#include "cmd/parser.h"
#include "cmd/remote.h"
#include "cmd/settings.h"
#include "cmd/vars.h"
#include "cmd/xxstring.h"
#include "sys/files/files.h"
#include "sys/line.h"

// Turns the transfer commands into requests held in shared globals. The handlers that start a
// transfer themselves parse to the end of the line before they set sstate, so a bad or reparsed
// line starts nothing. The names travel in cmarg, cmarg2 or sendlist, which often point into the
// shared buffer line, and sndkind tells the kinds of send apart. GET, REMOTE and ENABLE pass their
// parsed field on to another function instead. Receiving into a directory changes the current one,
// and rcvdirrestore must be called later to go back.
#define MSFILES 100        // MSEND names
#define MAILADDRLEN 94     // MAIL address

// The extra place holds the closing null when all 100 names are given. The entries point into
// line, so the list is good only until line is written again.
static char *msfiles[MSFILES + 1];
static char *rcvsavedir = nullptr;     // where RECEIVE into a directory came from

int dobyecmd(int cx)
{
    int x = cmcfm();
    if (x < 0)
        return x;
    sstate = setgen(cx == XXBYE ? 'L' : 'F', "", "", "");
    if (local)
        ttflui();
    return 0;
}

int dogetcmd(int)
{
    char *s;
    int x = cmtxt("Name of remote file(s), or carriage return", "", &s, xxstring);
    if (x == CM_REPARSE || x == CM_ERROR)
        return x;
    // Any other negative result, such as an empty line, counts as no name given and goes on with
    // an empty one.
    if (x < 0)
        s = (char *)"";
    // Edits in place: "{my file}" becomes "my file". The empty literal is not written to, because
    // texts under two characters return at once.
    stripbraces(s);
    cmarg = s;
    return doget();
}

int dosendcmd(int cx)
{
    char *s;
    int wild = 0, x;
    if (cx == XXRSEN && binary != 1) {
        printf("?Sorry, FILE TYPE must be BINARY or IMAGE\n");
        return CM_REPORTED;
    }
    // Tested before any field is read, so the command is refused without looking at the file name.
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
    // No list: a single file specification is marked by -1, where domsendcmd counts its names in
    // nfils.
    nfils = -1;
    // s is used again for the next field, so the name is kept in line, and cmarg points there.
    snprintf(line, LINBUFSIZ, "%s", s);
    memset(fspec, 0, FSPECLEN);
    snprintf(fspec, FSPECLEN, "%s", s);
    int start = 0;
    if (cx == XXPSEN) {
        // A starting position belongs to one file, so a group is refused before the number is
        // read.
        if (wild) {
            printf("?Sorry, wildcards not permitted in this command\n");
            return CM_REPORTED;
        }
        if ((x = cmnum("starting position (byte number)", "", 10, &start, xxstring)) < 0)
            return x;
    }
    if (cx != XXMAI) {
        // Several files cannot share one new name: a wildcard takes only the confirmation and
        // leaves cmarg2 empty.
        if (wild) {
            if ((x = cmcfm()) < 0)
                return x;
        } else {
            if ((x = cmtxt("Name to send it with", "", &s, xxstring)) < 0)
                return x;
            cmarg2 = s;
        }
        cmarg = line;
        debug(F101, "Send: wild", "", wild);
        debug(F110, "Sending:", cmarg, 0);
        debug(F110, " as:", cmarg2, 0);
    } else {
        if (!(atcapr && attr_disp_out)) {
            printf("?Disposition Attribute is Off\n");
            return CM_REPORTED;
        }
        // Cleared first, so that a failed parse does not leave the address of an earlier MAIL
        // behind.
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
        snprintf(dispparm, DISPPARMLEN, "%s", s);
        cmarg = line;
        sndmail = 1;
        debug(F101, "Mail: wild", "", wild);
        debug(F110, "Mailing:", cmarg, 0);
        debug(F110, "Mail to:", dispparm, 0);
    }
    // Set for each kind of send, so the offset of an earlier PSEND does not carry over.
    sendstart = cx == XXPSEN ? start : 0;
    if (cx == XXMOVE)
        movefiles = 1;
    sstate = 's';
    sndkind = cx == XXRSEN ? 2 : cx == XXPSEN ? 3 : 0;
    if (local)
        dispflag = 1;
    return 0;
}

// Packs the names one after another into line, each with its NUL. For "a.txt b.c" the first takes
// bytes 0 to 5, the second starts at 6, and used ends at 10. The loop runs until cmifi returns a
// negative result, of which CM_EMPTY is the normal end of the list.
int domsendcmd(int cx)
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
        // The first name discards the specification of the previous command.
        if (nfils == 0)
            fspec[0] = '\0';
        size_t fl = strlen(fspec);
        // len stands for the name and its space, so the strict comparison leaves a byte for the
        // NUL. A name that does not fit is left out of fspec but stays in the list.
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
    // "d:" passes, "d:\x" does not. The tests run left to right and stop at the NUL, so short text
    // is not read past its end.
    return isalpha((unsigned char)s[0]) && s[1] == ':' && s[2] == '\0';
}

int doreceivecmd(int)
{
    char *s;
    static const char rcvhelp[] =
        "\nName under which to store the (first) incoming file, or:\n"
        " name of directory in which to store all the file(s), or:\n"
        " confirm the command now to store the files in the current\n"
        " directory under their own names.";
    int x = cmofi(rcvhelp, "", &s, xxstring);
    // An empty field is valid here: line and then cmarg2 become empty, which keeps the incoming
    // names.
    if (x == CM_EMPTY) {
        s = (char *)"";
        x = 0;
    }
    if (x < 0)
        return x;
    snprintf(line, LINBUFSIZ, "%s", s);
    // A result of 2 from cmofi is treated as a directory, and so is a bare drive such as "d:".
    int isdir = x == 2 || isdrive(line);
    if ((x = cmcfm()) < 0)
        return x;
    if (isdir) {
        // Entered only after the confirmation, so a cancelled command does not change the current
        // directory.
        if ((x = rcvdirenter(line)) < 0)
            return x;
        cmarg2 = "";
    } else {
        cmarg2 = line;
    }
    sstate = 'v';
    if (local)
        dispflag = 1;
    return 0;
}

// Copies the current directory before leaving it. If dir cannot be entered, the copy is freed and
// rcvsavedir stays as it was.
int rcvdirenter(const char *dir)
{
    const char *cwd = zgtdir();
    char *saved = cwd ? strdup(cwd) : nullptr;
    if (!saved) {
        printf("?Can't get current directory\n");
        return CM_REPORTED;
    }
    if (!zchdir(dir)) {
        free(saved);
        printf("?Can't access %s\n", dir);
        return CM_REPORTED;
    }
    // A second reception before the restore keeps the first directory.
    if (rcvsavedir)
        free(saved);
    else
        rcvsavedir = saved;
    return 0;
}

// Returns 1 if a directory was waiting to be restored and 0 if not. Clearing the pointer makes a
// repeated call do nothing.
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

int doservercmd(int)
{
    int x = cmcfm();
    if (x < 0)
        return x;
    // Clears the kind that an earlier send left.
    sndkind = 0;
    sstate = 'x';
    if (local)
        dispflag = 1;
    return 0;
}

int doremotecmd(int)
{
    int x = needkey(remtab, nremtab, "Remote Palvex server command",
                    "?You must specify a command for the remote server\n");
    if (x < 0)
        return x;
    return doremote(x);
}

// Synonyms share a number: as, asg and assign give 16, cd and cwd give 1. The entries are in
// alphabetical order.
static const kwentry enatab[] = {
    {"all", 0, 0},     {"as", 16, 3},         {"asg", 16, 1},       {"assign", 16, 0},
    {"bye", 14, 0},    {"cd", 1, 0},          {"copy", 17, 0},      {"cwd", 1, 1},
    {"delete", 13, 0}, {"directory", 2, 0},   {"finish", 3, 0},     {"get", 4, 0},
    {"host", 5, 0},    {"query", 15, 0},      {"rename", 18, 0},    {"send", 8, 0},
    {"set", 9, 0},     {"space", 10, 0},      {"type", 11, 0},      {"who", 12, 0},
};

// Serves both ENABLE and DISABLE: cx picks the help text here and tells doenable which of the two
// was given.
int doenablecmd(int cx)
{
    int x = needkey(enatab, sizeof enatab / sizeof enatab[0],
                    cx == XXENA ? "Server function to enable" : "Server function to disable",
                    "?Name of server function required\n");
    if (x < 0)
        return x;
    int y = cmcfm();
    if (y < 0)
        return y;
    return doenable(cx, x);
}

int doepacketcmd(int)
{
    int x = cmcfm();
    if (x < 0)
        return x;
    // Done whether or not local is set, unlike in the other commands here.
    ttflui();
    epktreq = 1;
    sstate = 'a';
    return 0;
}
