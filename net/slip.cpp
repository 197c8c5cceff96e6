// The SLIP driver's configuration file, and the pause and continue it is
// asked for around our use of its port.
#include "net/slip.h"

#include "cmd/log.h"
#include "platform/npipe.h"
#include "platform/nsem.h"
#include "sys/console.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>

// Reads slip.cfg into a list of slipintf and uses it to borrow a serial port from the SLIP driver.
// Characters become tokens, and parsefile and parseblock turn the tokens into interfaces that
// start as copies of the defaults read so far. slippause looks the port up in that list, names the
// interface to the driver over a pipe and asks for the pause through named semaphores. The pipe
// and semaphores stay open in static variables until slipresume posts the continue and closes
// them, so each slippause needs its slipresume before the next one.
#define SLCLINELEN 512       // a line is read 511 characters at a time
#define SLCWORDLEN 64
#define SLCPATHLEN 300
#define SLIPPOSTS 11         // posts of "pause" while the driver has not taken the last
#define SLIPPOSTWAIT 500     // ms between them

// --- reading characters ---

struct slcreader {
    FILE *f;
    char chunk[SLCLINELEN];
    // The unread part of chunk runs from idx up to len; both 0 at the start makes the first call
    // read from the file.
    size_t len, idx;
    int line, pos;           // where the next character is
    int cline, cpos;         // where the last one returned was
    int incomment;
    int back;                // a character given back, or -2
    int backline, backpos;
};

#define NOCHAR (-2)

// Gives the next character or EOF, and leaves its place in cline and cpos for error messages. A
// character given back comes first, with the place it had when it was first read.
static int _slcGetChar(slcreader *r)
{
    if (r->back != NOCHAR) {
        int c = r->back;
        r->back = NOCHAR;
        r->cline = r->backline;
        r->cpos = r->backpos;
        return c;
    }
    for (;;) {
        if (r->idx >= r->len) {
            if (!std::fgets(r->chunk, sizeof r->chunk, r->f))
                return EOF;
            r->len = std::strlen(r->chunk);
            r->idx = 0;
            if (!r->len)
                continue;
        }
        int c = (unsigned char)r->chunk[r->idx++];
        r->cline = r->line;
        if (c == '\n') {
            r->cpos = r->pos + 1;
            // Lines are counted at the newline, not at each fgets, so a line longer than 511
            // characters, read in several chunks, still counts once.
            r->line++;
            r->pos = 0;
            r->incomment = 0;
            return c;
        }
        // Columns count from 1 and a tab moves to the next multiple of 8: after column 3 it gives
        // 8, after column 8 it gives 16.
        r->pos = c == '\t' ? (r->pos / 8 + 1) * 8 : r->pos + 1;
        r->cpos = r->pos;
        if (c == '#')
            r->incomment = 1;
        // From a # to the end of its line everything reads as blanks, so a comment separates words
        // just as a space does. The newline above ends it.
        return r->incomment ? ' ' : c;
    }
}

// Holds one character only, the last one returned: a second call before the next read would
// overwrite the first, and the saved place is that of the last read.
static void ungetch(slcreader *r, int c)
{
    r->back = c;
    r->backline = r->cline;
    r->backpos = r->cpos;
}

// --- tokens ---

enum { T_WORD, T_EQ, T_LBRACE, T_RBRACE, T_EOF, T_ERROR };
enum { TE_NOTOKEN = 0, TE_TOOLONG = 1 };
static const char *const tokerrs[] = {"No token", "Token too long"};

// For T_ERROR err is an index into tokerrs; line and pos are where the token began, which is the
// place an error report shows.
struct slctoken {
    int type;
    int err;
    int line, pos;
    char text[SLCWORDLEN + 1];
};

static int isgap(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',';
}

