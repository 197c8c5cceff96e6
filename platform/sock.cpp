// TCP over IPv4 through BSD sockets.
#include "platform/sock.h"
#include "platform/clock.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <resolv.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

// What is written goes out at once. A short write held back until the
// segment before is acknowledged (Nagle) stalls a window of packets on its
// short answers.
static int sendatonce(int fd)
{
    int one = 1;
    return setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

int sk_socket()
{
    // The close-on-exec flag is set as the descriptor is made, so another thread's fork and exec
    // cannot inherit it in between.
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && sendatonce(fd) < 0) {
        // close may overwrite errno, so the setsockopt error is carried across it.
        int e = errno;
        close(fd);
        errno = e;
        return -1;
    }
    return fd;
}

// Both values are stored unswapped because they arrive in network order: port 80 is 0x5000 in a
// little-endian uint16_t.
static sockaddr_in inaddr(uint32_t addr, uint16_t port)
{
    sockaddr_in sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sin_family = AF_INET;
    sa.sin_port = port;
    sa.sin_addr.s_addr = addr;
    return sa;
}

// Blocks until the attempt is settled even on a non-blocking socket, so the caller does not have
// to handle EINPROGRESS.
int sk_connect(int fd, uint32_t addr, uint16_t port)
{
    sockaddr_in sa = inaddr(addr, port);
    int r = connect(fd, (sockaddr *)&sa, sizeof sa);
    if (r == 0 || errno != EINPROGRESS)
        return r;
    // A non-blocking socket: the connect finishes in the background.
    if (sk_wait(fd, 0, 1, -1) < 0)
        return -1;
    // Writable only means that the attempt has ended; SO_ERROR tells how, and a refusal goes into
    // errno as if connect had returned it.
    int err = 0;
    socklen_t len = sizeof err;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) < 0)
        return -1;
    if (err) {
        errno = err;
        return -1;
    }
    return 0;
}

int sk_bind(int fd, uint32_t addr, uint16_t port)
{
    // Without this a server started again soon after it ended could not
    // have its port while the old connection lingers.
    int one = 1;
    if (setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) < 0)
        return -1;
    sockaddr_in sa = inaddr(addr, port);
    return bind(fd, (sockaddr *)&sa, sizeof sa);
}

int sk_listen(int fd, int backlog)
{
    return listen(fd, backlog);
}

int sk_accept(int fd, uint32_t *addr, uint16_t *port)
{
    sockaddr_in sa;
    socklen_t len = sizeof sa;
    std::memset(&sa, 0, sizeof sa);
    int s = accept4(fd, (sockaddr *)&sa, &len, SOCK_CLOEXEC);
    if (s < 0)
        return -1;
    *addr = sa.sin_addr.s_addr;
    *port = sa.sin_port;
    return s;
}

int sk_send(int fd, const void *buf, size_t n)
{
    ssize_t r = send(fd, buf, n, MSG_NOSIGNAL);
    return r < 0 ? -1 : (int)r;
}

int sk_recv(int fd, void *buf, size_t n)
{
    ssize_t r = recv(fd, buf, n, 0);
    return r < 0 ? -1 : (int)r;
}

int sk_nread(int fd, int *n)
{
    return ioctl(fd, FIONREAD, n) < 0 ? -1 : 0;
}

int sk_setnbio(int fd, int on)
{
    int fl = fcntl(fd, F_GETFL);
    if (fl < 0)
        return -1;
    // F_SETFL replaces the status flags as a set, so the others are read first and kept.
    fl = on ? fl | O_NONBLOCK : fl & ~O_NONBLOCK;
    return fcntl(fd, F_SETFL, fl) < 0 ? -1 : 0;
}

int sk_oobinline(int fd, int on)
{
    return setsockopt(fd, SOL_SOCKET, SO_OOBINLINE, &on, sizeof on) < 0 ? -1 : 0;
}

int sk_wait(int fd, int rd, int wr, long ms)
{
    struct timespec due;
    // The deadline is fixed once, so a poll restarted after a signal waits only for the rest: of
    // 500 ms, about 300 after an interruption at 200.
    if (ms >= 0)
        due = clock_deadline(ms);
    for (;;) {
        struct pollfd p = {fd, (short)((rd ? POLLIN : 0) | (wr ? POLLOUT : 0)), 0};
        int r = poll(&p, 1, ms >= 0 ? (int)clock_msleft(due) : -1);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (r == 0)
            return 0;
        // poll reports a bad descriptor as an event rather than a failure; without this test it
        // would pass for ready.
        if (p.revents & POLLNVAL) {
            errno = EBADF;
            return -1;
        }
        return 1;
    }
}

