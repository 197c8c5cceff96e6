#pragma once
// TCP over IPv4 through BSD sockets: the stack under the socket interface
// libraries. Addresses and ports are kept in network byte order, as the
// interface carries them; every wait is a poll, so any descriptor works.
//
//   sk_socket()                  a TCP stream socket that sends what it is given at once
//                                (one accepted on it inherits that); the descriptor, -1 failed
//   sk_connect(fd, addr, port)   connect to addr:port; 0, -1 failed (errno set)
//   sk_bind(fd, addr, port)      bind (a server may bind again at once after it ends); 0, -1
//   sk_listen(fd, backlog)       0, -1
//   sk_accept(fd, &addr, &port)  the caller's socket, its address and port; -1 failed
//   sk_send(fd, buf, n)          bytes sent; a peer that has gone is -1 (EPIPE), never a signal
//   sk_recv(fd, buf, n)          bytes read, 0 end of stream, -1 failed
//   sk_nread(fd, &n)             bytes readable into n; 0, -1
//   sk_setnbio(fd, on)           non-blocking mode on or off; 0, -1
//   sk_oobinline(fd, on)         urgent data read inline; 0, -1
//   sk_wait(fd, rd, wr, ms)      until fd is readable (rd) or writable (wr), or ms pass
//                                (-1 no limit); 1 ready (end of stream and errors count
//                                as readable), 0 time-out, -1 failed
//   sk_close(fd)                 0, -1
//   sk_hostbyname(name, canon, clen, addrs, max)  the IPv4 addresses of a host name, at most
//                                max, and its official name; the count of all found, 0 when
//                                unknown. Dotted addresses and texts that cannot be host
//                                names are not looked up (0)
//   sk_servbyname(name, proto, &port)  port of a service; 1 found, 0 not
//   sk_netbyname(name, &addr)    the address of a network named in the networks database (its
//                                number with zero host bits); 1 found, 0 not
//   sk_nsget(&count, &first)     the resolver's name-server count and first server's address
//   sk_nsset(count, first)       the resolver asks count servers, the first at first
//   sk_inetaddr(text)            a dotted IPv4 address; 0xFFFFFFFF when the text is not one
//   sk_inetntoa(addr, buf, len)  the dotted text of addr into buf; buf
#include <cstddef>
#include <cstdint>

int sk_socket();
int sk_connect(int fd, uint32_t addr, uint16_t port);
int sk_bind(int fd, uint32_t addr, uint16_t port);
int sk_listen(int fd, int backlog);
int sk_accept(int fd, uint32_t *addr, uint16_t *port);
int sk_send(int fd, const void *buf, size_t n);
int sk_recv(int fd, void *buf, size_t n);
int sk_nread(int fd, int *n);
int sk_setnbio(int fd, int on);
int sk_oobinline(int fd, int on);
int sk_wait(int fd, int rd, int wr, long ms);
int sk_close(int fd);
int sk_hostbyname(const char *name, char *canon, size_t clen, uint32_t *addrs, int max);
int sk_servbyname(const char *name, const char *proto, uint16_t *port);
int sk_netbyname(const char *name, uint32_t *addr);
void sk_nsget(int *count, uint32_t *first);
void sk_nsset(int count, uint32_t first);
uint32_t sk_inetaddr(const char *text);
char *sk_inetntoa(uint32_t addr, char *buf, size_t len);
