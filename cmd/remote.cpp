// REMOTE: each request reads its fields and leaves the start letter for the
// protocol, which sends the generic command (G) built here, a host command
// (C), a command for the peer's own command language (K), or the files of
// REMOTE PRINT.
#include "cmd/remote.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cmd/cmdstack.h"
#include "cmd/cmdini.h"
#include "cmd/commands.h"
#include "cmd/dispatch.h"
#include "cmd/exit.h"
#include "cmd/log.h"
#include "cmd/set.h"
#include "cmd/settings.h"
#include "cmd/xxstring.h"
#include "sys/console.h"
#include "sys/line.h"
#include "xfer/packet.h"

// A request flows from doremote through request to a handler that reads its fields and returns one
// number: a negative parser result, 0 for a refusal already reported, RQ_DONE, or a start letter.
// Only doremote turns that letter into sstate, so a command that fails while being read starts no
// transfer. Parsed text lasts only until the next field is read, so earlier fields are copied
// before the parser is called again. The finished request is handed over through cmarg, which
// points at static or shared storage that the next request overwrites.
const kwentry remtab[] = {
    {"as", 21, KW_ABBREV}, {"asg", 21, KW_HIDDEN}, {"assign", 21, 0}, {"cd", 1, 0},
    {"copy", 0, 0},        {"cwd", 1, KW_HIDDEN},  {"delete", 2, 0},  {"directory", 3, 0},
    {"help", 4, 0},        {"host", 5, 0},         {"palvex", 6, 0},  {"login", 7, 0},
    {"logout", 8, 0},      {"print", 12, 0},       {"pwd", 19, 0},    {"query", 20, 0},
    {"rename", 13, 0},     {"set", 14, 0},         {"space", 15, 0},  {"type", 17, 0},
    {"who", 18, 0},
};
const int nremtab = sizeof remtab / sizeof remtab[0];

int rqcapture = 0;
int rqcount = 0;
char querybuf[QUERYBUFSIZ];
char *querybufp = querybuf;

