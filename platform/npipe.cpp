// Named pipes over local sockets.
//
// While a server has its client, its listening socket is closed and only
// the socket file and the lock stay: a second client is refused at once
// and, finding the lock held, knows the pipe is busy rather than gone.
// The reading and the writing thread share a handle; a call never waits
// while holding the table, and a client is let go only once no call is
// using its socket, so a socket number is never reused under a thread.
#include "platform/npipe.h"

#include "platform/localsock.h"
#include "platform/thread.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <pthread.h>
#include <strings.h>

#define NP_MAX 8
#define NP_PATHLEN 108

struct npipe {
    int inuse;
    int server;
    int lfd;                 // listening socket of a server while it waits for a client
    int cfd;                 // the connection
    int lockfd;              // a server's hold on its name
    int users;               // calls using cfd outside the table lock
    int gone;                // the other end has left
    int fresh;               // a client was taken and not yet reported
    int pid;
    unsigned uid;
    char path[NP_PATHLEN];
    char lockpath[NP_PATHLEN + 8];
};

static npipe pipes[NP_MAX];
static pthread_mutex_t nplock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t npidle = PTHREAD_COND_INITIALIZER;

// Every call holds off the signals that could jump out of it halfway.
static void enter()
{
    mustcomplete_begin();
    pthread_mutex_lock(&nplock);
}

static int leave(int rc)
{
    pthread_mutex_unlock(&nplock);
    mustcomplete_end();
    return rc;
}

static npipe *slot(int h)
{
    return h >= 1 && h <= NP_MAX && pipes[h - 1].inuse ? &pipes[h - 1] : nullptr;
}

static int newslot(npipe **p)
{
    for (int i = 0; i < NP_MAX; i++)
        if (!pipes[i].inuse) {
            npipe *n = &pipes[i];
            std::memset(n, 0, sizeof *n);
            n->inuse = 1;
            n->lfd = n->cfd = n->lockfd = -1;
            *p = n;
            return i + 1;
        }
    return 0;
}

// "\pipe\name" as its socket's path; 0 when the name cannot be a pipe.
static int pipepath(const char *name, char *path)
{
    if (name[0] != '\\' || strncasecmp(name + 1, "pipe\\", 5) != 0)
        return 0;
    return lsk_path(nullptr, name + 6, path, NP_PATHLEN) == 0;
}

static int errcode(int e)
{
    return e > 0 ? e : EIO;
}

static int locked_open(const char *name, int *h)
{
    *h = 0;
    if (name[0] == '\\' && name[1] == '\\')
        return NP_BADNETPATH;
    char path[NP_PATHLEN];
    if (!pipepath(name, path))
        return NP_PATHNOTFOUND;
    npipe *p;
    int n = newslot(&p);
    if (!n)
        return EMFILE;
    int fd = lsk_connect(path, LSK_STREAM);
    if (fd < 0) {
        int e = errno;
        p->inuse = 0;
        if (e == ENOENT)
            return NP_NOTFOUND;
        if (e == ECONNREFUSED) {
            char lock[NP_PATHLEN + 8];
            std::snprintf(lock, sizeof lock, "%s.lock", path);
            return lsk_locked(lock) ? NP_BUSY : NP_NOTFOUND;
        }
        if (e == EACCES || e == EPERM)
            return NP_ACCESS;
        return errcode(e);
    }
    p->cfd = fd;
    std::snprintf(p->path, sizeof p->path, "%s", path);
    *h = n;
    return NP_OK;
}

static int locked_create(const char *name, int *h)
{
    *h = 0;
    npipe *p;
    int n = newslot(&p);
    if (!n)
        return EMFILE;
    if (!pipepath(name, p->path)) {
        p->inuse = 0;
        return NP_PATHNOTFOUND;
    }
    std::snprintf(p->lockpath, sizeof p->lockpath, "%s.lock", p->path);
    p->lockfd = lsk_lock(p->lockpath);
    if (p->lockfd < 0) {
        int e = errno;
        p->inuse = 0;
        return e == EWOULDBLOCK ? NP_BUSY : errcode(e);
    }
    p->lfd = lsk_listen(p->path, LSK_STREAM);
    if (p->lfd < 0) {
        int e = errno;
        lsk_unlock(p->lockfd, p->lockpath);
        p->inuse = 0;
        return errcode(e);
    }
    p->server = 1;
    *h = n;
    return NP_OK;
}

// A listening server takes the client that has come, if one has.
static void take(npipe *p)
{
    while (p->lfd >= 0 && p->cfd < 0) {
        int s = lsk_accept(p->lfd);
        if (s < 0) {
            if (errno == EPERM)
                continue;    // another user's caller is turned away; the next may be ours
            return;
        }
        p->cfd = s;
        p->gone = 0;
        p->fresh = 1;
        if (lsk_peer(s, &p->pid, &p->uid) < 0)
            p->pid = -1;
        lsk_close(p->lfd);
        p->lfd = -1;
    }
}

// Lets the connection go once no call is using it.
static void dropclient(npipe *p)
{
    if (p->cfd < 0)
        return;
    lsk_shutdown(p->cfd);
    while (p->users > 0)
        pthread_cond_wait(&npidle, &nplock);
    lsk_close(p->cfd);
    p->cfd = -1;
    p->gone = 0;
}

static int locked_connect(int h)
{
    npipe *p = slot(h);
    if (!p || !p->server)
        return NP_BADPIPE;
    if (p->cfd >= 0)
        return NP_OK;
    if (p->lfd < 0 && (p->lfd = lsk_listen(p->path, LSK_STREAM)) < 0)
        return errcode(errno);
    take(p);
    return p->cfd >= 0 ? NP_OK : NP_NOTCONNECTED;
}

