#pragma once
// Capture of a REMOTE QUERY reply.
enum { QUERYBUFSIZ = 4100 };

extern int rqcapture;       // the reply is captured
extern int rqcount;         // characters of the reply so far
extern char querybuf[QUERYBUFSIZ];
extern char *querybufp;     // where the next one goes
