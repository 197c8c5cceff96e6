// Commands on local files and directories: CD, the local side of GET, OPEN,
// RENAME, COPY, DELETE and DIRECTORY.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cmd/cmdstack.h"
#include "cmd/commands.h"
#include "cmd/dispatch.h"
#include "cmd/exit.h"
#include "cmd/parser.h"
#include "cmd/settings.h"
#include "cmd/vars.h"
#include "cmd/xxstring.h"
#include "sys/console.h"
#include "sys/files/files.h"
#include "sys/line.h"
#include "sys/syscmd.h"

// Carries out commands on local files and directories and gathers the names for a GET. Names are
// copied from the parser into static buffers before the next parse step, and files are touched
// only after the command has been read to its end. GET takes its names from cmarg, from the next
// lines of a command file or macro, or from questions at the keyboard, then leaves them in cmarg,
// cmarg2 and fspec and sets sstate. DIRECTORY collects its names in a NULL-ended list, which is
// freed after the listing command has run.
enum {
    GETNAMLEN = CMDBL + 1,   // a name of the multi-line GET
    DIRTAIL = 1024,          // switches and redirection typed after DIRECTORY's names
};

int dochdir()
{
    char *s;
    int x = cmdir("Name of PC disk and/or directory,\n       or press the Enter key for the default",
                  zhomedir(), &s, xxstring);
    if (x < 0)
        return x;
    // A result of 2 from cmdir marks a name with wildcards, which cannot be a single place to
    // change to.
    if (x == 2) {
        printf("?Wildcards not allowed in directory name\n");
        return CM_REPORTED;
    }
    static char dir[ZMAXPATH];
    snprintf(dir, sizeof dir, "%s", s);
    if ((x = cmcfm()) < 0)
        return x;
    if (!zchdir(dir)) {
        // Pending standard output goes out first, so that the error text from perror appears after
        // it.
        fflush(stdout);
        perror(dir);
        success = 0;
    } else {
        success = 1;
    }
    if (!quiet) {
        // The current directory is shown after a failed change too, and then tells where the user
        // still is.
        const char *cwd = zgtdir();
        printf("%s\n", cwd ? cwd : "");
    }
    return 0;
}

// The remote and local names of a GET, kept past the parse of the command.
static char getremote[GETNAMLEN];
static char getlocal[GETNAMLEN];

static void linenoend(char *s)
{
    // Removes any run of CR and LF at the end, so "name\r\n" becomes "name"; a text of line ends
    // only becomes empty.
    size_t n = strlen(s);
    while (n > 0 && (s[n - 1] == '\r' || s[n - 1] == '\n'))
        s[--n] = '\0';
}

// The next line of the command file or macro as the multi-line GET reads
// it: 0, -1 when the source ended (a macro's level is then left).
static int getnextline(char *buf, int n)
{
    if (cmdstk[cmdlvl].kind == CS_TAKE) {
        int r = getnct(buf, n);
        return r == 0 ? 0 : -1;
    }
    return getncm(buf, n) == 0 ? 0 : -1;
}

static int evalinto(const char *text, char *out, int size)
{
    // xxstring gets pointers to the position and the room left, so copies are passed and the
    // caller's out stays at the start.
    char *p = out;
    int room = size;
    return xxstring(text, &p, &room);
}

// The local name from its own line, parsed as an output file name with the
// remote name as the default.
static int getlocalfrom(const char *text)
{
    // The parser is restarted and the line placed in cmdbuf, so cmofi and cmcfm read it as if it
    // were a typed command.
    cmstart(0);
    snprintf(cmdbuf, CMDBL + 1, "%s", text);
    char *s;
    int x = cmofi("Local file name", getremote, &s, xxstring);
    if (x < 0)
        return x;
    snprintf(getlocal, sizeof getlocal, "%s", s);
    return cmcfm();
}

static int getfromsource()
{
    static char buf[GETNAMLEN];
    // Noted before reading: when a macro ends, getnextline has already left its level, and
    // cmdstk[cmdlvl] would then describe another one. A command file's level is popped here
    // instead.
    int take = cmdstk[cmdlvl].kind == CS_TAKE;
    if (getnextline(buf, CMDBL) < 0) {
        printf(take ? "Command file ends prematurely in multiline GET\n"
                    : "Macro definition ends prematurely in multiline GET\n");
        if (take)
            popclvl();
        return CM_REPORTED;
    }
    linenoend(buf);
    // A failed evaluation is turned into an empty name, which the test below reports as missing.
    if (evalinto(buf, getremote, sizeof getremote) < 0)
        getremote[0] = '\0';
    stripbraces(getremote);
    if (!getremote[0]) {
        printf("Remote filename missing in multiline GET\n");
        return CM_REPORTED;
    }
    // The second line is optional: if the source ends here, the GET goes on with the remote name
    // alone.
    if (getnextline(buf, CMDBL) < 0) {
        if (take)
            popclvl();
        return 0;
    }
    // A blank line begins with a line end or NUL, outside the printable range, and means no local
    // name.
    if (!(buf[0] >= ' ' && buf[0] < 127))
        return 0;
    return getlocalfrom(buf);
}

