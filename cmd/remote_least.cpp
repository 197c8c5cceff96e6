// Least REMOTE until it is built: the keyword table is whole and every
// request reads the rest of its line and fails with a message; setgen builds the generic command that
// BYE and FINISH send.
#include "cmd/remote.h"

#include <cstdlib>
#include <cstring>

#include "cmd/dispatch.h"
#include "cmd/exit.h"
#include "cmd/log.h"
#include "cmd/settings.h"

const kwentry remtab[] = {
    {"as", 21, 3},     {"asg", 21, 1},   {"assign", 21, 0}, {"cd", 1, 0},
    {"copy", 0, 0},    {"cwd", 1, 1},    {"delete", 2, 0},  {"directory", 3, 0},
    {"help", 4, 0},    {"host", 5, 0},   {"palvex", 6, 0},  {"login", 7, 0},
    {"logout", 8, 0},  {"print", 12, 0}, {"pwd", 19, 0},    {"query", 20, 0},
    {"rename", 13, 0}, {"set", 14, 0},   {"space", 15, 0},  {"type", 17, 0},
    {"who", 18, 0},
};
const int nremtab = sizeof remtab / sizeof remtab[0];

int doremote(int) { return notbuilt("remote"); }

static char *gencmd = nullptr;

char setgen(char letter, const char *f1, const char *f2, const char *f3)
{
    if (!gencmd && !(gencmd = (char *)malloc(GENCMDLEN)))
        fatal("setgen: can't allocate memory");
    char *p = gencmd;
    char *end = gencmd + GENCMDLEN - 1;
    *p++ = letter;
    const char *fields[] = {f1, f2, f3};
    for (const char *f : fields) {
        if (!f || !*f)
            break;
        size_t n = strlen(f);
        if ((size_t)(end - p) < n + 1)
            break;
        *p++ = (char)(n < 95 ? n + 32 : 32);
        memcpy(p, f, n);
        p += n;
    }
    *p = '\0';
    cmarg = gencmd;
    debug(F110, "setgen", gencmd, 0);
    return 'g';
}

int rqcapture = 0;
int rqcount = 0;
char querybuf[QUERYBUFSIZ];
char *querybufp = querybuf;
