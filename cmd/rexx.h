#pragma once
// The REXX bridge.
//
//   dorexx()   the REXX command (reads the rest of the command); a parser result
//   rexxbuf    the result of the last REXX program, "" when it gave none
#define REXXBUFLEN 100
extern char rexxbuf[REXXBUFLEN];

int dorexx();