// One name at the keyboard under its own prompt; 1 when the reply was empty.
static int getasked(const char *question, int output, char *out)
{
    cmsetprompt(question);
    cmstart(1);
    if (showprompt)
        prompt(nullptr);
    char *s;
    int x = output ? cmofi("Local file name", "", &s, xxstring)
                   : cmtxt("Name of remote file(s)", "", &s, xxstring);
    // An empty reply cancels the GET, whether the parser reports it as CM_EMPTY or returns an
    // empty text.
    if (x == CM_EMPTY || (x >= 0 && !*s)) {
        printf("(cancelled)\n");
        return 1;
    }
    if (x < 0)
        return x;
    snprintf(out, GETNAMLEN, "%s", s);
    if (!output)
        stripbraces(out);
    // cmtxt has taken the rest of the line, so only the output file name still needs its
    // confirmation.
    return output ? cmcfm() : 0;
}

static int getfromkeyboard()
{
    // The questions replace the prompt, so it is saved before the first and restored on every
    // outcome. The second question is asked only when the first gave a name.
    askpromptsave();
    int x = getasked(" Remote file specification: ", 0, getremote);
    if (x == 0)
        x = getasked(" Local name to store it under: ", 1, getlocal);
    askpromptrestore();
    return x;
}

static int isdrivename(const char *s)
{
    // Only a bare drive such as "c:" passes; "c:x" fails on its third character. An empty string
    // fails on the first test, before s[1] is read.
    return ((s[0] >= 'a' && s[0] <= 'z') || (s[0] >= 'A' && s[0] <= 'Z')) && s[1] == ':' && !s[2];
}

int doget()
{
    // Cleared first because the name of an earlier GET is still in this static buffer.
    getlocal[0] = '\0';
    // A remote name already set in cmarg is used as it is, without reading further lines or
    // asking.
    if (cmarg && *cmarg) {
        snprintf(getremote, sizeof getremote, "%s", cmarg);
    } else {
        int x = cmdlvl > 0 ? getfromsource() : getfromkeyboard();
        if (x == 1) {
            success = 0;
            return 0;
        }
        if (x < 0)
            return x;
    }
    // Both pointers refer to static arrays, so the names remain valid after this function returns.
    cmarg = getremote;
    cmarg2 = getlocal;
    snprintf(fspec, FSPECLEN, "%s", getremote);
    // A drive or directory is a place and not a file name: it is entered first, then the name is
    // emptied, which empties cmarg2 too.
    if (*getlocal && (isdrivename(getlocal) || isdir(getlocal))) {
        int x = rcvdirenter(getlocal);
        if (x < 0)
            return x;
        getlocal[0] = '\0';
    }
    // Set only when the names are settled; a cancelled or failed GET returns earlier and leaves
    // sstate as it was.
    sstate = 'r';
    if (local) {
        dispflag = 1;
        ttflui();
    }
    return 0;
}

enum { OP_WRITE = 0, OP_APPEND = 1, OP_READ = 2, OP_PWRITE = 3, OP_PREAD = 4 };

static const kwentry opentab[] = {
    {"!read", OP_PREAD, 0}, {"!write", OP_PWRITE, 0}, {"append", OP_APPEND, 0},
    {"read", OP_READ, 0},   {"write", OP_WRITE, 0},
};

// The name, kept past the end of the command, opened as file fn: for
// output as f says, for input when there is no f.
static int openconfirmed(const char *s, int fn, const fcb *f)
{
    static char name[ZMAXPATH];
    snprintf(name, sizeof name, "%s", s);
    int x = cmcfm();
    if (x < 0)
        return x;
    // A failed open shows only in success, as the command itself was parsed correctly and returns
    // 0.
    success = (f ? zopeno(fn, name, nullptr, f) : zopeni(fn, name)) == 1;
    return 0;
}

