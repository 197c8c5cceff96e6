#pragma once
// The REXX bridge.
//
//   dorexx()   the REXX command (reads the rest of the command); a parser result
int dorexx();
