// Copies, renames, directories to receive into, and room for a received file.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "cmd/log.h"
#include "cmd/settings.h"
#include "platform/fs.h"
#include "platform/xattr.h"
#include "sys/files/attrs.h"
#include "sys/files/filelocal.h"
#include "sys/files/filenum.h"
#include "sys/files/names.h"

// The name a copy or rename goes to: into dst when it is a directory.
static char *target(const char *src, const char *dst, const char *what)
{
    char msg[32];
    if (isdir(dst)) {
        size_t dl = strlen(dst);
        const char *base = zbasename(src);
        char *t = (char *)malloc(dl + strlen(base) + 2);
        if (!t)
            return nullptr;
        snprintf(t, dl + strlen(base) + 2, "%s%s%s", dst, dl && dst[dl - 1] == '/' ? "" : "/", base);
        snprintf(msg, sizeof msg, "%s dir", what);
        debug(F110, msg, t, 0);
        return t;
    }
    snprintf(msg, sizeof msg, "%s no dir", what);
    debug(F110, msg, dst, 0);
    return strdup(dst);
}

// Every user attribute of from onto to; 0, -1 when one cannot be copied.
static int copyattrs(const char *from, const char *to)
{
    char *names = nullptr;
    long nb = xa_list(from, &names);
    if (nb < 0)
        return -1;
    int rc = 0;
    for (long i = 0; i < nb && rc == 0;) {
        const char *nm = names + i;
        i += (long)strlen(nm) + 1;
        unsigned char *val = nullptr;
        long vl = xa_get(from, nm, &val);
        if (vl >= 0 && xa_set(to, nm, val, vl) != 0)
            rc = -1;
        else if (vl == -1)
            rc = -1;
        free(val);
    }
    free(names);
    return rc;
}

static int copyto(const char *src, const char *t)
{
    fsinfo st;
    if (fs_stat(src, &st) != 0 || fs_copyfile(src, t) != 0)
        return -1;
    // attributes go on while the copy is still writable; a copy that
    // cannot take them is no copy
    if (copyattrs(src, t) == 0 && fs_chmod(t, st.mode) == 0)
        return 0;
    remove(t);
    return -1;
}

static int renameto(const char *src, const char *t)
{
    return fs_rename(src, t) == 0 ? 0 : -1;
}

// One operation from src to dst, or into dst when it is a directory.
static int todest(const char *src, const char *dst, const char *what,
                  int (*op)(const char *, const char *))
{
    char msg[32];
    snprintf(msg, sizeof msg, "%s %s", what, op == copyto ? "source" : "old");
    debug(F110, msg, src, 0);
    snprintf(msg, sizeof msg, "%s %s", what, op == copyto ? "destination" : "new");
    debug(F110, msg, dst, 0);
    if (!src || !dst)
        return -1;
    char *t = target(src, dst, what);
    if (!t)
        return -1;
    int rc = op(src, t);
    free(t);
    return rc;
}

int zcopy(const char *src, const char *dst)
{
    return todest(src, dst, "zcopy", copyto);
}

int zrename(const char *oldname, const char *newname)
{
    return todest(oldname, newname, "zrename", renameto);
}

int zmkdir(const char *path)
{
    size_t len = path ? strlen(path) : 0;
    if (len == 0 || len >= ZMAXPATH)
        return -1;
    char *tmp = strdup(path);
    if (!tmp)
        return -1;
    for (char *p = tmp + 1; *p; p++) {
        if (*p != '/')
            continue;
        *p = 0;
        if (!isdir(tmp)) {
            debug(F110, "zmkdir making", tmp, 0);
            if (fs_mkdir(tmp) != 0) {
                debug(F101, "zmkdir failed, errno", "", fs_errno());
                free(tmp);
                return -1;
            }
        }
        *p = '/';
    }
    free(tmp);
    return 0;
}

int zpeermkdir(const char *path)
{
    if (!path || !*path || strlen(path) >= ZMAXPATH)
        return -1;
    if (fs_mkdirsbelow(path) == 0)
        return 0;
    debug(F111, "zpeermkdir failed, errno", path, fs_errno());
    return -1;
}

int zchkspa(const char *path, int64_t n)
{
    // The room that counts is on the file system the file will be written
    // to: the nearest existing directory of its path.
    char dir[ZMAXPATH];
    zcopystr(dir, path ? path : "", sizeof dir);
    for (;;) {
        char *slash = strrchr(dir, '/');
        if (!slash) {
            strcpy(dir, ".");
            break;
        }
        if (slash == dir) {
            dir[1] = 0;
            break;
        }
        *slash = 0;
        if (isdir(dir))
            break;
    }
    int64_t room = fs_freebytes(dir);
    if (room < 0)
        room = 0;
    if (fncact == 1 || fncact == 6) {
        int64_t have = path ? zchki(path) : -1;
        if (have > 0)
            room += have;
    }
    return room >= n ? 1 : 0;
}
