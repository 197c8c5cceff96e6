// Named event semaphores over POSIX named semaphores.
#include "platform/nsem.h"

#include "platform/clock.h"
#include "platform/localsock.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <semaphore.h>
#include <sys/stat.h>

// Keeps an event as a semaphore count: zero is reset, above zero is posted, and the wait that
// takes the count resets it. nsem_sysname turns each name into a system name first, so programs
// with the same runtime directory meet at one object. nev_post adds to the count only after
// reading zero, and nev_taken watches for it to return there. nev_close frees the handle;
// nev_remove takes away only the name, and handles still open keep working.
struct nevent {
    sem_t *sem;
};

#define NEVNAMELEN NSEM_NAMELEN

// The system name of a shared object: the runtime directory's identity, then the
// name in lower case with its separators as dots.
void nsem_sysname(const char *name, char *out)
{
    struct stat st;
    unsigned long long dev = 0, ino = 0;
    if (stat(platform_runtime_dir(), &st) == 0) {
        dev = (unsigned long long)st.st_dev;
        ino = (unsigned long long)st.st_ino;
    }
    int n = std::snprintf(out, NEVNAMELEN, "/qx%llx.%llx", dev, ino);
    for (const char *p = name; *p && n < NEVNAMELEN - 1; p++) {
        if (*p == '\\' || *p == '/') {
            // A run of separators gives one dot: with device 1a and inode 2b, "\sem32\\Slip"
            // becomes "/qx1a.2b.sem32.slip".
            if (out[n - 1] != '.')
                out[n++] = '.';
        } else {
            out[n++] = (char)std::tolower((unsigned char)*p);
        }
    }
    out[n] = '\0';
}

static int opensem(const char *name, hnev *h, int create)
{
    char sn[NEVNAMELEN];
    nsem_sysname(name, sn);
    // Without O_EXCL an existing semaphore is opened with its count as it stands; the initial 0
    // counts only for a new one.
    sem_t *s = create ? sem_open(sn, O_CREAT, 0600, 0) : sem_open(sn, 0);
    if (s == SEM_FAILED)
        return errno ? errno : EINVAL;
    *h = new nevent{s};
    return 0;
}

int nev_open(const char *name, hnev *h)
{
    return opensem(name, h, 0);
}

int nev_create(const char *name, hnev *h)
{
    return opensem(name, h, 1);
}

int nev_post(hnev h)
{
    int v = 0;
    if (sem_getvalue(h->sem, &v) < 0)
        return errno;
    if (v > 0)
        return NEV_ALREADY;
    return sem_post(h->sem) < 0 ? errno : 0;
}

int nev_wait(hnev h, long ms)
{
    struct timespec due;
    if (ms >= 0)
        due = clock_deadline(ms);
    for (;;) {
        int r = ms < 0 ? sem_wait(h->sem) : sem_clockwait(h->sem, CLOCK_MONOTONIC, &due);
        if (r == 0)
            return 0;
        // The deadline is absolute, so waiting again after a signal does not lengthen the limit.
        if (errno == EINTR)
            continue;
        return errno == ETIMEDOUT ? NEV_TIMEOUT : errno;
    }
}

int nev_reset(hnev h)
{
    while (sem_trywait(h->sem) == 0)
        ;
    return 0;
}

int nev_taken(hnev h, long ms)
{
    struct timespec due = clock_deadline(ms);
    for (;;) {
        int v = 0;
        if (sem_getvalue(h->sem, &v) < 0)
            return errno;
        if (v == 0)
            return 0;
        if (clock_msleft(due) == 0)
            return NEV_TIMEOUT;
        // POSIX has no wait for a count to reach zero, so it is read about once a millisecond.
        struct timespec pause = {0, 1000000};
        nanosleep(&pause, nullptr);
    }
}

int nev_close(hnev h)
{
    int r = sem_close(h->sem) < 0 ? errno : 0;
    delete h;
    return r;
}

void nev_remove(const char *name)
{
    char sn[NEVNAMELEN];
    nsem_sysname(name, sn);
    sem_unlink(sn);
}
