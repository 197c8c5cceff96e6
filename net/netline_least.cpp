// Least network line layer: no network type is available yet, so every
// operation gives the result for an unsupported type.
#include "net/netline.h"

int tcpip_avail = 0;
int decnet_avail = 0;
int netbios_avail = 0;
char tcpdllstatus[512] = "";
char hostipaddr[20] = "";

int os2_netopen(char *, int *, int) { return -1; }
int os2_netclos() { return 0; }
int os2_netinc(int) { return -1; }
int os2_nettchk() { return 0; }
int os2_nettoc(int) { return -1; }
int os2_nettol(const char *, int) { return -1; }
int os2_netbreak() { return -1; }
int os2_netflui() { return 0; }
int os2_netinit() { return 0; }
void netcleanup() {}
int nb_addlocal(const char *) { return -1; }
