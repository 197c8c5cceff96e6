// Linux extended attributes, user namespace only.
#include "platform/xattr.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/xattr.h>

static const char UPFX[] = "user.";
enum { UPFXLEN = sizeof UPFX - 1, XNAMEMAX = 255 };

static int unsupported(int e)
{
    return e == ENOTSUP || e == EOPNOTSUPP;
}

// Asks for the size, reads the raw list and packs the user names without their prefix: user.a,
// security.x and user.bc give a and bc, 5 bytes with their NULs. The caller frees the list; on 0
// or -1 names stays null.
long xa_list(const char *path, char **names)
{
    *names = nullptr;
    // The list can grow between the size query and the read: ask again then.
    for (int tries = 0; tries < 8; tries++) {
        ssize_t size = listxattr(path, nullptr, 0);
        if (size < 0)
            return unsupported(errno) ? 0 : -1;
        if (size == 0)
            return 0;
        char *raw = (char *)malloc((size_t)size);
        if (!raw)
            return -1;
        ssize_t got = listxattr(path, raw, (size_t)size);
        if (got < 0) {
            // Saved because free may change errno.
            int e = errno;
            free(raw);
            if (e == ERANGE)
                continue;
            errno = e;
            return unsupported(e) ? 0 : -1;
        }
        // Dropping prefixes never lengthens the list, so got bytes are enough; the extra one
        // avoids a zero-size request.
        char *out = (char *)malloc((size_t)got + 1);
        if (!out) {
            free(raw);
            return -1;
        }
        long n = 0;
        for (ssize_t i = 0; i < got;) {
            const char *nm = raw + i;
            size_t len = strnlen(nm, (size_t)(got - i));
            i += (ssize_t)len + 1;
            // Strictly longer than the prefix, so a bare "user." is left out.
            if (len > UPFXLEN && strncmp(nm, UPFX, UPFXLEN) == 0) {
                memcpy(out + n, nm + UPFXLEN, len - UPFXLEN);
                n += (long)(len - UPFXLEN);
                out[n++] = 0;
            }
        }
        free(raw);
        if (n == 0) {
            free(out);
            return 0;
        }
        *names = out;
        return n;
    }
    errno = ERANGE;
    return -1;
}

// buf must hold XNAMEMAX + 1 bytes. The prefix takes 5 of the 255, so a name may have 1 to 250
// characters.
static int fullname(const char *name, char *buf)
{
    size_t len = strlen(name);
    if (len == 0 || len + UPFXLEN > XNAMEMAX) {
        errno = ERANGE;
        return -1;
    }
    memcpy(buf, UPFX, UPFXLEN);
    memcpy(buf + UPFXLEN, name, len + 1);
    return 0;
}

// The value carries no terminating NUL; its length is the result, and the caller frees it.
long xa_get(const char *path, const char *name, unsigned char **val)
{
    *val = nullptr;
    char full[XNAMEMAX + 1];
    if (fullname(name, full) != 0)
        return -1;
    for (int tries = 0; tries < 8; tries++) {
        ssize_t size = getxattr(path, full, nullptr, 0);
        if (size < 0)
            return (errno == ENODATA || unsupported(errno)) ? -2 : -1;
        // At least one byte, because malloc(0) may return null and would look like a failure.
        unsigned char *buf = (unsigned char *)malloc(size > 0 ? (size_t)size : 1);
        if (!buf)
            return -1;
        ssize_t got = getxattr(path, full, buf, (size_t)size);
        if (got < 0) {
            int e = errno;
            free(buf);
            // The value grew after its size was asked: start over, up to 8 times in all, then fail
            // with ERANGE.
            if (e == ERANGE)
                continue;
            errno = e;
            return (e == ENODATA || unsupported(e)) ? -2 : -1;
        }
        *val = buf;
        return (long)got;
    }
    errno = ERANGE;
    return -1;
}

int xa_set(const char *path, const char *name, const void *val, long len)
{
    char full[XNAMEMAX + 1];
    if (fullname(name, full) != 0)
        return -1;
    // Flags 0 create the attribute or replace its value. A file system without attributes is an
    // error here, unlike in xa_list and xa_get.
    return setxattr(path, full, val, (size_t)len, 0) == 0 ? 0 : -1;
}
