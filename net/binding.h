#pragma once
// The socket library binding: one of the three socket interface libraries
// is loaded from the program's directory at start-up and its sixteen entry
// points are kept in socktab; nothing else calls TCP/IP.
//
//   os2_tcpipinit()   load, bind and initialise; -1 no library or an entry missing,
//                     else qx_sockinit's result (0 success). Sets tcpip_avail and
//                     tcpdllstatus
//   socktab           the bound entry points
//   tcpdllstatus      what SHOW NETWORK prints after " TCP/IP"
#include "sockif/qxotcp.h"

#define TCPDLLSTATUSLEN 512

struct sockentries {
    qx_sockinit_fn sockinit;
    qx_connect_fn connect;
    qx_bind_fn bind;
    qx_listen_fn listen;
    qx_accept_fn accept;
    qx_ioctl_fn ioctl;
    qx_recv_fn recv;
    qx_select_fn select;
    qx_send_fn send;
    qx_setsockopt_fn setsockopt;
    qx_socket_fn socket;
    qx_soclose_fn soclose;
    qx_gethostbyname_fn gethostbyname;
    qx_getservbyname_fn getservbyname;
    qx_inet_addr_fn inet_addr;
    qx_inet_ntoa_fn inet_ntoa;
};

extern sockentries socktab;
extern char tcpdllstatus[TCPDLLSTATUSLEN];

int os2_tcpipinit();
