#pragma once
// NetBIOS sessions: calling a remote name or listening under our own.
//
//   os2_netbiosinit()      start-up: bind the interface and reset the adapter;
//                          netbios_avail says whether it worked
//   os2_netbioscleanup()   release the adapter at exit
//   nbops                  the NetBIOS row of the network line layer
#include "net/netline.h"

void os2_netbiosinit();
void os2_netbioscleanup();
extern const netops nbops;
