// The ".LONGNAME" extended attribute: a file's name where it could not be
// used as the name itself. Its value: u16 type EAT_ASCII, u16 length, text.
#include <cstdlib>
#include <cstring>
#include "cmd/log.h"
#include "platform/xattr.h"
#include "sys/files/attrs.h"
#include "sys/files/filelocal.h"

// Keeps one text per file as a four-byte header followed by unterminated text. The reader believes
// the header only as far as the bytes present and hands out a terminated copy that stays owned
// here; the writer builds the whole record in memory and stores it in one call.
static const char LONGNAME[] = ".LONGNAME";
enum { LONGNAMEMAX = 65535 - 4 };

// The text last handed out: callers must not free it, and the next read that gets past xa_get
// does.
static char *lnbuf;

int os2getlongname(const char *path, char **out)
{
    *out = nullptr;
    debug(F110, "os2getlongname: filename is", path, 0);
    unsigned char *val = nullptr;
    long vl = xa_get(path, LONGNAME, &val);
    debug(F101, "os2getlongname: rc=", "", vl);
    if (vl == -1)
        return -1;
    long tl = 0;
    const unsigned char *t = nullptr;
    if (vl >= 4 && get16(val) == EAT_ASCII) {
        tl = get16(val + 2);
        // A stored length of 20 in a 10-byte value is cut to the 6 bytes after the header.
        if (tl > vl - 4)
            tl = vl - 4;
        t = val + 4;
        tl = (long)strnlen((const char *)t, (size_t)tl);
    }
    debug(F101, "   EA Value Length:", "", tl);
    if (tl == 0)
        debug(F100, "os2getlongname: there is no longname attribute", "", 0);
    char *copy = (char *)malloc((size_t)tl + 1);
    free(lnbuf);
    lnbuf = copy;
    // The result here is 0 with out still null, unlike the empty string given for a missing text.
    if (!copy) {
        debug(F100, "os2getlongname: malloc failed", "", 0);
        free(val);
        return 0;
    }
    if (tl)
        memcpy(copy, t, (size_t)tl);
    copy[tl] = 0;
    free(val);
    *out = copy;
    debug(F110, "os2getlongname: longname is", copy, 0);
    return 0;
}

int os2setlongname(const char *path, const char *text)
{
    debug(F110, "os2setlongname: filename is", path, 0);
    debug(F110, "os2setlongname: longname is", text, 0);
    size_t tl = text ? strlen(text) : 0;
    if (tl > LONGNAMEMAX)
        return -1;
    unsigned char *v = (unsigned char *)malloc(tl + 4);
    if (!v)
        return -1;
    put16(v, EAT_ASCII);
    put16(v + 2, (uint16_t)tl);
    if (tl)
        memcpy(v + 4, text, tl);
    int rc = xa_set(path, LONGNAME, v, (long)tl + 4);
    free(v);
    debug(F101, "os2setlongname: rc=", "", rc);
    return rc == 0 ? 0 : -1;
}
