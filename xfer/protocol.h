#pragma once
// Protocol driver: one transaction on the current line for the start state in sstate.
//
//   proto()   opens and conditions the line, runs the state machine to the end of the transaction
//   whatdoing (sys/console.h) holds one of the ACT_ codes while it runs
#include "xfer/protostate.h"

enum { ACT_COMMAND = 32 };      // commands are being parsed

void proto();
