// Linux file-system calls of the file layer.
#include "platform/fs.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

static void fill(const struct stat &sb, fsinfo *st)
{
    st->size = (int64_t)sb.st_size;
    st->mtime = (int64_t)sb.st_mtim.tv_sec;
    st->atime = (int64_t)sb.st_atim.tv_sec;
    st->mode = (uint32_t)(sb.st_mode & 07777);
    st->isdir = S_ISDIR(sb.st_mode) ? 1 : 0;
    st->isreg = S_ISREG(sb.st_mode) ? 1 : 0;
    st->dev = (uint64_t)sb.st_dev;
    st->ino = (uint64_t)sb.st_ino;
}

int fs_stat(const char *path, fsinfo *st)
{
    struct stat sb;
    if (stat(path, &sb) != 0)
        return -1;
    fill(sb, st);
    return 0;
}

int fs_fstat(int fd, fsinfo *st)
{
    struct stat sb;
    if (fstat(fd, &sb) != 0)
        return -1;
    fill(sb, st);
    return 0;
}

int fs_readable(const char *path)
{
    return access(path, R_OK) == 0 ? 1 : 0;
}

int fs_isatty(int fd)
{
    return isatty(fd) ? 1 : 0;
}

long fs_read(int fd, void *buf, long n)
{
    for (;;) {
        ssize_t r = read(fd, buf, (size_t)n);
        if (r >= 0)
            return (long)r;
        if (errno != EINTR)
            return -1;
    }
}

long fs_write(int fd, const void *buf, long n)
{
    const char *p = (const char *)buf;
    long left = n;
    while (left > 0) {
        ssize_t r = write(fd, p, (size_t)left);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (r == 0) {
            errno = ENOSPC;
            return -1;
        }
        p += r;
        left -= r;
    }
    return n;
}

int fs_seek(int fd, int64_t pos)
{
    return lseek(fd, (off_t)pos, SEEK_SET) == (off_t)-1 ? -1 : 0;
}

int fs_settime(const char *path, int64_t mtime)
{
    struct timespec ts[2];
    ts[0].tv_sec = 0;
    ts[0].tv_nsec = UTIME_OMIT;
    ts[1].tv_sec = (time_t)mtime;
    ts[1].tv_nsec = 0;
    return utimensat(AT_FDCWD, path, ts, 0) == 0 ? 0 : -1;
}

int fs_chmod(const char *path, uint32_t mode)
{
    return chmod(path, (mode_t)(mode & 07777)) == 0 ? 0 : -1;
}

int fs_mkdir(const char *path)
{
    return mkdir(path, 0777) == 0 ? 0 : -1;
}

int fs_rename(const char *from, const char *to)
{
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    // File systems without the no-replace flag: a hard link fails on an
    // existing name just as well; directories cannot be linked.
    struct stat sb;
    if (lstat(from, &sb) != 0)
        return -1;
    if (S_ISDIR(sb.st_mode)) {
        if (access(to, F_OK) == 0) {
            errno = EEXIST;
            return -1;
        }
        return rename(from, to) == 0 ? 0 : -1;
    }
    if (link(from, to) != 0)
        return -1;
    if (unlink(from) != 0) {
        int e = errno;
        if (unlink(to) != 0) {
            // both names stay; report the first failure
        }
        errno = e;
        return -1;
    }
    return 0;
}

