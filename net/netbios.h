#pragma once
// NetBIOS sessions: calling a remote name or listening under our own.
//
//   os2_netbiosinit()      start-up: bind the interface and reset the adapter;
//                          netbios_avail says whether it worked
//   os2_netbioscleanup()   release the adapter at exit
//   nbops                  the NetBIOS row of the network line layer
//   nb_addlocal(name)      add the 16-character local name on adapter nb_adapter;
//                          0 added, else the adapter's refusal
#include "net/netline.h"

void os2_netbiosinit();
void os2_netbioscleanup();
extern const netops nbops;
int nb_addlocal(const char *name);
