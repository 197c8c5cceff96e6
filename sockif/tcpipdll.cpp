// TCPIPDLL, the 16-bit stack's stand-in, over BSD sockets.
#include "sockif/tcpipdll.h"
#include "platform/sock.h"

#include <cerrno>
#include <cstring>

// hostlist has one slot more, for the closing null.
#define T12_MAXADDRS 128     // addresses one host entry holds

// Host and service entries are handed out as pointers to these statics, so each lookup overwrites
// the answer of the one before it.
static t12_hostent host;
static char hostname[256];
static uint32_t hostaddrs[T12_MAXADDRS];
static char *hostlist[T12_MAXADDRS + 1];
static t12_servent serv;
static char servname[64], servproto[16];
static char ntoabuf[16];

// A descriptor the 16-bit stack cannot hand out is given back at once.
static int16_t handle(int fd)
{
    // errno is left as the failed sk_ call set it.
    if (fd < 0)
        return -1;
    if (fd > 0x7FFF) {
        sk_close(fd);
        errno = EMFILE;
        return -1;
    }
    return (int16_t)fd;
}

static int badaddr(const t12_sockaddr *sa, int16_t len)
{
    // The length must match the record exactly; a shorter or longer one is refused before any
    // field is read.
    if (!sa || len != (int16_t)sizeof *sa) {
        errno = EINVAL;
        return 1;
    }
    return 0;
}

int16_t _sock_init()
{
    return 0;
}

int16_t _socket(int16_t domain, int16_t type, int16_t protocol)
{
    if (domain != 2 || type != 1 || protocol != 0) {
        errno = EINVAL;
        return -1;
    }
    return handle(sk_socket());
}

int16_t _connect(int16_t s, t12_sockaddr *sa, int16_t len)
{
    if (badaddr(sa, len))
        return -1;
    return (int16_t)sk_connect(s, sa->sin_addr, sa->sin_port);
}

int16_t _bind(int16_t s, t12_sockaddr *sa, int16_t len)
{
    if (badaddr(sa, len))
        return -1;
    return (int16_t)sk_bind(s, sa->sin_addr, sa->sin_port);
}

int16_t _listen(int16_t s, int16_t backlog)
{
    return (int16_t)sk_listen(s, backlog);
}

int16_t _accept(int16_t s, t12_sockaddr *sa, int16_t *len)
{
    uint32_t addr;
    uint16_t port;
    // handle has already closed a descriptor above 0x7FFF when it returns -1, so nothing is left
    // open on that path.
    int16_t fd = handle(sk_accept(s, &addr, &port));
    if (fd < 0)
        return -1;
    if (sa) {
        std::memset(sa, 0, sizeof *sa);
        sa->sin_family = 2;
        sa->sin_port = port;
        sa->sin_addr = addr;
    }
    if (len)
        *len = (int16_t)sizeof *sa;
    return fd;
}

int16_t _ioctl(int16_t s, int16_t cmd, char *data, int16_t)
{
    if (!data) {
        errno = EINVAL;
        return -1;
    }
    int16_t v;
    // A code above 0x7FFF arrives as a negative int16_t and would match no positive case label;
    // the cast restores its value.
    switch ((uint16_t)cmd) {
    case T12_FIONREAD: {
        int n;
        if (sk_nread(s, &n) < 0)
            return -1;
        // Capped because the answer has two bytes: 40000 waiting bytes are reported as 32767,
        // where a plain cast would give -25536.
        v = (int16_t)(n > 0x7FFF ? 0x7FFF : n);
        std::memcpy(data, &v, sizeof v);
        return 0;
    }
    case T12_FIONBIO:
        std::memcpy(&v, data, sizeof v);
        return (int16_t)sk_setnbio(s, v != 0);
    default:
        errno = EINVAL;
        return -1;
    }
}

int16_t _recv(int16_t s, char *buf, int16_t len, int16_t flags)
{
    if (flags || len < 0) {
        errno = EINVAL;
        return -1;
    }
    // len is at most 32767, so the count read always fits the 16-bit result.
    return (int16_t)sk_recv(s, buf, (size_t)len);
}

int16_t _send(int16_t s, const char *buf, int16_t len, int16_t flags)
{
    if (flags || len < 0) {
        errno = EINVAL;
        return -1;
    }
    return (int16_t)sk_send(s, buf, (size_t)len);
}

