// The character-set slots G0..G3: what a designation puts in them, NRC mode, the reset,
// and how the line reader and the key sender apply them to each character.
#include "term/gset.h"

#include "charset/csdesc.h"
#include "charset/xlat.h"
#include "cmd/xlate.h"
#include "term/emul.h"

// File sets of the designations, by final.
enum {
    CS_ASCII = 0, CS_BRITISH = 1, CS_DUTCH = 2, CS_FINNISH = 3, CS_FRENCH = 4, CS_CANFRENCH = 5,
    CS_GERMAN = 6, CS_ITALIAN = 8, CS_NORWEGIAN = 9, CS_SPANISH = 11, CS_SWEDISH = 12,
    CS_SWISS = 13, CS_LATIN1 = 14, CS_LATIN2 = 15, CS_DECMCS = 16, CS_CYRILLIC = 24,
    CS_HEBREW = 33
};

struct gfinal {
    char final;
    unsigned char set;
};

static const gfinal finals94[] = {
    {'B', CS_ASCII},     {'A', CS_BRITISH},   {'4', CS_DUTCH},     {'5', CS_FINNISH},
    {'C', CS_FINNISH},   {'R', CS_FRENCH},    {'f', CS_FRENCH},    {'Q', CS_CANFRENCH},
    {'K', CS_GERMAN},    {'Y', CS_ITALIAN},   {'6', CS_NORWEGIAN}, {'E', CS_NORWEGIAN},
    {'Z', CS_SPANISH},   {'7', CS_SWEDISH},   {'H', CS_SWEDISH},   {'=', CS_SWISS},
    {'<', CS_DECMCS},    {'0', GSET_DECGRAPH},
};

// The sets reached by '%' and one more character.
static const gfinal percent94[] = {
    {'5', CS_DECMCS},
};

static const gfinal finals96[] = {
    {'A', CS_LATIN1}, {'B', CS_LATIN2}, {'L', CS_CYRILLIC}, {'H', CS_HEBREW},
};

// Sets whose 0x80..0x9F are printable characters, never C1 controls.
static const unsigned char printablec1[] = {17, 18, 19, 20, 21, 25, 34};

// The national sets that NRC mode spreads over all four slots.
static const unsigned char nrcsets[] = {
    CS_ASCII,   CS_BRITISH,   CS_DUTCH,   CS_FINNISH, CS_FRENCH,  CS_CANFRENCH,
    CS_GERMAN,  CS_ITALIAN,   CS_NORWEGIAN, CS_SPANISH, CS_SWEDISH, CS_SWISS,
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
    unsigned char set = national ? g0.dflt_set : (unsigned char)CS_ASCII;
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
