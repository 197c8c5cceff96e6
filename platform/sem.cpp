#include "platform/sem.h"
#include "platform/clock.h"

#include <cerrno>
#include <ctime>
#include <pthread.h>

static int result(int rc)
{
    if (rc == 0)
        return SEM_OK;
    return rc == ETIMEDOUT ? SEM_TIMEOUT : SEM_ERROR;
}

struct mutexsem {
    pthread_mutex_t m;
    pthread_t owner;          // valid while depth > 0; atomic: a stranger reads it
    int depth;                // the owner's requests
};

static int heldbyme(hmtx h)
{
    return __atomic_load_n(&h->depth, __ATOMIC_ACQUIRE) > 0 &&
           pthread_equal(__atomic_load_n(&h->owner, __ATOMIC_ACQUIRE), pthread_self());
}

static int taken(hmtx h, int rc)
{
    if (rc == 0) {
        __atomic_store_n(&h->owner, pthread_self(), __ATOMIC_RELEASE);
        __atomic_store_n(&h->depth, h->depth + 1, __ATOMIC_RELEASE);
    }
    return result(rc);
}

struct eventsem {
    pthread_mutex_t m;
    pthread_cond_t c;
    int posted;
};

int mutex_create(hmtx *h, int owned)
{
    mutexsem *s = new mutexsem;
    s->depth = 0;
    pthread_mutexattr_t a;
    int rc = pthread_mutexattr_init(&a);
    if (rc == 0) {
        rc = pthread_mutexattr_settype(&a, PTHREAD_MUTEX_RECURSIVE);
        if (rc == 0)
            rc = pthread_mutex_init(&s->m, &a);
        pthread_mutexattr_destroy(&a);
    }
    if (rc != 0) {
        delete s;
        *h = nullptr;
        return SEM_ERROR;
    }
    *h = s;
    if (owned)
        return taken(s, pthread_mutex_lock(&s->m));
    return SEM_OK;
}

int mutex_request(hmtx h, long ms)
{
    if (!h)
        return SEM_ERROR;
    if (ms < 0)
        return taken(h, pthread_mutex_lock(&h->m));
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer does not see a lock taken by clocklock, and so reports its release
    // as one of a mutex nobody held; its own build waits on the wall clock instead.
    timespec t = clock_deadline_on(CLOCK_REALTIME, ms);
    return taken(h, pthread_mutex_timedlock(&h->m, &t));
#else
    timespec t = clock_deadline(ms);
    return taken(h, pthread_mutex_clocklock(&h->m, CLOCK_MONOTONIC, &t));
#endif
}

int mutex_release(hmtx h)
{
    // A thread that does not hold it is refused here, before the unlock: the sanitizer's
    // build counts even a refused unlock as a fault.
    if (!h || !heldbyme(h))
        return SEM_ERROR;
    __atomic_store_n(&h->depth, h->depth - 1, __ATOMIC_RELEASE);
    return result(pthread_mutex_unlock(&h->m));
}

int mutex_close(hmtx *h)
{
    if (!h || !*h)
        return SEM_ERROR;
    int rc = pthread_mutex_destroy(&(*h)->m);
    if (rc != 0)
        return SEM_ERROR;     // still held: leave it usable
    delete *h;
    *h = nullptr;
    return SEM_OK;
}

int event_create(hev *h, int posted)
{
    eventsem *s = new eventsem;
    s->posted = posted ? 1 : 0;
    pthread_condattr_t a;
    int rc = pthread_condattr_init(&a);
    if (rc == 0) {
        rc = pthread_condattr_setclock(&a, CLOCK_MONOTONIC);
        if (rc == 0)
            rc = pthread_cond_init(&s->c, &a);
        pthread_condattr_destroy(&a);
    }
    if (rc == 0) {
        rc = pthread_mutex_init(&s->m, nullptr);
        if (rc != 0)
            pthread_cond_destroy(&s->c);
    }
    if (rc != 0) {
        delete s;
        *h = nullptr;
        return SEM_ERROR;
    }
    *h = s;
    return SEM_OK;
}

static int event_set(hev h, int posted)
{
    if (!h)
        return SEM_ERROR;
    if (pthread_mutex_lock(&h->m) != 0)
        return SEM_ERROR;
    h->posted = posted;
    int rc = posted ? pthread_cond_broadcast(&h->c) : 0;
    pthread_mutex_unlock(&h->m);
    return result(rc);
}

int event_post(hev h)
{
    return event_set(h, 1);
}

int event_reset(hev h)
{
    return event_set(h, 0);
}

int event_wait(hev h, long ms)
{
    if (!h)
        return SEM_ERROR;
    timespec t = clock_deadline(ms < 0 ? 0 : ms);
    if (pthread_mutex_lock(&h->m) != 0)
        return SEM_ERROR;
    int rc = 0;
    while (!h->posted && rc == 0)
        rc = ms < 0 ? pthread_cond_wait(&h->c, &h->m) : pthread_cond_timedwait(&h->c, &h->m, &t);
    // A post that came with the time-out still counts.
    if (h->posted)
        rc = 0;
    pthread_mutex_unlock(&h->m);
    return result(rc);
}

int event_close(hev *h)
{
    if (!h || !*h)
        return SEM_ERROR;
    pthread_cond_destroy(&(*h)->c);
    pthread_mutex_destroy(&(*h)->m);
    delete *h;
    *h = nullptr;
    return SEM_OK;
}