// Only one socket is ever waited for at a time, so each set bit is polled in turn.
int16_t _bsdselect(int16_t n, t12_fdset *rd, t12_fdset *wr, t12_fdset *ex, t12_timeval *tv)
{
    // n is one more than the highest handle looked at, so T12_FD_SETSIZE itself is allowed.
    if (n < 0 || n > T12_FD_SETSIZE) {
        errno = EINVAL;
        return -1;
    }
    // 2 s and 500000 us give 2500 ms; parts of a millisecond are dropped. No timeval gives -1, a
    // wait without limit.
    long ms = tv ? (long)tv->tv_sec * 1000 + tv->tv_usec / 1000 : -1;
    int want = -1, r = 0, w = 0;
    for (int s = 0; s < n; s++) {
        int isr = rd && t12_isset(s, rd), isw = wr && t12_isset(s, wr);
        if (!isr && !isw)
            continue;
        // A second socket with a bit set is refused before any waiting. The same socket in both rd
        // and wr counts as one.
        if (want >= 0) {
            errno = EINVAL;     // one socket at a time
            return -1;
        }
        want = s;
        r = isr;
        w = isw;
    }
    // Exceptional conditions are not watched, so that set comes back empty.
    if (ex)
        std::memset(ex, 0, sizeof *ex);
    // With no bit set the call returns at once and does not sit out the timeout.
    if (want < 0)
        return 0;
    int ready = sk_wait(want, r, w, ms);
    if (ready < 0)
        return -1;
    // On a timeout the sets are emptied, so a caller testing its bit finds nothing ready. When the
    // socket is ready they stay as passed in, and the bit still stands.
    if (ready == 0) {
        if (rd)
            std::memset(rd, 0, sizeof *rd);
        if (wr)
            std::memset(wr, 0, sizeof *wr);
    }
    return (int16_t)ready;
}

int16_t _setsockopt(int16_t s, int16_t level, int16_t optname, const char *optval, int16_t optlen)
{
    // The option is read as two bytes, so a shorter optlen is refused before the memcpy; a longer
    // one is accepted and only its first two bytes count.
    if ((uint16_t)level != T12_SOL_SOCKET || optname != T12_SO_OOBINLINE || !optval ||
        optlen < (int16_t)sizeof(int16_t)) {
        errno = EINVAL;
        return -1;
    }
    int16_t v;
    std::memcpy(&v, optval, sizeof v);
    return (int16_t)sk_oobinline(s, v != 0);
}

int16_t _soclose(int16_t s)
{
    return (int16_t)sk_close(s);
}

t12_hostent *_gethostbyname(const char *name)
{
    if (!name)
        return nullptr;
    int n = sk_hostbyname(name, hostname, sizeof hostname, hostaddrs, T12_MAXADDRS);
    if (n <= 0)
        return nullptr;
    // Keeps the loop inside hostaddrs and the closing null inside hostlist, should the count be
    // larger than the table.
    if (n > T12_MAXADDRS)
        n = T12_MAXADDRS;
    // The list points into hostaddrs, so list and addresses change together at the next lookup.
    for (int i = 0; i < n; i++)
        hostlist[i] = (char *)&hostaddrs[i];
    hostlist[n] = nullptr;
    host.h_name = hostname;
    host.h_aliases = nullptr;
    host.h_addrtype = 2;
    host.h_length = 4;
    host.h_addr_list = hostlist;
    return &host;
}

t12_servent *_getservbyname(const char *name, const char *proto)
{
    uint16_t port;
    if (!name || !proto || !sk_servbyname(name, proto, &port))
        return nullptr;
    // The last byte of each buffer is never written and stays 0 from static storage, so a name cut
    // to 63 characters is still ended.
    std::strncpy(servname, name, sizeof servname - 1);
    std::strncpy(servproto, proto, sizeof servproto - 1);
    serv.s_name = servname;
    serv.s_aliases = nullptr;
    // The port keeps its bits but may turn negative here; a reader has to go back through
    // uint16_t.
    serv.s_port = (int16_t)port;
    serv.s_proto = servproto;
    return &serv;
}

uint32_t _inet_addr(const char *text)
{
    return text ? sk_inetaddr(text) : 0xFFFFFFFFu;
}

char *_inet_ntoa(t12_in_addr addr)
{
    return sk_inetntoa(addr.s_addr, ntoabuf, sizeof ntoabuf);
}
