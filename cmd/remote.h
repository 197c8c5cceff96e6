#pragma once
// REMOTE and the data field of generic commands.
//
//   remtab/nremtab           the REMOTE keywords, in lookup order
//   doremote(request)        REMOTE after its keyword; a parser result, or 0 with the start
//                            letter in sstate (or nothing to send, success saying how it went)
//   setgen(c, f1, f2, f3)    build the generic command c with up to three fields, the first
//                            empty one ending them; cmarg points at it; 'g', or 0 (with its
//                            message) when a field is longer than FIELDCAP
//   setgenfld(text, out)     one field at out: its length character and text; the end
//   rfilop(spec, c)          setgen(c, spec) for a file request; 0 and a message for no spec
//   rqcapture, rqcount, querybuf, querybufp   capture of a REMOTE QUERY reply
#include "cmd/parser.h"

#define GENCMDLEN 9025
#define FIELDCAP 94     // longest field: its length travels as one printable character

extern const kwentry remtab[];
extern const int nremtab;

int doremote(int request);
char setgen(char letter, const char *f1, const char *f2, const char *f3);
char *setgenfld(const char *text, char *out);
char rfilop(const char *spec, char letter);

enum { QUERYBUFSIZ = 4100 };

extern int rqcapture;       // the reply is captured
extern int rqcount;         // characters of the reply so far
extern char querybuf[QUERYBUFSIZ];
extern char *querybufp;     // where the next one goes
