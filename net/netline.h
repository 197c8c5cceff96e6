#pragma once
// The network line layer: every operation on a network line (the modem
// argument of the last ttopen negative) is handed to one of these, which
// dispatch on the selected network type through its row of netops.
//
//   os2_netopen(name, &lcl, type)  open the connection; 0, or the type's negative result;
//                         name may be rewritten (at most TTNAMLEN bytes with its NUL)
//   os2_netclos()         close it; 0 when nothing is open
//   os2_netinc(timo)      next byte; -1 time-out or error, -2 closed by the peer, -3 session
//                         ended; timo > 0 seconds, 0 no limit, < 0 hundredths
//   os2_netspan(&p)       the connection's unread buffered bytes, refilled without time-out
//                         when empty: their count, -1 as os2_netinc; 0 when the type
//                         has no such buffer (its bytes then come through os2_netinc)
//   os2_netskip(n)        n bytes of that span are taken
//   os2_nettchk()         bytes waiting, or the type's negative result
//   os2_netinready()      bytes already read ahead: os2_netinc hands them out at once
//   os2_nettoc(c)         send one byte; 0 sent, negative on failure
//   os2_nettol(buf, n)    send n bytes; the count sent, negative on failure
//   os2_netbreak()        send a break; 0 or 1 done, -1 failed
//   os2_netflui()         drop unread input; 0
//   os2_netinit()         network start-up (system start-up calls it once)
//   netcleanup()          network clean-up at exit
//   netnote(fmt, ...)     a note of the network layer for the user (a caller has come, a
//                         server listens again): printed unless CONNECT holds the screen,
//                         and written to the debug log
//
// A type with support that did not come up (its avail flag 0) opens, reads and
// writes nothing: -1. A type without a row (2, 3, 7) gives the unsupported results.
enum { NT_TCPIP = 1, NT_TCPIP2 = 2, NT_SUNX25 = 3, NT_DECNET = 4, NT_PIPE = 6, NT_VOSX25 = 7, NT_NETBIOS = 8 };

#define NETIBUFSIZ 9025      // read-ahead of the named pipe, DECnet LAT and NetBIOS

// One network type's operations, with the results above.
struct netops {
    int type;
    const int *avail;        // its support came up; null: always there
    int (*open)(char *name, int *lcl, int type);
    int (*clos)();
    int (*inc)(int timo);
    int (*tchk)();
    int (*toc)(int c);
    int (*tol)(const char *buf, int n);
    int (*brk)();
    int (*flui)();
};

extern int tcpip_avail;      // socket library bound and initialised
extern int decnet_avail;     // DECnet LAT library found
extern int netbios_avail;    // NetBIOS adapter reset at start-up
extern unsigned char netibuf[NETIBUFSIZ];
extern int netibn;           // bytes in netibuf
extern int netibp;           // next unread one; empty when netibp >= netibn

int os2_netopen(char *name, int *lcl, int type);
int os2_netclos();
int os2_netinc(int timo);
int os2_netspan(const unsigned char **p);
void os2_netskip(int n);
int os2_nettchk();
int os2_netinready();
int os2_nettoc(int c);
int os2_nettol(const char *buf, int n);
int os2_netbreak();
int os2_netflui();
int os2_netinit();
void netcleanup();
void netnote(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
