/*
 * Waits for bytes on a descriptor, and plays the far end of a terminal line on a pseudo-terminal's
 * master. The reading methods append to kept through readuntil and take their result off its front
 * with cut, so the rest waits for the next call. watchflush and flushed bracket a spell of packet
 * mode, in which the master reports the slave's flushes.
 */
#include "harness/ptypair.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "harness/clock.h"

int readuntil(int fd, std::string &out, const std::function<bool(const std::string &)> &done,
              long ms)
{
    long end = mono_ms() + ms;
    for (;;) {
        // Tested before the first poll, so bytes already in out can satisfy the caller without a
        // read, even with ms 0.
        if (done(out))
            return 1;
        long left = end - mono_ms();
        if (left <= 0)
            return 0;
        pollfd p{fd, POLLIN, 0};
        int r = poll(&p, 1, (int)left);
        if (r < 0 && errno != EINTR)
            return -1;
        if (r <= 0)
            continue;
        char buf[4096];
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        // On Linux the master's read fails with EIO once the slave side has closed, so errors and
        // end of input are treated alike.
        if (n <= 0)
            return done(out) ? 1 : -1;
        out.append(buf, (size_t)n);
    }
}

bool ptypair::open(bool raw)
{
    close();
    char n[128];
    if (openpty(&master, &slave, n, nullptr, nullptr) != 0)
        return false;
    name = n;
    if (!raw)
        return true;
    termios t;
    for (int fd : {master, slave}) {
        if (tcgetattr(fd, &t) != 0)
            return false;
        cfmakeraw(&t);
        if (tcsetattr(fd, TCSANOW, &t) != 0)
            return false;
    }
    return true;
}

void ptypair::close()
{
    if (master >= 0)
        ::close(master);
    if (slave >= 0)
        ::close(slave);
    master = slave = -1;
    kept.clear();
}

bool ptypair::put(const std::string &bytes)
{
    size_t off = 0;
    while (off < bytes.size()) {
        ssize_t n = write(master, bytes.data() + off, bytes.size() - off);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        off += (size_t)n;
    }
    return true;
}

std::string ptypair::cut(size_t n)
{
    // substr and erase stop at the end of kept, so a count beyond it takes what is there; take
    // relies on this after a time-out.
    std::string s = kept.substr(0, n);
    kept.erase(0, n);
    return s;
}

std::string ptypair::until(const std::string &text, long ms)
{
    size_t at = 0;
    if (readuntil(master, kept, [&](const std::string &s) {
            at = s.find(text);
            return at != std::string::npos;
        }, ms) <= 0)
        return "";
    // With kept holding "ok\r\n$ " and text "\n", at is 3: four bytes are returned and "$ " stays.
    return cut(at + text.size());
}

std::string ptypair::upto(char c, long ms)
{
    size_t at = 0;
    if (readuntil(master, kept, [&](const std::string &s) {
            // The mask ignores the top bit: 0x8D matches a c of 0x0D, and is returned as it came.
            for (at = 0; at < s.size(); at++)
                if ((s[at] & 0x7F) == c)
                    return true;
            return false;
        }, ms) <= 0)
        return "";
    return cut(at + 1);
}

std::string ptypair::take(size_t n, long ms)
{
    readuntil(master, kept, [&](const std::string &s) { return s.size() >= n; }, ms);
    return cut(n);
}

std::string ptypair::some(long ms)
{
    readuntil(master, kept, [](const std::string &s) { return !s.empty(); }, ms);
    return cut(kept.size());
}

std::string ptypair::get(long ms)
{
    readuntil(master, kept, [](const std::string &) { return false; }, ms);
    return cut(kept.size());
}

termios ptypair::farend() const
{
    termios t;
    std::memset(&t, 0, sizeof t);
    tcgetattr(master, &t);
    return t;
}

bool ptypair::watchflush()
{
    // In packet mode each read of the master starts with a status byte, so the data-reading
    // methods must wait until flushed has switched it off.
    int on = 1;
    return ioctl(master, TIOCPKT, &on) == 0;
}

bool ptypair::flushed(long ms)
{
    // In packet mode a change of the slave's queues is a status byte of its
    // own, signalled apart from data, so no byte the slave wrote is taken here.
    bool seen = false;
    long end = mono_ms() + ms;
    while (!seen) {
        long left = end - mono_ms();
        if (left <= 0)
            break;
        pollfd p{master, POLLPRI, 0};
        int r = poll(&p, 1, (int)left);
        if (r < 0 && errno != EINTR)
            break;
        if (r <= 0)
            continue;
        if (!(p.revents & POLLPRI))
            break;      // the pair hung up
        unsigned char st;
        if (read(master, &st, 1) == 1 && (st & TIOCPKT_FLUSHREAD))
            seen = true;
    }
    // Reached on time-out and hang-up too, so packet mode is switched off whatever the result.
    int off = 0;
    ioctl(master, TIOCPKT, &off);
    return seen;
}