// Skips gaps, then returns one of = { } by itself or collects a word up to the next gap or sign.
// Commas count as gaps, so parameters may be separated by them.
static void _slcGetToken(slcreader *r, slctoken *t)
{
    int c;
    do
        c = _slcGetChar(r);
    while (c != EOF && isgap(c));
    t->line = r->cline;
    t->pos = r->cpos;
    t->text[0] = '\0';
    if (c == EOF) {
        t->type = T_EOF;
        return;
    }
    if (c == '=' || c == '{' || c == '}') {
        t->type = c == '=' ? T_EQ : c == '{' ? T_LBRACE : T_RBRACE;
        t->text[0] = (char)c;
        t->text[1] = '\0';
        return;
    }
    int n = 0, quoted = 0;
    for (; c != EOF; c = _slcGetChar(r)) {
        // Quotes are dropped and only switch the meaning of gaps and signs, so they may stand
        // inside a word: "a b"c is the single word a bc.
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (!quoted && (isgap(c) || c == '=' || c == '{' || c == '}')) {
            // The sign that ended the word is a token of its own and must be seen again: in
            // mtu=296 the = comes back at the next call.
            ungetch(r, c);
            break;
        }
        // A backslash takes the next character as it is, so a backslash within a value has to be
        // written twice.
        if (c == '\\' && (c = _slcGetChar(r)) == EOF)
            break;
        // 64 characters fit with the final NUL; the 65th makes the token an error instead of
        // cutting it short.
        if (n == SLCWORDLEN) {
            t->type = T_ERROR;
            t->err = TE_TOOLONG;
            return;
        }
        t->text[n++] = (char)c;
    }
    t->text[n] = '\0';
    // Reached with nothing collected, as for an empty pair of quotes: an empty value cannot be
    // given.
    if (!n) {
        t->type = T_ERROR;
        t->err = TE_NOTOKEN;
        return;
    }
    t->type = T_WORD;
}

// --- parameters ---

enum { P_NUMBER, P_UNCHECKED, P_TEXT, P_FLAG, P_COMPRESSION };

// One parameter the file may set. The member pointers let one routine store into any field of
// slipintf; the kind decides which of num and text is used, and the other is null.
struct slcparm {
    const char *name;
    int kind;
    int slipintf::*num;      // P_NUMBER, P_FLAG, P_COMPRESSION
    char *slipintf::*text;   // P_TEXT
    int lo, hi;              // P_NUMBER: the range; P_FLAG: the value set
};

static const slcparm slcparms[] = {
    {"device", P_TEXT, nullptr, &slipintf::device, 0, 0},
    {"mtu", P_NUMBER, &slipintf::mtu, nullptr, 64, 2048},
    {"rtt", P_NUMBER, &slipintf::rtt, nullptr, 0, 65536},
    {"rttvar", P_NUMBER, &slipintf::rttvar, nullptr, 0, 65536},
    {"rttmin", P_UNCHECKED, nullptr, nullptr, 0, 0},
    {"sendpipe", P_NUMBER, &slipintf::sendpipe, nullptr, 0, 65536},
    {"recvpipe", P_NUMBER, &slipintf::recvpipe, nullptr, 0, 65536},
    {"ssthresh", P_NUMBER, &slipintf::ssthresh, nullptr, 0, 65536},
    {"queuesize", P_NUMBER, &slipintf::queuesize, nullptr, 4, 52},
    {"fastqueuesize", P_NUMBER, &slipintf::fastqueuesize, nullptr, 4, 52},
    {"fastqueue", P_FLAG, &slipintf::fastqueue, nullptr, 1, 1},
    {"nofastqueue", P_FLAG, &slipintf::fastqueue, nullptr, 0, 0},
    {"compression", P_COMPRESSION, &slipintf::compression, nullptr, 0, 0},
    {"attachcmd", P_TEXT, nullptr, &slipintf::attachcmd, 0, 0},
    {"attachparms", P_TEXT, nullptr, &slipintf::attachparms, 0, 0},
};

static const slcparm *findparm(const char *name)
{
    for (const slcparm &p : slcparms)
        if (strcasecmp(p.name, name) == 0)
            return &p;
    return nullptr;
}

#define SLCMSGLEN 160

