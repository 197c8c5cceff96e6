// Least variable and file commands until they are built: each reads the
// rest of its line and fails with a message; stripbraces is whole.
#include "cmd/vars.h"

#include <cstring>

#include "cmd/dispatch.h"
#include "cmd/settings.h"

int doask(int cx) { return notbuilt(cmdword(cx)); }
int dochdir() { return notbuilt("cd"); }
int doget() { return notbuilt("get"); }
int doopen() { return notbuilt("open"); }
int dorename() { return notbuilt("rename"); }
int docopy() { return notbuilt("copy"); }
int dodelete() { return notbuilt("delete"); }
int dodir() { return notbuilt("directory"); }
int dopause(int cx) { return notbuilt(cmdword(cx)); }
int doenable(int cx, int) { return notbuilt(cmdword(cx)); }
int dobug() { return notbuilt("bug"); }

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
