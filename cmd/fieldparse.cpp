// Field parsers: each reads its field through gtword, acts on how the field
// ended (blank, end of line, completion, help), evaluates backslash
// notation through the caller's evaluator and returns a value or a cmresult.
#include <cctype>
#include <cstdarg>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "cmd/fieldreader.h"
#include "term/ringbell.h"

// Turns the fields of a command line into keyword values, words, numbers or the rest of the line,
// prompting and completing as the user types. The interactive parsers loop over gtword: a help
// request or a refused completion reads on in the same call, while a finished field returns. They
// share state: atmbuf holds the current field, atxbuf its evaluated form, and cmflgs how the last
// field ended, so results that point into these buffers last only until the next parse. Once
// cmflgs says the line has ended, later parsers read nothing and fall back on their defaults;
// cmcfm closes a command by checking that nothing is left.
void cm_say(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    std::vprintf(fmt, ap);
    va_end(ap);
    std::fflush(stdout);
}

static const char *orempty(const char *s)
{
    return s ? s : "";
}

void cm_setatom(const char *s)
{
    cm_setatomn(s, static_cast<int>(std::strlen(s)));
}

// The first read of a parse function: none when the line has already ended.
int cm_firstword()
{
    if (cmflgs == GW_EOL) {
        atmbuf[0] = '\0';
        cm_fieldlen = 0;
        return GW_EOL;
    }
    return gtword();
}

// The result lands in the shared atxbuf, so each evaluation overwrites the one before. The
// evaluator gets copies of the pointer and the room left, which it may change freely.
int cm_evalinto(const char *src, cmevalfn f)
{
    char *p = atxbuf;
    int room = CMDBL;
    return f(src, &p, &room) < 0 ? -1 : 0;
}

// The atom evaluated; its first word becomes the atom.
static int evalatom(cmevalfn f)
{
    if (cm_evalinto(atmbuf, f) < 0)
        return -1;
    cmsetatom(atxbuf);
    return 0;
}

// The atom a parse function works on: the default for an empty field, then
// evaluated; 0, or CM_ERROR / CM_REPORTED.
static int takeatom(const char *def, cmevalfn f)
{
    // The default goes in before evaluation, so backslash notation in a default is evaluated too.
    // An atom already marked as too long is not evaluated, and the second test of cm_atomfull also
    // catches one that became too long here.
    if (!atmbuf[0])
        cm_setatom(def);
    if (!cm_atomfull && f && evalatom(f) < 0)
        return CM_ERROR;
    if (cm_atomfull)
        return cm_toolong();
    return 0;
}

void cm_unbrace(char *s)
{
    size_t n = std::strlen(s);
    // The length test keeps a lone "{" from counting as both ends. For "{abc}", three characters
    // move down and the terminator goes to index 3; memmove is needed because the ranges overlap.
    if (n >= 2 && s[0] == '{' && s[n - 1] == '}') {
        std::memmove(s, s + 1, n - 2);
        s[n - 2] = '\0';
    }
}

// Put a completed word into the command buffer and on the screen after
// what was typed of it. When the typed text is not how the word begins (an
// evaluated field, a differently spelled path) the field is typed anew.
void cm_complete(const char *word, int blank, int fold)
{
    const char *typed = cm_fieldstart();
    size_t tl = std::strlen(typed);
    const char *rest = word;
    // With "se" typed and "set" as the word, only "t" is added. An empty field is a prefix of any
    // word, so the whole word follows it.
    if (tl <= std::strlen(word) &&
        (fold ? xxstrcmp(typed, word, static_cast<int>(tl)) == 0 : std::strncmp(typed, word, tl) == 0))
        rest = word + tl;
    else
        cm_untype();
    cm_say("%s%s", rest, blank ? " " : "");
    if (blank)
        addbuf(rest);
    else
        cm_type(rest);
}

int cm_unexpected(int zz)
{
    cm_say("\n%d - Unexpected return code from gtword\n", zz);
    return CM_ERROR;
}

