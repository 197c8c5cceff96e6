#pragma once
// What the terminal does with the character-set slots G0..G3 (the slots themselves, gsets
// with gsetgl, gsetgr, gsetcur and singleshift, are settings), and the terminal types'
// table (term/emulator.h).
//
//   gsetcompute(g)       the slot's four translation functions from its set and termcslocal
//   gsetpending()        gsetcompute for every slot marked pending (CONNECT start)
//   gsetrx(c)            a received character (0..255) through the slot that applies to it;
//                        termdebug: the slot is chosen but nothing is translated
//   gsetrxtable(tab)     what gsetrx gives each character (0..255) with GL and GR as they
//                        stand and no single shift waiting
//   setgset(is96, final, slot)   designation of the set with that final into G0..G3; for
//                        the 94-character final '%' the next character of the sequence
//                        (escbuf at escindex) completes it; returns the new set
//   gsetnrc(on)          NRC mode: every slot takes G0's national set, or back to its own
//   gsetreset()          every slot back to its defaults, functions computed
#include "cmd/settings.h"
#include "term/emulator.h"

enum { GSET_DECGRAPH = 253, GSET_TRANSPARENT = 254, GSET_UNKNOWN = 255 };

void gsetcompute(gset *g);
void gsetpending();
int gsetrx(int c);
void gsetrxtable(unsigned char tab[256]);
int setgset(int is96, unsigned char final, int slot);
void gsetnrc(int on);
void gsetreset();
