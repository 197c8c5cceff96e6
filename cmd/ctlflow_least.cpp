// Least control flow until it is built: each command reads the rest of its
// line and fails with a message. xwords splits at blanks and braces, enough
// for macro arguments.
#include "cmd/ctlflow.h"

#include <cstdio>

#include "cmd/cmdstack.h"
#include "cmd/dispatch.h"
#include "cmd/macros.h"
#include "cmd/settings.h"

// One handler serves IF, XIF and WHILE, so cmdword turns cx back into the keyword for the message:
// XXWHI prints "?Sorry, WHILE is not available yet".
int doif(int cx) { return notbuilt(cmdword(cx)); }
int doelse() { return notbuilt("else"); }
int dofor() { return notbuilt("for"); }
int dogoto(const char *, int cx) { return notbuilt(cmdword(cx)); }
int doreturn(const char *) { return notbuilt("return"); }
int doxargs(int cx) { return notbuilt(cmdword(cx)); }

// Words are ended in place with NULs, so s must be writable and must outlive the pointers put in
// words. words[0] is never written: the array needs max + 1 entries.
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
        // A braced word runs to the matching brace and loses that outer pair: "{a {b c}} d" gives
        // "a {b c}" and "d".
        if (*s == '{') {
            int depth = 0;
            for (; *s; s++) {
                if (*s == '{')
                    depth++;
                else if (*s == '}' && --depth == 0)
                    break;
            }
            w++;
            if (*s)
                *s++ = '\0';
        } else {
            // Blanks within braces do not end the word: "a{b c}" stays whole.
            int depth = 0;
            for (; *s; s++) {
                if (*s == '{')
                    depth++;
                else if (*s == '}')
                    depth--;
                else if ((*s == ' ' || *s == '\t') && depth <= 0)
                    break;
            }
            if (*s)
                *s++ = '\0';
        }
        n++;
        if (words) {
            words[n] = w;
        } else if (maclvl >= 0) {
            char name[4] = {'%', (char)('0' + n), '\0', '\0'};
            addmac(name, w);
        }
    }
    if (!words && maclvl >= 0)
        macroargc[maclvl] = n + 1;
    return n;
}
