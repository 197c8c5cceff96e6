#pragma once
// The REXX bridge: the REXX command runs a program in the interpreter, and
// programs send commands back through the subcommand environment "Palvex"
// and the external functions "Palvex" and "QXCommand". Every command that a
// program sends runs to its end, nested inside the REXX command.
//
//   dorexx()            the REXX command (reads the rest of the command); a negative
//                       parser result, or the result of os2rexx
//   os2rexx(text, out, size)  run the program text; 0 when it ran and its result fit in
//                       out (then out holds it), 1 otherwise with out emptied
//   os2rexxsubcom(cmd, flags, ret)  the environment "Palvex": runs the command; ret the
//                       current macro return value (\v(return)); 0
//   os2rexxqxcmd(name, argc, argv, queue, ret)  the functions "Palvex" and "QXCommand":
//                       each argument run as a command, in order; ret as above; 0
//   os2rexxinit()       register the two functions and the environment; the result of
//                       the last registration
//   rexxbuf             the result of the last REXX program, "" when it gave none
#include "platform/rexx.h"

#define REXXBUFLEN 100
extern char rexxbuf[REXXBUFLEN];

int dorexx();
int os2rexx(const char *text, char *out, int size);
int os2rexxsubcom(const rxstring *cmd, unsigned short *flags, rxstring *ret);
int os2rexxqxcmd(const char *name, unsigned long argc, const rxstring *argv, const char *queue,
                 rxstring *ret);
long os2rexxinit();
