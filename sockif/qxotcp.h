#pragma once
// The socket interface: sixteen calls with records and codes of their own,
// exported by each of the three socket libraries (QXO32I20, QXO32F13,
// QXO32I12) and bound by name by the main program. Each library turns the
// interface's codes into its stack's; any other code is refused with -1
// before the stack is called.
//
//   qx_sockinit()                       make the stack ready; 0 success
//   qx_socket(domain, type, protocol)   only (SI_AF_INET, SI_SOCK_STREAM, 0); the socket
//   qx_connect(s, name, namelen)        connect to the address in name (16 bytes are used)
//   qx_bind(s, name, namelen)           bind to it
//   qx_listen(s, backlog)               passed through
//   qx_accept(s, name, &namelen)        a caller's socket; its family, port and address into
//                                       name, the stack's length into namelen
//   qx_ioctl(s, cmd, data, length)      SI_FIONREAD: readable bytes into the int at data;
//                                       SI_FIONBIO: non-blocking mode from the int at data
//   qx_recv(s, buf, len, flags)         flags 0 only; bytes read, 0 at end of stream
//   qx_send(s, buf, len, flags)         flags 0 only; bytes sent (a gone peer is -1)
//   qx_select(&s, rd, wr, ex, ms)       wait until the one socket is readable (rd 1) or
//                                       writable (wr 1), at most ms: below 1000 ms exactly,
//                                       from 1000 ms on whole seconds; 1 ready, 0 not
//   qx_setsockopt(s, level, opt, val, len)  only (SI_SOL_SOCKET, SI_SO_OOBINLINE)
//   qx_soclose(s)                       close
//   qx_gethostbyname(name)              the static qxhost, nullptr when unknown
//   qx_getservbyname(name, proto)       the static qxserv, nullptr when unknown
//   qx_inet_addr(text)                  dotted text as an address; all ones when not one
//   qx_inet_ntoa(addr)                  the stack's static dotted text of addr
//
// Addresses and ports travel in network byte order; results are the stack's:
// 0, a count or a handle on success, -1 on failure (errno tells why).
#include <cstdint>

enum {
    SI_AF_INET = 2,
    SI_SOCK_STREAM = 1,
    SI_SOL_SOCKET = 1,
    SI_SO_OOBINLINE = 1,
    SI_FIONREAD = 1,
    SI_FIONBIO = 2,
};

struct qx_sockaddr {         // 16 bytes
    uint16_t sa_family;      // SI_AF_INET
    char sa_data[14];        // port (2 bytes), IPv4 address (4 bytes), zeros
};
static_assert(sizeof(qx_sockaddr) == 16, "the interface's socket address is 16 bytes");

struct qx_in_addr {
    uint32_t s_addr;
};

struct qx_hostent {
    char *h_name;
    char **h_aliases;        // always null
    int32_t h_addrtype;
    int32_t h_length;
    char **h_addr_list;      // null-ended
};

struct qx_servent {
    char *s_name;
    char **s_aliases;        // always null
    int32_t s_port;          // the 16-bit port in network byte order
    char *s_proto;
};

extern "C" {
typedef int (*qx_sockinit_fn)();
typedef int (*qx_connect_fn)(int s, qx_sockaddr *name, int namelen);
typedef int (*qx_bind_fn)(int s, qx_sockaddr *name, int namelen);
typedef int (*qx_listen_fn)(int s, int backlog);
typedef int (*qx_accept_fn)(int s, qx_sockaddr *name, int *namelen);
typedef int (*qx_ioctl_fn)(int s, int cmd, char *data, int length);
typedef int (*qx_recv_fn)(int s, char *buf, int len, int flags);
typedef int (*qx_select_fn)(int *fds, int rd, int wr, int ex, long timeout);
typedef int (*qx_send_fn)(int s, const char *buf, int len, int flags);
typedef int (*qx_setsockopt_fn)(int s, int level, int optname, const char *optval, int optlen);
typedef int (*qx_socket_fn)(int domain, int type, int protocol);
typedef int (*qx_soclose_fn)(int s);
typedef qx_hostent *(*qx_gethostbyname_fn)(const char *name);
typedef qx_servent *(*qx_getservbyname_fn)(const char *name, const char *proto);
typedef uint32_t (*qx_inet_addr_fn)(const char *text);
typedef char *(*qx_inet_ntoa_fn)(qx_in_addr addr);

int qx_sockinit();
int qx_connect(int s, qx_sockaddr *name, int namelen);
int qx_bind(int s, qx_sockaddr *name, int namelen);
int qx_listen(int s, int backlog);
int qx_accept(int s, qx_sockaddr *name, int *namelen);
int qx_ioctl(int s, int cmd, char *data, int length);
int qx_recv(int s, char *buf, int len, int flags);
int qx_select(int *fds, int rd, int wr, int ex, long timeout);
int qx_send(int s, const char *buf, int len, int flags);
int qx_setsockopt(int s, int level, int optname, const char *optval, int optlen);
int qx_socket(int domain, int type, int protocol);
int qx_soclose(int s);
qx_hostent *qx_gethostbyname(const char *name);
qx_servent *qx_getservbyname(const char *name, const char *proto);
uint32_t qx_inet_addr(const char *text);
char *qx_inet_ntoa(qx_in_addr addr);
}
