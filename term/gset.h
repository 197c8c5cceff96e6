#pragma once
// Terminal types and the four character-set slots G0..G3 with their invocations.
//
//   termtypes[tt_type]   name and identification reply of each terminal type
//   gsets                G0..G3; gsetgl / gsetgr the slots invoked into GL / GR, gsetcur the
//                        slot applied to the character in hand, singleshift G2 or G3 after
//                        SS2 / SS3, else null
//   gsetcompute(g)       the slot's four translation functions from its set and termcslocal
//   gsetpending()        gsetcompute for every slot marked pending (CONNECT start)
//   gsetrx(c)            a received character (0..255) through the slot that applies to it;
//                        termdebug: the slot is chosen but nothing is translated
#include "charset/xlat.h"

enum { TT_NONE = 0, TT_VT52 = 1, TT_ANSI = 2, TT_VT100 = 3, TT_VT102 = 4, TT_VT220 = 5 };
enum { GSET_DECGRAPH = 253, GSET_TRANSPARENT = 254, GSET_UNKNOWN = 255 };

struct termtype {
    const char *name;
    const char *ident;        // sent after ESC or CSI; "" none
};

struct gset {
    unsigned char set;        // file character set 0..34, or GSET_DECGRAPH .. GSET_UNKNOWN
    unsigned char dflt_set;
    unsigned char is96;
    unsigned char dflt_is96;
    int c1;                   // 0x80..0x9F of this set are C1 controls
    int dflt_c1;
    csfunc rx1, rx2;          // received: set -> transfer set -> local set
    csfunc tx1, tx2;          // typed: local set -> transfer set -> set
    int pending;              // the functions are computed at the next CONNECT
};

extern const termtype termtypes[];
extern const int ntermtypes;
extern gset gsets[4];
extern gset *gsetgl;
extern gset *gsetgr;
extern gset *gsetcur;
extern gset *singleshift;

void gsetcompute(gset *g);
void gsetpending();
int gsetrx(int c);
