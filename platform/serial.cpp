// Serial ports over termios, flock and the modem-control ioctls.
#include "platform/serial.h"
#include "platform/serialspeed.h"
#include "platform/sock.h"
#include "platform/clock.h"
#include "platform/sysinfo.h"
#include "platform/thread.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

long ser_reads = 0;

// Settings of a descriptor: as first found, and as staged for the next
// apply; with the error counters last seen.
struct portkeep {
    int fd;
    pid_t owner;             // a forked child must not restore its parent's ports
    struct termios orig;
    struct termios next;
    int staged;              // next has changes not yet applied
    long nextrate;           // a staged speed without a termios constant, 0 none
    int modem;               // TIOCM bits, -1 when the device has none
    int overruns, bufoverruns;
    int counts;              // the device keeps error counts (a pseudo-terminal does not)
    int nonblock;            // writes never block: they are tried before any wait
};

#define MAXKEEP 8
static portkeep keeps[MAXKEEP];
static int nkeeps;
static int exithooked;

static portkeep *findkeep(int fd)
{
    for (int i = 0; i < nkeeps; i++)
        if (keeps[i].fd == fd && keeps[i].owner == sys_getpid())
            return &keeps[i];
    return nullptr;
}

const char *ser_devname(const char *name, char *buf, int len)
{
    if ((name[0] == 'c' || name[0] == 'C') && (name[1] == 'o' || name[1] == 'O') &&
        (name[2] == 'm' || name[2] == 'M') && name[3] >= '1' && name[3] <= '8' && name[4] == 0) {
        char var[16];
        std::snprintf(var, sizeof var, "PALVEX_COM%c", name[3]);
        const char *dev = std::getenv(var);
        if (dev && *dev)
            std::snprintf(buf, len, "%s", dev);
        else
            std::snprintf(buf, len, "/dev/ttyS%d", name[3] - '1');
    } else {
        std::snprintf(buf, len, "%s", name);
    }
    return buf;
}

int ser_open(const char *path, int *err)
{
    *err = SER_FAIL;
    // Non-blocking, so neither a missing carrier nor a stalled output can hang us.
    int fd = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == EBUSY)
            *err = SER_BUSY;
        return -1;
    }
    // Root passes TIOCEXCL, so the lock is what keeps two of us off one port.
    if (flock(fd, LOCK_EX | LOCK_NB) < 0) {
        int e = errno;
        close(fd);
        errno = e;
        if (e == EWOULDBLOCK)
            *err = SER_LOCKED;
        return -1;
    }
    return fd;
}

int ser_close(int fd)
{
    // Closing the only descriptor of the open file releases its lock.
    return close(fd) == 0 ? 0 : -1;
}

int ser_isterm(int fd)
{
    struct termios t;
    return tcgetattr(fd, &t) == 0;
}

