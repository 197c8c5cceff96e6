// Least network layer until it is built: no TCP/IP.
#include "net/netline.h"

int tcpip_avail = 0;
