// The socket interface over the FTP Software stack: 32-bit calls with 16-bit
// socket handles, and host entries whose address list is the stack's own.
#include "sockif/qxoaddr.h"
#include "sockif/qxotcp.h"
#include "platform/sock.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#define FTP_MAXADDRS 128     // addresses of one lookup that the stack keeps

static qx_hostent qxhost;
static qx_servent qxserv;
static char stkname[256];
static uint32_t stkaddrs[FTP_MAXADDRS];
static char *stklist[FTP_MAXADDRS + 1];
static char stkserv[64], stkproto[16], stkntoa[16];

static int refuse()
{
    errno = EINVAL;
    return -1;
}

// Socket handles are 16-bit here: one the stack could not name is given back.
static int handle(int fd)
{
    if (fd > 0x7FFF) {
        sk_close(fd);
        errno = EMFILE;
        return -1;
    }
    return fd;
}

int qx_sockinit()
{
    return 0;
}

int qx_socket(int domain, int type, int protocol)
{
    if (domain != SI_AF_INET || type != SI_SOCK_STREAM || protocol != 0)
        return refuse();
    int fd = sk_socket();
    return fd < 0 ? -1 : handle(fd);
}

int qx_connect(int s, qx_sockaddr *name, int)
{
    if (!name)
        return refuse();
    return sk_connect(s, qx_addr(name), qx_port(name));
}

int qx_bind(int s, qx_sockaddr *name, int)
{
    if (!name)
        return refuse();
    return sk_bind(s, qx_addr(name), qx_port(name));
}

int qx_listen(int s, int backlog)
{
    return sk_listen(s, backlog);
}

int qx_accept(int s, qx_sockaddr *name, int *namelen)
{
    uint32_t addr = 0;
    uint16_t port = 0;
    int fd = sk_accept(s, &addr, &port);
    if (fd < 0 || (fd = handle(fd)) < 0)
        return -1;
    if (name)
        qx_fill(name, SI_AF_INET, port, addr);
    if (namelen)
        *namelen = (int)sizeof(qx_sockaddr);
    return fd;
}

int qx_ioctl(int s, int cmd, char *data, int)
{
    if (!data)
        return refuse();
    int v;
    switch (cmd) {
    case SI_FIONREAD:
        if (sk_nread(s, &v) < 0)
            return -1;
        std::memcpy(data, &v, sizeof v);
        return 0;
    case SI_FIONBIO:
        std::memcpy(&v, data, sizeof v);
        return sk_setnbio(s, v);
    default:
        return refuse();
    }
}

int qx_recv(int s, char *buf, int len, int flags)
{
    if (flags != 0 || len < 0 || !buf)
        return refuse();
    return sk_recv(s, buf, (size_t)len);
}

int qx_send(int s, const char *buf, int len, int flags)
{
    if (flags != 0 || len < 0 || !buf)
        return refuse();
    return sk_send(s, buf, (size_t)len);
}

int qx_select(int *fds, int rd, int wr, int, long timeout)
{
    if (!fds || (!rd && !wr))
        return refuse();
    int r = sk_wait(*fds, rd, wr, qx_selectms(timeout));
    return r < 0 ? -1 : r > 0;
}

int qx_setsockopt(int s, int level, int optname, const char *optval, int)
{
    if (level != SI_SOL_SOCKET || optname != SI_SO_OOBINLINE || !optval)
        return refuse();
    int v;
    std::memcpy(&v, optval, sizeof v);
    return sk_oobinline(s, v);
}

int qx_soclose(int s)
{
    return sk_close(s);
}

qx_hostent *qx_gethostbyname(const char *name)
{
    if (!name)
        return nullptr;
    int n = sk_hostbyname(name, stkname, sizeof stkname, stkaddrs, FTP_MAXADDRS);
    if (n <= 0)
        return nullptr;
    if (n > FTP_MAXADDRS)
        n = FTP_MAXADDRS;
    for (int i = 0; i < n; i++)
        stklist[i] = (char *)&stkaddrs[i];
    stklist[n] = nullptr;
    qxhost.h_name = stkname;
    qxhost.h_aliases = nullptr;
    qxhost.h_addrtype = SI_AF_INET;
    qxhost.h_length = 4;
    qxhost.h_addr_list = stklist;
    return &qxhost;
}

qx_servent *qx_getservbyname(const char *name, const char *proto)
{
    uint16_t port;
    if (!name || !proto || !sk_servbyname(name, proto, &port))
        return nullptr;
    std::snprintf(stkserv, sizeof stkserv, "%s", name);
    std::snprintf(stkproto, sizeof stkproto, "%s", proto);
    qxserv.s_name = stkserv;
    qxserv.s_aliases = nullptr;
    qxserv.s_port = port;
    qxserv.s_proto = stkproto;
    return &qxserv;
}

uint32_t qx_inet_addr(const char *text)
{
    return text ? sk_inetaddr(text) : 0xFFFFFFFFu;
}

char *qx_inet_ntoa(qx_in_addr addr)
{
    return sk_inetntoa(addr.s_addr, stkntoa, sizeof stkntoa);
}
