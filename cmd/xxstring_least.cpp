// Least evaluator until backslash notation is built: copies the text as it
// stands, within the space given.
#include "cmd/xxstring.h"

int xxstring(const char *src, char **dest, int *space)
{
    if (!src || !dest || !*dest || !space || *space < 1)
        return -1;
    char *p = *dest;
    int n = *space;
    while (*src && n > 1) {
        *p++ = *src++;
        n--;
    }
    *p = '\0';
    *dest = p;
    *space = n;
    return *src ? -1 : 0;
}

// No built-in variables or functions yet.
const kwentry vnametab[1] = {{"", 0, KW_HIDDEN}};
const int nvnametab = 0;
const kwentry fnametab[1] = {{"", 0, KW_HIDDEN}};
const int nfnametab = 0;

const char *builtinvar(const char *) { return nullptr; }
