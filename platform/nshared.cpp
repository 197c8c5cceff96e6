// Named mutexes, memory blocks and the running-server mark, over POSIX shared memory,
// robust process-shared mutexes and file locks.
#include "platform/nshared.h"

#include "platform/clock.h"
#include "platform/localsock.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

// Shares memory between programs as named POSIX objects that mapblock makes or opens, and builds a
// named mutex as a block holding one pthread mutex. Creating replaces whatever had the name, while
// programs that mapped the old object keep it. The server mark works apart from these: it is an
// flock on a file in the runtime directory, held through livefd, so a process keeps one mark at a
// time.
struct nmutex {
    pthread_mutex_t *m;
};

// Shared memory names must not be taken for the semaphores of the same name.
static void shmname(const char *name, char *out)
{
    nsem_sysname(name, out);
    size_t n = strlen(out);
    // The copy is five bytes with the terminator: a name of 195 characters just fits, filling
    // bytes 195 to 199.
    if (n + 4 < NSEM_NAMELEN)
        memcpy(out + n, ".shm", 5);
}

// Opens or makes a block and maps it; the caller closes nothing else.
static int mapblock(const char *name, size_t size, int create, int write, void **p)
{
    char sn[NSEM_NAMELEN];
    shmname(name, sn);
    // The old name has to go first, or O_EXCL would fail with EEXIST.
    if (create)
        shm_unlink(sn);
    int fd = create ? shm_open(sn, O_RDWR | O_CREAT | O_EXCL, 0600)
                    : shm_open(sn, write ? O_RDWR : O_RDONLY, 0);
    if (fd < 0)
        return errno;
    int rc = 0;
    struct stat st;
    // fchmod sets the mode whatever the umask took away, and ftruncate gives the new block its
    // size in zero bytes. An existing block is measured instead, since touching pages past its end
    // would raise SIGBUS.
    if (create && (fchmod(fd, 0600) != 0 || ftruncate(fd, (off_t)size) != 0))
        rc = errno;
    else if (!create && fstat(fd, &st) != 0)
        rc = errno;
    else if (!create && (size_t)st.st_size < size)
        rc = EINVAL;          // not made yet, or not the block the caller means
    void *m = MAP_FAILED;
    if (rc == 0) {
        m = mmap(nullptr, size, write ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, fd, 0);
        if (m == MAP_FAILED)
            rc = errno;
    }
    // The mapping stays valid without the descriptor.
    close(fd);
    if (rc) {
        // A failed creation leaves no half-made block for others to open.
        if (create)
            shm_unlink(sn);
        return rc;
    }
    *p = m;
    return 0;
}

int nblk_create(const char *name, size_t size, void **p)
{
    return mapblock(name, size, 1, 1, p);
}

int nblk_open(const char *name, size_t size, int write, void **p)
{
    return mapblock(name, size, 0, write, p);
}

void nblk_close(void *p, size_t size)
{
    if (p)
        munmap(p, size);
}

void nblk_remove(const char *name)
{
    char sn[NSEM_NAMELEN];
    shmname(name, sn);
    shm_unlink(sn);
}

int nmux_create(const char *name, hnmux *h)
{
    void *p;
    int rc = mapblock(name, sizeof(pthread_mutex_t), 1, 1, &p);
    if (rc)
        return rc;
    pthread_mutexattr_t a;
    pthread_mutex_t *m = (pthread_mutex_t *)p;
    rc = pthread_mutexattr_init(&a);
    if (rc == 0) {
        // The mutex lies in memory that several processes map, so it must be process-shared; the
        // robust setting is what makes a dead owner show up as EOWNERDEAD in nmux_request.
        rc = pthread_mutexattr_setpshared(&a, PTHREAD_PROCESS_SHARED);
        if (rc == 0)
            rc = pthread_mutexattr_setrobust(&a, PTHREAD_MUTEX_ROBUST);
        if (rc == 0)
            rc = pthread_mutex_init(m, &a);
        pthread_mutexattr_destroy(&a);
    }
    // The creator starts as the owner, so it must call nmux_release before another program's
    // request can succeed.
    if (rc == 0)
        rc = pthread_mutex_lock(m);
    if (rc) {
        munmap(p, sizeof(pthread_mutex_t));
        nmux_remove(name);
        return rc;
    }
    *h = new nmutex{m};
    return 0;
}

