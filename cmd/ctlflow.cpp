// Control flow: IF and ELSE run or skip the rest of their line; XIF, WHILE
// and FOR hand their groups to the built-in macros _xif, _while and _forx,
// which run them as a temporary macro two levels below the caller; GOTO
// and FORWARD move a level's read position; RETURN leaves a macro with a
// value.
#include "cmd/ctlflow.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cmd/cmdini.h"
#include "cmd/cmdline.h"
#include "cmd/cmdstack.h"
#include "cmd/commands.h"
#include "cmd/dispatch.h"
#include "cmd/exit.h"
#include "cmd/fieldreader.h"
#include "cmd/macros.h"
#include "cmd/parser.h"
#include "cmd/settings.h"
#include "cmd/vars.h"
#include "cmd/xxstring.h"
#include "sys/console.h"
#include "sys/files/files.h"

#define GOTOLABLEN 50    // characters of a label after its ":"

enum {
    IF_LT, IF_EQ, IF_GT, IF_BG, IF_COUNT, IF_DEF, IF_DIR, IF_EQUAL, IF_EXIST, IF_FAIL, IF_FG,
    IF_LLT, IF_LGT, IF_NEWER, IF_NOT, IF_NUM, IF_REMOTE, IF_SUCC
};

// "llt" stands before "lgt" and "ok" before "numeric": "l" and "n" are ambiguous.
static const kwentry iftab[] = {
    {"<", IF_LT, 0},           {"=", IF_EQ, 0},          {">", IF_GT, 0},
    {"background", IF_BG, 0},  {"count", IF_COUNT, 0},   {"defined", IF_DEF, 0},
    {"directory", IF_DIR, 0},  {"equal", IF_EQUAL, 0},   {"error", IF_FAIL, KW_HIDDEN},
    {"exist", IF_EXIST, 0},    {"failure", IF_FAIL, 0},  {"foreground", IF_FG, 0},
    {"llt", IF_LLT, 0},        {"lgt", IF_LGT, 0},       {"newer", IF_NEWER, 0},
    {"not", IF_NOT, 0},        {"ok", IF_SUCC, KW_HIDDEN}, {"numeric", IF_NUM, 0},
    {"remote-only", IF_REMOTE, 0}, {"success", IF_SUCC, 0},
};
static const int niftab = sizeof iftab / sizeof iftab[0];

static int evalinto(const char *src, char *buf, int size)
{
    char *p = buf;
    int room = size;
    buf[0] = '\0';
    return xxstring(src, &p, &room);
}

static int existtest(int cond, const char *name)
{
    if (cond == IF_EXIST)
        return zchki(name) >= 0;
    if (std::isalpha((unsigned char)name[0]) && name[1] == ':' && !name[2])
        return 1;
    return isdir(name) == 1;
}

// The value of a word of a numeric comparison; 0, or CM_ERROR.
static int quantity(const char *w, long *v)
{
    if (xxstrcmp(w, "count", 5) == 0)
        *v = count[cmdlvl];
    else if (xxstrcmp(w, "version", 7) == 0)
        *v = vernum;
    else if (xxstrcmp(w, "argc", 4) == 0)
        *v = maclvl >= 0 ? macroargc[maclvl] : 0;
    else if (chknum(w))
        *v = std::strtol(w, nullptr, 10);
    else
        return CM_ERROR;
    return 0;
}

// One evaluated word with its enclosing braces removed, into w.
static int textword(const char *help, char *w)
{
    char *s;
    int x = needfield(help, "?Text required\n", &s, xxstring);
    if (x < 0)
        return x;
    std::snprintf(w, ATMBL, "%s", s);
    stripbraces(w);
    return 0;
}

static int quantword(const char *help, long *v)
{
    char *s;
    int x = needfield(help, "?Quantity required\n", &s, xxstring);
    if (x < 0)
        return x;
    return quantity(s, v);
}

