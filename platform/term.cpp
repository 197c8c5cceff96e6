#include "platform/term.h"
#include "platform/localsock.h"
#include "platform/video.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

enum { MODE_USER, MODE_COOKED, MODE_BINARY };

static int con_fd = -1;
static termios con_saved;                 // the user's own state, never changed
static volatile sig_atomic_t con_changed; // our mode is in force on the terminal
static int con_mode = MODE_USER;

static void restore_at_exit()
{
    platform_term_restore();
}

int platform_term_open(int fd)
{
    // A console already in our mode gets the user's state back before another is taken.
    platform_term_restore();
    termios t;
    if (fd < 0 || !isatty(fd) || tcgetattr(fd, &t) != 0) {
        con_fd = -1;
        return -1;
    }
    static bool registered;
    if (!registered && atexit(restore_at_exit) == 0)
        registered = true;
    con_changed = 0;
    con_saved = t;
    con_fd = fd;
    con_mode = MODE_USER;
    return 0;
}

int platform_term_fd()
{
    return con_fd;
}

// Changing the modes from a background process group would stop the program
// (SIGTTOU) and upset the job in front; the mode is applied once we are in front.
static bool in_front()
{
    pid_t fg = tcgetpgrp(con_fd);
    return fg < 0 || fg == getpgrp();
}

static int apply(int mode)
{
    if (con_fd < 0)
        return -1;
    con_mode = mode;
    if (!in_front())
        return 0;
    termios t = con_saved;
    t.c_lflag &= ~(ICANON | ECHO | ECHONL | IEXTEN);
    t.c_iflag &= ~(ICRNL | INLCR | IGNCR | ISTRIP);
    // Ctrl-Z is a key of the system, not a job-control stop.
    t.c_cc[VSUSP] = _POSIX_VDISABLE;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    if (mode == MODE_COOKED)
        t.c_lflag |= ISIG;
    else
        t.c_lflag &= ~ISIG, t.c_iflag &= ~IXON;
    con_changed = 1;
    if (tcsetattr(con_fd, TCSANOW, &t) != 0)
        return -1;
    return 0;
}

int platform_term_cooked()
{
    return apply(MODE_COOKED);
}

int platform_term_binary()
{
    return apply(MODE_BINARY);
}

void platform_term_restore()
{
    // Only async-signal-safe calls: SIGTERM's handler uses this.
    video_atexit();
    if (con_fd < 0 || !con_changed)
        return;
    int e = errno;
    tcsetattr(con_fd, TCSANOW, &con_saved);
    con_changed = 0;
    errno = e;
}

int platform_term_resume()
{
    if (con_mode == MODE_USER)
        return 0;
    return apply(con_mode);
}

static bool names_utf8(const char *v)
{
    if (!v)
        return false;
    const char *dot = strchr(v, '.');
    if (!dot)
        return false;
    return strncasecmp(dot + 1, "utf-8", 5) == 0 || strncasecmp(dot + 1, "utf8", 4) == 0;
}

int platform_term_utf8()
{
    // The first of these that is set decides, as for the locale itself.
    static const char *const names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
    for (const char *name : names) {
        const char *v = getenv(name);
        if (v && *v)
            return names_utf8(v) ? 1 : 0;
    }
    return 0;
}

int platform_fd_read(int fd, unsigned char *buf, size_t n, long ms)
{
    return platform_fd_read_until(fd, -1, buf, n, ms);
}

int platform_fd_read_until(int fd, int waker, unsigned char *buf, size_t n, long ms)
{
    pollfd p[2] = {{fd, POLLIN, 0}, {waker, POLLIN, 0}};
    int r;
    do
        r = poll(p, 2, ms < 0 ? -1 : (int)ms);
    while (r < 0 && errno == EINTR);
    if (r < 0)
        return -1;
    if (waker >= 0 && p[1].revents)
        return -2;
    if (r == 0 || fd < 0)
        return 0;
    ssize_t got;
    do
        got = read(fd, buf, n);
    while (got < 0 && errno == EINTR);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return 0;
    return got > 0 ? (int)got : -1;
}

int platform_pipe_connect(const char *name)
{
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const char *dir = platform_runtime_dir();
    size_t dl = strlen(dir), nl = strlen(name);
    if (dl + 1 + nl >= sizeof a.sun_path)
        return -ENAMETOOLONG;
    memcpy(a.sun_path, dir, dl);
    a.sun_path[dl] = '/';
    memcpy(a.sun_path + dl + 1, name, nl + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -errno;
    if (connect(fd, (sockaddr *)&a, sizeof a) != 0) {
        int e = errno;
        close(fd);
        return -e;
    }
    return fd;
}

int platform_fd_close(int fd)
{
    return close(fd);
}