// An error's message into msg: 1.
static int bad(char *msg, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
static int bad(char *msg, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(msg, SLCMSGLEN, fmt, ap);
    va_end(ap);
    return 1;
}

// Applies value to the parameter of intf; 0, else the message in msg.
static int _slcSetIntfParm(slipintf *intf, const slcparm *p, const char *value, char *msg)
{
    switch (p->kind) {
    // The value must still be present in the file, but it is dropped without a look.
    case P_UNCHECKED: return 0;
    case P_TEXT: {
        char *copy = strdup(value);
        if (!copy) {
            return bad(msg, "Memory allocation failure while parsing parameter");
        }
        // The old text is freed only after the copy succeeded, so a failure leaves the field
        // valid. A parameter given twice keeps its last value.
        std::free(intf->*p->text);
        intf->*p->text = copy;
        return 0;
    }
    case P_COMPRESSION: {
        static const char *const modes[] = {"off", "on", "auto"};
        for (int i = 0; i < 3; i++)
            if (strcasecmp(value, modes[i]) == 0) {
                // The position in modes is the stored value: off 0, on 1, auto 2.
                intf->compression = i;
                return 0;
            }
        return bad(msg, "Invalid parameter value \"%s\"", value);
    }
    default: {
        // Digits only, so a sign, a blank or a hexadecimal value is refused before strtol sees it.
        if (!*value || std::strspn(value, "0123456789") != std::strlen(value)) {
            return bad(msg, "Invalid parameter value \"%s\"", value);
        }
        long v = std::strtol(value, nullptr, 10);
        // The length test catches what strtol would clamp, and also refuses padded numbers:
        // 0000000296 has ten digits and fails although 296 is a good mtu.
        if (std::strlen(value) > 9 || v < p->lo || v > p->hi) {
            return bad(msg, "Parameter value (%s) out of range (%d-%d)", value, p->lo, p->hi);
        }
        intf->*p->num = (int)v;
        return 0;
    }
    }
}

// --- the file ---

static void initintf(slipintf *i)
{
    // Fields not set below start at 0 or null; an mtu of 0 means not given, and parseblock fills
    // it in.
    std::memset(i, 0, sizeof *i);
    i->recvpipe = 4096;
    i->queuesize = 12;
    i->fastqueuesize = 24;
    i->fastqueue = 1;
}

static void freetexts(slipintf *i)
{
    std::free(i->device);
    std::free(i->attachcmd);
    std::free(i->attachparms);
    i->device = i->attachcmd = i->attachparms = nullptr;
}

void _slcFreeIntfs(slipintf **list)
{
    for (slipintf *i = *list, *next; i; i = next) {
        next = i->next;
        freetexts(i);
        delete i;
    }
    *list = nullptr;
}

// A new interface from the defaults; null when memory ran out.
static slipintf *newintf(const slipintf *defaults, const char *name)
{
    slipintf *i = new (std::nothrow) slipintf(*defaults);
    if (!i)
        return nullptr;
    // The structure copy took over the defaults' text pointers. Each is replaced by null or a copy
    // of its own, since both structures free their texts.
    i->device = nullptr;
    i->attachcmd = defaults->attachcmd ? strdup(defaults->attachcmd) : nullptr;
    i->attachparms = defaults->attachparms ? strdup(defaults->attachparms) : nullptr;
    i->next = nullptr;
    for (int k = 0; k < 3; k++)
        i->name[k] = (char)std::tolower((unsigned char)name[k]);
    i->name[3] = '\0';
    char dev[8];
    // The port follows from the digit in the name: sl0 gives com1. A device in the default block
    // is therefore not inherited; one in the interface's own block replaces this.
    std::snprintf(dev, sizeof dev, "com%d", name[2] - '0' + 1);
    i->device = strdup(dev);
    if (!i->device || (defaults->attachcmd && !i->attachcmd) || (defaults->attachparms && !i->attachparms)) {
        freetexts(i);
        delete i;
        return nullptr;
    }
    return i;
}

static void report(const char *path, const slctoken *at, const char *msg)
{
    std::fprintf(stderr, "SL-Config: Error Parsing File \"%s\"", path);
    if (at)
        std::fprintf(stderr, " (Line=%d, Position=%d)", at->line, at->pos);
    std::fprintf(stderr, "\nSL-Config: %s\n", msg);
}

// A parameter with a value goes through S_NAME, S_EQUALS and S_VALUE and back to S_NAME; a flag
// stays in S_NAME. The closing brace is accepted in S_NAME alone.
enum { S_NAME, S_EQUALS, S_VALUE };   // inside a block: what may come next

// One interface block from its "{" on; 0, else the message and where.
static int parseblock(slcreader *r, slipintf *intf, int isdefault, char *msg, slctoken *t, int *where)
{
    int state = S_NAME;
    const slcparm *p = nullptr, *lastflag = nullptr;
    *where = 1;
    for (;;) {
        _slcGetToken(r, t);
        if (t->type == T_ERROR) {
            return bad(msg, "Tokenize error %d (%s) while reading file.", t->err, tokerrs[t->err]);
        }
        if (t->type == T_EOF) {
            *where = 0;
            return bad(msg, "Expecting }%s, got End-Of-File", state == S_EQUALS ? " or =" : "");
        }
        if (state == S_NAME) {
            if (t->type == T_RBRACE)
                break;
            // lastflag is set only directly after a flag, so fastqueue = 1 gets this message,
            // while a stray = after a complete mtu = 296 gets the general one below.
            if (t->type == T_EQ && lastflag) {
                return bad(msg, "Parameter \"%s\" does not require a value", lastflag->name);
            }
            if (t->type != T_WORD) {
                return bad(msg, "Expecting }, read \"%s\"", t->text);
            }
            p = findparm(t->text);
            if (!p) {
                return bad(msg, "Invalid parameter \"%s\"", t->text);
            }
            lastflag = nullptr;
            if (p->kind == P_FLAG) {
                // Both flag names write the same field with their lo: fastqueue stores 1,
                // nofastqueue 0.
                intf->*p->num = p->lo;
                lastflag = p;
            } else {
                state = S_EQUALS;
            }
        } else if (state == S_EQUALS) {
            if (t->type == T_EQ) {
                state = S_VALUE;
            } else if (t->type == T_RBRACE) {
                return bad(msg, "Expecting parameter value, read \"%s\"", t->text);
            } else {
                return bad(msg, "Expecting } or =, read \"%s\"", t->text);
            }
        } else {
            if (t->type == T_WORD) {
                if (_slcSetIntfParm(intf, p, t->text, msg))
                    return 1;
                state = S_NAME;
            } else if (t->type == T_EQ) {
                return bad(msg, "Expecting parameter, read \"%s\"", t->text);
            } else if (t->type == T_RBRACE) {
                return bad(msg, "Expecting parameter value, read \"%s\"", t->text);
            } else {
                return bad(msg, "Expecting }, read \"%s\"", t->text);
            }
        }
    }
    // Waits for the closing brace because compression may come after mtu or not at all. The
    // defaults keep their 0, so each interface chooses by its own compression.
    if (!isdefault && intf->mtu == 0)
        intf->mtu = intf->compression == SLIP_COMP_ON ? 296 : 1006;
    return 0;
}

static int parsefile(slcreader *r, slipintf **list, slipintf *defaults, char *msg, slctoken *t, int *where)
{
    for (;;) {
        *where = 1;
        _slcGetToken(r, t);
        if (t->type == T_EOF)
            return 0;
        if (t->type == T_ERROR) {
            return bad(msg, "Tokenize error %d (%s) while reading file.", t->err, tokerrs[t->err]);
        }
        if (t->type != T_WORD || strcasecmp(t->text, "interface") != 0) {
            return bad(msg, "Invalid command encountered - \"%s\"", t->text);
        }
        _slcGetToken(r, t);
        if (t->type != T_WORD) {
            *where = t->type != T_EOF;
            return bad(msg, "Missing interface name");
        }
        slipintf *target;
        int isdefault = 0;
        if (strcasecmp(t->text, "sl0") == 0) {
            // The walk looks for a duplicate and leaves tail at the list's last link, where the
            // new interface is hung before its block is parsed, so that an error there still frees
            // it with the list.
            slipintf **tail = list;
            for (; *tail; tail = &(*tail)->next)
                if (strcasecmp((*tail)->name, t->text) == 0) {
                    return bad(msg, "Duplicate interface \"%s\"", t->text);
                }
            target = newintf(defaults, t->text);
            if (!target) {
                return bad(msg, "Error allocating space for new interface");
            }
            *tail = target;
        } else if (strcasecmp(t->text, "default") == 0) {
            // Changes the defaults themselves: interfaces further down the file start from them,
            // one already made is not touched.
            target = defaults;
            isdefault = 1;
        } else {
            return bad(msg, "Invalid interface \"%s\" (use sl0 or 'default')", t->text);
        }
        _slcGetToken(r, t);
        if (t->type != T_LBRACE) {
            *where = t->type != T_EOF;
            return bad(msg, "Expecting {, read \"%s\"", t->type == T_EOF ? "End-Of-File" : t->text);
        }
        if (parseblock(r, target, isdefault, msg, t, where))
            return 1;
    }
}

// Returns 0 with the interfaces in list, which the caller frees with _slcFreeIntfs, or 1 with list
// empty. A file that cannot be opened gives 1 without a message; a parse error is reported on
// stderr. An empty file is valid and gives an empty list.
int _slcParseFile(const char *path, slipintf **list)
{
    *list = nullptr;
    FILE *f = *path ? std::fopen(path, "r") : nullptr;
    if (!f)
        return 1;
    slcreader *r = new slcreader();
    r->f = f;
    r->line = 1;
    // Needed because the zeroed reader would otherwise hand out a NUL as a character given back.
    r->back = NOCHAR;
    slipintf defaults;
    initintf(&defaults);
    char msg[SLCMSGLEN];
    slctoken t;
    int where = 0;
    int rc = parsefile(r, list, &defaults, msg, &t, &where);
    freetexts(&defaults);
    std::fclose(f);
    delete r;
    if (rc) {
        report(path, where ? &t : nullptr, msg);
        _slcFreeIntfs(list);
    }
    return rc;
}

// Built at the first call and kept, so later changes to ETC go unnoticed. Without ETC, or when the
// path does not fit, it is the empty string, which _slcParseFile treats as a file that cannot be
// opened.
const char *_slcCfgPath()
{
    static char path[SLCPATHLEN];
    static int made;
    if (!made) {
        const char *etc = std::getenv("ETC");
        if (etc && std::snprintf(path, sizeof path, "%s/slip.cfg", etc) >= (int)sizeof path)
            path[0] = '\0';
        made = 1;
    }
    return path;
}

// --- the driver ---

static const char *const slipsems[] = {"\\sem32\\slip\\monitor", "\\sem32\\slip\\com\\pause",
                                       "\\sem32\\slip\\com\\paused", "\\sem32\\slip\\com\\continue"};
enum { SEM_MONITOR, SEM_PAUSE, SEM_PAUSED, SEM_CONTINUE, NSLIPSEMS };
#define SLIPPIPE "\\pipe\\slip"

static hnev slipsem[NSLIPSEMS];
static int slipsemsopen;
static int slippipe;

static void closesems()
{
    for (hnev &h : slipsem)
        if (h) {
            nev_close(h);
            h = nullptr;
        }
    slipsemsopen = 0;
}

// Gets port from the SLIP driver: 0 when it may be used, 1 when the configuration cannot be read
// or does not list it, else the code of the call that failed. port must be in lower case, since
// only the configured device is folded before the comparison.
int slippause(const char *port)
{
    // Without the driver's monitor nothing holds the port: it is simply ours.
    hnev probe;
    if (nev_open(slipsems[SEM_MONITOR], &probe) != 0) {
        debug(F110, "slippause no SLIP driver for", port, 0);
        return 0;
    }
    nev_close(probe);

    const char *path = _slcCfgPath();
    slipintf *list;
    if (_slcParseFile(path, &list)) {
        std::printf("Unable to parse %s\n", path);
        return 1;
    }
    slipintf *i = list;
    for (; i; i = i->next) {
        char dev[SLCWORDLEN + 1];
        std::snprintf(dev, sizeof dev, "%s", i->device ? i->device : "");
        for (char *c = dev; *c; c++)
            *c = (char)std::tolower((unsigned char)*c);
        if (std::strcmp(dev, port) == 0)
            break;
    }
    if (!i) {
        std::printf("%s is not listed in %s\n", port, path);
        _slcFreeIntfs(&list);
        return 1;
    }
    int rc = 0;
    for (int s = 0; s < NSLIPSEMS && rc == 0; s++)
        rc = nev_open(slipsems[s], &slipsem[s]);
    // Set even when an open failed part of the way, so that slipresume closes those that did open.
    slipsemsopen = 1;
    if (rc == 0)
        rc = np_open(SLIPPIPE, &slippipe);
    if (rc == 0) {
        int put = 0;
        rc = np_write(slippipe, i->name, sizeof i->name, &put);
        // The whole name field is sent, with its NUL; a partial write counts as a broken pipe, and
        // no pause is then requested.
        if (rc == 0 && put != (int)sizeof i->name)
            rc = NP_BROKEN;
    }
    if (rc == 0) {
        rc = nev_post(slipsem[SEM_PAUSE]);
        // NEV_ALREADY means the driver has not yet taken an earlier post. Ten more tries at 500 ms
        // give it about five seconds, after which that code is returned.
        for (int posts = 1; rc == NEV_ALREADY && posts < SLIPPOSTS; posts++) {
            sleep_msecs(SLIPPOSTWAIT);
            rc = nev_post(slipsem[SEM_PAUSE]);
        }
        if (rc == 0)
            rc = nev_wait(slipsem[SEM_PAUSED], -1);
    }
    debug(F111, "slippause", port, rc);
    _slcFreeIntfs(&list);
    return rc;
}

// Undoes slippause. code is passed through when no pipe was open, as after a slippause that found
// no driver; otherwise the result of closing the pipe replaces it.
int slipresume(int code)
{
    if (slipsemsopen) {
        // The continue is posted before closesems gives up the handle it needs. The handle is null
        // if slippause failed before opening it.
        if (slipsem[SEM_CONTINUE])
            nev_post(slipsem[SEM_CONTINUE]);
        closesems();
    }
    if (slippipe) {
        code = np_close(slippipe);
        slippipe = 0;
    }
    return code;
}