int fs_copyfile(const char *from, const char *to)
{
    int in = open(from, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return -1;
    struct stat sb;
    int bad = fstat(in, &sb) != 0 ? errno : (S_ISREG(sb.st_mode) ? 0 : EISDIR);
    if (bad) {
        close(in);
        errno = bad;
        return -1;
    }
    int out = open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        int e = errno;
        close(in);
        errno = e;
        return -1;
    }
    char buf[65536];
    int rc = 0;
    for (;;) {
        long n = fs_read(in, buf, sizeof buf);
        if (n == 0)
            break;
        if (n < 0 || fs_write(out, buf, n) != n) {
            rc = -1;
            break;
        }
    }
    int e = errno;
    if (close(out) != 0 && rc == 0) {
        rc = -1;
        e = errno;
    }
    if (close(in) != 0) {
        // the data is already out; a failing close of the source changes nothing
    }
    if (rc == 0) {
        struct timespec ts[2] = {sb.st_atim, sb.st_mtim};
        if (utimensat(AT_FDCWD, to, ts, 0) != 0) {
            rc = -1;
            e = errno;
        }
    }
    if (rc != 0) {
        if (unlink(to) != 0) {
            // nothing more to undo
        }
        errno = e;
    }
    return rc;
}

int fs_getcwd(char *buf, int size)
{
    return getcwd(buf, (size_t)size) ? 0 : -1;
}

int fs_chdir(const char *path)
{
    return chdir(path) == 0 ? 0 : -1;
}

int64_t fs_freebytes(const char *path)
{
    struct statvfs vb;
    if (statvfs(path, &vb) != 0)
        return -1;
    return (int64_t)vb.f_bavail * (int64_t)vb.f_frsize;
}

int fs_isfat(const char *path)
{
    struct statfs fb;
    if (statfs(path, &fb) != 0)
        return -1;
    return fb.f_type == MSDOS_SUPER_MAGIC ? 1 : 0;
}

int fs_badname(const char *path)
{
    // A look-up tells a name the file system rejects as well as an open
    // would, without opening a FIFO or device that stands there.
    struct stat sb;
    if (lstat(path, &sb) == 0)
        return 0;
    return (errno == ENAMETOOLONG || errno == EINVAL || errno == EILSEQ) ? 1 : 0;
}

struct fsdir {
    DIR *d;
};

fsdir *fs_opendir(const char *path)
{
    DIR *d = opendir(path);
    if (!d)
        return nullptr;
    fsdir *h = (fsdir *)malloc(sizeof(fsdir));
    if (!h) {
        closedir(d);
        errno = ENOMEM;
        return nullptr;
    }
    h->d = d;
    return h;
}

const char *fs_readdir(fsdir *h)
{
    for (;;) {
        errno = 0;
        struct dirent *e = readdir(h->d);
        if (!e)
            return nullptr;
        if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0)
            continue;
        return e->d_name;
    }
}

void fs_closedir(fsdir *h)
{
    if (!h)
        return;
    if (closedir(h->d) != 0) {
        // a listing that was read has nothing to lose
    }
    free(h);
}

int fs_close(int fd)
{
    return close(fd) == 0 ? 0 : -1;
}

int fs_errno()
{
    return errno;
}

const char *fs_strerror(int e)
{
    return strerror(e);
}

static void closedirfd(int dfd)
{
    if (dfd != AT_FDCWD && close(dfd) != 0) {
        // a directory opened only to find a name in it has nothing to lose
    }
}

// The directory holding the last part of path, reached from the current
// directory a part at a time without following a link (missing directories
// are made when make is set): *dfd, and *last the last part; 0, or -1 with
// errno ENOTDIR for a link or a file on the way, ENOENT for a missing
// directory, EPERM for a name that would leave.
static int below(const char *path, int make, int *dfd, const char **last)
{
    *dfd = AT_FDCWD;
    if (!path || !*path || path[0] == '/') {
        errno = EPERM;
        return -1;
    }
    const char *p = path;
    for (const char *slash; (slash = strchr(p, '/')) != nullptr; p = slash + 1) {
        size_t n = (size_t)(slash - p);
        if (n == 0 || (n == 1 && p[0] == '.'))
            continue;
        int e = 0;
        if (n == 2 && p[0] == '.' && p[1] == '.')
            e = EPERM;
        else if (n > NAME_MAX)
            e = ENAMETOOLONG;
        if (e) {
            closedirfd(*dfd);
            *dfd = AT_FDCWD;
            errno = e;
            return -1;
        }
        char part[NAME_MAX + 1];
        memcpy(part, p, n);
        part[n] = 0;
        const int how = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        int fd = openat(*dfd, part, how);
        if (fd < 0 && errno == ENOENT && make) {
            if (mkdirat(*dfd, part, 0777) == 0 || errno == EEXIST)
                fd = openat(*dfd, part, how);
        }
        if (fd < 0) {
            e = errno;
            closedirfd(*dfd);
            *dfd = AT_FDCWD;
            errno = e == ELOOP ? ENOTDIR : e;
            return -1;
        }
        closedirfd(*dfd);
        *dfd = fd;
    }
    if (!*p || strcmp(p, ".") == 0 || strcmp(p, "..") == 0) {
        closedirfd(*dfd);
        *dfd = AT_FDCWD;
        errno = *p ? EPERM : EISDIR;
        return -1;
    }
    *last = p;
    return 0;
}

