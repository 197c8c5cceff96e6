#pragma once
// Commands that give values to macros and variables, and the local file
// and waiting commands.
//
//   dodef(cx)      DEFINE, ASSIGN, _DEFINE, _ASSIGN
//   doincr(cx)     INCREMENT, DECREMENT
//   doask(cx)      ASK, ASKQ, GETOK, GETC, READ
//   dochdir()      CD        doget()      GET (local side)
//   doopen()       OPEN      dorename()   RENAME     docopy()   COPY
//   dodelete()     DELETE    dodir()      DIRECTORY  dopause(cx)  PAUSE, WAIT, MSLEEP
//   doenable(cx, fn)  ENABLE / DISABLE of server function fn
//   dobug()        BUG
//   stripbraces(s) one pair of braces around the whole text removed, in place
//   parsevarname(name, &c, &n)   1 for a \%x variable (c its character), 2 for an array
//                  element (c the array letter, n the subscript), or CM_REPORTED
//   varnumval(name, &v)          the variable's value as a decimal number; 0, -1 not numeric
//   varincdec(name, by, up, &v)  add (up) or subtract by and store the result v; 0, -1 not
//                  numeric or not stored
int dodef(int cx);
int doincr(int cx);
int doask(int cx);
int dochdir();
int doget();
int doopen();
int dorename();
int docopy();
int dodelete();
int dodir();
int dopause(int cx);
int doenable(int cx, int fn);
int dobug();
void stripbraces(char *s);
int parsevarname(const char *name, int *letter, int *subscript);
int varnumval(const char *name, long *value);
int varincdec(const char *name, long amount, int up, long *result);
