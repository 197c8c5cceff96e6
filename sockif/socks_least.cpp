// Least SOCKS client: no SOCKS server is ever used, so every connect goes
// straight to its destination.
#include "sockif/socks.h"

#include <cerrno>

int usesocks = 0;
int usesocksns = 0;

int SOCKS_init()
{
    return usesocks;
}

int socks_connect(int, const qx_sockaddr *)
{
    errno = ENOSYS;
    return -1;
}

void socks_systemns(int) {}