int ser_isport(int fd)
{
    struct stat st, ct;
    if (!ser_isterm(fd) || fstat(fd, &st) < 0)
        return 0;
    int tty = open("/dev/tty", O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (tty < 0)
        return 1;
    int same = fstat(tty, &ct) == 0 && ct.st_rdev == st.st_rdev;
    close(tty);
    return !same;
}

int ser_save(int fd)
{
    if (findkeep(fd))
        return 0;
    // Drop entries a closed descriptor or a parent process left behind.
    int n = 0;
    for (int i = 0; i < nkeeps; i++)
        if (keeps[i].owner == sys_getpid() && fcntl(keeps[i].fd, F_GETFD) >= 0)
            keeps[n++] = keeps[i];
    nkeeps = n;
    if (nkeeps == MAXKEEP)
        return -1;
    portkeep k;
    std::memset(&k, 0, sizeof k);
    k.fd = fd;
    k.owner = sys_getpid();
    int fl = fcntl(fd, F_GETFL);
    k.nonblock = fl >= 0 && (fl & O_NONBLOCK);
    if (tcgetattr(fd, &k.orig) < 0)
        return -1;
    k.next = k.orig;
    if (ioctl(fd, TIOCMGET, &k.modem) < 0)
        k.modem = -1;
    struct serial_icounter_struct ic;
    if (ioctl(fd, TIOCGICOUNT, &ic) == 0) {
        k.counts = 1;
        k.overruns = ic.overrun;
        k.bufoverruns = ic.buf_overrun;
    }
    keeps[nkeeps++] = k;
    if (!exithooked && std::atexit(ser_restoreall) == 0)
        exithooked = 1;
    return 0;
}

int ser_restore(int fd)
{
    portkeep *k = findkeep(fd);
    if (!k)
        return 0;
    // The last packet may still be on its way; wait for it a little, then drop the rest.
    // Only what is still queued is dropped: on a pty the queue is already empty
    // while the bytes travel, and a flush would throw them away.
    int q = 0;
    for (int waited = 0; waited < 2000; waited += 10) {
        if (ioctl(fd, TIOCOUTQ, &q) < 0 || q <= 0)
            break;
        thread_sleep_ms(10);
    }
    int rc = 0;
    if (q > 0 && tcflush(fd, TCOFLUSH) < 0 && errno != ENOTTY)
        rc = -1;
    if (tcsetattr(fd, TCSANOW, &k->orig) < 0)
        rc = -1;
    if (k->modem >= 0) {
        int bits;
        if (ioctl(fd, TIOCMGET, &bits) < 0) {
            rc = -1;
        } else {
            bits = (bits & ~(TIOCM_DTR | TIOCM_RTS)) | (k->modem & (TIOCM_DTR | TIOCM_RTS));
            if (ioctl(fd, TIOCMSET, &bits) < 0)
                rc = -1;
        }
    }
    *k = keeps[--nkeeps];
    return rc;
}

void ser_restoreall()
{
    for (int i = nkeeps - 1; i >= 0; i--)
        if (keeps[i].owner == sys_getpid())
            ser_restore(keeps[i].fd);
}

struct speedmap {
    long bps;
    speed_t code;
};

static const speedmap speeds[] = {
    {0, B0},           {50, B50},           {75, B75},           {110, B110},
    {134, B134},       {150, B150},         {200, B200},         {300, B300},
    {600, B600},       {1200, B1200},       {1800, B1800},       {2400, B2400},
    {4800, B4800},     {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},   {115200, B115200},   {230400, B230400},   {460800, B460800},
    {500000, B500000}, {576000, B576000},   {921600, B921600},   {1000000, B1000000},
    {1152000, B1152000}, {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000},
    {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

static const speedmap *speedof(long bps)
{
    for (const speedmap &s : speeds)
        if (s.bps == bps)
            return &s;
    return nullptr;
}

int ser_speedok(long bps)
{
    return speedof(bps) != nullptr || bps > 0;
}

int ser_stdspeed(long bps)
{
    return speedof(bps) != nullptr;
}

// The next settings of fd, begun from what the port holds when nothing is
// staged yet (another part of the program may have changed its modes).
static portkeep *stage(int fd)
{
    portkeep *k = findkeep(fd);
    if (!k && (ser_save(fd) < 0 || !(k = findkeep(fd))))
        return nullptr;
    if (!k->staged) {
        if (tcgetattr(fd, &k->next) < 0)
            return nullptr;
        k->staged = 1;
    }
    return k;
}

int ser_stagespeed(int fd, long bps)
{
    const speedmap *s = speedof(bps);
    if (!s && bps <= 0) {
        errno = EINVAL;
        return -1;
    }
    portkeep *k = stage(fd);
    if (!k)
        return -1;
    // a rate without a termios constant goes through the kernel's speed field
    // when the staged settings are applied
    k->nextrate = s ? 0 : bps;
    if (s && (cfsetospeed(&k->next, s->code) < 0 || cfsetispeed(&k->next, s->code) < 0))
        return -1;
    return 0;
}

int ser_stageline(int fd, int stop)
{
    portkeep *k = stage(fd);
    if (!k)
        return -1;
    struct termios &t = k->next;
    // A port moves bytes: no line editing, echo, signals, or translation either way.
    t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IUCLC | INPCK | IMAXBEL);
    t.c_oflag &= ~OPOST;
    t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR);
    t.c_cflag |= CS8 | CREAD;
    if (stop == 1)
        t.c_cflag &= ~CSTOPB;
    else if (stop == 2)
        t.c_cflag |= CSTOPB;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    return 0;
}

int ser_stageflow(int fd, int kind)
{
    portkeep *k = stage(fd);
    if (!k)
        return -1;
    struct termios &t = k->next;
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    t.c_cflag &= ~CRTSCTS;
    if (kind == SFLOW_XONXOFF) {
        t.c_iflag |= IXON | IXOFF;
        t.c_cc[VSTART] = 17;
        t.c_cc[VSTOP] = 19;
    } else if (kind == SFLOW_RTSCTS) {
        t.c_cflag |= CRTSCTS;
    }
    return 0;
}

int ser_stagelocal(int fd, int on)
{
    portkeep *k = stage(fd);
    if (!k)
        return -1;
    if (on)
        k->next.c_cflag |= CLOCAL;
    else
        k->next.c_cflag &= ~CLOCAL;
    return 0;
}

// The port holds what was staged: every mode this module sets, the control
// characters it sets, and the speed (one without a constant is checked where
// it is set).
static int took(const struct termios &got, const struct termios &want, int rate)
{
    const tcflag_t cmask = CSIZE | CSTOPB | PARENB | PARODD | CMSPAR | CREAD | CLOCAL | CRTSCTS;
    return got.c_iflag == want.c_iflag && got.c_oflag == want.c_oflag &&
           got.c_lflag == want.c_lflag && (got.c_cflag & cmask) == (want.c_cflag & cmask) &&
           got.c_cc[VMIN] == want.c_cc[VMIN] && got.c_cc[VTIME] == want.c_cc[VTIME] &&
           got.c_cc[VSTART] == want.c_cc[VSTART] && got.c_cc[VSTOP] == want.c_cc[VSTOP] &&
           (rate || (cfgetospeed(&got) == cfgetospeed(&want) &&
                     cfgetispeed(&got) == cfgetispeed(&want)));
}

int ser_apply(int fd)
{
    portkeep *k = findkeep(fd);
    if (!k || !k->staged)
        return 0;
    k->staged = 0;
    long rate = k->nextrate;
    k->nextrate = 0;
    // tcsetattr succeeds when the port took any of the changes, so what it
    // holds is read back to tell.
    int rc = tcsetattr(fd, TCSANOW, &k->next);
    if (rc == 0 && rate)
        rc = ser_setbother(fd, rate);
    int e = errno;
    struct termios got;
    if (tcgetattr(fd, &got) < 0)
        return -1;
    if (rc < 0) {
        errno = e;
        return -1;
    }
    if (!took(got, k->next, rate != 0)) {
        errno = EINVAL;
        return -1;
    }
    return 0;
}

void ser_unstage(int fd)
{
    if (portkeep *k = findkeep(fd)) {
        k->staged = 0;
        k->nextrate = 0;
    }
}

long ser_getspeed(int fd)
{
    struct termios t;
    if (tcgetattr(fd, &t) < 0)
        return -1;
    speed_t code = cfgetospeed(&t);
    for (const speedmap &s : speeds)
        if (s.code == code)
            return s.bps;
    return ser_getbother(fd);
}

int ser_getmodem(int fd)
{
    int b;
    if (ioctl(fd, TIOCMGET, &b) < 0)
        return -1;
    return ((b & TIOCM_CTS) ? SERM_CTS : 0) | ((b & TIOCM_DSR) ? SERM_DSR : 0) |
           ((b & TIOCM_CAR) ? SERM_DCD : 0) | ((b & TIOCM_RNG) ? SERM_RI : 0) |
           ((b & TIOCM_DTR) ? SERM_DTR : 0) | ((b & TIOCM_RTS) ? SERM_RTS : 0);
}

static int nomodemlines(int e)
{
    return e == ENOTTY || e == EINVAL;
}

int ser_setmodem(int fd, int raise, int drop)
{
    int up = ((raise & SERM_DTR) ? TIOCM_DTR : 0) | ((raise & SERM_RTS) ? TIOCM_RTS : 0);
    int down = ((drop & SERM_DTR) ? TIOCM_DTR : 0) | ((drop & SERM_RTS) ? TIOCM_RTS : 0);
    if (up && ioctl(fd, TIOCMBIS, &up) < 0)
        return nomodemlines(errno) && ser_isterm(fd) ? 0 : -1;
    if (down && ioctl(fd, TIOCMBIC, &down) < 0)
        return nomodemlines(errno) && ser_isterm(fd) ? 0 : -1;
    return 0;
}

int ser_waitcarrier(int fd, long ms)
{
    for (long waited = 0;; waited += 100) {
        int b;
        if (ioctl(fd, TIOCMGET, &b) < 0 || (b & TIOCM_CAR))
            return 1;
        if (waited >= ms)
            return 0;
        thread_sleep_ms(100);
    }
}

int ser_break(int fd, long ms)
{
    if (ioctl(fd, TIOCSBRK) < 0)
        return -1;
    thread_sleep_ms(ms);
    return ioctl(fd, TIOCCBRK) == 0 ? 0 : -1;
}

int ser_hangup(int fd, long ms)
{
    struct termios was, t;
    if (tcgetattr(fd, &was) < 0)
        return -1;
    t = was;
    if (cfsetospeed(&t, B0) < 0 || cfsetispeed(&t, B0) < 0 || tcsetattr(fd, TCSANOW, &t) < 0)
        return -1;
    thread_sleep_ms(ms);
    return tcsetattr(fd, TCSANOW, &was) == 0 ? 0 : -1;
}

int ser_flushin(int fd)
{
    if (tcflush(fd, TCIFLUSH) == 0)
        return 0;
    if (errno != ENOTTY)
        return -1;
    // A pipe (the console line) has no queue to flush: read off what is there.
    int n;
    if (ioctl(fd, FIONREAD, &n) < 0)
        return -1;
    char junk[512];
    while (n > 0) {
        ssize_t r = read(fd, junk, n < (int)sizeof junk ? n : (int)sizeof junk);
        if (r <= 0)
            break;
        n -= (int)r;
    }
    return 0;
}

int ser_flushout(int fd)
{
    return tcflush(fd, TCOFLUSH) == 0 ? 0 : -1;
}

int ser_inqueue(int fd)
{
    int n;
    return ioctl(fd, FIONREAD, &n) == 0 ? n : -1;
}

int ser_errors(int fd)
{
    portkeep *k = findkeep(fd);
    struct serial_icounter_struct ic;
    if (!k || !k->counts || ioctl(fd, TIOCGICOUNT, &ic) < 0)
        return 0;
    int e = (ic.buf_overrun != k->bufoverruns ? 1 : 0) | (ic.overrun != k->overruns ? 2 : 0);
    k->bufoverruns = ic.buf_overrun;
    k->overruns = ic.overrun;
    return e;
}

int ser_fill(int fd, unsigned char *buf, int cap, int *len, long ms)
{
    struct timespec due;
    if (ms >= 0)
        due = clock_deadline(ms);
    // A device that never blocks is read first: while bytes stream in, that
    // is one system call a refill, and the wait only when nothing was there.
    portkeep *k = findkeep(fd);
    bool wait = !(k && k->nonblock);
    for (;;) {
        if (wait) {
            // Signals run while we wait: a handler that jumps out leaves nothing half done.
            int r = sk_wait(fd, 1, 0, ms >= 0 ? clock_msleft(due) : -1);
            if (r <= 0)
                return r;
        }
        wait = true;
        // Must-complete: bytes once read are counted before any handler can jump.
        mustcomplete_begin();
        ssize_t n = read(fd, buf, cap);
        int e = errno;
        ser_reads++;
        if (n > 0)
            *len = (int)n;
        mustcomplete_end();
        if (n > 0)
            return (int)n;
        if (n == 0 || e == EIO)
            return -2;
        if (e != EAGAIN && e != EINTR) {
            errno = e;
            return -1;
        }
        if (ms >= 0 && clock_msleft(due) == 0)
            return 0;
    }
}

int ser_write(int fd, const void *buf, int n, long ms)
{
    portkeep *k = findkeep(fd);
    if (k && k->nonblock) {
        ssize_t w = write(fd, buf, n);
        if (w > 0)
            return (int)w;
        if (w < 0 && errno != EAGAIN && errno != EINTR)
            return -1;
    }
    struct timespec due = clock_deadline(ms);
    for (;;) {
        struct pollfd p = {fd, POLLOUT, 0};
        int r = poll(&p, 1, (int)clock_msleft(due));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (r == 0) {
            errno = ETIMEDOUT;
            return 0;
        }
        if (p.revents & (POLLERR | POLLNVAL)) {
            errno = (p.revents & POLLNVAL) ? EBADF : EIO;
            return -1;
        }
        ssize_t w = write(fd, buf, n);
        if (w > 0)
            return (int)w;
        if (w < 0 && errno != EAGAIN && errno != EINTR)
            return -1;
        if (clock_msleft(due) == 0) {
            errno = ETIMEDOUT;
            return 0;
        }
    }
}

int ser_outheld(int fd)
{
    struct pollfd p = {fd, POLLOUT, 0};
    int r = poll(&p, 1, 0);
    return r == 0 ? 1 : 0;
}
