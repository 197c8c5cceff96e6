// Local sockets in the runtime directory.
#include "platform/localsock.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// Builds paths in the runtime directory, guards names with lock files, and connects and moves data
// over Unix domain sockets. A server gets its path from lsk_path, takes the name's lock, then
// calls lsk_listen and lsk_accept; a client gives the same path to lsk_connect. Both ends pass
// sameuser before a connected descriptor is handed out. No state is kept between calls, and where
// a failure needs cleanup, errno is saved across it. Sending and receiving do not block; waiting
// is left to lsk_wait.
const char *platform_runtime_dir()
{
    const char *d = getenv("XDG_RUNTIME_DIR");
    return d && *d ? d : "/tmp";
}

int lsk_path(const char *sub, const char *name, char *buf, size_t len)
{
    // A slash or a dot name would lead out of the intended directory, and an empty name would mean
    // the directory itself.
    if (!*name || std::strchr(name, '/') || !std::strcmp(name, ".") || !std::strcmp(name, "..")) {
        errno = EINVAL;
        return -1;
    }
    int n = sub ? std::snprintf(buf, len, "%s/%s/%s", platform_runtime_dir(), sub, name)
                : std::snprintf(buf, len, "%s/%s", platform_runtime_dir(), name);
    // snprintf returns the length it wanted, so n >= len means the path was cut short. The
    // sun_path limit applies even when buf is larger, because toaddr would refuse such a path
    // later.
    if (n < 0 || (size_t)n >= len || (size_t)n >= sizeof(((sockaddr_un *)nullptr)->sun_path)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    return 0;
}

int lsk_privdir(const char *sub)
{
    char path[sizeof(((sockaddr_un *)nullptr)->sun_path)];
    int n = std::snprintf(path, sizeof path, "%s/%s", platform_runtime_dir(), sub);
    if (n < 0 || (size_t)n >= sizeof path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    if (mkdir(path, 0700) < 0 && errno != EEXIST)
        return -1;
    struct stat st;
    // lstat does not follow a link, so a symbolic link fails the directory test even when it
    // points to a directory of ours. Any group or other permission is refused too: mode 0750 & 077
    // leaves 050.
    if (lstat(path, &st) < 0)
        return -1;
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077)) {
        errno = EPERM;
        return -1;
    }
    return 0;
}

