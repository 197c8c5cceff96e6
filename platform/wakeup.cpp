#include "platform/wakeup.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

static int wakefd[2] = {-1, -1};

int wakeup_init()
{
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
        if (n < 0 && errno == EINTR)
            continue;
        return -1;
    }
}