static int kindof(mode_t m)
{
    if (S_ISREG(m))
        return FSK_FILE;
    if (S_ISDIR(m))
        return FSK_DIR;
    if (S_ISLNK(m))
        return FSK_LINK;
    return FSK_OTHER;
}

int fs_kindbelow(const char *path)
{
    int dfd;
    const char *last;
    if (below(path, 0, &dfd, &last) != 0) {
        if (errno == ENOENT)
            return FSK_NONE;
        if (errno == ENOTDIR || errno == EPERM || errno == EISDIR)
            return FSK_BLOCKED;
        return -1;
    }
    struct stat sb;
    int r = fstatat(dfd, last, &sb, AT_SYMLINK_NOFOLLOW);
    int e = errno;
    closedirfd(dfd);
    if (r != 0) {
        errno = e;
        return e == ENOENT ? FSK_NONE : -1;
    }
    return kindof(sb.st_mode);
}

int fs_mkdirsbelow(const char *path)
{
    int dfd;
    const char *last;
    if (below(path, 1, &dfd, &last) != 0)
        return -1;
    closedirfd(dfd);
    return 0;
}

// An existing regular file opened for writing; anything else that took its
// place meanwhile is closed again unwritten.
static int openregular(int dfd, const char *last, int flags, int truncate)
{
    int fd = openat(dfd, last, flags | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat sb;
    int e = 0;
    if (fstat(fd, &sb) != 0)
        e = errno;
    else if (!S_ISREG(sb.st_mode))
        e = EPERM;
    else if (truncate && ftruncate(fd, 0) != 0)
        e = errno;
    else if (fcntl(fd, F_SETFL, flags & O_APPEND) != 0)
        e = errno;
    if (e) {
        if (close(fd) != 0) {
            // nothing was written to it
        }
        errno = e;
        return -1;
    }
    return fd;
}

int fs_openbelow(const char *path, int how)
{
    int dfd;
    const char *last;
    if (below(path, 0, &dfd, &last) != 0)
        return -1;
    int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | (how == FSO_APPEND ? O_APPEND : 0);
    int fd = -1, e = 0;
    struct stat sb;
    if (fstatat(dfd, last, &sb, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            fd = openat(dfd, last, flags | O_CREAT | O_EXCL, 0666);
    } else if (S_ISREG(sb.st_mode)) {
        if (how == FSO_NEW)
            e = EEXIST;
        else
            fd = openregular(dfd, last, flags, how == FSO_REPLACE);
    } else if (S_ISLNK(sb.st_mode)) {
        // the link itself goes; whatever it points to is never written
        if (how != FSO_REPLACE)
            e = how == FSO_NEW ? EEXIST : ELOOP;
        else if (unlinkat(dfd, last, 0) == 0)
            fd = openat(dfd, last, flags | O_CREAT | O_EXCL, 0666);
    } else {
        e = S_ISDIR(sb.st_mode) ? EISDIR : EPERM;
    }
    if (fd < 0 && !e)
        e = errno;
    closedirfd(dfd);
    if (fd < 0)
        errno = e;
    return fd;
}
