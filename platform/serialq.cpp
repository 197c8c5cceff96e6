// The receive queue of a line. A serial driver fills its queue as bytes come
// and a read only takes from it; here a thread of ours does the filling, so
// the packet reader finds the bytes there and the device's own buffer (4 KiB
// for a pseudo-terminal) is emptied while the packet before is still worked
// on.
#include "platform/serial.h"
#include "platform/clock.h"
#include "platform/sysinfo.h"
#include "platform/thread.h"
#include "platform/wakeup.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <linux/futex.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <pthread.h>
#include <termios.h>
#include <unistd.h>

#define RXQSIZE (256 * 1024)     // a power of two
#define RXQMAX 4

struct rxqueue {
    int inuse;
    int fd;
    pid_t owner;             // a forked child has no filling thread
    thread_id tid;
    unsigned char *ring;
    std::atomic<unsigned long> head;   // bytes ever put in (the filler moves it)
    std::atomic<unsigned long> tail;   // bytes ever taken out (the reader moves it)
    std::atomic<int> end;    // 0 open, -2 the other end hung up, -1 a read failed
    int err;                 // errno of that failure
    std::atomic<int> stop;
    std::atomic<int> readerwaits, fillerwaits;
    std::atomic<uint32_t> news;   // moves when bytes came or the end: the reader waits on it
    int tofiller[2];         // a waker: room, or stop
    pthread_mutex_t flushmtx;   // a flush and the filler's reads exclude each other
    int nonblock;            // the device's reads never block
    int running;             // the filler runs; without it the queue is only emptied
};

static rxqueue queues[RXQMAX];
static pthread_once_t queuesonce = PTHREAD_ONCE_INIT;

static void initqueues()
{
    for (rxqueue &q : queues) {
        pthread_mutex_init(&q.flushmtx, nullptr);
        q.tofiller[0] = q.tofiller[1] = -1;
    }
}

// The reader sleeps on the news word itself: one call to wait and one to
// wake, and nothing is held that a jump out of the wait would leave behind.
static void futexwait(std::atomic<uint32_t> *w, uint32_t seen, long ms)
{
    struct timespec t = {ms / 1000, (ms % 1000) * 1000000};
    syscall(SYS_futex, (uint32_t *)w, FUTEX_WAIT_PRIVATE, seen, ms >= 0 ? &t : nullptr, nullptr, 0);
}