int lsk_lock(const char *path)
{
    for (;;) {
        int fd = open(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return -1;
        if (flock(fd, LOCK_EX | LOCK_NB) < 0) {
            int e = errno;
            close(fd);
            errno = e;
            return -1;
        }
        // The holder before us may have removed the file after we opened it:
        // a lock on a file no longer under the name holds nothing.
        struct stat mine, named;
        if (fstat(fd, &mine) == 0 && lstat(path, &named) == 0 && mine.st_ino == named.st_ino &&
            mine.st_dev == named.st_dev)
            return fd;
        // The name now belongs to another file or to none, so drop this lock and start over with a
        // fresh open, which creates the file if needed.
        close(fd);
    }
}

int lsk_locked(const char *path)
{
    int fd = open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return 0;
    // A shared lock is refused while another descriptor holds the exclusive one, yet two callers
    // testing at once do not take each other for a holder. If it is granted, the close gives it
    // back.
    int held = flock(fd, LOCK_SH | LOCK_NB) < 0 && errno == EWOULDBLOCK;
    close(fd);
    return held;
}

void lsk_unlock(int fd, const char *path)
{
    if (fd < 0)
        return;
    // The file goes while the lock is still held. In the other order, a new holder could lock the
    // file in between and have it removed from under its name.
    unlink(path);
    close(fd);
}

static int toaddr(const char *path, sockaddr_un *a)
{
    std::memset(a, 0, sizeof *a);
    a->sun_family = AF_UNIX;
    size_t n = std::strlen(path);
    if (n >= sizeof a->sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(a->sun_path, path, n + 1);
    return 0;
}

static int socktype(int type)
{
    return (type == LSK_SEQPACKET ? SOCK_SEQPACKET : SOCK_STREAM) | SOCK_CLOEXEC;
}

void lsk_unlink(const char *path)
{
    struct stat st;
    if (lstat(path, &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == geteuid())
        unlink(path);
}

int lsk_listen(const char *path, int type)
{
    sockaddr_un a;
    if (toaddr(path, &a) < 0)
        return -1;
    struct stat st;
    if (lstat(path, &st) == 0) {
        // bind fails on a path that exists, so an old socket has to go first; anything that is not
        // a socket of ours is left alone and fails the call.
        if (!S_ISSOCK(st.st_mode) || st.st_uid != geteuid()) {
            errno = EEXIST;
            return -1;
        }
        unlink(path);
    }
    int fd = socket(AF_UNIX, socktype(type) | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    // The socket file takes the mode of the unbound socket, so it is never
    // open to others, not even for a moment.
    if (fchmod(fd, 0600) < 0 || bind(fd, (sockaddr *)&a, sizeof a) < 0) {
        int e = errno;
        close(fd);
        errno = e;
        return -1;
    }
    if (listen(fd, 8) < 0) {
        int e = errno;
        close(fd);
        // bind has already created the socket file by now, so a failed listen must remove it as
        // well as close the descriptor.
        unlink(path);
        errno = e;
        return -1;
    }
    return fd;
}

int lsk_peer(int fd, int *pid, unsigned *uid)
{
    ucred c;
    socklen_t len = sizeof c;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &c, &len) < 0)
        return -1;
    if (pid)
        *pid = c.pid;
    if (uid)
        *uid = c.uid;
    return 0;
}

// A peer of another user is no peer of ours.
static int sameuser(int fd)
{
    unsigned uid;
    if (lsk_peer(fd, nullptr, &uid) < 0)
        return 0;
    if (uid != geteuid()) {
        errno = EPERM;
        return 0;
    }
    return 1;
}

int lsk_connect(const char *path, int type)
{
    sockaddr_un a;
    if (toaddr(path, &a) < 0)
        return -1;
    int fd = socket(AF_UNIX, socktype(type), 0);
    if (fd < 0)
        return -1;
    int r;
    do
        r = connect(fd, (sockaddr *)&a, sizeof a);
    while (r < 0 && errno == EINTR);
    if (r < 0 || !sameuser(fd)) {
        int e = errno;
        close(fd);
        errno = e;
        return -1;
    }
    return fd;
}

int lsk_accept(int fd)
{
    for (;;) {
        int s = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (s < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EWOULDBLOCK)
                errno = EAGAIN;
            return -1;
        }
        if (sameuser(s))
            return s;
        // A refused caller ends this call instead of moving on to the next one, so EPERM does not
        // mean the queue is empty; EAGAIN does.
        close(s);
        errno = EPERM;
        return -1;
    }
}

char *lsk_username(unsigned uid, char *buf, size_t len)
{
    passwd pw, *res = nullptr;
    char tmp[1024];
    // getpwuid_r also returns 0 when the user has no entry and then leaves res null, so both are
    // tested before the name is used.
    if (getpwuid_r(uid, &pw, tmp, sizeof tmp, &res) == 0 && res)
        std::snprintf(buf, len, "%s", res->pw_name);
    else
        std::snprintf(buf, len, "%u", uid);
    return buf;
}

int lsk_wait(int fd, int rd, int wr, long ms)
{
    pollfd p = {fd, (short)((rd ? POLLIN : 0) | (wr ? POLLOUT : 0)), 0};
    for (;;) {
        int r = poll(&p, 1, ms < 0 ? -1 : (int)ms);
        if (r < 0 && errno == EINTR)
            continue;
        // poll reports hang-ups and errors even when they were not asked for, so 1 can also mean
        // that the next send or receive will fail or find the end.
        return r < 0 ? -1 : r > 0;
    }
}

long lsk_send(int fd, const void *buf, size_t n)
{
    for (;;) {
        // Sockets from lsk_connect and lsk_accept are in blocking mode, so MSG_DONTWAIT is what
        // keeps this call from waiting. MSG_NOSIGNAL turns the SIGPIPE of a gone peer into EPIPE.
        ssize_t r = send(fd, buf, n, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (r >= 0)
            return (long)r;
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    }
}

long lsk_recv(int fd, void *buf, size_t n)
{
    for (;;) {
        // On a packet socket, the part of a record that does not fit in n bytes is lost, so the
        // buffer must hold the largest record expected.
        ssize_t r = recv(fd, buf, n, MSG_DONTWAIT);
        if (r >= 0)
            return (long)r;
        if (errno == EINTR)
            continue;
        if (errno == EWOULDBLOCK)
            errno = EAGAIN;
        return -1;
    }
}

long lsk_nread(int fd)
{
    int n = 0;
    return ioctl(fd, FIONREAD, &n) < 0 ? -1 : n;
}

// The descriptor stays open after this, so lsk_close is still needed to free it.
void lsk_shutdown(int fd)
{
    shutdown(fd, SHUT_RDWR);
}

int lsk_close(int fd)
{
    return close(fd);
}
