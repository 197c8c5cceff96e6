// The state machine's transaction flags, until the state machine itself is built.
#include "xfer/protostate.h"

int server = 0;
int nakstate = 0;
int xpktflag = 0;
int discardfile = 0;
int cxseen = 0;
int czseen = 0;
char filnam[FILNAMLEN];