// Parses a condition (NOT as often as it comes); 0 with *truth, or a
// parser result. *start is where the condition's text begins in cmdbuf.
static int ifcond(int cx, int *truth, char **start)
{
    int negate = 0, cond;
    *start = nullptr;
    for (;;) {
        cond = needkey(iftab, niftab, "", "?Condition required\n");
        if (cond < 0)
            return cond;
        if (!*start)
            *start = cm_fieldstart();
        if (cond != IF_NOT)
            break;
        negate = !negate;
    }

    char *s;
    char w[ATMBL], w2[ATMBL];
    char ev[LINBUFSIZ];
    long v1, v2;
    int x, r = 0;
    switch (cond) {
    case IF_EXIST:
    case IF_DIR:
        x = needfield(cond == IF_EXIST ? "File" : "Directory name", "?File or directory name required\n", &s,
                      nullptr);
        if (x < 0)
            return x;
        std::snprintf(w, sizeof w, "%s", s);
        // The name as typed first, then evaluated.
        r = existtest(cond, w);
        if (!r && evalinto(w, ev, sizeof ev) >= 0)
            r = existtest(cond, ev);
        break;

    case IF_DEF:
        x = cmfld("Macro or variable name", "", &s, nullptr);
        if (x == CM_EMPTY)
            return CM_ERROR;
        if (x < 0)
            return x;
        std::snprintf(w, sizeof w, "%s", s);
        if (w[0] == '\\') {
            int c = std::tolower((unsigned char)w[1]);
            if (c && std::strchr("$%&fmv", c))
                r = evalinto(w, ev, sizeof ev) >= 0 && ev[0] != '\0';
        } else {
            r = macrotable && mlookexact(macrotable, w, nmacros) >= 0;
        }
        break;

    case IF_EQUAL:
    case IF_LLT:
    case IF_LGT: {
        if ((x = textword("first word or variable name", w)) < 0)
            return x;
        if ((x = textword("second word or variable name", w2)) < 0)
            return x;
        size_t l1 = std::strlen(w), l2 = std::strlen(w2);
        if (l1 >= LINBUFSIZ || l1 + l2 + 2 > LINBUFSIZ) {
            std::printf("?IF: strings too long\n");
            return CM_ERROR;
        }
        int c = inpcas[cmdlvl] ? std::strcmp(w, w2) : xxstrcmp(w, w2, (int)(l1 > l2 ? l1 : l2));
        r = cond == IF_EQUAL ? c == 0 : cond == IF_LLT ? c < 0 : c > 0;
        break;
    }

    case IF_LT:
    case IF_EQ:
    case IF_GT:
        if ((x = quantword("first number or variable name", &v1)) < 0)
            return x;
        if ((x = quantword("second number or variable name", &v2)) < 0)
            return x;
        r = cond == IF_LT ? v1 < v2 : cond == IF_EQ ? v1 == v2 : v1 > v2;
        break;

    case IF_NUM:
        x = needfield("variable name or constant", "?Quantity required\n", &s, xxstring);
        if (x < 0)
            return x;
        r = chknum(s);
        break;

    case IF_NEWER: {
        int wild;
        x = cmifile("First file", "", &s, &wild, xxstring);
        if (x < 0)
            return x == CM_EMPTY ? CM_ERROR : x;
        char d1[32];
        std::snprintf(d1, sizeof d1, "%s", zfcdat(s));
        x = cmifile("Second file", "", &s, &wild, xxstring);
        if (x < 0)
            return x == CM_EMPTY ? CM_ERROR : x;
        const char *d2 = zfcdat(s);
        if (std::strlen(d1) != 17 || std::strlen(d2) != 17) {
            std::printf("?Failure to get file date\n");
            return CM_REPORTED;
        }
        r = std::strcmp(d1, d2) > 0;
        break;
    }

    case IF_COUNT:
        count[cmdlvl]--;
        r = count[cmdlvl] > 0;
        // WHILE only checks the syntax here; its loop counts for itself.
        if (cx == XXWHI)
            count[cmdlvl] += 2;
        break;

    case IF_BG: r = !showprompt; break;
    case IF_FG: r = showprompt; break;
    case IF_SUCC: r = success != 0; break;
    case IF_FAIL: r = success == 0; break;
    case IF_REMOTE: r = remonly != 0; break;
    }
    *truth = negate ? !r : r;
    return 0;
}

// The rest of the line becomes the next command. At the keyboard the
// object command is what follows on the typed line: whatever of it is in
// the buffer already, else the keyboard's next characters.
static void runrest()
{
    pushcmd();
    if (cmdlvl == 0 && !*savbuf) {
        cmstart(conkbd);
        if (showprompt)
            std::printf("\n");
    }
}

static int ignorerest()
{
    char *s;
    int x = cmtxt("command to be ignored", "", &s, nullptr);
    return x < 0 ? x : 0;
}

