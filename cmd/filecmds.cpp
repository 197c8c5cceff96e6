// File and log commands: LOG, CLOSE, WRITE, TAKE, TRANSLATE and SPACE.
#include <cstdio>
#include <cstring>

#include "charset/charset.h"
#include "cmd/cmdini.h"
#include "cmd/cmdstack.h"
#include "cmd/commands.h"
#include "cmd/dispatch.h"
#include "cmd/logcmd.h"
#include "cmd/parser.h"
#include "cmd/settings.h"
#include "cmd/vars.h"
#include "cmd/xlate.h"
#include "cmd/xxstring.h"
#include "sys/files/files.h"

// These routines parse their own operands, act on them and leave the outcome in success. A
// negative parse result goes straight back to the caller, so a reparse or a bad field ends the
// command before it acts; 0 means the command ran, with success telling how it went. File names
// handed back by the parser can lie in buffers that the next field overwrites, so TAKE and
// TRANSLATE copy theirs before reading on.
#define XLATENAMLEN 149    // TRANSLATE output name

static const kwentry logtab[] = {
    {"debugging", LOGD_DEBUG, 0}, {"packets", LOGD_PACKET, 0},
    {"session", LOGD_SESSION, 0}, {"transactions", LOGD_TRANS, 0},
};

// dolog takes over once the type is known. Its negative result is passed back like a parse result
// and leaves success alone; any other result becomes success.
int dologcmd(int)
{
    int x = needkey(logtab, sizeof logtab / sizeof logtab[0], "What to log",
                    "?Type of log required\n");
    if (x < 0)
        return x;
    int y = dolog(x);
    if (y < 0)
        return y;
    success = y;
    return 0;
}

// append-file and write-file are two names for LOGD_WRITE, so either one closes the same file.
static const kwentry clstab[] = {
    {"append-file", LOGD_WRITE, 1},  {"debug-log", LOGD_DEBUG, 0},
    {"packet-log", LOGD_PACKET, 0},  {"read-file", LOGD_READ, 0},
    {"session-log", LOGD_SESSION, 0}, {"transaction-log", LOGD_TRANS, 0},
    {"write-file", LOGD_WRITE, 0},
};

int doclosecmd(int)
{
    int x = needkey(clstab, sizeof clstab / sizeof clstab[0], "Which log or file to close",
                    "?You must say which file or log\n");
    if (x < 0)
        return x;
    // The line is confirmed before anything is closed: if cmcfm fails or asks for a reparse, the
    // log is still open.
    int y = cmcfm();
    if (y < 0)
        return y;
    success = closelog(x) == 1;
    return 0;
}

// cmkey returns these in the same int as its negative error codes, so none of them may be
// negative.
enum { WR_DEBUG = 0, WR_PACKET = 1, WR_SESSION = 2, WR_TRANS = 3, WR_SCREEN = 4,
       WR_FILE = 6, WR_ERROR = 7 };

static const kwentry writab[] = {
    {"append-file", WR_FILE, 1}, {"debug-log", WR_DEBUG, 0},  {"error", WR_ERROR, 0},
    {"file", WR_FILE, 0},        {"packet-log", WR_PACKET, 0}, {"screen", WR_SCREEN, 0},
    {"session-log", WR_SESSION, 0}, {"sys$output", WR_SCREEN, 1},
    {"transaction-log", WR_TRANS, 0},
};

// cx matters only for files and logs, where XXWRI uses zputstr and any other command zputline.
// Screen and error output ignore it.
int dowritecmd(int cx)
{
    int y = cmkey(writab, sizeof writab / sizeof writab[0], "to file or log", "", xxstring);
    if (y == CM_EMPTY) {
        printf("?Write to what?\n");
        return CM_EMPTY;
    }
    if (y < 0)
        return y;
    char *s;
    int x = bracedtext("text", &s);
    if (x < 0)
        return x;
    if (y == WR_SCREEN || y == WR_ERROR) {
        FILE *f = y == WR_SCREEN ? stdout : stderr;
        fprintf(f, "%s", s);
        // A line end is added only at command level 0; at other levels the text goes out exactly
        // as given.
        if (cmdlvl == 0)
            fprintf(f, "\n");
        fflush(f);
        success = 1;
        return 0;
    }
    // ZWRITEFN is the fallback of this chain, so a new WR_ value without its own arm would write
    // to the write file.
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

int dotakecmd(int)
{
    // Tested before the name is read, so at the limit no operand is parsed at all.
    if (tlevel >= MAXTAKE - 1) {
        printf("?Take files nested too deeply\n");
        return CM_ERROR;
    }
    char *s;
    int x = filefield("Palvex command file", "?A file name is required\n", CM_REPORTED,
                      "?Wildcards not allowed in command file name\n", CM_REPORTED, &s);
    if (x < 0)
        return x;
    snprintf(line, LINBUFSIZ, "%s", s);
    if ((x = cmcfm()) < 0)
        return x;
    success = dotake(line);
    return 0;
}

int dotranslatecmd(int)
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
    // cmofi answers 2 for a directory. That is not negative, so the test above lets it through.
    if (x == 2) {
        printf("?Directory name not allowed\n");
        return CM_REPORTED;
    }
    // 149 characters and the closing null just fill out, so the copy below cannot shorten a name
    // into that of another file.
    if (strlen(s) > XLATENAMLEN) {
        printf("?Output file name too long - %s\n", s);
        return CM_REPORTED;
    }
    char out[XLATENAMLEN + 1];
    snprintf(out, sizeof out, "%s", s);
    if ((x = cmcfm()) < 0)
        return x;
    success = xlatefile(line, out, from, to);
    return 0;
}

// There are no drive letters here: SPACE tells the free space where files
// are written, and refuses a drive rather than report a made-up one.
int dospacecmd(int)
{
    char *s;
    int x = cmtxt("Press Enter for current disk,\n or specify a disk letter like A:", "", &s,
                  xxstring);
    if (x < 0)
        return x;
    // The default is empty, so SPACE alone arrives here with an empty string.
    if (*s) {
        printf("?Sorry, drive letters are not used on this system - SPACE alone shows the "
               "current disk\n");
        success = 0;
        return CM_REPORTED;
    }
    // Part of a K is dropped: 1535 bytes would show as 1K.
    printf(" Free space: %ldK\n", (long)(diskfree(0) / 1024));
    success = 1;
    return 0;
}