namespace {

// A request that needs nothing sent: done, or refused under a host's command.
enum { RQ_DONE = 1 };

// These values link remtab to the switch in request, so both must change together. Synonyms share
// one: "cd" and "cwd" both give 1. No keyword gives 9, 10, 11 or 16.
enum {
    RM_COPY = 0, RM_CD = 1, RM_DEL = 2, RM_DIR = 3, RM_HELP = 4, RM_HOST = 5, RM_PALVEX = 6,
    RM_LOGIN = 7, RM_LOGOUT = 8, RM_PRINT = 12, RM_REN = 13, RM_SET = 14, RM_SPACE = 15,
    RM_TYPE = 17, RM_WHO = 18, RM_PWD = 19, RM_QUERY = 20, RM_ASSIGN = 21
};

// The REMOTE SET items: the SET handlers themselves, with their remote flag.
const kwentry rmstab[] = {
    {"attributes", 34, 0}, {"block-check", 1, 0}, {"file", 7, 0},    {"incomplete", 11, 0},
    {"receive", 32, 0},    {"retry", 26, 0},      {"server", 35, 0}, {"transfer", 37, 0},
    {"window", 36, 0},
};

// The value is itself the letter sent as the kind of variable, so "global" and "user" make the
// same request.
const kwentry qrytab[] = {
    {"global", 'G', KW_HIDDEN}, {"palvex", 'K', 0}, {"system", 'S', 0}, {"user", 'G', 0},
};

// Allocated by the first setgen and then reused, so each generic command overwrites the one
// before.
char *gencmd = nullptr;

// Names and the host command outlive the fields they were read from.
char name1[FIELDCAP + 1];
// As large as atxbuf, where the evaluator writes, so an evaluated line fits whole.
char hostcmd[CMDBL + 1];

// LOGIN's fields; wiped once the request is built.
char loginuser[FIELDCAP + 1], loginpass[FIELDCAP + 1], loginacct[FIELDCAP + 1];

void flush()
{
    if (local)
        ttflui();
}

void cancelhint()
{
    if (showprompt)
        printf(" Press the X or E key to cancel.\n");
}

// The text of an optional field, "" when it was empty.
int optional(int x, char **s)
{
    if (x == CM_EMPTY) {
        *s = (char *)"";
        return 0;
    }
    // A reparse or an error must reach the caller unchanged. The text pointer is not set to ""
    // here, so callers look at it only after a result of 0 or more.
    return x;
}

// Takes a field out of the parser's buffers before the next one is read. dst must hold FIELDCAP +
// 1 bytes; a longer field is refused with a message, not cut.
int keep(char *dst, const char *src)
{
    size_t n = strlen(src);
    if (n > FIELDCAP) {
        printf("?Too long for the server - a field holds at most %d characters\n", FIELDCAP);
        return CM_REPORTED;
    }
    memcpy(dst, src, n + 1);
    return 0;
}

void wipe(char *p, size_t n)
{
    // Writing through volatile keeps the compiler from dropping the stores as useless when the
    // buffer isn't read again.
    volatile char *v = p;
    while (n--)
        *v++ = 0;
}

// The password goes to no record: the command's buffers lose their text
// once the request holds it.
void forgetline()
{
    // The old text is cleared first, because the short replacement alone would leave everything
    // after its own NUL in place. All fields must have been copied by now, since their pointers
    // lead into these buffers.
    wipe(cmdbuf, strlen(cmdbuf));
    snprintf(cmdbuf, CMDBL + 1, "remote login");
    wipe(atmbuf, ATMBL);
    wipe(atxbuf, CMDBL + 1);
}

// A password typed at the keyboard, not shown.
void readsecret(char *out, size_t size)
{
    printf("Password: ");
    fflush(stdout);
    size_t n = 0;
    for (;;) {
        int c = coninc(0);
        if (c < 0 || c == '\r' || c == '\n')
            break;
        if (c == 8 || c == 127) {
            // Erasing also overwrites the character; at the start of the line it does nothing.
            if (n > 0)
                out[--n] = '\0';
            continue;
        }
        if (c == 21) {          // Ctrl-U: start again
            wipe(out, n);
            n = 0;
            continue;
        }
        // One byte is kept for the NUL. Characters beyond that are dropped without notice until
        // Enter: a 95-byte buffer keeps the first 94.
        if (n + 1 < size)
            out[n++] = (char)c;
    }
    out[n] = '\0';
    printf("\r\n");
}

int login()
{
    char *s;
    int saved = on_recall;
    // Must be off before the first field is read, because finished keyboard lines go into the
    // recall ring while it is on. Every return below restores the saved value.
    on_recall = 0;
    wipe(loginuser, sizeof loginuser);
    wipe(loginpass, sizeof loginpass);
    wipe(loginacct, sizeof loginacct);
    int x = optional(cmfld("User ID", "", &s, xxstring), &s);
    if (x >= 0)
        x = keep(loginuser, s);
    int typed = 0;
    if (x >= 0) {
        x = optional(cmfld("Password", "", &s, xxstring), &s);
        if (x >= 0) {
            typed = *s != '\0';
            x = keep(loginpass, s);
        }
    }
    if (x >= 0 && (x = optional(cmtxt("Account or carriage return", "", &s, xxstring), &s)) >= 0)
        x = keep(loginacct, s);
    // A reparse reads the command buffer again from its first field, so it has to leave before
    // forgetline replaces the text. Other failures are wiped like a success.
    if (x == CM_REPARSE) {
        on_recall = saved;
        return x;
    }
    forgetline();
    on_recall = saved;
    if (x < 0)
        return x;
    // Asks only when a user was named without a password, at top level with a keyboard; a command
    // file or macro is never stopped by the question.
    if (!typed && *loginuser && cmdlvl == 0 && conkbd)
        readsecret(loginpass, sizeof loginpass);
    char r = setgen('I', loginuser, loginpass, loginacct);
    wipe(loginpass, sizeof loginpass);
    return r;
}

int query()
{
    int kind = cmkey(qrytab, sizeof qrytab / sizeof qrytab[0], "", "", xxstring);
    if (kind < 0)
        return kind;
    char *s;
    // No evaluator, so a backslash in the name is passed on to the peer as it stands.
    int x = cmtxt("Remote variable name", "", &s, nullptr);
    if (x < 0)
        return x;
    if ((x = keep(name1, s)) < 0)
        return x;
    // Capture is switched on only after every field has been accepted, so a mistyped query leaves
    // it as it was. For "query user foo" the command built is V!Q!G#foo.
    querybufp = querybuf;
    rqcount = 0;
    rqcapture = 1;
    querybuf[0] = '\0';
    char k[2] = {(char)kind, '\0'};
    return setgen('V', "Q", k, name1);
}

int assign()
{
    char *s;
    int x = needfield("Remote variable name", "?Remote variable name required\n", &s, nullptr);
    if (x < 0)
        return x;
    if ((x = keep(name1, s)) < 0)
        return x;
    if ((x = optional(cmtxt("Assignment for remote variable", "", &s, xxstring), &s)) < 0)
        return x;
    // The value is still in the parser's buffer, which is fine for the last field; setgen checks
    // its length. An empty value ends the command after the name.
    return setgen('V', "S", name1, s);
}

// COPY and RENAME: two names, the first kept while the second is read.
int twonames(char letter, const char *help1, const char *help2, const char *empty2)
{
    char *s;
    int x = needfield(help1, "?Name of remote file required\n", &s, xxstring);
    if (x < 0)
        return x;
    if ((x = keep(name1, s)) < 0)
        return x;
    if ((x = needfield(help2, empty2, &s, xxstring)) < 0)
        return x;
    flush();
    return setgen(letter, name1, s, "");
}

// The rest of the line as the command for the peer.
int command(const char *help, const char *empty, char start)
{
    char *s;
    int x = cmtxt(help, "", &s, xxstring);
    // Text can also become empty through evaluation, so both cases get the same message.
    if (x == CM_EMPTY || (x >= 0 && !*s)) {
        printf("%s", empty);
        return CM_REPORTED;
    }
    if (x < 0)
        return x;
    snprintf(hostcmd, sizeof hostcmd, "%s", s);
    cmarg = hostcmd;
    cancelhint();
    return start;
}

int print()
{
    char *s;
    // The rest of the line is still read, so it isn't left over as further input. The request then
    // counts as done with success 0.
    if (apcguard()) {
        // a host may not make us send our files
        cmtxt("", "", &s, nullptr);
        success = 0;
        return RQ_DONE;
    }
    if (!(atcapr && attr_disp_out)) {
        printf("?Disposition Attribute is Off\n");
        return CM_REPORTED;
    }
    cmarg = cmarg2 = "";
    int wild = 0;
    int x = cmifi("Local file(s) to print on remote printer", "", &s, &wild, 0, xxstring);
    if (x == CM_EMPTY) {
        printf("?Name of local file(s) required\n");
        return CM_REPORTED;
    }
    if (x < 0)
        return x;
    // The file name must be copied before the options are read, since that reuses the buffer s
    // points into.
    snprintf(line, LINBUFSIZ, "%s", s);
    memset(fspec, 0, FSPECLEN);
    snprintf(fspec, FSPECLEN, "%s", s);
    dispparm[0] = '\0';
    if ((x = optional(cmtxt("Options for remote print command", "", &s, xxstring), &s)) < 0)
        return x;
    if (strlen(s) > DISPPARMLEN - 6) {
        printf("?Option string too long\n");
        return CM_REPORTED;
    }
    snprintf(dispparm, DISPPARMLEN, "%s", s);
    // The last field has been read, so nothing below can be left half set by a reparse or an
    // error.
    nfils = -1;
    cmarg = line;
    sndprint = 1;
    sndkind = 0;
    if (local)
        dispflag = 1;
    return 's';
}

int remoteset()
{
    int y = cmkey(rmstab, sizeof rmstab / sizeof rmstab[0], "", "", xxstring);
    if (y == CM_EMPTY) {
        printf("?Parameter name required\n");
        return CM_REPORTED;
    }
    if (y < 0)
        return y;
    // The values in rmstab are doset's own item numbers. Its plain 0 and 1 become RQ_DONE with
    // success set, because doremote would report a bare 0 as a failed command; a start letter
    // passes through.
    int r = doset(y, 1);
    if (r == CM_EMPTY) {
        printf("?More fields required\n");
        return CM_REPORTED;
    }
    // an item that acts only here, or one that refused its value
    if (r == 1 || r == 0) {
        success = r;
        return RQ_DONE;
    }
    return r;
}

// One request after its keyword: a parser result, 0, or the start letter.
int request(int cx)
{
    char *s;
    int x;
    switch (cx) {
    case RM_ASSIGN: return assign();
    case RM_CD:
        if ((x = optional(cmtxt("Remote directory name", "", &s, xxstring), &s)) < 0)
            return x;
        if (debuglogon)
            debug(F110, "XZCWD: ", s, 0);
        return setgen('C', s, "", "");
    case RM_COPY:
        return twonames('K', "Name of remote file to copy",
                        "Name of remote destination file or directory",
                        "?Name of remote file or directory required\n");
    case RM_DEL:
        if ((x = optional(cmtxt("Name of remote file(s) to delete", "", &s, xxstring), &s)) < 0)
            return x;
        // Tested after optional, so a missing name and one that evaluates to nothing are refused
        // alike.
        if (!*s) {
            printf("?Name of remote file(s) required\n");
            return CM_REPORTED;
        }
        flush();
        return rfilop(s, 'E');
    case RM_DIR:
        if ((x = optional(cmtxt("Remote directory or file specification", "", &s, xxstring),
                          &s)) < 0)
            return x;
        flush();
        cancelhint();
        return setgen('D', s, "", "");
    case RM_HELP:
        if ((x = cmcfm()) < 0)
            return x;
        return setgen('H', "", "", "");
    case RM_HOST:
        return command("Command for remote system", "?Remote host command required\n", 'c');
    case RM_PALVEX:
        return command("Command for remote Palvex", "?Remote Palvex command required\n", 'k');
    case RM_LOGIN: return login();
    case RM_LOGOUT:
        if ((x = cmcfm()) < 0)
            return x;
        return setgen('I', "", "", "");
    case RM_PRINT: return print();
    case RM_PWD:
        if ((x = cmcfm()) < 0)
            return x;
        return setgen('A', "", "", "");
    case RM_QUERY: return query();
    case RM_REN:
        return twonames('R', "Name of remote file to rename", "New name of remote file",
                        "?Name of remote file required\n");
    case RM_SET: return remoteset();
    case RM_SPACE:
        if ((x = optional(cmtxt("Confirm, or remote directory name", "", &s, xxstring), &s)) < 0)
            return x;
        return setgen('U', s, "", "");
    case RM_TYPE:
        if ((x = optional(cmtxt("Remote file specification", "", &s, xxstring), &s)) < 0)
            return x;
        if (!*s) {
            printf("?Remote filename required\n");
            return CM_REPORTED;
        }
        cancelhint();
        return rfilop(s, 'T');
    case RM_WHO:
        if ((x = optional(cmtxt("Remote user name, or carriage return", "", &s, xxstring), &s)) < 0)
            return x;
        return setgen('W', s, "", "");
    default:
        if ((x = cmcfm()) < 0)
            return x;
        printf("?Not implemented - %s\n", cmdbuf);
        return CM_ERROR;
    }
}

}  // namespace