// The macro of a control command, defined again from its built-in text
// when it was deleted; its index, or -1.
static int ctlmac(const char *name)
{
    char nm[8];
    std::snprintf(nm, sizeof nm, "%s", name);
    int mx = macrotable ? mxlook(nm) : -1;
    return mx >= 0 ? mx : ctlmacro(name);
}

int bracelit(const char **text, char **out, int *space)
{
    const char *t = *text;
    char *o = *out;
    int n = *space;
    int full = 0;
    auto put = [&](char c) {
        if (n <= 1) {
            full = 1;
            return;
        }
        *o++ = c;
        n--;
    };
    auto putstr = [&](const char *s) {
        while (*s)
            put(*s++);
    };
    while (*t == ' ' || *t == '\t')
        t++;
    if (*t != '{') {
        putstr(t);
        t += std::strlen(t);
    } else {
        // Commas outside parentheses separate the commands; braces do not
        // protect them, as they do not protect a function's arguments.
        t++;
        putstr("{\\flit(");
        int braces = 1, parens = 0;
        for (;; t++) {
            if (!*t)
                return -1;
            char c = *t;
            if (c == '{') {
                braces++;
            } else if (c == '}') {
                if (--braces == 0) {
                    t++;
                    break;
                }
            } else if (c == '(') {
                parens++;
            } else if (c == ')') {
                parens--;
            } else if (c == ',' && parens <= 0) {
                putstr("),\\flit(");
                while (t[1] == ' ' || t[1] == '\t')
                    t++;
                continue;
            }
            put(c);
        }
        putstr(")}");
    }
    if (full) {
        std::printf("?Command group too long\n");
        return -2;
    }
    *o = '\0';
    *text = t;
    *out = o;
    *space = n;
    return 0;
}

static int doxif(int truth)
{
    char *s;
    int x = cmtxt("Object command", "", &s, nullptr);
    if (x < 0)
        return x;
    char group[LINBUFSIZ];
    char *o = group;
    int room = sizeof group;
    const char *t = s;
    if (bracelit(&t, &o, &room) < 0)
        return CM_ERROR;
    if (!truth) {
        o = group;
        room = sizeof group;
        group[0] = '\0';
        while (*t == ' ' || *t == '\t')
            t++;
        if (*t) {
            if (xxstrcmp(t, "else", 4) != 0 || std::strlen(t) < 4)
                return CM_ERROR;
            t += 4;
            if (bracelit(&t, &o, &room) < 0)
                return CM_ERROR;
            while (*t == ' ' || *t == '\t')
                t++;
            if (*t)
                return CM_ERROR;
        }
    }
    if (!group[0])
        return 0;
    int mx = ctlmac("_xif");
    if (mx < 0) {
        std::printf("?XIF macro gone!\n");
        success = 0;
        return 0;
    }
    if (!dodo(mx, group))
        success = 0;
    return 0;
}

static void trimtail(char *s)
{
    size_t n = std::strlen(s);
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\t'))
        s[--n] = '\0';
}

// The condition is passed on as it was parsed, from its first word to the
// loop's group, so braces inside it stay whole.
static int dowhile(const char *cstart)
{
    char *s;
    int x = cmtxt("Object command", "", &s, nullptr);
    if (x < 0)
        return x;
    char cond[LINBUFSIZ];
    cond[0] = '\0';
    if (cstart && s > cstart && s < cmdbuf + CMDBL + 1 && cstart >= cmdbuf)
        std::snprintf(cond, sizeof cond, "%.*s", (int)(s - cstart), cstart);
    trimtail(cond);
    char body[LINBUFSIZ];
    char *o = body;
    int room = sizeof body;
    const char *t = s;
    body[0] = '\0';
    if (bracelit(&t, &o, &room) < 0)
        return CM_ERROR;
    if (!body[0])
        return 0;
    static const char head[] = "{ \\flit(if not ", tail[] = " goto bot) } ";
    size_t len = sizeof head + std::strlen(cond) + sizeof tail + std::strlen(body);
    char *args = (char *)std::malloc(len);
    if (!args) {
        std::printf("?Can't allocate storage for WHILE command\n");
        success = 0;
        return 0;
    }
    std::snprintf(args, len, "%s%s%s%s", head, cond, tail, body);
    int mx = ctlmac("_while");
    if (mx < 0) {
        std::printf("?WHILE macro definition gone!\n");
        success = 0;
    } else if (!dodo(mx, args)) {
        success = 0;
    }
    std::free(args);
    return 0;
}