int sk_close(int fd)
{
    return close(fd);
}

// Letters, digits, hyphens and dots in labels of 1..63: anything else is
// not sent to the resolver at all.
static int hostsyntax(const char *name)
{
    size_t n = std::strlen(name);
    if (n == 0 || n > 253)
        return 0;
    int label = 0;
    for (const char *p = name; *p; p++) {
        unsigned char c = (unsigned char)*p;
        if (c == '.') {
            // A leading dot or two in a row meet an empty label, so ".a" and "a..b" fail; "a."
            // passes, as nothing tests the label after the loop.
            if (label == 0)
                return 0;
            label = 0;
            continue;
        }
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'))
            return 0;
        if (++label > 63)
            return 0;
    }
    return 1;
}

int sk_hostbyname(const char *name, char *canon, size_t clen, uint32_t *addrs, int max)
{
    in_addr a;
    // A dotted address passes hostsyntax, being digits and dots, so inet_pton has to catch it.
    if (!hostsyntax(name) || inet_pton(AF_INET, name, &a) == 1)
        return 0;
    addrinfo hints;
    std::memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    // With no socket type given, getaddrinfo would list an address once per type and inflate the
    // count.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    addrinfo *res = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &res) != 0 || !res)
        return 0;
    int n = 0;
    for (addrinfo *ai = res; ai; ai = ai->ai_next) {
        if (ai->ai_family != AF_INET)
            continue;
        // Counting goes on past max: three addresses with max 2 store two and return 3, so the
        // caller must cap the result before reading addrs.
        if (n < max)
            addrs[n] = ((sockaddr_in *)ai->ai_addr)->sin_addr.s_addr;
        n++;
    }
    if (clen)
        std::snprintf(canon, clen, "%s", res->ai_canonname ? res->ai_canonname : name);
    freeaddrinfo(res);
    return n;
}

int sk_servbyname(const char *name, const char *proto, uint16_t *port)
{
    servent se, *r = nullptr;
    char buf[1024];
    if (getservbyname_r(name, proto, &se, buf, sizeof buf, &r) != 0 || !r)
        return 0;
    *port = (uint16_t)r->s_port;
    return 1;
}

int sk_netbyname(const char *name, uint32_t *addr)
{
    netent ne, *r = nullptr;
    char buf[1024];
    int err = 0;
    // n_net is a host-order number that inet_makeaddr shifts according to its size: 10 becomes
    // 10.0.0.0.
    if (getnetbyname_r(name, &ne, buf, sizeof buf, &r, &err) != 0 || !r || r->n_addrtype != AF_INET)
        return 0;
    *addr = inet_makeaddr(r->n_net, 0).s_addr;
    return 1;
}

void sk_nsget(int *count, uint32_t *first)
{
    if (!(_res.options & RES_INIT))
        res_init();
    *count = _res.nscount;
    *first = _res.nscount > 0 ? _res.nsaddr_list[0].sin_addr.s_addr : 0;
}

void sk_nsset(int count, uint32_t first)
{
    // Loaded first, since a later initialisation would overwrite the server set here.
    if (!(_res.options & RES_INIT))
        res_init();
    // Only the first entry is written; with a larger count the others stay as loaded. count must
    // fit the list, MAXNS entries.
    _res.nscount = count;
    _res.nsaddr_list[0].sin_family = AF_INET;
    _res.nsaddr_list[0].sin_port = htons(53);
    _res.nsaddr_list[0].sin_addr.s_addr = first;
}

uint32_t sk_inetaddr(const char *text)
{
    in_addr a;
    if (inet_pton(AF_INET, text, &a) != 1)
        return 0xFFFFFFFFu;
    return a.s_addr;
}

char *sk_inetntoa(uint32_t addr, char *buf, size_t len)
{
    in_addr a;
    a.s_addr = addr;
    // A buffer too short for the text yields an empty string; INET_ADDRSTRLEN bytes hold any
    // address. With len 0 buf is untouched.
    if (!inet_ntop(AF_INET, &a, buf, (socklen_t)len) && len)
        buf[0] = '\0';
    return buf;
}
