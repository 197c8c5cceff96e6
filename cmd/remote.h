#pragma once
// REMOTE and the data field of generic commands.
//
//   remtab/nremtab           the REMOTE keywords, in lookup order
//   doremote(request)        REMOTE after its keyword; a parser result, 0, or the start letter
//   setgen(c, f1, f2, f3)    build the generic command c with up to three fields; cmarg
//                            points at it; returns 'g'
//   rqcapture, rqcount, querybuf, querybufp   capture of a REMOTE QUERY reply
#include "cmd/parser.h"

#define GENCMDLEN 9025

extern const kwentry remtab[];
extern const int nremtab;

int doremote(int request);
char setgen(char letter, const char *f1, const char *f2, const char *f3);

enum { QUERYBUFSIZ = 4100 };

extern int rqcapture;       // the reply is captured
extern int rqcount;         // characters of the reply so far
extern char querybuf[QUERYBUFSIZ];
extern char *querybufp;     // where the next one goes
