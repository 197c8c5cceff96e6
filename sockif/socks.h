#pragma once
// The SOCKS 4 client inside QXO32I20: it decides every connect while it is on.
//
//   SOCKS_init()               set-up from the environment and the rule file; usesocks
//   socks_connect(s, name)     connect s to name through the SOCKS server as the rules
//                              say; 0 connected, -1 refused or failed
//   socks_systemns(on)         point the resolver at the system's own name server (1)
//                              or back at the SOCKS name server (0)
//   usesocks                   SOCKS is on: a usable server was found
//   usesocksns                 the resolver points at the SOCKS name server
#include "sockif/qxotcp.h"

extern int usesocks;
extern int usesocksns;

int SOCKS_init();
int socks_connect(int s, const qx_sockaddr *name);
void socks_systemns(int on);
