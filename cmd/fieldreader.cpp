// Field reader: owns the command buffer and hands out one field at a time.
// Characters come from text already in the buffer (macros, command files,
// re-parses, pushed-back commands) and, once that is used up, from the
// console, echoed and edited as they are typed. Editing back into an
// earlier field makes every parse function return CM_REPARSE, and the
// command is parsed again from the buffer.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include "cmd/fieldreader.h"
#include "cmd/settings.h"
#include "sys/console.h"
#include "term/ringbell.h"

#define HLPCW 19        // width of one ? help column
#define HLPLW 78        // width of a help line: four columns
#define RECALLDEF 10    // commands kept for recall unless SET otherwise
#define READTRIES 3     // failing console reads tried again per field
#define DROPWAIT (-5)   // keys typed ahead arrive closer together than this (hundredths)
#define CMDBUFSZ (CMDBL + 4)   // a little room past the limit for a line end appended by a caller

char *cmdbuf;
char *savbuf;
char *atmbuf;
char *atxbuf;
int cmflgs = -5;
int cm_recall = 0;
int on_recall = 1;

int cm_fieldlen;
int cm_fnfield;
int cm_atomfull;
char *cm_shownprompt;

static char *atybuf;            // work copy when the atom is copied onto itself
static char *cmprom;            // prompt template
static char *hlpbuf;            // ? help line being built
static int promptset;
static int hlpcols;

static char *bp;                // next character read or stored
static char *pp;                // start of the current field
static char *np;                // start of the next field
static int inword;              // a non-blank of the current field has been read
static int cmecho = 1;
static int cmquote = 1;
static int ungw;                // a field was pushed back
static int ungwf;               // cmflgs when it was
static int conseof;             // standard input has ended
static int lineopen;            // a typed line was begun and its line end not yet read

static char **recall;           // past command lines, oldest first
static int rlast = -1;          // newest entry
static int rcur = -1;           // where recall navigation stands

// Saved parser states of cmpush: a fixed array, so a push can fail only
// for the copies, never for the stack itself.
struct cmpstate {
    int cmflgs, ungw, ungwf, echo, fieldlen;
    long bp, pp, np;
    char *cmdbuf, *savbuf, *hlpbuf, *atmbuf, *atxbuf, *atybuf;
};
static cmpstate cmp[CMDDEP];
static int cmpdepth;

static void out(const char *s)
{
    std::fputs(s, stdout);
    std::fflush(stdout);
}

static void echoc(int c)
{
    if (!cmecho)
        return;
    char s[2] = {static_cast<char>(c), 0};
    out(s);
}

static void echoerase(int n)
{
    if (!cmecho)
        return;
    while (n-- > 0)
        out("\b \b");
}

// Zero the text from p on, so that reading stops at p and typed
// characters stored there are never followed by stale text.
static void cut(char *p)
{
    std::memset(p, 0, std::strlen(p));
}

// Take [from, to) out of the buffer text, closing the gap.
static void delrange(char *from, char *to)
{
    size_t rest = std::strlen(to);
    std::memmove(from, to, rest + 1);
    cut(from + rest);
}

static void copyn(char *dst, const char *src, size_t size)
{
    size_t n = std::strlen(src);
    if (n >= size)
        n = size - 1;
    std::memcpy(dst, src, n);
    dst[n] = '\0';
}

int cmbufsetup()
{
    cmdbuf = static_cast<char *>(std::calloc(CMDBUFSZ, 1));
    savbuf = static_cast<char *>(std::calloc(CMDBUFSZ, 1));
    atxbuf = static_cast<char *>(std::calloc(CMDBUFSZ, 1));
    atmbuf = static_cast<char *>(std::calloc(ATMBL, 1));
    atybuf = static_cast<char *>(std::calloc(ATMBL, 1));
    cmprom = static_cast<char *>(std::calloc(PROMPTL, 1));
    cm_shownprompt = static_cast<char *>(std::calloc(PROMPTL, 1));
    hlpbuf = static_cast<char *>(std::calloc(HLPBL, 1));
    if (!cmdbuf || !savbuf || !atxbuf || !atmbuf || !atybuf || !cmprom || !cm_shownprompt || !hlpbuf)
        return -1;
    if (!cmrecallinit(RECALLDEF))
        return -1;
    bp = pp = np = cmdbuf;
    return 0;
}

