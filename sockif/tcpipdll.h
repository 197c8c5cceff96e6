#pragma once
// TCPIPDLL: our stand-in for the 16-bit TCP/IP 1.2 stack module, which has no
// Linux form. It keeps that stack's shape, so QXO32I12 does the conversions
// it would do there: handles, lengths and results are 16-bit, host and
// service entries hold 16-bit type, length and port, the socket option and
// ioctl codes are the stack's own, and select takes a set of 2048 sockets.
//
//   _sock_init()                         0
//   _socket(domain, type, protocol)      (2, 1, 0) only; a handle below 32768, -1
//   _connect(s, sa, len), _bind(s, sa, len)   sa: a t12_sockaddr, len 16
//   _listen(s, backlog), _soclose(s)
//   _accept(s, sa, &len)                 the caller's handle; its address into sa
//   _ioctl(s, cmd, data, len)            T12_FIONREAD into the short at data, T12_FIONBIO
//                                        from it
//   _recv(s, buf, len, flags), _send(s, buf, len, flags)   flags 0
//   _bsdselect(n, rd, wr, ex, tv)        the count of ready sockets, their bits kept set
//   _setsockopt(s, level, opt, val, len) T12_SOL_SOCKET / T12_SO_OOBINLINE only
//   _gethostbyname(name), _getservbyname(name, proto)   the static entry, null unknown
//   _inet_addr(text), _inet_ntoa(addr)
#include <cstdint>

enum {
    T12_SOL_SOCKET = 0xFFFF,
    T12_SO_OOBINLINE = 0x100,
    T12_FIONREAD = 0x667F,
    T12_FIONBIO = 0x667E,
    T12_FD_SETSIZE = 2048,
};

struct t12_sockaddr {        // 16 bytes
    int16_t sin_family;
    uint16_t sin_port;
    uint32_t sin_addr;
    char sin_zero[8];
};

struct t12_fdset {
    uint32_t bits[T12_FD_SETSIZE / 32];
};

struct t12_timeval {
    int32_t tv_sec;
    int32_t tv_usec;
};

struct t12_hostent {
    char *h_name;
    char **h_aliases;
    int16_t h_addrtype;
    int16_t h_length;
    char **h_addr_list;
};

struct t12_servent {
    char *s_name;
    char **s_aliases;
    int16_t s_port;
    char *s_proto;
};

struct t12_in_addr {
    uint32_t s_addr;
};

extern "C" {
int16_t _sock_init();
int16_t _socket(int16_t domain, int16_t type, int16_t protocol);
int16_t _connect(int16_t s, t12_sockaddr *sa, int16_t len);
int16_t _bind(int16_t s, t12_sockaddr *sa, int16_t len);
int16_t _listen(int16_t s, int16_t backlog);
int16_t _accept(int16_t s, t12_sockaddr *sa, int16_t *len);
int16_t _ioctl(int16_t s, int16_t cmd, char *data, int16_t len);
int16_t _recv(int16_t s, char *buf, int16_t len, int16_t flags);
int16_t _send(int16_t s, const char *buf, int16_t len, int16_t flags);
int16_t _bsdselect(int16_t n, t12_fdset *rd, t12_fdset *wr, t12_fdset *ex, t12_timeval *tv);
int16_t _setsockopt(int16_t s, int16_t level, int16_t optname, const char *optval, int16_t optlen);
int16_t _soclose(int16_t s);
t12_hostent *_gethostbyname(const char *name);
t12_servent *_getservbyname(const char *name, const char *proto);
uint32_t _inet_addr(const char *text);
char *_inet_ntoa(t12_in_addr addr);
}

inline void t12_set(int s, t12_fdset *f) { f->bits[s / 32] |= 1u << (s % 32); }
inline int t12_isset(int s, const t12_fdset *f) { return (f->bits[s / 32] >> (s % 32)) & 1; }
