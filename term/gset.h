#pragma once
// What the terminal does with the character-set slots G0..G3 (the slots themselves, gsets
// with gsetgl, gsetgr, gsetcur and singleshift, are settings), and the terminal types'
// table (term/emulator.h).
//
//   gsetcompute(g)       the slot's four translation functions from its set and termcslocal
//   gsetpending()        gsetcompute for every slot marked pending (CONNECT start)
//   gsetrx(c)            a received character (0..255) through the slot that applies to it;
//                        termdebug: the slot is chosen but nothing is translated
#include "cmd/settings.h"
#include "term/emulator.h"

enum { GSET_DECGRAPH = 253, GSET_TRANSPARENT = 254, GSET_UNKNOWN = 255 };

void gsetcompute(gset *g);
void gsetpending();
int gsetrx(int c);
