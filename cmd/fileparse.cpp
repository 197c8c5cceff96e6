// File-name fields: input files (with wildcard expansion and completion),
// output files and directories, checked through the file layer.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "cmd/fieldreader.h"
#include "sys/files/files.h"
#include "term/ringbell.h"

// Reads a name with gtword, then acts on what ended it: a blank or line end has the name checked
// and returned, while ESC and ? complete or explain and then read on. cmofi leaves that loop to
// cmfld. Input names are looked up with zxpand, whose matches znext hands out one by one, first as
// typed and then, if nothing matched, as evaluated into atxbuf. The expansion is shared state, and
// results point into filnam, atmbuf or atxbuf, so a caller must copy a name before parsing another
// field.
static char filnam[ZMAXPATH + 2];   // a file name from the expansion

// Lets callers pass null for help or default, since the parse functions test *help and *def
// directly.
static const char *orempty(const char *s)
{
    return s ? s : "";
}

// A file-name field: a quoted blank keeps its backslash as part of the name.
static int fnword(int first)
{
    // Only a first read stops at a line that has already ended. gtword leaves np at the field's
    // start on ESC or ?, so a later read goes over the typed characters again and then waits for
    // more.
    if (first && cmflgs == GW_EOL)
        return cm_firstword();
    cm_fnfield = 1;
    int zz = gtword();
    cm_fnfield = 0;
    return zz;
}

// The name of the field: the default when empty, one pair of braces off;
// 0, or CM_EMPTY / CM_REPORTED.
static int fnatom(const char *def)
{
    if (!atmbuf[0])
        cm_setatom(def);
    // A cut name could be that of another file, so it is refused rather than looked up.
    if (cm_atomfull)
        return cm_toolong();
    if (!atmbuf[0])
        return CM_EMPTY;
    cm_unbrace(atmbuf);
    return 0;
}

// The typed part with "*" appended, expanded as typed and then evaluated:
// the number of names, or a negative result after its message.
static int fnexpand(cmevalfn f)
{
    static char pat[CMDBL + 2];
    // The typed text goes first, so a file whose own name looks like notation is found before
    // evaluation can change it. Typed ab is looked up as ab*. Without f there is no second pass.
    for (int pass = 0; pass < 2; pass++) {
        const char *name = atmbuf;
        if (pass == 1) {
            if (!f)
                break;
            if (cm_evalinto(atmbuf, f) < 0)
                return CM_ERROR;
            name = atxbuf;
        }
        // pat has room for CMDBL characters, the star and the null. A longer name is refused,
        // because a cut pattern would lose its star.
        if (std::snprintf(pat, sizeof pat, "%s*", name) >= static_cast<int>(sizeof pat))
            return cm_toolong();
        int nf = zxpand(pat);
        if (nf < 0) {
            cm_say("?Too many files match - %s\n", atmbuf);
            return CM_REPORTED;
        }
        // The expansion is left ready for znext. A count of zero is never returned, so callers
        // test only for a negative result.
        if (nf > 0)
            return nf;
    }
    cm_say("?No files match - %s\n", atmbuf);
    return CM_REPORTED;
}

// Longest beginning that every name of the expansion shares, into filnam.
static void commonstart()
{
    static char next[ZMAXPATH + 2];
    if (znext(filnam) <= 0) {
        filnam[0] = '\0';
        return;
    }
    // Each further name shortens filnam at the first difference: report1 and report2 leave report,
    // and readme after them leaves re. This uses up the expansion.
    while (znext(next) > 0) {
        size_t i = 0;
        while (filnam[i] && filnam[i] == next[i])
            i++;
        filnam[i] = '\0';
    }
}

