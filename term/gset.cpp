// The terminal types, and the character-set slots as the line reader applies them to
// each received character.
#include "term/gset.h"

#include "charset/csdesc.h"
#include "charset/xlat.h"
#include "cmd/xlate.h"

const termtype termtypes[] = {
    {"NONE", ""},
    {"VT52", "/Z"},
    {"ANSI", ""},
    {"VT100", "[?1c"},
    {"VT102", "[?6c"},
    {"VT220", "[?62;1;2;6;9c"},
};
const int ntermtypes = sizeof termtypes / sizeof termtypes[0];

void gsetcompute(gset *g)
{
    g->rx1 = g->rx2 = g->tx1 = g->tx2 = nullptr;
    if (g->set >= NFILECS || termcslocal < 0 || termcslocal >= NFILECS)
        return;
    int x = pickxfercs(g->set, termcslocal);
    g->rx1 = sndxlat[x][g->set];
    g->rx2 = rcvxlat[x][termcslocal];
    g->tx1 = sndxlat[x][termcslocal];
    g->tx2 = rcvxlat[x][g->set];
}

void gsetpending()
{
    for (gset &g : gsets)
        if (g.pending) {
            gsetcompute(&g);
            g.pending = 0;
        }
}

// A set of 128 characters (or DEC graphics) takes the host's 7-bit code as it is;
// a 96-character set invoked into GL is its upper half.
static int sevenbit(int set)
{
    if (set == GSET_DECGRAPH)
        return 1;
    return set < NFILECS && fcsinfo[set].size == 128;
}

// The screen has no input to put a spelled-out second character in front of: it is dropped.
static void dropsecond(int)
{
}

int gsetrx(int c)
{
    int slot;
    if (singleshift >= 0 && singleshift < 4) {
        slot = c >= 0x80 ? gsetgr : singleshift;
        singleshift = -1;
    } else {
        slot = c < 0x80 ? gsetgl : gsetgr;
    }
    if (slot < 0 || slot > 3)
        return c;
    gsetcur = slot;
    if (termdebug)
        return c;
    const gset *g = &gsets[slot];
    // An unknown set translates nothing, so its characters stay where they are.
    if (c >= 0x20 && g->set != GSET_TRANSPARENT && g->set != GSET_UNKNOWN) {
        c |= 0x80;
        if (sevenbit(g->set))
            c &= 0x7F;
    }
    if (g->rx1 || g->rx2)
        cs2sink = dropsecond;
    if (g->rx1)
        c = g->rx1(c) & 0xFF;
    if (g->rx2)
        c = g->rx2(c) & 0xFF;
    return c;
}
