// Least variable and file commands until they are built: each fails
// without a message; stripbraces is whole.
#include "cmd/vars.h"

#include <cstring>

#include "cmd/settings.h"

static int notbuilt()
{
    success = 0;
    return 0;
}

int doask(int) { return notbuilt(); }
int dochdir() { return notbuilt(); }
int doget() { return notbuilt(); }
int doopen() { return notbuilt(); }
int dorename() { return notbuilt(); }
int docopy() { return notbuilt(); }
int dodelete() { return notbuilt(); }
int dodir() { return notbuilt(); }
int dopause(int) { return notbuilt(); }
int doenable(int, int) { return notbuilt(); }
int dobug() { return notbuilt(); }

void stripbraces(char *s)
{
    if (!s)
        return;
    size_t n = strlen(s);
    if (n < 2 || s[0] != '{' || s[n - 1] != '}')
        return;
    // Only a pair that encloses the whole text: "{a} {b}" stays.
    int depth = 0;
    for (size_t i = 0; i < n - 1; i++) {
        if (s[i] == '{')
            depth++;
        else if (s[i] == '}' && --depth == 0)
            return;
    }
    memmove(s, s + 1, n - 2);
    s[n - 2] = '\0';
}
