// The socket interface over the two IBM stacks, built twice: QXO32I20 calls
// the 32-bit stack directly and carries the SOCKS client; QXO32I12
// (QXO_TCP12) goes through the 16-bit stack module TCPIPDLL, so handles,
// lengths and entry fields are narrowed on the way in and widened on the
// way out.
#include "sockif/qxoaddr.h"
#include "sockif/qxotcp.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef QXO_TCP12
#include "sockif/tcpipdll.h"
#else
#include "platform/sock.h"
#include "sockif/socks.h"
#endif

#define QX_ADDRSLOTS 64      // h_addr_list: at most 63 addresses and the null

static qx_hostent qxhost;
static qx_servent qxserv;
static char *qxaddrs[QX_ADDRSLOTS];

// --- the stack underneath ---

#ifdef QXO_TCP12

#define T12_MAXLEN 0x7FFF

static int stk_init() { return _sock_init(); }

// A handle or length the 16-bit stack cannot carry never reaches it.
static int narrow(int v, int16_t *out)
{
    if (v < -0x8000 || v > 0x7FFF) {
        errno = EBADF;
        return 0;
    }
    *out = (int16_t)v;
    return 1;
}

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
    b = (int16_t)(backlog > T12_MAXLEN ? T12_MAXLEN : backlog);
    return _listen(h, b);
}

static int stk_accept(int s, uint16_t *port, uint32_t *addr, int *len)
{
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
    int16_t h, v = 0;
    if (!narrow(s, &h))
        return -1;
    int r = _ioctl(h, (int16_t)T12_FIONREAD, (char *)&v, (int16_t)sizeof v);
    *n = v;
    return r;
}

static int stk_nbio(int s, int on)
{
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
    return _send(h, buf, (int16_t)(len > T12_MAXLEN ? T12_MAXLEN : len), 0);
}