int cmrecallinit(int n)
{
    if (recall) {
        for (int i = 0; i <= rlast; i++)
            std::free(recall[i]);
        std::free(recall);
        recall = nullptr;
    }
    rlast = rcur = -1;
    cm_recall = 0;
    if (n <= 0)
        return 1;
    recall = static_cast<char **>(std::calloc(static_cast<size_t>(n) + 1, sizeof(char *)));
    if (!recall)
        return 0;
    cm_recall = n;
    return 1;
}

static void addrecall(const char *line)
{
    if (!recall || cm_recall < 1)
        return;
    if (rlast + 1 >= cm_recall) {
        std::free(recall[0]);
        std::memmove(recall, recall + 1, static_cast<size_t>(rlast) * sizeof(char *));
        recall[rlast] = nullptr;
        rlast--;
    }
    recall[++rlast] = strdup(line);
    rcur = rlast;
}

static const char *recalled(int i)
{
    return recall[i] ? recall[i] : "";
}

static void resetptrs()
{
    bp = pp = np = cmdbuf;
    cm_fnfield = 0;
    cm_fieldlen = 0;
    inword = 0;
    ungw = 0;
    cm_atomfull = 0;
    cmflgs = -5;
}

void cmstart(int echo)
{
    std::memset(cmdbuf, 0, CMDBUFSZ);
    savbuf[0] = atmbuf[0] = atxbuf[0] = atybuf[0] = '\0';
    cmecho = echo;
    resetptrs();
}

void cmreset()
{
    // Whatever stands after the text's end must never be read as text once
    // typed characters follow it.
    size_t l = strnlen(cmdbuf, CMDBUFSZ - 1);
    std::memset(cmdbuf + l, 0, CMDBUFSZ - l);
    atmbuf[0] = atxbuf[0] = atybuf[0] = '\0';
    resetptrs();
}

void pushcmd()
{
    copyn(savbuf, np, CMDBL + 1);
    cmreset();
}

int cmgetquote()
{
    return cmquote;
}

void cmsetquote(int flag)
{
    cmquote = flag;
}

void cmsetprompt(const char *s)
{
    copyn(cmprom, s ? s : "", PROMPTL);
    promptset = 1;
}

void cmgetprompt(char *buf, int size)
{
    if (!buf || size < 1)
        return;
    copyn(buf, cmprom, static_cast<size_t>(size));
}

void prompt(cmevalfn f)
{
    if (!promptset)
        cmsetprompt("Command? ");
    char *p = cm_shownprompt;
    int room = PROMPTL;
    if (!f || f(cmprom, &p, &room) < 0)
        copyn(cm_shownprompt, cmprom, PROMPTL);
    std::printf("\r%s", cm_shownprompt);
    std::fflush(stdout);
}

void cm_reprint(int nl)
{
    std::printf("%s%s%s", nl ? "\n" : "", cm_shownprompt, cmdbuf);
    std::fflush(stdout);
}

void hlpaddcol(const char *word)
{
    char col[HLPCW + 1];
    copyn(col, word ? word : "", sizeof col);
    if (std::strlen(word ? word : "") >= HLPCW)
        col[HLPCW - 1] = '+';
    size_t l = std::strlen(hlpbuf);
    copyn(hlpbuf + l, col, HLPBL - l);
    if (++hlpcols >= HLPLW / HLPCW) {
        hlpflush();
        return;
    }
    l = std::strlen(hlpbuf);
    size_t want = static_cast<size_t>(hlpcols) * HLPCW;
    while (l < want && l + 1 < HLPBL)
        hlpbuf[l++] = ' ';
    hlpbuf[l] = '\0';
}

void hlpflush()
{
    if (hlpbuf[0])
        std::printf(" %s\n", hlpbuf);
    std::fflush(stdout);
    hlpbuf[0] = '\0';
    hlpcols = 0;
}

void untabify(char *s)
{
    for (; s && *s; s++)
        if (*s == '\t')
            *s = ' ';
}

int cm_setatomn(const char *s, int n)
{
    cm_atomfull = n > ATMBL - 1;
    if (cm_atomfull)
        n = ATMBL - 1;
    std::memmove(atmbuf, s, static_cast<size_t>(n));
    atmbuf[n] = '\0';
    return n;
}

int cm_toolong()
{
    ringbell(2);
    std::printf("?Field too long, maximum length: %d.\n", ATMBL - 1);
    std::fflush(stdout);
    cmflgs = -2;
    return CM_REPORTED;
}

