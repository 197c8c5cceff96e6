#pragma once
// Mark mode.
//
//   markstate            0 off, 1 mark mode (no mark yet), 2 marking
//   markmode(v)          one verb in mark mode
extern int markstate;

void markmode(int v);