int doif(int cx)
{
    int truth;
    char *cstart;
    int x = ifcond(cx, &truth, &cstart);
    if (x < 0)
        return x;
    if (cx == XXXIF)
        return doxif(truth);
    if (cx == XXWHI)
        return dowhile(cstart);
    // A false IF has had its object command already: the aging must not
    // take the command after it for that object.
    ifcmd[cmdlvl] = truth ? 1 : 2;
    iftest[cmdlvl] = truth;
    if (!truth)
        return ignorerest();
    runrest();
    return 0;
}

int doelse()
{
    if (!ifcmd[cmdlvl]) {
        std::printf("?ELSE doesn't follow IF\n");
        return CM_ERROR;
    }
    if (iftest[cmdlvl])
        return ignorerest();
    runrest();
    return 0;
}

int dofor()
{
    char *s;
    int x = needfield("Variable name", "?Variable name required\n", &s, nullptr);
    if (x < 0)
        return x;
    char var[ATMBL];
    std::snprintf(var, sizeof var, "%s", s);
    int letter, sub;
    if ((x = parsevarname(var, &letter, &sub)) < 0)
        return x;

    static const char *const help[] = {"Initial value", "Final value", "Increment"};
    int val[3];
    for (int i = 0; i < 3; i++) {
        x = cmnum(help[i], "", 10, &val[i], xxstring);
        if (x == CM_REPARSE || x == CM_EOF || x == CM_REPORTED)
            return x;
        if (x < 0)
            return CM_ERROR;
        if (!atmbuf[0]) {
            std::printf("?Incomplete FOR command\n");
            return CM_ERROR;
        }
    }
    if ((x = cmtxt("Command to execute", "", &s, nullptr)) < 0)
        return x;
    if (!*s)
        return CM_ERROR;
    if (val[2] == 0) {
        std::printf("?Zero increment not allowed\n");
        return 0;
    }
    char body[LINBUFSIZ];
    char *o = body;
    int room = sizeof body;
    const char *t = s;
    x = bracelit(&t, &o, &room);
    if (x == -1) {
        std::printf("?Unbalanced brackets\n");
        return 0;
    }
    if (x < 0)
        return CM_ERROR;

    // The numbers go on as values: the loop macro runs a level below, where
    // a macro argument among them would name another argument.
    size_t len = std::strlen(var) + std::strlen(body) + 48;
    char *args = (char *)std::malloc(len);
    if (!args) {
        std::printf("?Can't allocate storage for FOR command\n");
        success = 0;
        return 0;
    }
    std::snprintf(args, len, "%s %d %d %d %c %s", var[0] == '\\' ? var + 1 : var, val[0], val[1], val[2],
                  val[2] < 0 ? '<' : '>', body);
    int mx = ctlmac("_forx");
    if (mx < 0) {
        std::printf("?FOR macro definition gone!\n");
        success = 0;
    } else {
        success = dodo(mx, args);
    }
    std::free(args);
    return 0;
}

int doxargs(int cx)
{
    int x = cmcfm();
    if (x < 0)
        return x;
    if (maclvl < 1) {
        success = 0;
        return 0;
    }
    // Two levels up is the macro that ran FOR, WHILE or XIF (-1: the
    // keyboard's own \%0-\%9).
    // The count goes with the arguments, so that \v(argc) and IF = ARGC
    // in a loop body see the caller's.
    if (cx == XXGTA) {
        copyargs(maclvl - 2, maclvl);
        macroargc[maclvl] = maclvl >= 2 ? macroargc[maclvl - 2] : 0;
    } else
        copyargs(maclvl, maclvl - 2);
    return 0;
}

// The item of a macro definition from s on that is the label; null when
// none. Items split as the command reader splits them, so a label inside
// a braced group is not one of this level's.
static char *maclabel(char *s, const char *label)
{
    size_t want = std::strlen(label);
    while (*s) {
        char *item = s;
        const char *p = item;
        while (*p == ' ' || *p == '\t')
            p++;
        if (*p == ':') {
            const char *e = p;
            while (*e && *e != ',' && (unsigned char)*e > ' ' && *e != 127)
                e++;
            size_t len = (size_t)(e - p);
            if (len - 1 <= GOTOLABLEN && len == want && xxstrcmp(p, label, (int)len) == 0)
                return item;
        }
        int len;
        s = macnext(s, &len);
    }
    return nullptr;
}