// Returns the value of the matched keyword, or a code for the caller to act on. A break out of the
// switch means "keep reading": it reaches the gtword call at the bottom of the loop, so only cases
// that return end the field.
int cmkey2(const kwentry *table, int n, const char *help, const char *def, const char *tok, cmevalfn f)
{
    help = orempty(help);
    def = orempty(def);
    int hastok = tok && *tok;
    int zz = cm_firstword();
    for (;;) {
        if (zz < 0)
            return zz;
        int x = -1, y;
        switch (zz) {
        case GW_BLANK:
        case GW_EOL:
            if ((y = takeatom(def, f)) < 0)
                return y;
            // x receives the index of the entry and y its value, or a code: -1 for no match, -2
            // for an ambiguous one.
            y = kwlookup(table, atmbuf, n, &x);
            if (y >= 0 || y == CM_EMPTY)
                return y;
            if (y == -2) {
                ringbell(3);
                cm_say("?Ambiguous - %s\n", atmbuf);
                // A field that ended the line keeps saying so: what is left
                // of a failed command is read up to that end, never beyond.
                if (zz != GW_EOL)
                    cmflgs = -2;
                return CM_REPORTED;
            }
            // The test for an empty atom is needed because strchr also finds the terminating null
            // and would report a token where nothing was typed. ungword gives the field back, so
            // that the caller can read it again in its own way.
            if (hastok && atmbuf[0] && std::strchr(tok, atmbuf[0])) {
                ungword();
                return CM_TOKEN;
            }
            // A caller that accepts tokens gets no message here, only a code that tells whether
            // the line ended with this word.
            if (hastok)
                return zz == GW_EOL ? CM_NOKEY : CM_ERROR;
            ringbell(3);
            cm_say("?No keywords match - %s\n", atmbuf);
            return CM_REPORTED;

        case GW_ESC:
            if (!atmbuf[0]) {
                if (!*def) {
                    ringbell(2);
                    break;
                }
                cm_setatom(def);
            }
            // The default is already in the atom at this point, so an empty one is passed and only
            // the evaluation and the length check remain.
            if ((y = takeatom("", f)) < 0)
                return y;
            y = kwlookup(table, atmbuf, n, &x);
            if (y == -2 || y == CM_EMPTY) {
                ringbell(2);
                break;
            }
            if (y == -1) {
                ringbell(3);
                cm_say("?No keywords match - %s\n", atmbuf);
                return CM_REPORTED;
            }
            // An abbreviation completes to the full keyword of the same value. The search runs
            // only forward, so the full spelling must come after its abbreviation in the table; if
            // none is found, the abbreviation itself is completed.
            if (table[x].flags & KW_ABBREV) {
                for (int j = x + 1; j < n; j++)
                    if (table[j].value == y && !(table[j].flags & KW_ABBREV)) {
                        x = j;
                        break;
                    }
            }
            cm_complete(table[x].keyword, 1, 1);
            // The completed word was followed by a blank, so the field counts as ended by one and
            // the next parser reads a new field.
            cmflgs = GW_BLANK;
            return table[x].value;

        case GW_HELP: {
            // Help does not put in the default, so an empty field lists the whole table and not
            // just the default's entry.
            if (!cm_atomfull && f && evalatom(f) < 0)
                return CM_ERROR;
            y = kwlookup(table, atmbuf, n, &x);
            if (y == -1) {
                ringbell(3);
                cm_say(" No keywords match\n");
                return CM_REPORTED;
            }
            if (*help)
                cm_say(" %s, one of the following:\n", help);
            else
                cm_say(" One of the following:\n");
            size_t l = std::strlen(atmbuf);
            // A single match is shown alone. Looking only at the next entry works because the
            // table keeps keywords with the same beginning together. With an empty atom the length
            // is 0, every comparison succeeds, and the loop below lists all entries that are not
            // hidden.
            if (y >= 0 && !(table[x].flags & KW_ABBREV) &&
                (x + 1 >= n || std::strncmp(table[x + 1].keyword, atmbuf, l) != 0)) {
                cm_say(" %s\n", table[x].keyword);
            } else {
                for (int i = 0; i < n; i++)
                    if (!(table[i].flags & KW_HIDDEN) && std::strncmp(table[i].keyword, atmbuf, l) == 0)
                        hlpaddcol(table[i].keyword);
                hlpflush();
            }
            if (!atmbuf[0] && hastok) {
                if (std::strlen(tok) == 1)
                    cm_say("or the token %c\n", *tok);
                else
                    cm_say("or one of the tokens: %s\n", tok);
            }
            cm_reprint(0);
            break;
        }

        default:
            return cm_unexpected(zz);
        }
        zz = gtword();
    }
}

int cmkey(const kwentry *table, int n, const char *help, const char *def, cmevalfn f)
{
    return cmkey2(table, n, help, def, nullptr, f);
}

