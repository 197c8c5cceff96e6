#pragma once
// Protocol driver: one transaction on the current line for the start state in sstate.
//
//   proto()   opens and conditions the line, runs the state machine to the end of the transaction
void proto();
