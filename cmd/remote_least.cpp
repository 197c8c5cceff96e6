// REMOTE QUERY capture state until the REMOTE command is built.
#include "cmd/remote.h"

int rqcapture = 0;
int rqcount = 0;
char querybuf[QUERYBUFSIZ];
char *querybufp = querybuf;