// On success *out points at atmbuf itself, so the caller must use or copy the text before the next
// field is read. A typed field returns GW_BLANK or GW_EOL, which tells the caller whether more of
// the line follows; a default taken by completion returns 0.
int cmfld(const char *help, const char *def, char **out, cmevalfn f)
{
    help = orempty(help);
    def = orempty(def);
    int zz = cm_firstword();
    for (;;) {
        if (zz < 0)
            return zz;
        switch (zz) {
        case GW_BLANK:
        case GW_EOL: {
            int r = takeatom(def, f);
            if (r < 0)
                return r;
            if (!atmbuf[0])             // evaluated to nothing
                cm_setatom(def);
            if (!atmbuf[0])
                return CM_EMPTY;
            *out = atmbuf;
            return zz;
        }
        case GW_ESC:
            if (!atmbuf[0] && *def) {
                cm_say("%s ", def);
                addbuf(def);
                cm_setatom(def);
                if (cm_atomfull)
                    return cm_toolong();
                cmflgs = GW_BLANK;
                *out = atmbuf;
                return 0;
            }
            // There is no list to complete from, so once something is typed, or without a default,
            // the request only rings the bell.
            ringbell(2);
            break;
        case GW_HELP:
            cm_say(" %s", *help ? help : "Please complete this field");
            cm_reprint(1);
            break;
        default:
            return cm_unexpected(zz);
        }
        zz = gtword();
    }
}

static int tonum(const char *s, int *n)
{
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise reject a good number. The comparison with the int limits matters where long is
    // wider: 2147483648 fits such a long but is refused, and *n stays unchanged.
    errno = 0;
    char *end;
    long v = std::strtol(s, &end, 10);
    if (errno == ERANGE || v < INT_MIN || v > INT_MAX)
        return CM_ERROR;
    *n = static_cast<int>(v);
    return 0;
}

static int xxescn(const char **s, long *full);

int cmnum(const char *help, const char *def, int radix, int *n, cmevalfn f)
{
    if (radix != 10) {
        std::fprintf(stderr, "cmnum: illegal radix - %d\n", radix);
        return CM_REPARSE;
    }
    char *s;
    // The field is fetched without the evaluator because a backslash number would be turned into a
    // character. The raw text is tried as a plain decimal, then as a backslash number, and only
    // then evaluated.
    int x = cmfld(help, def, &s, nullptr);
    if (x < 0)
        return x;
    if (chknum(s))
        return tonum(s, n);
    const char *p = s;
    long full;
    // The uncut value is used, so \d500 gives 500 and not the byte 244. Text left after the number
    // makes the field an error without trying the evaluator.
    if (xxescn(&p, &full) >= 0) {
        if (*p || full > INT_MAX)
            return CM_ERROR;
        *n = static_cast<int>(full);
        return 0;
    }
    if (f) {
        cm_evalinto(s, f);
        if (chknum(atxbuf))
            return tonum(atxbuf, n);
    }
    return CM_ERROR;
}

static void trimblanks(char *s)
{
    size_t n = std::strlen(s);
    // The first character is kept even if it is blank, so a text of blanks only shrinks to one
    // blank.
    while (n > 1 && (s[n - 1] == ' ' || s[n - 1] == '\t'))
        s[--n] = '\0';
}

int cmtxt(const char *help, const char *def, char **out, cmevalfn f)
{
    help = orempty(help);
    def = orempty(def);
    // This must be saved before the first read, since reading can itself set cmflgs to GW_EOL. If
    // the line had already ended there is no field to point at, and the default is used.
    int noread = cmflgs == GW_EOL;
    int cc = 0;
    char *start = nullptr;
    int zz = cm_firstword();
    for (;;) {
        if (zz < 0)
            return zz;
        // Only the first pass sets start. The fields that follow lie behind it in the command
        // buffer, so the whole text is the stretch from there to the end of the line.
        if (!start && !noread)
            start = cm_fieldstart();
        switch (zz) {
        case GW_BLANK:
            // The extra one stands for the blank, so cc is nonzero as soon as anything, even a
            // blank, was entered; the default applies only while it is zero.
            cc += cm_fieldlen + 1;
            break;
        case GW_EOL: {
            cc += cm_fieldlen;
            const char *text = (noread || cc == 0) ? def : start;
            if (f) {
                if (cm_evalinto(text, f) < 0)
                    return CM_ERROR;
                trimblanks(atxbuf);
                *out = atxbuf;
                return 0;
            }
            char *t = start;
            // Typed text is trimmed in place in the command buffer, but the default belongs to the
            // caller and is const, so it is copied before trimming.
            if (text == def) {
                std::snprintf(atxbuf, CMDBL + 1, "%s", def);
                t = atxbuf;
            }
            trimblanks(t);
            *out = t;
            return GW_EOL;
        }
        case GW_ESC:
            if (cc == 0 && !atmbuf[0] && *def) {
                cm_say("%s ", def);
                // The default becomes part of the line and reading goes on, so the user can add to
                // it. The count is now above zero, so a second request only rings the bell.
                cc += addbuf(def) + 1;
            } else {
                ringbell(2);
            }
            break;
        case GW_HELP:
            cm_say(" %s", *help ? help : "Text string");
            cm_reprint(1);
            break;
        default:
            cm_say("?Unexpected return code from gtword() - %d\n", zz);
            return CM_ERROR;
        }
        zz = gtword();
    }
}

