/*
 * Ends a blocking wait by writing a byte into a pipe, which a signal handler may do. One
 * process-wide pipe joins wakeup_post to the blocking read in wakeup_wait, and wakeup_init must
 * come first. Wakers are pairs the caller owns, with both ends non-blocking.
 */
#include "platform/wakeup.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

static int wakefd[2] = {-1, -1};

int wakeup_init()
{
    // A repeated call keeps the existing pipe.
    if (wakefd[0] >= 0)
        return 0;
    if (pipe2(wakefd, O_CLOEXEC) != 0) {
        wakefd[0] = wakefd[1] = -1;
        return -1;
    }
    return 0;
}

void wakeup_post()
{
    int saved = errno;
    char c = 1;
    if (wakefd[1] >= 0 && write(wakefd[1], &c, 1) < 0) {
        // A full pipe already holds a wake-up; nothing is lost.
    }
    errno = saved;
}

int wakeup_wait()
{
    char c;
    for (;;) {
        ssize_t n = read(wakefd[0], &c, 1);
        if (n == 1)
            return 0;
        // A signal that merely interrupts the read is no post, so wait again; end of file returns
        // -1.
        if (n < 0 && errno == EINTR)
            continue;
        return -1;
    }
}

int platform_waker_open(int waker[2])
{
    if (pipe2(waker, O_CLOEXEC | O_NONBLOCK) != 0) {
        waker[0] = waker[1] = -1;
        return -1;
    }
    return 0;
}

void platform_waker_post(const int waker[2])
{
    int saved = errno;
    char b = 1;
    if (waker[1] >= 0 && write(waker[1], &b, 1) < 0) {
        // A full pipe already holds a post; nothing is lost.
    }
    errno = saved;
}

void platform_waker_take(const int waker[2])
{
    int saved = errno;
    char junk[64];
    // Reads until the pipe is empty. This ends only because the pipe is non-blocking; otherwise
    // the last read would hang.
    while (waker[0] >= 0 && read(waker[0], junk, sizeof junk) > 0)
        ;
    errno = saved;
}

void platform_waker_close(int waker[2])
{
    for (int i = 0; i < 2; i++)
        if (waker[i] >= 0)
            close(waker[i]);
    waker[0] = waker[1] = -1;
}