static int locked_disconnect(int h)
{
    npipe *p = slot(h);
    if (!p || !p->server)
        return NP_BADPIPE;
    dropclient(p);
    return NP_OK;
}

static int locked_peek(int h, int *avail, int *state)
{
    *avail = 0;
    npipe *p = slot(h);
    if (!p)
        return NP_BADPIPE;
    if (p->server)
        take(p);
    if (p->cfd < 0) {
        *state = p->lfd >= 0 ? NP_LISTENING : NP_DISCONNECTED;
        return NP_OK;
    }
    if (!p->gone && lsk_wait(p->cfd, 1, 0, 0) == 1) {
        long n = lsk_nread(p->cfd);
        if (n > 0)
            *avail = n > INT_MAX ? INT_MAX : (int)n;
        else
            p->gone = 1;     // readable with nothing to read: the end of the stream
    }
    *state = !p->gone ? NP_CONNECTED : p->server ? NP_DISCONNECTED : NP_CLOSING;
    return NP_OK;
}

static int locked_newcaller(int h, int *pid, char *user, int len)
{
    npipe *p = slot(h);
    if (!p || !p->fresh)
        return 0;
    p->fresh = 0;
    *pid = p->pid;
    lsk_username(p->uid, user, (size_t)len);
    return 1;
}

// The connection for one call outside the table lock; -1 when none.
static int use(npipe *p)
{
    if (p->cfd < 0)
        return -1;
    p->users++;
    return p->cfd;
}

static void done(npipe *p)
{
    if (--p->users == 0)
        pthread_cond_broadcast(&npidle);
}

// The start of a read or write: the connection taken for the call, or -1
// with the call's result in *rc (the section is then over).
static int usecall(int h, npipe **p, int *rc)
{
    mustcomplete_begin();
    pthread_mutex_lock(&nplock);
    *p = slot(h);
    int fd = *p ? use(*p) : -1;
    pthread_mutex_unlock(&nplock);
    if (fd < 0) {
        mustcomplete_end();
        *rc = *p ? NP_NOTCONNECTED : NP_BADPIPE;
    }
    return fd;
}

int np_read(int h, void *buf, int n, int *got)
{
    *got = 0;
    npipe *p;
    int rc;
    int fd = usecall(h, &p, &rc);
    if (fd < 0)
        return rc;
    long r = lsk_recv(fd, buf, (size_t)n);
    int e = errno;
    pthread_mutex_lock(&nplock);
    rc = NP_OK;
    if (r > 0)
        *got = (int)r;
    else if (r == 0 || e != EAGAIN) {
        p->gone = 1;
        rc = NP_BROKEN;
    }
    done(p);
    pthread_mutex_unlock(&nplock);
    mustcomplete_end();
    return rc;
}

void np_wait(int h, long ms)
{
    mustcomplete_begin();
    pthread_mutex_lock(&nplock);
    npipe *p = slot(h);
    int fd = -1, listening = 0;
    if (p && p->cfd >= 0 && !p->gone) {
        fd = use(p);
    } else if (p && p->cfd < 0 && p->lfd >= 0) {
        // The listening socket is only closed by this thread's own calls.
        fd = p->lfd;
        listening = 1;
    }
    pthread_mutex_unlock(&nplock);
    if (fd >= 0)
        lsk_wait(fd, 1, 0, ms);
    else
        thread_sleep_ms(ms);
    if (fd >= 0 && !listening) {
        pthread_mutex_lock(&nplock);
        done(p);
        pthread_mutex_unlock(&nplock);
    }
    mustcomplete_end();
}

static long msleft(const timespec &due)
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    long ms = (long)(due.tv_sec - now.tv_sec) * 1000 + (due.tv_nsec - now.tv_nsec) / 1000000;
    return ms > 0 ? ms : 0;
}

int np_write(int h, const void *buf, int n, int *put)
{
    *put = 0;
    npipe *p;
    int rc;
    int fd = usecall(h, &p, &rc);
    if (fd < 0)
        return rc;
    timespec due;
    clock_gettime(CLOCK_MONOTONIC, &due);
    due.tv_sec += NP_WRITEWAIT / 1000;
    rc = NP_BROKEN;
    for (;;) {
        long r = lsk_send(fd, buf, (size_t)n);
        if (r > 0) {
            *put = (int)r;
            rc = NP_OK;
            break;
        }
        long left = msleft(due);
        if (r < 0 || left == 0 || lsk_wait(fd, 0, 1, left) < 0)
            break;
    }
    pthread_mutex_lock(&nplock);
    done(p);
    pthread_mutex_unlock(&nplock);
    mustcomplete_end();
    return rc;
}

static int locked_close(int h)
{
    npipe *p = slot(h);
    if (!p)
        return NP_BADPIPE;
    dropclient(p);
    if (p->lfd >= 0)
        lsk_close(p->lfd);
    if (p->server) {
        lsk_unlink(p->path);
        lsk_unlock(p->lockfd, p->lockpath);
    }
    p->inuse = 0;
    return NP_OK;
}

int np_open(const char *name, int *h)
{
    enter();
    return leave(locked_open(name, h));
}

int np_create(const char *name, int *h)
{
    enter();
    return leave(locked_create(name, h));
}

int np_connect(int h)
{
    enter();
    return leave(locked_connect(h));
}

int np_disconnect(int h)
{
    enter();
    return leave(locked_disconnect(h));
}

int np_peek(int h, int *avail, int *state)
{
    enter();
    return leave(locked_peek(h, avail, state));
}

int np_newcaller(int h, int *pid, char *user, int len)
{
    enter();
    return leave(locked_newcaller(h, pid, user, len));
}

int np_close(int h)
{
    enter();
    return leave(locked_close(h));
}
