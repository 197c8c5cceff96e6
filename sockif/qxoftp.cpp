// The socket interface over the FTP Software stack: 32-bit calls with 16-bit
// socket handles, and host entries whose address list is the stack's own.
#define QXO_HANDLE16
#define QXO_OWNLIST
#include "sockif/stack32.h"
#include "sockif/qxocalls.h"