int cmsetatom(const char *s)
{
    if (s >= atmbuf && s < atmbuf + ATMBL) {
        copyn(atybuf, s, ATMBL);
        s = atybuf;
    }
    while (*s == ' ' || *s == '\t')
        s++;
    int braces = 0, n = 0;
    cm_atomfull = 0;
    for (; *s; s++) {
        if ((*s == ' ' || *s == '\t' || *s == '\r' || *s == '\n') && braces <= 0)
            break;
        if (*s == '{')
            braces++;
        else if (*s == '}')
            braces--;
        if (n >= ATMBL - 1) {
            cm_atomfull = 1;
            break;
        }
        atmbuf[n++] = *s;
    }
    atmbuf[n] = '\0';
    cm_fieldlen = n;
    return n;
}

// Type s at bp, leaving keep places of the buffer free.
static int typein(const char *s, long keep)
{
    int n = 0;
    long room = CMDBL - (bp - cmdbuf);
    for (; *s && room > keep; room--)
        bp[n++] = *s++;
    bp += n;
    cut(bp);
    return n;
}

int addbuf(const char *s)
{
    int n = typein(s, 1);
    if (bp - cmdbuf < CMDBL)
        *bp++ = ' ';
    np = bp;
    return n;
}

int cm_type(const char *s)
{
    return typein(s, 0);
}

void cm_untype()
{
    echoerase(static_cast<int>(bp - pp));
    bp = pp;
    cut(bp);
}

char *cm_fieldstart()
{
    return pp;
}

void ungword()
{
    if (ungw)
        return;
    ungw = 1;
    ungwf = cmflgs;
    // The field is still to be read, even when it ended the line.
    cmflgs = GW_BLANK;
}

// One character from the console: the keyboard through the console event
// queue, or standard input read a byte at a time when it is no terminal (so
// that a program run from a command sees the rest of it).
static int cmgetc1(int timo)
{
    if (conkbd)
        return coninc(timo);
    unsigned char ch;
    ssize_t n = read(0, &ch, 1);
    if (n == 1)
        return ch;
    if (n == 0 || errno != EINTR)
        conseof = 1;
    return -1;
}

static int cmgetc()
{
    int c = cmgetc1(0);
    if (c >= 0)
        lineopen = 1;
    return c;
}

void cm_droprest()
{
    // At the keyboard only what was typed ahead goes (keys that keep coming
    // without a pause): what the user types at the next prompt is a new
    // command. A pipe holds the rest of its line.
    for (int tries = 0; lineopen;) {
        int c = cmgetc1(conkbd ? DROPWAIT : 0);
        if (c < 0) {
            if (conkbd || conseof || ++tries >= READTRIES)
                break;
            continue;
        }
        if (c == '\r' || c == '\n')
            lineopen = 0;
    }
    lineopen = 0;
}

// A character GETC takes is an answer, not part of a command line.
int cm_getc()
{
    return cmgetc1(0);
}

// Field state after characters have been erased: in-word flag, braces and
// comment recomputed from the field start.
struct fieldstate {
    int braces;
    int bracefield;
    int incomment;
    char *cmtstart;
};

static void rescan(fieldstate &fs)
{
    fs = fieldstate{};
    inword = 0;
    for (char *p = pp; p < bp; p++) {
        if (fs.incomment)
            continue;
        if (cmquote && !inword && (*p == ';' || *p == '#')) {
            fs.incomment = 1;
            fs.cmtstart = p;
            continue;
        }
        if (*p == ' ' || *p == '\t')
            continue;
        if (!inword)
            fs.bracefield = *p == '{';
        inword = 1;
        if (*p == '{')
            fs.braces++;
        else if (*p == '}')
            fs.braces--;
    }
}

static void showline(const char *line)
{
    if (cmecho) {
        size_t n = std::strlen(cm_shownprompt) + std::strlen(cmdbuf);
        out("\r");
        while (n-- > 0)
            out(" ");
    }
    std::memset(cmdbuf, 0, CMDBUFSZ);
    copyn(cmdbuf, line, CMDBL + 1);
    resetptrs();
    if (cmecho) {
        std::printf("\r%s%s", cm_shownprompt, cmdbuf);
        std::fflush(stdout);
    }
}

// Recall: 1 when another command is now in the buffer, 0 after a bell.
static int recallprev()
{
    if (rcur < 0) {
        ringbell(2);
        return 0;
    }
    if (std::strcmp(recalled(rcur), cmdbuf) == 0) {
        if (rcur == 0) {
            ringbell(2);
            return 0;
        }
        rcur--;
    }
    showline(recalled(rcur));
    rcur--;
    return 1;
}

