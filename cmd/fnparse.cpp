// The names of a server's GET request: blanks separate them, a backslash
// escape or an escaped character (a blank too) is part of a name.
#include "cmd/fnparse.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cmd/log.h"
#include "cmd/parser.h"
#include "cmd/settings.h"

enum { FNMAX = 99 };    // names of one request; the list's end takes the last entry

static char *names;
static char *msfiles[FNMAX + 1];
static char emptyname[1];

int fnparse(char *list)
{
    free(names);
    size_t len = strlen(list);
    names = (char *)malloc(len + 2);
    memset(fspec, 0, FSPECLEN);
    memcpy(fspec, list, len < FSPECLEN ? len : FSPECLEN - 1);
    if (!names) {
        debug(F100, "fnparse malloc error", "", 0);
        // no list to send from: the request finds nothing rather than a stale list
        msfiles[0] = emptyname;
        msfiles[1] = nullptr;
        sendlist = msfiles;
        return 1;
    }
    const char *p = list;
    while (*p == ' ' || *p == '\t')
        p++;
    const char *end = p + strlen(p);
    while (end > p && (end[-1] == ' ' || end[-1] == '\t'))
        end--;
    char *o = names;
    int n = 0;
    while (p < end) {
        if (n == FNMAX) {
            debug(F101, "fnparse names ignored after", "", n);
            break;
        }
        msfiles[n] = o;
        while (p < end && *p != ' ') {
            if (*p != '\\' || p + 1 >= end) {
                *o++ = *p++;
                continue;
            }
            const char *q = p;
            int c = xxesc(&q);
            if (c >= 0 && q <= end) {
                p = q;
            } else {
                c = (unsigned char)p[1];
                p += 2;
            }
            // a NUL would end the name in the middle
            if (c)
                *o++ = (char)c;
        }
        *o++ = '\0';
        debug(F111, "fnparse", msfiles[n], n);
        n++;
        while (p < end && *p == ' ')
            p++;
    }
    if (n == 0) {
        *o = '\0';
        msfiles[n++] = o;
    }
    msfiles[n] = nullptr;
    debug(F101, "fnparse r", "", n);
    sendlist = msfiles;
    return n;
}
