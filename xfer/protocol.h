#pragma once
// Protocol driver: one transaction on the current line for the start state in sstate.
//
//   proto()   opens and conditions the line, runs the state machine to the end of the transaction
//   whatdoing (sys/console.h) holds one of the ACT_ codes while it runs
enum { ACT_NONE = 0, ACT_SEND = 2, ACT_RECV = 4, ACT_REMOTE = 8, ACT_COMMAND = 32 };

void proto();