int nmux_open(const char *name, hnmux *h)
{
    void *p;
    int rc = mapblock(name, sizeof(pthread_mutex_t), 0, 1, &p);
    if (rc)
        return rc;
    *h = new nmutex{(pthread_mutex_t *)p};
    return 0;
}

int nmux_request(hnmux h, long ms)
{
    struct timespec due;
    if (ms >= 0)
        due = clock_deadline(ms);
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer does not see a lock taken by clocklock (see platform/sem.cpp).
    if (ms >= 0)
        due = clock_deadline_on(CLOCK_REALTIME, ms);
    int rc = ms < 0 ? pthread_mutex_lock(h->m) : pthread_mutex_timedlock(h->m, &due);
#else
    int rc = ms < 0 ? pthread_mutex_lock(h->m) : pthread_mutex_clocklock(h->m, CLOCK_MONOTONIC, &due);
#endif
    // EOWNERDEAD comes with the lock already held. Unlocking without marking the mutex consistent
    // would make it unusable for everyone.
    if (rc == EOWNERDEAD)
        rc = pthread_mutex_consistent(h->m);   // its owner died: what it guarded is ours now
    return rc == ETIMEDOUT ? NEV_TIMEOUT : rc;
}

int nmux_release(hnmux h)
{
    return pthread_mutex_unlock(h->m);
}

int nmux_close(hnmux h)
{
    if (!h)
        return 0;
    // Only this program's mapping goes; the mutex is not destroyed, as others may still use it.
    munmap(h->m, sizeof(pthread_mutex_t));
    delete h;
    return 0;
}

void nmux_remove(const char *name)
{
    nblk_remove(name);
}

static int livefd = -1;

static void livepath(const char *name, char *out, size_t size)
{
    char sn[NSEM_NAMELEN];
    nsem_sysname(name, sn);
    // The leading slash of the system name is skipped: "/qx1a.2b.clip" gives "qx1a.2b.clip.lock"
    // in the runtime directory.
    snprintf(out, size, "%s/%s.lock", platform_runtime_dir(), sn + 1);
}

static int openlive(const char *name, int create)
{
    char path[4096];
    livepath(name, path, sizeof path);
    // An flock lasts while any copy of its descriptor is open, so O_CLOEXEC keeps a started
    // command from holding the mark after the server ends.
    int fd = open(path, O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0), 0600);
    return fd;
}

int nlive_take(const char *name)
{
    int fd = openlive(name, 1);
    if (fd < 0)
        return errno;
    // A client's probe holds the lock for a moment: a few tries tell it from a server.
    int r = -1;
    for (int i = 0; i < 5 && (r = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EWOULDBLOCK; i++)
        usleep(2000);
    if (r != 0) {
        int e = errno == EWOULDBLOCK ? EEXIST : errno;
        close(fd);
        return e;
    }
    // The earlier mark is given up only once the new one is held, so a failed take leaves it in
    // place.
    if (livefd >= 0)
        close(livefd);
    livefd = fd;
    return 0;
}

int nlive_held(const char *name)
{
    int fd = openlive(name, 0);
    if (fd < 0)
        return 0;
    // Probes use a shared lock, so they do not mistake one another for a server; only an exclusive
    // holder refuses them.
    int held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return held;
}

void nlive_drop()
{
    // Closing the descriptor releases the lock; the file stays, and nlive_held then finds it
    // unlocked.
    if (livefd >= 0) {
        close(livefd);
        livefd = -1;
    }
}
