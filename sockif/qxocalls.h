/*
 * Puts the socket interface in front of whichever stk_ functions were defined before the include.
 * Arguments the interface does not allow are turned away with -1 and EINVAL before a stk_ call.
 * The rest go down with port and address taken out of the qx_sockaddr, and results come back as
 * the stack gave them or packed into the interface's records. The two lookups answer with static
 * records, so the next lookup of the same kind overwrites the last answer.
 */
#pragma once
// The sixteen calls of the socket interface over the stk_ calls of the
// library that includes this (once): the interface's codes are checked and
// turned into the stack's here. With QXO_OWNLIST a host entry's address list
// is the stack's own, else at most 63 addresses are copied into qxaddrs.
#include "sockif/qxoaddr.h"
#include "sockif/qxotcp.h"

#include <cerrno>
#include <cstring>

#define QX_ADDRSLOTS 64      // h_addr_list: at most 63 addresses and the null

static qx_hostent qxhost;
static qx_servent qxserv;
#ifndef QXO_OWNLIST
static char *qxaddrs[QX_ADDRSLOTS];
#endif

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
#ifdef QXO_SOCKS
    // With a SOCKS server in use the rules choose the route, and socks_connect also makes the
    // direct connections itself, so stk_connect is not called as well.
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
    // The caller may pass null for name or namelen, so the stack fills locals. They are copied out
    // only once r is a good handle, and a failed accept leaves the caller's records as they were.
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
        // data is a char pointer with no promised alignment, so the int is moved with memcpy.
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
    // A positive result of whatever size becomes 1, a timeout stays 0 and a failure is -1.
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
    // A failed lookup returns before qxhost is touched, so the previous entry stays whole.
    if (!name || !stk_host(name, &hname, &type, &len, &list))
        return nullptr;
    qxhost.h_name = hname;
    qxhost.h_aliases = nullptr;
    qxhost.h_addrtype = type;
    qxhost.h_length = len;
#ifdef QXO_OWNLIST
    qxhost.h_addr_list = list;
#else
    qx_copyaddrs(qxaddrs, QX_ADDRSLOTS, list);
    qxhost.h_addr_list = qxaddrs;
#endif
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
    // All ones is the answer for text that is no address, and a null pointer gets the same.
    return text ? stk_inetaddr(text) : 0xFFFFFFFFu;
}

char *qx_inet_ntoa(qx_in_addr addr)
{
    return stk_ntoa(addr.s_addr);
}