static int recallnext()
{
    if (rcur >= rlast) {
        ringbell(2);
        return 0;
    }
    rcur++;
    if (std::strcmp(recalled(rcur), cmdbuf) == 0) {
        if (rcur >= rlast) {
            ringbell(2);
            return 0;
        }
        rcur++;
    }
    showline(recalled(rcur));
    return 1;
}

static int fieldend(char *end, int result)
{
    cm_fieldlen = static_cast<int>(end - pp);
    cm_setatomn(pp, cm_fieldlen);
    cmflgs = result;
    return result;
}

static int toolong()
{
    ringbell(2);
    std::printf("?Command too long, maximum length: %d.\n", CMDBL);
    std::fflush(stdout);
    cmflgs = -2;
    return CM_REPORTED;
}

static int gwreparse()
{
    cmflgs = CM_REPARSE;
    return CM_REPARSE;
}

int gtword()
{
    if (ungw) {
        ungw = 0;
        if (*pp)
            pp++;
        cmsetatom(pp);
        cmflgs = ungwf;
        return cmflgs;
    }
    pp = bp = np;
    fieldstate fs{};
    inword = 0;
    int quote = 0;
    int tries = 0;
    for (;;) {
        if (bp - cmdbuf >= CMDBL)
            return toolong();
        int c = static_cast<unsigned char>(*bp);
        int typed = 0;
        if (c == 0) {
            c = cmgetc();
            if (c < 0) {
                if (!conseof && ++tries < READTRIES)
                    continue;
                lineopen = 0;
                cmflgs = CM_EOF;
                return CM_EOF;
            }
            c &= cmdmask;
            typed = 1;
        }

        if (quote) {
            // Only typed characters are quoted; the backslash is stored
            // with the character only where the evaluator needs it.
            quote = 0;
            if (cm_fnfield && (c == ' ' || c == '\r' || c == '\n')) {
                if (bp - cmdbuf + 2 > CMDBL)
                    return toolong();
                *bp++ = '\\';
            } else if (c > ' ' && c != '?' && c != 127) {
                if (bp - cmdbuf + 2 > CMDBL)
                    return toolong();
                *bp++ = '\\';
                *bp++ = static_cast<char>(c);
                echoc(c);
                inword = 1;
                continue;
            } else {
                echoerase(1);
                if (c != '\n') {
                    echoc(c < ' ' || c == 127 ? '^' : c);
                    *bp++ = static_cast<char>(c);
                    inword = 1;
                }
                continue;
            }
        }

        if (c == '\\' && typed && cmquote && !fs.incomment) {
            echoc(c);
            quote = 1;
            continue;
        }
        if (c == '\f')
            c = '\n';
        if (c == '\t')
            c = (fs.incomment || !typed) ? ' ' : 27;

        if (cmquote && !inword && !fs.incomment && (c == ';' || c == '#')) {
            fs.incomment = 1;
            fs.cmtstart = bp;
        }

        if (c == ' ' && !fs.incomment) {
            if (typed) {
                echoc(c);
                *bp = ' ';
            }
            bp++;
            if (!inword) {
                pp = bp;
                continue;
            }
            if (fs.bracefield && fs.braces > 0)
                continue;
            np = bp;
            return fieldend(bp - 1, GW_BLANK);
        }

        if (c == '\r' || c == '\n') {
            if (typed)
                lineopen = 0;
            if (typed && cmecho)
                out(c == '\r' ? "\r\n" : "\n");
            char *e = bp;
            while (e > pp && (e[-1] == ' ' || e[-1] == '\t'))
                e--;
            if (typed && !fs.incomment && e > pp && e[-1] == '-') {
                bp = e - 1;
                cut(bp);
                rescan(fs);
                continue;
            }
            if (fs.incomment)
                e = fs.cmtstart;
            cut(e);
            bp = np = e;
            int r = fieldend(e, GW_EOL);
            if (typed && on_recall && cm_recall > 0 && cmdbuf[0])
                addrecall(cmdbuf);
            return r;
        }

        if (c == '?' && typed && cmecho && cmquote && !fs.incomment) {
            echoc(c);
            return fieldend(bp, GW_HELP);
        }

        if (c == 27) {
            if (!typed) {   // ESC in stored text: completing there would overwrite what follows
                bp++;
                continue;
            }
            if (fs.incomment) {
                ringbell(2);
                continue;
            }
            return fieldend(bp, GW_ESC);
        }

        if (c == 8 || c == 127 || c == 23) {    // BS, DEL, Ctrl-W
            if (!typed)
                delrange(bp, bp + 1);
            if (bp == cmdbuf) {
                ringbell(2);
                if (typed) {
                    cut(cmdbuf);
                    resetptrs();
                }
                return gwreparse();
            }
            char *p = bp - 1;
            if (c == 23) {
                p = bp;
                while (p > cmdbuf && p[-1] == ' ')
                    p--;
                while (p > cmdbuf && p[-1] != ' ')
                    p--;
            }
            if (typed)
                echoerase(static_cast<int>(bp - p));
            delrange(p, bp);
            bp = p;
            if (c != 23 && bp > pp) {
                rescan(fs);
                continue;
            }
            return gwreparse();
        }

        if (c == 21) {      // Ctrl-U
            if (typed) {
                echoerase(static_cast<int>(bp - cmdbuf));
                cut(cmdbuf);
            } else {
                delrange(cmdbuf, bp + 1);
            }
            resetptrs();
            return gwreparse();
        }

        if (c == 18) {      // Ctrl-R
            if (!typed) {
                delrange(bp, bp + 1);
                continue;
            }
            std::printf("\n%s", cm_shownprompt);
            for (const char *p = cmdbuf; *p; p++)
                std::putchar(static_cast<unsigned char>(*p) < ' ' || *p == 127 ? '^' : *p);
            std::fflush(stdout);
            continue;
        }

        if (typed && cm_recall > 0 && (c == 16 || c == 2 || c == 14)) {
            if (c == 14 ? recallnext() : recallprev())
                return gwreparse();
            continue;
        }

        if (c < ' ') {
            if (typed)
                ringbell(2);
            else
                bp++;
            continue;
        }

        if (typed) {
            echoc(c);
            *bp = static_cast<char>(c);
        }
        bp++;
        if (!fs.incomment) {
            if (!inword)
                fs.bracefield = c == '{';
            inword = 1;
            if (c == '{')
                fs.braces++;
            else if (c == '}')
                fs.braces--;
        }
    }
}

