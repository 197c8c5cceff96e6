// Least NetBIOS until it is built: no interface binds, so NetBIOS stays
// unavailable.
#include "net/netbios.h"

#include "cmd/log.h"

#include <cstdio>

void os2_netbiosinit()
{
    if (debuglogon)
        std::printf("Not installed\n");
    netbios_avail = 0;
}

void os2_netbioscleanup() {}

int nb_addlocal(const char *) { return -1; }

static int none() { return 0; }
static int fail(int) { return -1; }
static int failn(const char *, int) { return -1; }
static int failopen(char *, int *, int) { return -1; }

const netops nbops = {NT_NETBIOS, &netbios_avail, failopen, none, fail, none, fail, failn, none, none};