static int openread()
{
    char *s;
    int wild = 0;
    // READ and !READ share one file number, so just one of them can be open at a time. WRITE,
    // APPEND and !WRITE share another in the same way.
    if (zisopen(ZREADFN) == 1) {
        printf("?Read file already open\n");
        return CM_ERROR;
    }
    int x = cmifi("File to read", "", &s, &wild, 0, xxstring);
    // Wildcards are refused even if they match one file.
    if (x >= 0 && wild) {
        printf("\n?Please specify a single file\n");
        return CM_REPORTED;
    }
    if (x == CM_EMPTY) {
        printf("?Input filename required\n");
        return CM_REPORTED;
    }
    if (x < 0)
        return x;
    return openconfirmed(s, ZREADFN, nullptr);
}

static int openwrite(int append)
{
    if (zisopen(ZWRITEFN) == 1) {
        printf("?Write/Append file already open\n");
        return CM_REPORTED;
    }
    char *s;
    int x = cmofi("Name of local file to create", "", &s, xxstring);
    if (x == 2) {
        printf("?Sorry, %s is a directory name\n", s);
        return CM_REPORTED;
    }
    if (x == CM_EMPTY) {
        printf("?Filename required\n");
        return CM_REPORTED;
    }
    if (x < 0)
        return x;
    fcb f{};
    // disp is 1 for APPEND and 0 for WRITE; the other fields stay zero.
    f.disp = append;
    return openconfirmed(s, ZWRITEFN, &f);
}

static int openpipe(int towrite)
{
    int fn = towrite ? ZWRITEFN : ZREADFN;
    if (zisopen(fn) == 1) {
        printf(towrite ? "?Write file already open\n" : "?Read file already open\n");
        return CM_REPORTED;
    }
    char *s;
    int x = cmtxt(towrite ? "System command to write to" : "System command to read from", "", &s,
                  xxstring);
    if (x < 0)
        return x;
    if (!*s) {
        printf("?Command name required\n");
        return CM_REPORTED;
    }
    // The command text runs to the end of the line, so it is started directly without cmcfm.
    success = zxcmd(fn, s) == 1;
    if (!success && towrite && showmsgs)
        printf("Can't open process for writing: %s\n", s);
    return 0;
}

int doopen()
{
    int x = needkey(opentab, sizeof opentab / sizeof opentab[0], "mode", "?Mode required\n");
    if (x < 0)
        return x;
    switch (x) {
    case OP_READ:
        return openread();
    case OP_WRITE:
    case OP_APPEND:
        return openwrite(x == OP_APPEND);
    default:
        return openpipe(x == OP_PWRITE);
    }
}

// RENAME and COPY: one existing file and a name that is not yet taken.
static int twonames(const char *help1, const char *help2, const char *missing2, char *from,
                    char *to)
{
    char *s;
    int wild = 0;
    int x = cmifile(help1, "", &s, &wild, xxstring);
    if (x == CM_EMPTY) {
        printf("?Name of existing file required\n");
        return CM_REPORTED;
    }
    if (x < 0)
        return x;
    if (wild) {
        printf("\n?Please specify a single file\n");
        return CM_REPORTED;
    }
    // Saved before cmofi parses the second name, which may reuse the parser's storage. Both
    // callers' buffers must hold ZMAXPATH bytes.
    snprintf(from, ZMAXPATH, "%s", s);
    x = cmofi(help2, "", &s, xxstring);
    if (x == CM_EMPTY) {
        printf("%s", missing2);
        return CM_REPORTED;
    }
    if (x < 0)
        return x;
    snprintf(to, ZMAXPATH, "%s", s);
    return cmcfm();
}

// One file to another with op (zrename, zcopy), which never replaces one.
static int twofilecmd(const char *help1, const char *help2, const char *missing2,
                      int (*op)(const char *, const char *), const char *verb)
{
    static char from[ZMAXPATH], to[ZMAXPATH];
    int x = twonames(help1, help2, missing2, from, to);
    if (x < 0)
        return x;
    // Both names are complete and confirmed at this point, so a typing error cannot lead to a
    // half-done rename or copy.
    if (op(from, to) < 0) {
        printf("?Can't %s %s to %s\n", verb, from, to);
        return CM_REPORTED;
    }
    success = 1;
    return 0;
}

int dorename()
{
    return twofilecmd("File to rename", "New name", "?New name for file required\n", zrename,
                      "rename");
}

int docopy()
{
    return twofilecmd("File to copy", "destination name", "?Name for destination file required\n",
                      zcopy, "copy");
}

