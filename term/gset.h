#pragma once
// Terminal types, and what the terminal does with the character-set slots G0..G3 (the slots
// themselves, gsets with gsetgl, gsetgr, gsetcur and singleshift, are settings).
//
//   termtypes[tt_type]   name and identification reply of each terminal type
//   gsetcompute(g)       the slot's four translation functions from its set and termcslocal
//   gsetpending()        gsetcompute for every slot marked pending (CONNECT start)
//   gsetrx(c)            a received character (0..255) through the slot that applies to it;
//                        termdebug: the slot is chosen but nothing is translated
#include "cmd/settings.h"

enum { TT_NONE = 0, TT_VT52 = 1, TT_ANSI = 2, TT_VT100 = 3, TT_VT102 = 4, TT_VT220 = 5 };
enum { GSET_DECGRAPH = 253, GSET_TRANSPARENT = 254, GSET_UNKNOWN = 255 };

struct termtype {
    const char *name;
    const char *ident;        // sent after ESC or CSI; "" none
};

extern const termtype termtypes[];
extern const int ntermtypes;

void gsetcompute(gset *g);
void gsetpending();
int gsetrx(int c);