int cmcfm()
{
    if (cmflgs == GW_EOL)
        return 0;
    for (;;) {
        int zz = gtword();
        if (zz < 0)
            return zz;
        // Blanks, completion and help with nothing typed are passed over by continue; a break
        // leaves the switch for the refusal below, so any typed character before the end of the
        // line fails the confirmation.
        int typed = cm_fieldlen > 0;
        switch (zz) {
        case GW_EOL:
            if (!typed)
                return 0;
            break;
        case GW_BLANK:
            if (!typed)
                continue;
            break;
        case GW_ESC:
            if (!typed) {
                ringbell(2);
                continue;
            }
            break;
        case GW_HELP:
            if (!typed) {
                cm_say("\n Type a carriage return to confirm the command\n");
                cm_reprint(0);
                continue;
            }
            break;
        default:
            return cm_unexpected(zz);
        }
        cm_say("?Not confirmed - %s\n", atmbuf);
        return CM_REPORTED;
    }
}

int cmtokchk(const char *tok)
{
    // An empty atom is ruled out first, since strchr would match the terminating null. The cast
    // keeps characters above 127 positive.
    if (!tok || !atmbuf[0] || !std::strchr(tok, atmbuf[0]))
        return 0;
    return static_cast<unsigned char>(atmbuf[0]);
}

int chknum(const char *s)
{
    if (!s)
        return 0;
    while (*s == ' ' || *s == '\t')
        s++;
    if (*s == '+' || *s == '-')
        s++;
    if (!std::isdigit(static_cast<unsigned char>(*s)))
        return 0;
    while (std::isdigit(static_cast<unsigned char>(*s)))
        s++;
    // The digits must reach the end of the string: "-12" passes, while "-", "12a" and "12 " do
    // not.
    return *s == '\0';
}

int hexval(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// A backslash number: \nnn, \dnnn, \onnn, \xhh, each also inside braces.
// full gets the value before it is cut to a byte.
static int xxescn(const char **s, long *full)
{
    const char *p = *s;
    if (*p != '\\')
        return -1;
    p++;
    int brace = *p == '{';
    if (brace)
        p++;
    int radix;
    switch (*p) {
    case 'd': case 'D':
        radix = 10;
        p++;
        break;
    case 'o': case 'O':
        radix = 8;
        p++;
        break;
    case 'x': case 'X':
        radix = 16;
        p++;
        break;
    default:
        if (!std::isdigit(static_cast<unsigned char>(*p)))
            return -1;
        radix = 10;
    }
    long v = 0;
    if (radix == 16) {
        int h1 = hexval(p[0]);
        if (h1 < 0) {
            *s = p;
            return -1;
        }
        // Two hex digits are required and a third is optional: \x41 gives 65, \x1FF gives 511 in
        // full and 255 as a byte. On failure *s is left at the character that did not fit.
        int h2 = hexval(p[1]);
        if (h2 < 0) {
            *s = p + 1;
            return -1;
        }
        v = h1 * 16 + h2;
        p += 2;
        int h3 = hexval(*p);
        if (h3 >= 0) {
            v = v * 16 + h3;
            p++;
        }
    } else {
        int nd = 0;
        // At most four digits are taken, and none once the next step would start from 768 or more.
        // \2555 therefore reads 255 and leaves the last 5 as text, while \0065 uses all four
        // digits and gives 65.
        while (nd < 4 && *p >= '0' && *p < '0' + radix && radix * v < 768) {
            v = v * radix + (*p - '0');
            p++;
            nd++;
        }
        if (nd == 0) {
            *s = p;
            return -1;
        }
    }
    if (brace && *p == '}')
        p++;
    *s = p;
    if (full)
        *full = v;
    return static_cast<int>(v % 256);
}

int xxesc(const char **s)
{
    return xxescn(s, nullptr);
}
