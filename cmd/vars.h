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
