#pragma once
// Network connections (the parts the command language uses).
//
//   tcpip_avail   TCP/IP can be used
enum { NT_TCPIP = 1, NT_DECNET = 4, NT_PIPE = 6, NT_NETBIOS = 8 };

extern int tcpip_avail;
