// Least GET-list splitter until REMOTE is built: names separated by blanks,
// a backslash takes the next character as it is; at most 99 names.
#include "cmd/fnparse.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cmd/log.h"
#include "cmd/settings.h"

// Cuts a GET list into NUL-ended names packed in one heap buffer, and points sendlist at a static
// array of pointers to them. The next call frees that buffer, so the names last only until then. A
// list without names yields one empty name and a count of 1.
enum { FNMAX = 99 };

static char *names;
static char *list_[FNMAX + 2];

int fnparse(char *list)
{
    free(names);
    size_t len = strlen(list);
    // A name's end mark takes the place of a separator, so "a b" needs 4 bytes, len + 1.
    names = (char *)malloc(len + 2);
    if (!names) {
        debug(F100, "fnparse malloc error", "", 0);
        return 0;
    }
    memset(fspec, 0, FSPECLEN);
    snprintf(fspec, FSPECLEN, "%s", list);
    const char *p = list;
    while (*p == ' ' || *p == '\t')
        p++;
    const char *end = p + strlen(p);
    while (end > p && (end[-1] == ' ' || end[-1] == '\t'))
        end--;
    char *o = names;
    int n = 0;
    while (p < end && n < FNMAX) {
        list_[n] = o;
        while (p < end && *p != ' ') {
            if (*p == '\\' && p + 1 < end)
                p++;
            *o++ = *p++;
        }
        *o++ = '\0';
        debug(F111, "fnparse", list_[n], n);
        n++;
        while (p < end && *p == ' ')
            p++;
    }
    if (n == 0) {
        *o = '\0';
        list_[n++] = o;
    }
    list_[n] = nullptr;
    debug(F101, "fnparse r", "", n);
    sendlist = list_;
    return n;
}
