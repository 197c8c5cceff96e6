#pragma once
// The network line layer: every operation on a network line (the modem
// argument of the last ttopen negative) is handed to one of these, which
// dispatch on the selected network type.
//
//   os2_netopen(name, &lcl, type)  open the connection; 0, or the type's negative result
//   os2_netclos()         close it; 0
//   os2_netinc(timo)      next byte; -1 time-out or error, -2 closed by the peer, -3 session ended
//   os2_nettchk()         bytes waiting, or the type's negative result
//   os2_nettoc(c)         send one byte; 0 sent, negative on failure
//   os2_nettol(buf, n)    send n bytes; the count sent, negative on failure
//   os2_netbreak()        send a break; 0 or 1 done, -1 failed
//   os2_netflui()         drop unread input; 0
//   os2_netinit()         network start-up (system start-up calls it once)
//   netcleanup()          network clean-up at exit
//   nb_addlocal(name)     add the 16-character local NetBIOS name on adapter nb_adapter;
//                         0 added, else the adapter's refusal
//   tcpip_avail           TCP/IP can be used; decnet_avail, netbios_avail the same for those
//   tcpdllstatus          which socket library was bound, or why none was
//   hostipaddr            dotted address of the TCP/IP host, "" none
enum { NT_TCPIP = 1, NT_TCPIP2 = 2, NT_SUNX25 = 3, NT_DECNET = 4, NT_PIPE = 6, NT_VOSX25 = 7, NT_NETBIOS = 8 };

extern int tcpip_avail;
extern int decnet_avail;
extern int netbios_avail;
extern char tcpdllstatus[512];
extern char hostipaddr[20];

int os2_netopen(char *name, int *lcl, int type);
int os2_netclos();
int os2_netinc(int timo);
int os2_nettchk();
int os2_nettoc(int c);
int os2_nettol(const char *buf, int n);
int os2_netbreak();
int os2_netflui();
int os2_netinit();
void netcleanup();
int nb_addlocal(const char *name);
