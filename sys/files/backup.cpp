// Backup names for a file that a received one would overwrite: name.~N~.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "cmd/log.h"
#include "sys/files/attrs.h"
#include "sys/files/filelocal.h"
#include "sys/files/filenum.h"
#include "sys/files/names.h"

int bkupnum;

enum { NAMEMAX = 255 };

// Highest N among the existing files called name.~N~.
static long highest(const char *name)
{
    char pat[ZMAXPATH + 32];
    snprintf(pat, sizeof pat, "%s*", name);
    debug(F110, "znewn: about to expand", pat, 0);
    size_t len = strlen(name);
    long h = 0;
    char got[ZMAXPATH + 1];
    zxpand(pat);
    while (znext(got) > 0) {
        if (strlen(got) < len + 2 || got[len] != '.' || got[len + 1] != '~')
            continue;
        long v = atol(got + len + 2);
        if (v > h)
            h = v;
    }
    return h;
}

// When the file system will not take name.~N~: five letters of the base
// name, three digits, then the extension.
static void fatstyle(char *result)
{
    char *base = (char *)zbasename(result);
    char ext[ZMAXPATH];
    const char *dot = strchr(base, '.');
    zcopystr(ext, dot ? dot : "", sizeof ext);
    char five[6];
    int i = 0;
    for (; i < 5 && base[i] && base + i != dot; i++)
        five[i] = base[i];
    for (; i < 5; i++)
        five[i] = '0';
    five[5] = 0;
    size_t room = ZMAXPATH - (size_t)(base - result);
    snprintf(base, room, "%s???%s", five, ext);
    long h = 0;
    char got[ZMAXPATH + 1];
    zxpand(result);
    size_t boff = (size_t)(base - result);
    while (znext(got) > 0) {
        if (strlen(got) < boff + 8)
            continue;
        const char *d = got + boff + 5;
        if (isdigit((unsigned char)d[0]) && isdigit((unsigned char)d[1]) && isdigit((unsigned char)d[2])) {
            long v = (d[0] - '0') * 100 + (d[1] - '0') * 10 + (d[2] - '0');
            if (v > h)
                h = v;
        }
    }
    char digits[8];
    snprintf(digits, sizeof digits, "%03ld", (h + 1) % 1000);
    memcpy(base + 5, digits, 3);
    bkupnum = (int)(h + 1);
    debug(F110, "znewn: os2 file name is FAT", result, 0);
}

void znewn(const char *name, char **s)
{
    static char result[ZMAXPATH + 16];
    zcopystr(result, name ? name : "", ZMAXPATH);
    char *base = (char *)zbasename(result);
    long limit = 10;
    int done = 0;
    for (int k = 1; k <= 4 && !done; k++, limit *= 10) {
        // Linux limits each name, not the path: the suffix must fit the
        // last part, which is cut to make room.
        size_t room = NAMEMAX - (size_t)(3 + k);
        if (strlen(base) > room)
            base[room] = 0;
        long h = highest(result);
        if (h < limit - 1) {
            size_t l = strlen(result);
            snprintf(result + l, sizeof result - l, ".~%ld~", h + 1);
            bkupnum = (int)(h + 1);
            done = 1;
        }
    }
    if (!done) {
        debug(F110, "znewn: too many names", result, 0);
        size_t l = strlen(result);
        snprintf(result + l, sizeof result - l, ".~xxxx~");
        bkupnum = -1;
    } else if (!fnvalid(result)) {
        debug(F110, "znewn: os2 filename invalid", result, 0);
        size_t l = strlen(result);
        // back to the name itself for the other form
        char *suffix = strrchr(result, '.');
        if (suffix && (size_t)(suffix - result) < l)
            *suffix = 0;
        fatstyle(result);
    }
    *s = result;
}
