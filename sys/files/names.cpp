// Names between the local form and the form on the line.
#include <cctype>
#include <cstring>
#include "cmd/log.h"
#include "platform/fs.h"
#include "sys/files/filelocal.h"
#include "sys/files/filenum.h"
#include "sys/files/names.h"

// Converts names by copying them part by part into fixed buffers, cutting what does not fit. For
// sending, directories are dropped and the rest is put in upper case with at most one dot. For
// receiving, rtolconv trims blanks, reduces the path to relative parts if asked, lowers the case,
// and turns to 8.3 form only when fnvalid refuses the result. zstrip and zltor share one static
// buffer, so each overwrites what the other left there.
const int zmaxname = ZMAXNAME;

// zstrip's result, and zltor's work space.
static char stripbuf[ZMAXPATH + 2];

// size counts the terminator, so 5 copies at most 4 characters; at 0 or less dst is left
// untouched.
void zcopystr(char *dst, const char *src, int size)
{
    if (size <= 0)
        return;
    size_t n = strnlen(src, (size_t)size - 1);
    memcpy(dst, src, n);
    dst[n] = 0;
}

const char *zbasename(const char *path)
{
    const char *s = strrchr(path, '/');
    return s ? s + 1 : path;
}

static int isdrive(const char *s)
{
    return isalpha((unsigned char)s[0]) && s[1] == ':';
}

// After a drive and the last "/" or "\": names on the line may carry either.
static const char *peerbase(const char *name)
{
    if (isdrive(name))
        name += 2;
    const char *b = name;
    for (const char *p = name; *p; p++)
        if (*p == '/' || *p == '\\')
            b = p + 1;
    return b;
}

void zstrip(const char *name, char **out)
{
    debug(F110, "zstrip before", name, 0);
    const char *p = name ? name : "";
    if (isdrive(p))
        p += 2;
    debug(F110, "zstrip after disk-stripping", p, 0);
    zcopystr(stripbuf, peerbase(p), sizeof stripbuf);
    debug(F110, "zstrip after", stripbuf, 0);
    *out = stripbuf;
}

// ".login.old" becomes "X.LOGINXOLD": the X in front is an addition, so remote can need one
// character more than the base name.
void zltor(const char *local, char *remote)
{
    debug(F110, "zltor", local, 0);
    zcopystr(stripbuf, peerbase(local ? local : ""), sizeof stripbuf);
    char *o = remote;
    if (stripbuf[0] == '.')
        *o++ = 'X';
    int dots = 0;
    for (const char *p = stripbuf; *p; p++) {
        char c = *p;
        if (c >= 'a' && c <= 'z')
            c = (char)(c - 'a' + 'A');
        else if (c == '~' || c == '#')
            c = 'X';
        else if (c == '.' && dots++ > 0)
            c = 'X';
        *o++ = c;
    }
    *o = 0;
    debug(F110, " name2", remote, 0);
}

// Parts are judged one at a time, so "C:\a\..\b" gives "a/b": the ".." is dropped and does not
// cancel the "a" before it.
void zpeername(const char *remote, char *out)
{
    // A peer's name stays below the receiving directory: no drive, no root,
    // and no "." or ".." parts; "\" separates as "/" does.
    const char *p = remote ? remote : "";
    if (isdrive(p))
        p += 2;
    char *o = out;
    while (*p) {
        while (*p == '/' || *p == '\\')
            p++;
        const char *s = p;
        while (*p && *p != '/' && *p != '\\')
            p++;
        size_t n = (size_t)(p - s);
        if (n == 0 || (n == 1 && s[0] == '.') || (n == 2 && s[0] == '.' && s[1] == '.'))
            continue;
        if (o != out)
            *o++ = '/';
        memcpy(o, s, n);
        o += n;
    }
    *o = 0;
}

void rtolconv(const char *remote, char *local, int confine)
{
    debug(F110, "zrtol original name", remote, 0);
    const char *p = remote ? remote : "";
    while (*p && (unsigned char)*p <= 32)
        p++;
    char tmp[ZMAXPATH + 1];
    if (confine) {
        char whole[ZMAXPATH + 1];
        zcopystr(whole, p, sizeof whole);
        zpeername(whole, tmp);
    } else {
        zcopystr(tmp, p, sizeof tmp);
    }
    int n = 0;
    // Cutting to zmaxname comes before the trailing trim, so a blank exposed by the cut goes too.
    for (const char *q = tmp; *q && n < zmaxname; q++)
        local[n++] = (char)tolower((unsigned char)*q);
    while (n > 0 && (unsigned char)local[n - 1] <= 32)
        n--;
    local[n] = 0;
    // A name of blanks alone, or "../" when confined, arrives here empty.
    if (n == 0)
        strcpy(local, "NONAME");
    if (!fnvalid(local))
        fatname(local);
    debug(F110, "zrtol new name", local, 0);
}

void zrtol(const char *remote, char *local)
{
    rtolconv(remote, local, 1);
}

// One component in 8.3 form, written at out; its length.
static int fatpart(const char *s, int len, char *out)
{
    if (len == 1 && s[0] == '.') {
        out[0] = '.';
        return 1;
    }
    char c[ZMAXPATH];
    int mark = -1;
    for (int i = 0; i < len; i++) {
        c[i] = s[i] == '.' ? '_' : s[i];
        if (s[i] == '.')
            mark = i;
    }
    // Without a dot the last underscore stands in: "archive_tar" becomes "archive.tar".
    if (mark < 0)
        for (int i = 0; i < len; i++)
            if (c[i] == '_')
                mark = i;
    int o = 0;
    // The split needs a short extension or a long name: "a.html" becomes "a_html", but
    // "readme.html" becomes "readme.htm". A mark in front never splits, so ".profile" gives
    // "_profile".
    if (mark > 0 && (len - mark <= 4 || (len > 8 && mark > 3))) {
        for (int i = 0; i < mark && i < 8; i++)
            out[o++] = c[i];
        out[o++] = '.';
        for (int i = mark + 1; i < len && i <= mark + 3; i++)
            out[o++] = c[i];
    } else {
        for (int i = 0; i < len && i < 8; i++)
            out[o++] = c[i];
    }
    return o;
}

void fatname(char *path)
{
    char out[ZMAXPATH + 1];
    char *p = path;
    int o = 0;
    if (isdrive(p)) {
        out[o++] = p[0];
        out[o++] = p[1];
        p += 2;
    }
    int start = o;
    if (*p == '/' || *p == '\\')
        out[o++] = *p++;
    while (*p) {
        const char *s = p;
        while (*p && *p != '/' && *p != '\\')
            p++;
        int len = (int)(p - s);
        // This bound also keeps a part within fatpart's array; an overlong part and all after it
        // are dropped.
        if (len >= ZMAXPATH - o)
            break;
        o += fatpart(s, len, out + o);
        if (*p && o < ZMAXPATH)
            out[o++] = *p++;
    }
    out[o] = 0;
    static const char bad[] = ":;,=+\"[]<>| \t";
    // Starting after the drive spares its colon, which would otherwise become an underscore.
    for (int i = start; out[i]; i++)
        if (strchr(bad, out[i]))
            out[i] = '_';
    // No part grows in 8.3 form, so the result fits where path was.
    strcpy(path, out);
}

int fnvalid(const char *name)
{
    return fs_badname(name) ? 0 : 1;
}