static int stk_wait(int s, int rd, int wr, long ms)
{
    if (s < 0 || s >= T12_FD_SETSIZE) {
        errno = EBADF;
        return -1;
    }
    static t12_fdset rset, wset;
    std::memset(&rset, 0, sizeof rset);
    std::memset(&wset, 0, sizeof wset);
    if (rd)
        t12_set(s, &rset);
    if (wr)
        t12_set(s, &wset);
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

#else   // the 32-bit stack

#define STK_MAXADDRS 128     // addresses of one lookup that the stack keeps

static char stkname[256];
static uint32_t stkaddrs[STK_MAXADDRS];
static char *stklist[STK_MAXADDRS + 1];
static char stkserv[64], stkproto[16], stkntoa[16];

static int stk_init()
{
    SOCKS_init();
    return 0;
}

static int stk_socket() { return sk_socket(); }
static int stk_connect(int s, uint16_t port, uint32_t addr) { return sk_connect(s, addr, port); }
static int stk_bind(int s, uint16_t port, uint32_t addr) { return sk_bind(s, addr, port); }
static int stk_listen(int s, int backlog) { return sk_listen(s, backlog); }

static int stk_accept(int s, uint16_t *port, uint32_t *addr, int *len)
{
    int r = sk_accept(s, addr, port);
    if (r >= 0)
        *len = (int)sizeof(qx_sockaddr);
    return r;
}

static int stk_nread(int s, int *n) { return sk_nread(s, n); }
static int stk_nbio(int s, int on) { return sk_setnbio(s, on); }
static int stk_recv(int s, char *buf, int len) { return sk_recv(s, buf, (size_t)len); }
static int stk_send(int s, const char *buf, int len) { return sk_send(s, buf, (size_t)len); }
static int stk_wait(int s, int rd, int wr, long ms) { return sk_wait(s, rd, wr, ms); }
static int stk_oobinline(int s, int on) { return sk_oobinline(s, on); }
static int stk_close(int s) { return sk_close(s); }

static int stk_lookup(const char *name)
{
    int n = sk_hostbyname(name, stkname, sizeof stkname, stkaddrs, STK_MAXADDRS);
    if (n > STK_MAXADDRS)
        n = STK_MAXADDRS;
    for (int i = 0; i < n; i++)
        stklist[i] = (char *)&stkaddrs[i];
    stklist[n > 0 ? n : 0] = nullptr;
    return n;
}

static int stk_host(const char *name, char **hname, int *type, int *len, char ***list)
{
    int n = stk_lookup(name);
    if (n <= 0 && usesocksns) {
        // The SOCKS name server may not know local names: ask the system's once.
        socks_systemns(1);
        n = stk_lookup(name);
        socks_systemns(0);
    }
    if (n <= 0)
        return 0;
    *hname = stkname;
    *type = SI_AF_INET;
    *len = 4;
    *list = stklist;
    return 1;
}

static int stk_serv(const char *name, const char *proto, char **sname, int *port, char **sproto)
{
    uint16_t p;
    if (!sk_servbyname(name, proto, &p))
        return 0;
    std::snprintf(stkserv, sizeof stkserv, "%s", name);
    std::snprintf(stkproto, sizeof stkproto, "%s", proto);
    *sname = stkserv;
    *port = p;
    *sproto = stkproto;
    return 1;
}

static uint32_t stk_inetaddr(const char *text) { return sk_inetaddr(text); }
static char *stk_ntoa(uint32_t a) { return sk_inetntoa(a, stkntoa, sizeof stkntoa); }

#endif

// --- the interface ---

static int refuse()
{
    errno = EINVAL;
    return -1;
}

int qx_sockinit()
{
    return stk_init();
}

int qx_socket(int domain, int type, int protocol)
{
    if (domain != SI_AF_INET || type != SI_SOCK_STREAM || protocol != 0)
        return refuse();
    return stk_socket();
}

int qx_connect(int s, qx_sockaddr *name, int)
{
    if (!name)
        return refuse();
#ifndef QXO_TCP12
    if (usesocks)
        return socks_connect(s, name);
#endif
    return stk_connect(s, qx_port(name), qx_addr(name));
}

int qx_bind(int s, qx_sockaddr *name, int)
{
    if (!name)
        return refuse();
    return stk_bind(s, qx_port(name), qx_addr(name));
}

int qx_listen(int s, int backlog)
{
    return stk_listen(s, backlog);
}

int qx_accept(int s, qx_sockaddr *name, int *namelen)
{
    uint16_t port = 0;
    uint32_t addr = 0;
    int len = 0;
    int r = stk_accept(s, &port, &addr, &len);
    if (r < 0)
        return r;
    if (name)
        qx_fill(name, SI_AF_INET, port, addr);
    if (namelen)
        *namelen = len;
    return r;
}

int qx_ioctl(int s, int cmd, char *data, int)
{
    if (!data)
        return refuse();
    int v;
    switch (cmd) {
    case SI_FIONREAD:
        if (stk_nread(s, &v) < 0)
            return -1;
        std::memcpy(data, &v, sizeof v);
        return 0;
    case SI_FIONBIO:
        std::memcpy(&v, data, sizeof v);
        return stk_nbio(s, v);
    default:
        return refuse();
    }
}

int qx_recv(int s, char *buf, int len, int flags)
{
    if (flags != 0 || len < 0 || !buf)
        return refuse();
    return stk_recv(s, buf, len);
}

int qx_send(int s, const char *buf, int len, int flags)
{
    if (flags != 0 || len < 0 || !buf)
        return refuse();
    return stk_send(s, buf, len);
}

int qx_select(int *fds, int rd, int wr, int, long timeout)
{
    if (!fds || (!rd && !wr))
        return refuse();
    int r = stk_wait(*fds, rd, wr, qx_selectms(timeout));
    return r < 0 ? -1 : r > 0;
}

int qx_setsockopt(int s, int level, int optname, const char *optval, int)
{
    if (level != SI_SOL_SOCKET || optname != SI_SO_OOBINLINE || !optval)
        return refuse();
    int v;
    std::memcpy(&v, optval, sizeof v);
    return stk_oobinline(s, v);
}

int qx_soclose(int s)
{
    return stk_close(s);
}

qx_hostent *qx_gethostbyname(const char *name)
{
    char *hname, **list;
    int type, len;
    if (!name || !stk_host(name, &hname, &type, &len, &list))
        return nullptr;
    qxhost.h_name = hname;
    qxhost.h_aliases = nullptr;
    qxhost.h_addrtype = type;
    qxhost.h_length = len;
    qx_copyaddrs(qxaddrs, QX_ADDRSLOTS, list);
    qxhost.h_addr_list = qxaddrs;
    return &qxhost;
}

qx_servent *qx_getservbyname(const char *name, const char *proto)
{
    char *sname, *sproto;
    int port;
    if (!name || !proto || !stk_serv(name, proto, &sname, &port, &sproto))
        return nullptr;
    qxserv.s_name = sname;
    qxserv.s_aliases = nullptr;
    qxserv.s_port = port;
    qxserv.s_proto = sproto;
    return &qxserv;
}

uint32_t qx_inet_addr(const char *text)
{
    return text ? stk_inetaddr(text) : 0xFFFFFFFFu;
}

char *qx_inet_ntoa(qx_in_addr addr)
{
    return stk_ntoa(addr.s_addr);
}
