#pragma once
// The protocol's state table: for each state and event character (column =
// character - 32) the number of the action to run; 0 and 255 run nothing.
//
//   statetab[state][c - 32]   the action for event c in state
//   stateother[state]         the action for a packet whose type no cell names
enum { NPSTATES = 15, NPEVENTS = 96, NPACTIONS = 56, PA_NONE = 255 };

extern const unsigned char (&statetab)[NPSTATES][NPEVENTS];
extern const unsigned char (&stateother)[NPSTATES];
