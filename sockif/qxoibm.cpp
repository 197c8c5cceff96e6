// The socket interface over the two IBM stacks, built twice: QXO32I20 calls
// the 32-bit stack directly and carries the SOCKS client; QXO32I12
// (QXO_TCP12) goes through the 16-bit stack module TCPIPDLL, so handles,
// lengths and entry fields are narrowed on the way in and widened on the
// way out.
#include "sockif/qxotcp.h"

#include <cerrno>
#include <cstring>

#ifdef QXO_TCP12
#include "sockif/tcpipdll.h"

// The largest int16_t; longer lengths and backlogs are cut to it.
#define T12_MAXLEN 0x7FFF

static int stk_init() { return _sock_init(); }

// A handle or length the 16-bit stack cannot carry never reaches it.
static int narrow(int v, int16_t *out)
{
    // -1 fits and goes on to the stack. 70000 does not: cast alone it would wrap to 4464, which
    // may be another socket's handle.
    if (v < -0x8000 || v > 0x7FFF) {
        errno = EBADF;
        return 0;
    }
    *out = (int16_t)v;
    return 1;
}

// Port and address arrive in network order and are stored unswapped. The record is zeroed first so
// that bytes not set here carry no stray data.
static t12_sockaddr stkaddr(uint16_t port, uint32_t addr)
{
    t12_sockaddr sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sin_family = SI_AF_INET;
    sa.sin_port = port;
    sa.sin_addr = addr;
    return sa;
}

static int stk_socket() { return _socket(2, 1, 0); }

static int stk_connect(int s, uint16_t port, uint32_t addr)
{
    int16_t h;
    if (!narrow(s, &h))
        return -1;
    t12_sockaddr sa = stkaddr(port, addr);
    return _connect(h, &sa, (int16_t)sizeof sa);
}

static int stk_bind(int s, uint16_t port, uint32_t addr)
{
    int16_t h;
    if (!narrow(s, &h))
        return -1;
    t12_sockaddr sa = stkaddr(port, addr);
    return _bind(h, &sa, (int16_t)sizeof sa);
}

static int stk_listen(int s, int backlog)
{
    int16_t h, b;
    if (!narrow(s, &h))
        return -1;
    // A backlog that is too large is cut, not refused, unlike a handle.
    b = (int16_t)(backlog > T12_MAXLEN ? T12_MAXLEN : backlog);
    return _listen(h, b);
}

static int stk_accept(int s, uint16_t *port, uint32_t *addr, int *len)
{
    // l goes in as the record's size and comes back as the length the stack reports.
    int16_t h, l = (int16_t)sizeof(t12_sockaddr);
    if (!narrow(s, &h))
        return -1;
    t12_sockaddr sa;
    std::memset(&sa, 0, sizeof sa);
    int r = _accept(h, &sa, &l);
    if (r >= 0) {
        *port = sa.sin_port;
        *addr = sa.sin_addr;
        *len = l;
    }
    return r;
}

static int stk_nread(int s, int *n)
{
    // The stack writes a two-byte count, so it cannot go straight into the caller's int. Starting
    // v at 0 gives *n a defined value even when the call writes nothing.
    int16_t h, v = 0;
    if (!narrow(s, &h))
        return -1;
    int r = _ioctl(h, (int16_t)T12_FIONREAD, (char *)&v, (int16_t)sizeof v);
    *n = v;
    return r;
}

static int stk_nbio(int s, int on)
{
    // Reduced to 0 or 1 before narrowing, since a value such as 0x10000 would be cut to 0 and
    // switch the mode off.
    int16_t h, v = (int16_t)(on != 0);
    if (!narrow(s, &h))
        return -1;
    return _ioctl(h, (int16_t)T12_FIONBIO, (char *)&v, (int16_t)sizeof v);
}

static int stk_recv(int s, char *buf, int len)
{
    int16_t h;
    if (!narrow(s, &h))
        return -1;
    return _recv(h, buf, (int16_t)(len > T12_MAXLEN ? T12_MAXLEN : len), 0);
}

static int stk_send(int s, const char *buf, int len)
{
    int16_t h;
    if (!narrow(s, &h))
        return -1;
    // The length is cut before the cast: 40000 is sent as 32767, where the cast alone would give
    // -25536. The caller learns from the returned count how much is left to send.
    return _send(h, buf, (int16_t)(len > T12_MAXLEN ? T12_MAXLEN : len), 0);
}

static int stk_wait(int s, int rd, int wr, long ms)
{
    // The handle is a bit number in the fixed-size sets, so it must lie below T12_FD_SETSIZE or
    // t12_set would write outside them.
    if (s < 0 || s >= T12_FD_SETSIZE) {
        errno = EBADF;
        return -1;
    }
    static t12_fdset rset, wset;
    // The sets are static and still hold the last call's bits. A bit left over would make
    // _bsdselect see two sockets and refuse with EINVAL.
    std::memset(&rset, 0, sizeof rset);
    std::memset(&wset, 0, sizeof wset);
    if (rd)
        t12_set(s, &rset);
    if (wr)
        t12_set(s, &wset);
    // 2500 ms becomes 2 s and 500000 us. A negative ms passes no timeval at all, which waits
    // without limit.
    t12_timeval tv = {(int32_t)(ms / 1000), (int32_t)(ms % 1000 * 1000)};
    int r = _bsdselect(T12_FD_SETSIZE, &rset, &wset, nullptr, ms < 0 ? nullptr : &tv);
    if (r <= 0)
        return r;
    return (rd && t12_isset(s, &rset)) || (wr && t12_isset(s, &wset));
}

static int stk_oobinline(int s, int on)
{
    int16_t h, v = (int16_t)(on != 0);
    if (!narrow(s, &h))
        return -1;
    return _setsockopt(h, (int16_t)T12_SOL_SOCKET, T12_SO_OOBINLINE, (const char *)&v, (int16_t)sizeof v);
}

static int stk_close(int s)
{
    int16_t h;
    if (!narrow(s, &h))
        return -1;
    return _soclose(h);
}

// The pointers handed out lead into the module's own static entry, so they hold only until its
// next host lookup.
static int stk_host(const char *name, char **hname, int *type, int *len, char ***list)
{
    t12_hostent *e = _gethostbyname(name);
    if (!e)
        return 0;
    *hname = e->h_name;
    *type = e->h_addrtype;
    *len = e->h_length;
    *list = e->h_addr_list;
    return 1;
}

static int stk_serv(const char *name, const char *proto, char **sname, int *port, char **sproto)
{
    // The port is widened through uint16_t below: 8080 in network order reads as 0x901F on a
    // little-endian machine, and sign extension would turn it into -28641 instead of 36895.
    t12_servent *e = _getservbyname(name, proto);
    if (!e)
        return 0;
    *sname = e->s_name;
    *port = (uint16_t)e->s_port;
    *sproto = e->s_proto;
    return 1;
}

static uint32_t stk_inetaddr(const char *text) { return _inet_addr(text); }

static char *stk_ntoa(uint32_t a)
{
    t12_in_addr in = {a};
    return _inet_ntoa(in);
}

#else
#define QXO_SOCKS
#include "sockif/stack32.h"
#endif

#include "sockif/qxocalls.h"
