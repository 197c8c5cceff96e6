#pragma once
// REMOTE and the data field of generic commands.
//
//   remtab/nremtab           the REMOTE keywords, in lookup order
//   doremote(request)        REMOTE after its keyword; a parser result, 0, or the start letter
//   setgen(c, f1, f2, f3)    build the generic command c with up to three fields; cmarg
//                            points at it; returns 'g'
#include "cmd/parser.h"

#define GENCMDLEN 9025

extern const kwentry remtab[];
extern const int nremtab;

int doremote(int request);
char setgen(char letter, const char *f1, const char *f2, const char *f3);