static char *dupn(const char *s, size_t size)
{
    char *p = static_cast<char *>(std::malloc(size));
    if (p)
        std::memcpy(p, s, size);
    return p;
}

int cmpush()
{
    if (cmpdepth >= CMDDEP)
        return -1;
    cmpstate &s = cmp[cmpdepth];
    s.cmdbuf = dupn(cmdbuf, CMDBUFSZ);
    s.savbuf = dupn(savbuf, CMDBUFSZ);
    s.atxbuf = dupn(atxbuf, CMDBUFSZ);
    s.hlpbuf = dupn(hlpbuf, HLPBL);
    s.atmbuf = dupn(atmbuf, ATMBL);
    s.atybuf = dupn(atybuf, ATMBL);
    if (!s.cmdbuf || !s.savbuf || !s.atxbuf || !s.hlpbuf || !s.atmbuf || !s.atybuf) {
        char *all[] = {s.cmdbuf, s.savbuf, s.atxbuf, s.hlpbuf, s.atmbuf, s.atybuf};
        for (char *p : all)
            std::free(p);
        return -1;
    }
    s.cmflgs = cmflgs;
    s.ungw = ungw;
    s.ungwf = ungwf;
    s.echo = cmecho;
    s.fieldlen = cm_fieldlen;
    s.bp = bp - cmdbuf;
    s.pp = pp - cmdbuf;
    s.np = np - cmdbuf;
    cmpdepth++;
    cmstart(cmecho);
    return 0;
}

int cmpop()
{
    if (cmpdepth < 1)
        return -1;
    cmpstate &s = cmp[--cmpdepth];
    std::memcpy(cmdbuf, s.cmdbuf, CMDBUFSZ);
    std::memcpy(savbuf, s.savbuf, CMDBUFSZ);
    std::memcpy(atxbuf, s.atxbuf, CMDBUFSZ);
    std::memcpy(hlpbuf, s.hlpbuf, HLPBL);
    std::memcpy(atmbuf, s.atmbuf, ATMBL);
    std::memcpy(atybuf, s.atybuf, ATMBL);
    char *all[] = {s.cmdbuf, s.savbuf, s.atxbuf, s.hlpbuf, s.atmbuf, s.atybuf};
    for (char *p : all)
        std::free(p);
    cmflgs = s.cmflgs;
    ungw = s.ungw;
    ungwf = s.ungwf;
    cmecho = s.echo;
    cm_fieldlen = s.fieldlen;
    bp = cmdbuf + s.bp;
    pp = cmdbuf + s.pp;
    np = cmdbuf + s.np;
    return 0;
}