// Writes no NUL and checks no length: the caller ensures at most FIELDCAP characters. "foo"
// becomes "#foo", as 3 + 32 is 35, and the result is out + 4. At 94 the length character is 126,
// the last printable one.
char *setgenfld(const char *text, char *out)
{
    size_t n = strlen(text);
    *out++ = (char)tochar((int)n);
    memcpy(out, text, n);
    return out + n;
}

char setgen(char letter, const char *f1, const char *f2, const char *f3)
{
    if (!gencmd && !(gencmd = (char *)malloc(GENCMDLEN)))
        fatal("setgen: can't allocate memory");
    const char *fields[] = {f1, f2, f3};
    // All fields are measured before anything is written, so a refusal leaves gencmd and cmarg as
    // they were. Three full fields need 1 + 3 * 95 + 1 = 287 bytes, well within GENCMDLEN.
    for (const char *f : fields)
        if (f && strlen(f) > FIELDCAP) {
            printf("?Too long for the server - a field holds at most %d characters\n", FIELDCAP);
            return 0;
        }
    char *p = gencmd;
    *p++ = letter;
    // Fields have no numbers, only their order, so the first empty one must end the list. Renaming
    // old.txt to new.txt gives R'old.txt'new.txt, the apostrophe being 7 + 32.
    for (const char *f : fields) {
        if (!f || !*f)
            break;
        p = setgenfld(f, p);
    }
    *p = '\0';
    cmarg = gencmd;
    if (debuglogon) {
        // a login's password stays out of the log
        if (letter == 'I')
            debug(F110, "setgen login for", f1 ? f1 : "", 0);
        else
            debug(F110, "setgen", gencmd, 0);
    }
    return 'g';
}

char rfilop(const char *spec, char letter)
{
    // Refuses here because setgen would accept an empty name and send the bare letter.
    if (!spec || !*spec) {
        printf("?File specification required\n");
        return 0;
    }
    if (debuglogon)
        debug(F111, "rfilop", spec, letter);
    return setgen(letter, spec, "", "");
}

int doremote(int cx)
{
    int r = request(cx);
    // Start letters can't be confused with the other results, which are negative, 0 or 1.
    if (r == 'g' || r == 'c' || r == 'k' || r == 's') {
        sstate = (char)r;
        flush();
        return 0;
    }
    if (r == RQ_DONE)
        return 0;
    // 0: refused with its message before anything was built
    return r == 0 ? CM_REPORTED : r;
}
