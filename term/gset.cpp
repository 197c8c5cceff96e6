// The character-set slots G0..G3: what a designation puts in them, NRC mode, the reset,
// and how the line reader and the key sender apply them to each character.
#include "term/gset.h"

#include "charset/csdesc.h"
#include "charset/xlat.h"
#include "cmd/xlate.h"
#include "term/emul.h"

struct gfinal {
    char final;
    unsigned char set;
};

static const gfinal finals94[] = {
    {'B', FCS_ASCII},   {'A', FCS_BRITISH}, {'4', FCS_DUTCH},    {'5', FCS_FINNISH},
    {'C', FCS_FINNISH}, {'R', FCS_FRENCH},  {'f', FCS_FRENCH},   {'Q', FCS_CAFRENCH},
    {'K', FCS_GERMAN},  {'Y', FCS_ITALIAN}, {'6', FCS_NORDIC},   {'E', FCS_NORDIC},
    {'Z', FCS_SPANISH}, {'7', FCS_SWEDISH}, {'H', FCS_SWEDISH},  {'=', FCS_SWISS},
    {'<', FCS_DECMCS},  {'0', GSET_DECGRAPH},
};

// The sets reached by '%' and one more character.
static const gfinal percent94[] = {
    {'5', FCS_DECMCS},
};

static const gfinal finals96[] = {
    {'A', FCS_LATIN1}, {'B', FCS_LATIN2}, {'L', FCS_CYRILLIC}, {'H', FCS_HEBREW},
};

// Sets whose 0x80..0x9F are printable characters, never C1 controls.
static const unsigned char printablec1[] = {FCS_NEXT, FCS_CP437, FCS_CP850, FCS_CP852, FCS_MAC, FCS_CP866, FCS_CP862};

// The national sets that NRC mode spreads over all four slots.
static const unsigned char nrcsets[] = {
    FCS_ASCII,  FCS_BRITISH, FCS_DUTCH,  FCS_FINNISH, FCS_FRENCH,  FCS_CAFRENCH,
    FCS_GERMAN, FCS_ITALIAN, FCS_NORDIC, FCS_SPANISH, FCS_SWEDISH, FCS_SWISS,
};

template <size_t N>
static int lookup(const gfinal (&t)[N], int final)
{
    for (const gfinal &f : t)
        if (f.final == final)
            return f.set;
    return GSET_UNKNOWN;
}

template <size_t N>
static bool among(const unsigned char (&t)[N], int set)
{
    for (unsigned char s : t)
        if (s == set)
            return true;
    return false;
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

int setgset(int is96, unsigned char final, int slot)
{
    if (slot < 0 || slot > 3)
        return GSET_UNKNOWN;
    int set;
    if (is96) {
        set = lookup(finals96, final);
    } else if (final == '%') {
        set = escindex < esccount ? lookup(percent94, escbuf[escindex]) : GSET_UNKNOWN;
    } else {
        set = lookup(finals94, final);
    }
    gset *g = &gsets[slot];
    g->set = (unsigned char)set;
    g->pending = 0;
    gsetcompute(g);
    if (set == GSET_DECGRAPH || set == GSET_UNKNOWN)
        g->c1 = set == GSET_DECGRAPH;
    else
        g->c1 = !(set == termcslocal || among(printablec1, set));
    return set;
}

void gsetnrc(int on)
{
    if (!on) {
        gsetreset();
        return;
    }
    const gset &g0 = gsets[0];
    bool national = among(nrcsets, g0.dflt_set);
    unsigned char set = national ? g0.dflt_set : (unsigned char)FCS_ASCII;
    unsigned char is96 = national ? g0.dflt_is96 : 0;
    int c1 = national ? g0.dflt_c1 : 1;
    for (gset &g : gsets) {
        g.set = set;
        g.is96 = is96;
        g.c1 = c1;
        gsetcompute(&g);
        g.pending = 0;
    }
}

void gsetreset()
{
    for (gset &g : gsets) {
        g.set = g.dflt_set;
        g.is96 = g.dflt_is96;
        g.c1 = g.dflt_c1;
        gsetcompute(&g);
        g.pending = 0;
    }
}

// A character through two chained translation functions, either of them empty.
static int chain(csfunc first, csfunc second, int c)
{
    if (first || second)
        cs2sink = dropsecond;
    if (first)
        c = first(c) & 0xFF;
    if (second)
        c = second(c) & 0xFF;
    return c;
}

// A received character through one slot.
static int rxslot(int slot, int c)
{
    const gset *g = &gsets[slot];
    // An unknown set translates nothing, so its characters stay where they are.
    if (c >= 0x20 && g->set != GSET_TRANSPARENT && g->set != GSET_UNKNOWN) {
        c |= 0x80;
        if (sevenbit(g->set))
            c &= 0x7F;
    }
    return chain(g->rx1, g->rx2, c);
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
    return rxslot(slot, c);
}

void gsetrxtable(unsigned char tab[256])
{
    for (int c = 0; c < 256; c++) {
        int slot = c < 0x80 ? gsetgl : gsetgr;
        tab[c] = (unsigned char)(slot < 0 || slot > 3 || termdebug ? c : rxslot(slot, c));
    }
}