static void wakereader(rxqueue *q)
{
    q->news.fetch_add(1);
    if (q->readerwaits.load())
        syscall(SYS_futex, (uint32_t *)&q->news, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

// One read into the ring at head, with flushes held off: what a read brings
// is then wholly from before a flush or wholly from after it. A device that
// could block is read only when it has something, so a flush never waits on
// the peer. The count, 0 end of file, -1 nothing (errno EAGAIN) or failed.
static ssize_t readin(rxqueue *q, unsigned long head, size_t want)
{
    pthread_mutex_lock(&q->flushmtx);
    ssize_t n;
    struct pollfd p = {q->fd, POLLIN, 0};
    if (!q->nonblock && poll(&p, 1, 0) == 0) {
        errno = EAGAIN;
        n = -1;
    } else {
        n = read(q->fd, q->ring + (head & (RXQSIZE - 1)), want);
        if (n > 0)
            q->head.store(head + (unsigned long)n, std::memory_order_release);
    }
    int e = errno;
    pthread_mutex_unlock(&q->flushmtx);
    if (n > 0) {
        ser_reads++;
        q->end = 0;
        wakereader(q);
    }
    errno = e;
    return n;
}

// Hung up or failing: the reader is told, and the device is tried again now
// and then, as each read of it would.
static void hungup(rxqueue *q, ssize_t n)
{
    if (n == 0 || errno == EIO) {
        q->end = -2;
    } else {
        q->err = errno;
        q->end = -1;
    }
    wakereader(q);
    struct pollfd w = {q->tofiller[0], POLLIN, 0};
    poll(&w, 1, 50);
    platform_waker_take(q->tofiller);
}

static void filler(void *arg)
{
    rxqueue *q = static_cast<rxqueue *>(arg);
    while (!q->stop.load()) {
        unsigned long head = q->head.load(std::memory_order_relaxed);
        unsigned long room = RXQSIZE - (head - q->tail.load(std::memory_order_acquire));
        if (room == 0) {
            q->fillerwaits = 1;
            if (RXQSIZE - (head - q->tail.load()) == 0) {
                struct pollfd p = {q->tofiller[0], POLLIN, 0};
                poll(&p, 1, 100);
            }
            q->fillerwaits = 0;
            platform_waker_take(q->tofiller);
            continue;
        }
        size_t at = head & (RXQSIZE - 1);
        size_t want = RXQSIZE - at < room ? RXQSIZE - at : room;
        // Read first, wait only when there was nothing: while bytes stream
        // in, that is one system call a refill.
        ssize_t n = readin(q, head, want);
        if (n > 0)
            continue;
        if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            hungup(q, n);
            continue;
        }
        struct pollfd p[2] = {{q->fd, POLLIN, 0}, {q->tofiller[0], POLLIN, 0}};
        if (poll(p, 2, -1) < 0) {
            if (errno != EINTR)
                thread_sleep_ms(10);
            continue;
        }
        if (p[1].revents)
            platform_waker_take(q->tofiller);
        if (p[0].revents & POLLNVAL) {
            q->err = EBADF;
            q->end = -1;
            wakereader(q);
            break;
        }
    }
}

static rxqueue *findq(int fd)
{
    pthread_once(&queuesonce, initqueues);
    for (rxqueue &q : queues)
        if (q.inuse && q.fd == fd && q.owner == sys_getpid())
            return &q;
    return nullptr;
}

static void closepipes(rxqueue *q)
{
    platform_waker_close(q->tofiller);
}

static int startfiller(rxqueue *q)
{
    if (platform_waker_open(q->tofiller) != 0) {
        closepipes(q);
        return -1;
    }
    q->end = 0;
    q->err = 0;
    q->stop = 0;
    q->readerwaits = q->fillerwaits = 0;
    int fl = fcntl(q->fd, F_GETFL);
    q->nonblock = fl >= 0 && (fl & O_NONBLOCK);
    if (thread_start(&q->tid, filler, q, THREAD_MIN_STACK) != 0) {
        closepipes(q);
        return -1;
    }
    q->running = 1;
    return 0;
}

static int stopfiller(rxqueue *q)
{
    if (!q->running)
        return 0;
    q->stop = 1;
    platform_waker_post(q->tofiller);
    int rc = thread_join(q->tid) == 0 ? 0 : -1;
    closepipes(q);
    q->running = 0;
    return rc;
}

int ser_rxstart(int fd)
{
    if (fd < 0)
        return -1;
    rxqueue *q = findq(fd);
    if (q)
        return q->running ? 0 : startfiller(q);
    // An entry a parent process left behind is free in this one.
    for (rxqueue &e : queues)
        if (!e.inuse || e.owner != sys_getpid()) {
            q = &e;
            break;
        }
    if (!q)
        return -1;
    if (q->inuse) {
        // The parent's lock may have been held at the fork, and its thread is not here.
        pthread_mutex_init(&q->flushmtx, nullptr);
        closepipes(q);
        q->running = 0;
    }
    if (!q->ring && !(q->ring = new (std::nothrow) unsigned char[RXQSIZE]))
        return -1;
    q->fd = fd;
    q->owner = sys_getpid();
    q->running = 0;
    q->head = q->tail = 0;
    if (startfiller(q) != 0)
        return -1;
    q->inuse = 1;
    return 0;
}

static void forget(rxqueue *q)
{
    q->inuse = 0;
}

int ser_rxstop(int fd)
{
    rxqueue *q = findq(fd);
    if (!q)
        return 0;
    int rc = stopfiller(q);
    // What is queued is still read first; after it, the device itself.
    if (q->head.load() == q->tail.load())
        forget(q);
    return rc;
}

int ser_rxend(int fd)
{
    rxqueue *q = findq(fd);
    if (!q)
        return 0;
    int rc = stopfiller(q);
    forget(q);
    return rc;
}

int ser_rxqueued(int fd)
{
    rxqueue *q = findq(fd);
    return q && q->running;
}

int rxq_fill(int fd, unsigned char *buf, int cap, int *len, long ms)
{
    rxqueue *q = findq(fd);
    if (!q)
        return -3;
    if (!q->running && q->head.load() == q->tail.load()) {
        forget(q);
        return -3;
    }
    struct timespec due = clock_deadline(ms >= 0 ? ms : 0);
    for (;;) {
        // Must-complete: bytes once taken are counted before any handler can jump.
        mustcomplete_begin();
        unsigned long tail = q->tail.load(std::memory_order_relaxed);
        unsigned long have = q->head.load(std::memory_order_acquire) - tail;
        if (have > 0) {
            size_t n = have < (unsigned long)cap ? have : (size_t)cap;
            size_t at = tail & (RXQSIZE - 1);
            size_t first = RXQSIZE - at < n ? RXQSIZE - at : n;
            memcpy(buf, q->ring + at, first);
            if (n > first)
                memcpy(buf + first, q->ring, n - first);
            *len = (int)n;
            q->tail.store(tail + n, std::memory_order_release);
            mustcomplete_end();
            if (q->fillerwaits.load())
                platform_waker_post(q->tofiller);
            return (int)n;
        }
        mustcomplete_end();
        int end = q->end.load();
        if (end != 0) {
            errno = end == -1 ? q->err : 0;
            return end;
        }
        long wait = ms >= 0 ? clock_msleft(due) : -1;
        if (ms >= 0 && wait == 0)
            return 0;
        // Signals run while we wait: a handler that jumps out leaves nothing half done.
        uint32_t seen = q->news.load();
        q->readerwaits = 1;
        if (q->head.load() == tail && q->end.load() == 0)
            futexwait(&q->news, seen, wait);
        q->readerwaits = 0;
    }
}

int rxq_flush(int fd)
{
    rxqueue *q = findq(fd);
    if (!q)
        return -3;
    if (!q->running) {
        forget(q);
        return -3;
    }
    mustcomplete_begin();
    pthread_mutex_lock(&q->flushmtx);
    int rc = tcflush(fd, TCIFLUSH) == 0 || errno == ENOTTY ? 0 : -1;
    q->tail.store(q->head.load());
    pthread_mutex_unlock(&q->flushmtx);
    mustcomplete_end();
    if (q->fillerwaits.load())
        platform_waker_post(q->tofiller);
    return rc;
}

int rxq_count(int fd)
{
    rxqueue *q = findq(fd);
    if (!q)
        return -3;
    int n = (int)(q->head.load() - q->tail.load());
    if (q->running)
        return n;
    int more = 0;
    if (ioctl(fd, FIONREAD, &more) < 0)
        more = 0;
    return n + more;
}
