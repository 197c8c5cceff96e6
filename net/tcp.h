#pragma once
// TCP connections for the network line layer: an outgoing connection to
// host[:service], a TCP server ("*[:service]") that keeps its listening
// socket and takes one caller at a time, and reads through an 8192-byte
// buffer. Every socket call goes through socktab.
//
//   netopen(name, &lcl, type)      connect; 0, -1 (the reason on standard error); name
//                                  becomes "official-name:service" when the host is known
//   tcpsrv_open(name, &lcl, type)  wait for the next caller; 0, -1
//   netclos()                      close the connection; the close result, 0 when none
//   netinc(timo)                   next byte, -1 time-out or failure
//   netspan(&p)                    the unread bytes of the buffer, refilled without time-out
//                                  when empty: their count, -2 when the connection is gone,
//                                  -1 as netinc(0)
//   netskip(n)                     n bytes of that span are taken
//   nettchk()                      bytes waiting (buffer and socket), -1 connection gone
//   netinready()                   bytes in the buffer only: no system call
//   nettoc(c), nettol(buf, n)      send; 0 / the count sent, -1 failed, -2 no TCP connection
//   netflui()                      drop what is buffered and waiting; 0
//   ttbufr()                       refill the buffer; its count, -1 nothing (a server whose
//                                  caller left is waiting for the next), -2 connection gone
//   tcpops                         the TCP/IP row of the network line layer
#include "net/netline.h"

#define TTIBUFL 8192
#define HOSTIPLEN 20

extern int ttnet;            // network type of the open TCP connection (1)
extern int tcpsrv_fd;        // the TCP server's listening socket, -1 none
extern char hostipaddr[HOSTIPLEN];  // dotted address of the host tried or connected, or the caller

int netopen(char *name, int *lcl, int nett);
int tcpsrv_open(char *name, int *lcl, int nett);
int netclos();
int netinc(int timo);
int netspan(const unsigned char **p);
void netskip(int n);
int nettchk();
int netinready();
int nettoc(int c);
int nettol(const char *buf, int n);
int netflui();
int ttbufr();

extern const netops tcpops;
