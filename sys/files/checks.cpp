// Checks made before a file is opened: exists, readable, a directory, room.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "cmd/log.h"
#include "platform/fs.h"
#include "sys/files/filelocal.h"
#include "sys/files/filenum.h"
#include "sys/files/names.h"

// Answers questions about a path before it is opened, by way of the fs_ calls. zchki is the check
// that leaves state behind: on success it stores the size in zinsize and the path in zlastname,
// from which zfillattr later builds the outgoing attributes. A failed check leaves the previous
// file's values standing. The directory and FAT tests share zstatpath, which tidies the path
// first.
char zlastname[ZMAXPATH];

// One trailing slash is dropped, so "a/b/" is looked up as "a/b"; the length test keeps "/" whole.
int zstatpath(const char *path, fsinfo *st)
{
    char p[ZMAXPATH];
    if (!path || !*path)
        path = "/";
    zcopystr(p, path, sizeof p);
    size_t len = strlen(p);
    if (len > 1 && p[len - 1] == '/')
        p[len - 1] = 0;
    return fs_stat(p, st);
}

int isdir(const char *path)
{
    // Without this test an empty path would pass as a directory, since zstatpath reads it as the
    // root.
    if (!path || !*path)
        return 0;
    fsinfo st;
    int r = zstatpath(path, &st);
    debug(F111, "isdir stat", path, r);
    if (r != 0) {
        debug(F101, "isdir errno", "", fs_errno());
        return 0;
    }
    debug(F101, "isdir statbuf.st_mode", "", st.mode);
    return st.isdir ? 1 : 0;
}

int64_t zchki(const char *path)
{
    fsinfo st;
    if (!path || fs_stat(path, &st) != 0) {
        debug(F111, "zchki stat fails", path, fs_errno());
        return -1;
    }
    if (!st.isreg) {
        debug(F110, "zchki skipping:", path, 0);
        return -2;
    }
    debug(F111, "zchki stat ok:", path, st.size);
    if (!fs_readable(path)) {
        debug(F110, " access failed:", path, 0);
        return -3;
    }
    zinsize = st.size;
    zcopystr(zlastname, path, sizeof zlastname);
    debug(F110, " access ok:", path, 0);
    return st.size < 0 ? 0 : st.size;
}

int zchko(const char *path)
{
    if (!path)
        return -1;
    debug(F111, " length", path, (int64_t)strlen(path));
    char *copy = strdup(path);
    if (!copy) {
        fputs("Malloc error 46\n", stderr);
        return -1;
    }
    int d = isdir(copy);
    free(copy);
    // A path that does not exist passes, because isdir gives 0 for it.
    return d ? -1 : 0;
}

int zpeerkind(const char *path)
{
    int k = fs_kindbelow(path);
    debug(F111, "zpeerkind", path, k);
    return k < 0 ? ZK_BLOCKED : k;
}

int64_t diskfree(int drive)
{
    // There are no drive letters here: the current one is where we write.
    if (drive != 0)
        return 0;
    int64_t n = fs_freebytes(".");
    return n < 0 ? 0 : n;
}

int isfatdrive(const char *path)
{
    static int known;
    static uint64_t lastdev;
    static int lastans;
    char dir[ZMAXPATH];
    zcopystr(dir, (path && *path) ? path : ".", sizeof dir);
    fsinfo st;
    if (zstatpath(dir, &st) != 0) {
        // A file not yet created is judged by its parent: "out/new" falls back to "out", "/new" to
        // "/", "new" to ".".
        char *slash = strrchr(dir, '/');
        if (slash && slash != dir)
            *slash = 0;
        else
            strcpy(dir, slash ? "/" : ".");
        if (zstatpath(dir, &st) != 0)
            return 0;
    }
    // Only the last device's answer is remembered; a path on another device asks again.
    if (known && st.dev == lastdev)
        return lastans;
    lastans = fs_isfat(dir) == 1 ? 1 : 0;
    lastdev = st.dev;
    known = 1;
    return lastans;
}