// Returns 0 when a file name is complete, 1 when cmifi must go on reading the field, or a negative
// result.
static int fncomplete(char **out, cmevalfn f)
{
    int nf = fnexpand(f);
    if (nf < 0)
        return nf;
    if (nf == 1) {
        znext(filnam);
        // znext has just used up the only match; expanding the name again makes it available to a
        // later znext.
        zxpand(filnam);
        // A directory gets a slash but no blank, so that the user can go on typing a name below
        // it.
        if (isdir(filnam)) {
            size_t l = std::strlen(filnam);
            if (l + 1 < sizeof filnam) {
                filnam[l] = '/';
                filnam[l + 1] = '\0';
            }
            ringbell(2);
            if (std::strlen(filnam) > ATMBL - 1)
                return cm_toolong();
            cm_complete(filnam, 0, 0);
            cm_setatom(filnam);
            return 1;
        }
        // Tested before cm_complete, so a name too long for the atom is not typed into the command
        // buffer.
        if (std::strlen(filnam) > ATMBL - 1)
            return cm_toolong();
        cm_complete(filnam, 1, 0);
        cm_setatom(filnam);
        // A blank was asked for after the name, so the state becomes that of a field ended by a
        // blank instead of by ESC.
        cmflgs = GW_BLANK;
        *out = atmbuf;
        return 0;
    }
    commonstart();
    const char *typed = cm_fieldstart();
    size_t tl = std::strlen(typed);
    // The comparison uses the buffer's raw text. With rep typed and report shared, ort is added;
    // if the shared part is no longer, or begins differently because of braces or notation, only
    // the bell answers.
    if (std::strlen(filnam) > tl && std::strncmp(filnam, typed, tl) == 0) {
        if (std::strlen(filnam) > ATMBL - 1)
            return cm_toolong();
        cm_complete(filnam, 0, 0);
        cm_setatom(filnam);
    }
    ringbell(2);
    return 1;
}

// One match sets *out to filnam. Several set *wild and give the pattern itself, leaving the names
// to be fetched with znext. dirflg accepts a name for which zchki gives -2, with result 0.
int cmifi(const char *help, const char *def, char **out, int *wild, int dirflg, cmevalfn f)
{
    help = orempty(help);
    def = orempty(def);
    *wild = 0;
    int zz = fnword(1);
    for (;;) {
        if (zz < 0)
            return zz;
        switch (zz) {
        case GW_BLANK:
        case GW_EOL:
            if (int r = fnatom(def))
                return r;
            // The same two passes as in fnexpand, but on the name alone, without a star.
            for (int pass = 0; pass < 2; pass++) {
                char *name = atmbuf;
                if (pass == 1) {
                    if (!f)
                        break;
                    if (cm_evalinto(atmbuf, f) < 0)
                        return CM_ERROR;
                    name = atxbuf;
                }
                char *copy = strdup(name);
                if (!copy) {
                    cm_say("?malloc error 73, cmifi\n");
                    return CM_REPORTED;
                }
                int nf = zxpand(copy);
                if (nf < 0) {
                    cm_say("?Too many files match - %s\n", copy);
                    std::free(copy);
                    return CM_REPORTED;
                }
                if (nf > 1) {
                    std::free(copy);
                    *wild = 1;
                    *out = name;
                    return zz;
                }
                if (nf == 1) {
                    znext(filnam);
                    // Zero or more is accepted; -3, -2 and -1 each get their own message below.
                    int64_t size = zchki(filnam);
                    zxpand(copy);
                    std::free(copy);
                    *out = filnam;
                    if (size == -3) {
                        cm_say("?Read permission denied - %s\n", filnam);
                        return CM_REPORTED;
                    }
                    if (size == -2) {
                        if (dirflg)
                            return 0;
                        cm_say("?File not readable - %s\n", filnam);
                        return CM_REPORTED;
                    }
                    if (size == -1) {
                        cm_say("?File not found - %s\n", filnam);
                        return CM_REPORTED;
                    }
                    return zz;
                }
                std::free(copy);
            }
            // With dirflg nothing is printed here, so the caller has to report the failure.
            if (dirflg)
                return CM_ERROR;
            cm_say("?No files match - %s\n", atmbuf);
            return CM_REPORTED;

        case GW_ESC: {
            if (!atmbuf[0]) {
                if (*def) {
                    cm_say("%s ", def);
                    // addbuf moves np past the default, so the next read begins an empty field.
                    // Enter there makes fnatom supply the same default again.
                    addbuf(def);
                    cm_setatom(def);
                } else {
                    ringbell(2);
                }
                break;
            }
            int r = fncomplete(out, f);
            if (r <= 0)
                return r;
            break;
        }

        case GW_HELP:
            cm_say(" %s", *help ? help : "Input file specification");
            if (!atmbuf[0]) {
                cm_say("\n");
            } else {
                int nf = fnexpand(f);
                if (nf < 0)
                    return nf;
                cm_say(", one of the following:\n");
                while (znext(filnam) > 0)
                    hlpaddcol(filnam);
                hlpflush();
            }
            // The help text has already ended its line, so no line end is asked for; cmdir's help
            // has not, and passes 1.
            cm_reprint(0);
            break;

        default:
            return cm_unexpected(zz);
        }
        zz = fnword(0);
    }
}