// Each match is removed here, with no command processor between: a name
// means just that file, whatever it holds.
int dodelete()
{
    char *s;
    int wild = 0;
    int x = cmifile("File(s) to delete", "", &s, &wild, xxstring);
    if (x == CM_EMPTY) {
        printf("?A file specification is required\n");
        return CM_REPORTED;
    }
    if (x < 0)
        return x;
    static char spec[ZMAXPATH];
    snprintf(spec, sizeof spec, "%s", s);
    if ((x = cmcfm()) < 0)
        return x;
    int n = zxpand(spec);
    // Starts as 0 when nothing matches, so an empty expansion is reported as not deleted.
    int gone = n > 0;
    static char name[ZMAXPATH + 1];
    while (n > 0 && znext(name) > 0) {
        // A file counts as gone only if zremove succeeds and zchki then no longer finds it. One
        // failure does not stop the loop: with three matches and the second one locked, the first
        // and third are still removed, but the command reports "not deleted".
        if (zremove(name) < 0 || zchki(name) != -1)
            gone = 0;
    }
    success = gone;
    if (showmsgs)
        printf("%s - %sdeleted\n", spec, gone ? "" : "not ");
    return 0;
}

// DIRECTORY's names, each one argument of the listing command.
static char *dirnames[ZMAXFILES + 1];
// Number of names in use; dirnames[ndirnames] is kept null, as the listing command takes the array
// without a count.
static int ndirnames;

static void dirfree()
{
    for (int i = 0; i < ndirnames; i++) {
        free(dirnames[i]);
        dirnames[i] = nullptr;
    }
    ndirnames = 0;
}

static int diradd(const char *name)
{
    // A full list and a failed strdup both give -1. At most ZMAXFILES names fit, which leaves the
    // last slot for the null.
    if (ndirnames >= ZMAXFILES || !(dirnames[ndirnames] = strdup(name)))
        return -1;
    dirnames[++ndirnames] = nullptr;
    return 0;
}

// The names a specification stands for: its matches, else the text itself.
static int direxpand(const char *spec)
{
    static char name[ZMAXPATH + 1];
    int n = zxpand(spec);
    // The unmatched text is still passed on, so the listing command can judge the name itself.
    if (n <= 0)
        return diradd(spec);
    while (znext(name) > 0)
        if (diradd(name) < 0)
            return -1;
    return 0;
}

static int dirrun(const char *tail)
{
    // The names are needed only during this call and are freed whatever its result.
    int r = zhostcmd(HC_DIR, (const char *const *)dirnames, tail);
    dirfree();
    success = r == 0;
    // A command that ran but returned nonzero only clears success; CM_REPORTED is kept for one
    // that could not be started.
    return r == ZH_NOSTART ? CM_REPORTED : 0;
}

int dodir()
{
    dirfree();
    char *s;
    int wild = 0;
    int x = cmifi("Device, directory, and/or file specification,\n or switch(es), or '> file'", "",
                  &s, &wild, 1, xxstring);
    static char field[ZMAXPATH];
    // DIRECTORY alone runs with an empty name list and no tail.
    if (x == CM_EMPTY)
        return dirrun(nullptr);
    if (x == CM_ERROR) {
        // Nothing matches: a switch or a redirection, or a name to report on.
        if (evalinto(atmbuf, field, sizeof field) < 0)
            snprintf(field, sizeof field, "%s", atmbuf);
        // A leading switch or redirection is no file name: "/w" becomes the tail and the name list
        // stays empty. cmcfm accepts nothing more after it.
        if (field[0] == '/' || field[0] == '>') {
            if ((x = cmcfm()) < 0)
                return x;
            return dirrun(field);
        }
        // An unmatched name with a dot, such as "a.txt", is reported here; one without a dot, such
        // as "abc", goes on to direxpand as plain text.
        if (strchr(field, '.')) {
            printf("%s not found\n", field);
            return CM_REPORTED;
        }
    } else if (x < 0) {
        return x;
    } else {
        snprintf(field, sizeof field, "%s", s);
    }
    // Names added before the failure are still in the list, so it is freed before returning.
    if (direxpand(field) < 0) {
        dirfree();
        printf("?Too many files match - %s\n", field);
        return CM_REPORTED;
    }
    static char tail[DIRTAIL];
    x = cmtxt("Optional switches and/or redirect for OS/2 DIR command", "", &s, xxstring);
    if (x < 0) {
        dirfree();
        return x;
    }
    snprintf(tail, sizeof tail, "%s", s);
    return dirrun(tail);
}
