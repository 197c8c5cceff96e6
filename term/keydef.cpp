// Key-definition strings: characters sent as typed, with \K for a keyboard verb or a macro
// and \v(name) for the value of a built-in variable.
#include "term/keys.h"

#include <cctype>
#include <cstdio>

#include "cmd/log.h"
#include "cmd/macros.h"
#include "cmd/settings.h"
#include "cmd/xxstring.h"
#include "sys/console.h"
#include "term/connect.h"
#include "term/sender.h"

#define KDNAMELEN 30

// On a serial line every character of a definition waits its pacing first, so a slow host
// can keep up with a long string.
static void defchar(int c, int pacing)
{
    if (!netconn && pacing)
        sleep_msecs(pacing);
    sendkey((unsigned char)c);
}

static bool namebreak(unsigned char c)
{
    return iscntrl(c) || c == ' ' || c == '\\';
}

// \K name: a verb, else a macro that runs once the session has ended.
static void kname(const char *name)
{
    int v = kwexact(kverbs, name, nkverbs);
    debug(F111, "sendkeydef kverb", name, v);
    if (v >= 0) {
        doverb(v);
        return;
    }
    char buf[KDNAMELEN + 1];
    snprintf(buf, sizeof buf, "%s", name);
    int m = name[0] ? mlookexact(macrotable, buf, nmacros) : -1;
    debug(F111, "sendkeydef mxlook", name, m);
    if (m >= 0) {
        kmacrorun = 1;
        kmacindex = m;
        setconactive(0);
    }
}

// Past a '{' at *s, setting the brace flag; false when the string ends there.
static bool openbrace(const char **s, int *brace)
{
    if (**s != '{')
        return true;
    *brace = 1;
    return *++*s != '\0';
}

void sendkeydef(const char *s)
{
    if (!s)
        return;
    int pacing = outpacing < 0 ? 50 : outpacing;
    int brace = 0;
    while (*s) {
        if (*s != '\\') {
            defchar(*s++, pacing);
            continue;
        }
        // The brace may stand before the K or after it: \{Kname} and \K{name}.
        if (!*++s || !openbrace(&s, &brace))
            break;
        if (*s == 'K' || *s == 'k') {
            if (!*++s || !openbrace(&s, &brace))
                break;
            char name[KDNAMELEN + 1];
            int n = 0;
            if (brace) {
                while (*s && *s != '}') {
                    if (n < KDNAMELEN)
                        name[n++] = *s;
                    s++;
                }
                if (*s == '}')
                    s++;
            } else {
                while (*s && !namebreak((unsigned char)*s) && n < KDNAMELEN)
                    name[n++] = *s++;
            }
            name[n] = '\0';
            if (n && namebreak((unsigned char)name[0]))
                name[0] = '\0';
            brace = 0;
            debug(F110, "sendkeydef lookup", name, 0);
            kname(name);
            continue;
        }
        if (*s == 'V' || *s == 'v') {
            brace = 0;
            if (!*++s)
                break;
            if (*s != '(') {
                defchar('\\', pacing);
                defchar(*s++, pacing);
                continue;
            }
            char name[KDNAMELEN + 1];
            int n = 0;
            const char *q = s + 1;
            while (*q && *q != ')' && n < KDNAMELEN && !iscntrl((unsigned char)*q) && *q != ' ')
                name[n++] = *q++;
            name[n] = '\0';
            if (*q != ')') {
                defchar('\\', pacing);
                continue;          // the '(' and what follows go as they are
            }
            debug(F110, "sendkeydef v(verb)", name, 0);
            const char *val = builtinvar(name);
            for (; val && *val; val++)
                defchar(*val, pacing);
            s = q + 1;
            continue;
        }
        defchar('\\', pacing);
        if (brace) {
            defchar('{', pacing);
            brace = 0;
        }
        defchar(*s++, pacing);
    }
}
