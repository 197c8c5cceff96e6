#pragma once
// The 32-bit stack under a socket library: BSD sockets through platform/sock,
// as static stk_ calls for the library that includes this (once). With
// QXO_HANDLE16 the stack's handles are 16-bit; with QXO_SOCKS the SOCKS
// client is set up at start and its name server may be bypassed.
#include "platform/sock.h"
#include "sockif/qxotcp.h"
#ifdef QXO_SOCKS
#include "sockif/socks.h"
#endif

#include <cerrno>
#include <cstdio>

#define STK_MAXADDRS 128     // addresses of one lookup that the stack keeps

static char stkname[256];
static uint32_t stkaddrs[STK_MAXADDRS];
static char *stklist[STK_MAXADDRS + 1];
static char stkserv[64], stkproto[16], stkntoa[16];

// Handles the stack can name: a 16-bit stack gives back one it cannot.
static int stk_handle(int fd)
{
#ifdef QXO_HANDLE16
    if (fd > 0x7FFF) {
        sk_close(fd);
        errno = EMFILE;
        return -1;
    }
#endif
    return fd;
}

static int stk_init()
{
#ifdef QXO_SOCKS
    SOCKS_init();
#endif
    return 0;
}

static int stk_socket() { return stk_handle(sk_socket()); }
static int stk_connect(int s, uint16_t port, uint32_t addr) { return sk_connect(s, addr, port); }
static int stk_bind(int s, uint16_t port, uint32_t addr) { return sk_bind(s, addr, port); }
static int stk_listen(int s, int backlog) { return sk_listen(s, backlog); }

static int stk_accept(int s, uint16_t *port, uint32_t *addr, int *len)
{
    int r = sk_accept(s, addr, port);
    if (r >= 0 && (r = stk_handle(r)) >= 0)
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
#ifdef QXO_SOCKS
    if (n <= 0 && usesocksns) {
        // The SOCKS name server may not know local names: ask the system's once.
        socks_systemns(1);
        n = stk_lookup(name);
        socks_systemns(0);
    }
#endif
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