int cmifile(const char *help, const char *def, char **out, int *wild, cmevalfn f)
{
    return cmifi(help, def, out, wild, 0, f);
}

// Whether a name holds backslash notation, so that an output path with
// backslashes of its own ("\temp") is taken literally.
static int hasnotation(const char *s)
{
    // One match anywhere is enough: \%a, \x41, \d65, \v(name) and a doubled backslash count, \temp
    // does not.
    for (; *s; s++) {
        if (*s != '\\')
            continue;
        int c = std::tolower(static_cast<unsigned char>(s[1]));
        int d = static_cast<unsigned char>(s[2]);
        if (!c)
            return 0;
        if (std::isdigit(c) || c == '\\')
            return 1;
        if ((c == '%' || c == '&') && std::isalpha(d))
            return 1;
        if ((c == 'd' || c == 'o') && std::isdigit(d))
            return 1;
        if (c == 'x' && std::isxdigit(d))
            return 1;
        if ((c == '$' || c == 'm' || c == 'v') && d == '(' && std::strchr(s + 3, ')'))
            return 1;
        // Any text may stand between the f and the parenthesis, so \files(1) counts as notation
        // too.
        if (c == 'f') {
            const char *o = std::strchr(s + 2, '(');
            if (o && std::strchr(o, ')'))
                return 1;
        }
        if (c == '{' && std::strchr(s + 2, '}'))
            return 1;
    }
    return 0;
}

int cmofi(const char *help, const char *def, char **out, cmevalfn f)
{
    help = orempty(help);
    char *s;
    // No evaluator is passed, so the name comes back as typed and is evaluated below only if it
    // holds notation.
    int x = cmfld(*help ? help : "Output file", def, &s, nullptr);
    if (x < 0)
        return x;
    cm_unbrace(s);
    if (f && hasnotation(s)) {
        if (cm_evalinto(s, f) < 0)
            return CM_ERROR;
        s = atxbuf;
    }
    // Tested after evaluation, which may itself have brought in a wildcard.
    if (zhaswild(s)) {
        cm_say("?Wildcards not allowed - %s\n", s);
        return CM_ERROR;
    }
    *out = s;
    if (isdir(s))
        return 2;
    // con, in just this spelling, is accepted without asking zchko.
    if (std::strcmp(s, "con") == 0 || zchko(s) >= 0)
        return x;
    cm_say("?Write permission denied - %s\n", s);
    return CM_REPORTED;
}

int cmdir(const char *help, const char *def, char **out, cmevalfn f)
{
    help = orempty(help);
    def = orempty(def);
    int zz = fnword(1);
    for (;;) {
        if (zz < 0)
            return zz;
        switch (zz) {
        case GW_BLANK:
        case GW_EOL:
            if (int r = fnatom(def))
                return r;
            *out = atmbuf;
            // A directory that exists as typed is taken before evaluation can change its name.
            if (isdir(atmbuf))
                return zz;
            if (f) {
                if (cm_evalinto(atmbuf, f) < 0)
                    return CM_ERROR;
                *out = atxbuf;
            }
            // Here 2 means wildcards, whereas in cmofi it means a directory. An evaluated name is
            // not looked up again, so its existence is for the caller to check.
            return zhaswild(*out) ? 2 : zz;
        case GW_ESC:
            ringbell(2);
            break;
        case GW_HELP:
            cm_say(" %s", *help ? help : "Directory name");
            cm_reprint(1);
            break;
        default:
            return cm_unexpected(zz);
        }
        zz = fnword(0);
    }
}

