#pragma once
// SET and its families, CHECK, and the question before a connection closes.
//
//   settab/nsettab         the SET keywords, in lookup order
//   doset(item, remote)    SET (remote 0) or REMOTE SET (1) of a settab value
//   confirmclose(closing)  1 to go ahead, 0 not to (closing 1: a new connection, 0: EXIT)
//   docheck()              CHECK
//   setline(item, fromset) SET LINE/PORT or HOST (fromset 0: the TELNET command)
#include "cmd/parser.h"

enum { XYLINE = 15, XYHOST = 44 };

extern const kwentry settab[];
extern const int nsettab;

int doset(int item, int remote);
int confirmclose(int closing);
int docheck();
int setline(int item, int fromset);
