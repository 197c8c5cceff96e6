// TELNET state until the network layer is built: no connection uses it.
#include "net/telnet.h"

int ttnproto = PROTO_NONE;
int tn_binlocal = 0;
int tn_newline = 2;
int tn_binnewline = 0;
int tn_init = 0;
int tn_nawsok = 0;

int tn_doop(int, int, int (*)(int)) { return 0; }
int tn_sendnaws() { return 0; }