// Reads on in a command file until the line that holds the label; 1 found
// (the file stands after that line), 0 at the end.
static int filelabel(FILE *f, const char *label)
{
    char buf[LINBUFSIZ];
    size_t want = std::strlen(label);
    int atstart = 1;
    while (std::fgets(buf, sizeof buf, f)) {
        size_t n = std::strlen(buf);
        int whole = n > 0 && buf[n - 1] == '\n';
        if (atstart) {
            const char *p = buf;
            while (*p == ' ' || *p == '\t')
                p++;
            if (*p == ':') {
                const char *e = p;
                while ((unsigned char)*e > ' ' && *e != 127)
                    e++;
                if ((size_t)(e - p) == want && xxstrcmp(p, label, (int)want) == 0) {
                    int c;
                    while (!whole && (c = std::getc(f)) != EOF && c != '\n')
                        ;
                    return 1;
                }
            }
        }
        atstart = whole;
    }
    return 0;
}

int dogoto(const char *text, int cx)
{
    char label[GOTOLABLEN + 2];
    std::snprintf(label, sizeof label, "%s%s", *text == ':' ? "" : ":", text);
    if (!label[1] || label[1] == ' ' || label[1] == '.') {
        std::printf("?Bad label syntax - '%s'\n", label);
        success = 0;
        return 0;
    }
    if (cmdlvl == 0) {
        std::printf("?Sorry, GOTO only works in a command file or macro\n");
        success = 0;
        return 0;
    }
    // Levels are left until one holds the label.
    while (cmdlvl > 0) {
        int kind = cmdstk[cmdlvl].kind, ix = cmdstk[cmdlvl].index;
        if (kind == CS_MACRO) {
            char *from = cx == XXFWD ? macpos[ix] : macdef[ix];
            char *at = from ? maclabel(from, label) : nullptr;
            if (at) {
                macpos[ix] = at;
                success = 1;
                return 0;
            }
        } else if (kind == CS_TAKE && takefile[ix]) {
            if (cx != XXFWD)
                std::rewind(takefile[ix]);
            if (filelabel(takefile[ix], label)) {
                success = 1;
                return 0;
            }
        }
        popclvl();
    }
    std::printf("?Label '%s' not found\n", label);
    return 0;
}

// The running macro is the body of FOR, WHILE or XIF: the macro right
// below it is the builder itself. Only the builders' own names count, so
// that a macro called from a body is not taken for one.
static int inbody()
{
    if (maclvl < 1 || cmdlvl < 2 || cmdstk[cmdlvl].kind != CS_MACRO || cmdstk[cmdlvl - 1].kind != CS_MACRO)
        return 0;
    const char *inv = m_arg[maclvl - 1][0];
    return inv && (std::strcmp(inv, "_forx") == 0 || std::strcmp(inv, "_while") == 0 || std::strcmp(inv, "_xif") == 0);
}

int doreturn(const char *text)
{
    if (maclvl < 0) {
        std::printf("\n?Can't return from level %d\n", maclvl);
        success = 0;
        return 0;
    }
    char val[LINBUFSIZ];
    if (evalinto(text ? text : "", val, sizeof val) < 0)
        std::snprintf(val, sizeof val, "%s", text ? text : "");
    while (inbody()) {
        copyargs(maclvl, maclvl - 2);
        popclvl();
        popclvl();
    }
    popclvl();
    char *&slot = macretval[maclvl + 1];
    std::free(slot);
    slot = *val ? strdup(val) : nullptr;
    success = slot != nullptr;
    return 0;
}

int xwords(char *s, int max, char **words)
{
    int n = 0;
    if (!s)
        return 0;
    while (*s && n < max) {
        while (*s == ' ' || *s == '\t')
            s++;
        if (!*s)
            break;
        char *w = s;
        int depth = 0;
        if (*s == '{') {
            // A braced word ends at its matching brace, which goes with the
            // opening one.
            for (; *s; s++) {
                if (*s == '{')
                    depth++;
                else if (*s == '}' && --depth == 0)
                    break;
            }
            w++;
        } else {
            for (; *s; s++) {
                if (*s == '{')
                    depth++;
                else if (*s == '}')
                    depth--;
                else if ((*s == ' ' || *s == '\t') && depth <= 0)
                    break;
            }
        }
        if (*s)
            *s++ = '\0';
        n++;
        if (words) {
            words[n] = w;
        } else if (maclvl >= 0) {
            char name[3] = {'%', (char)('0' + n), '\0'};
            addmac(name, w);
        }
    }
    if (!words && maclvl >= 0)
        macroargc[maclvl] = n + 1;
    return n;
}
