// TRANSLATE: a file from one file character set into another, through the
// transfer set that pickxfercs chooses; and what TRANSMIT shares with it.
#include "cmd/xlate.h"

#include <cstdio>
#include <strings.h>

#include "charset/charset.h"
#include "charset/csdesc.h"
#include "charset/csfunc.h"
#include "charset/xlat.h"
#include "cmd/settings.h"
#include "platform/fs.h"
#include "platform/signals.h"
#include "sys/files/filenum.h"
#include "sys/files/xferbuf.h"

volatile int xmitintflag;

void xmitintr(int sig)
{
    (void)sig;
    xmitintflag = 1;
}

int pickxfercs(int set1, int set2)
{
    if (set1 < 0 || set1 >= NFILECS || set2 < 0 || set2 >= NFILECS)
        return XCS_TRANSPARENT;
    auto alphabet = [](int s) { return s >= 0 && s < NFILECS ? fcsinfo[s].alphabet : ALPH_NONE; };
    if (alphabet(set1) == ALPH_JAPANESE || alphabet(set2) == ALPH_JAPANESE)
        return XCS_TRANSPARENT;
    if (alphabet(set2) == ALPH_CYRILLIC)
        return XCS_CYRILLIC;
    if (set1 == FCS_LATIN2 || set2 == FCS_LATIN2 || set1 == FCS_CP852 || set2 == FCS_CP852)
        return XCS_LATIN2;
    if (alphabet(set1) == ALPH_HEBREW || alphabet(set2) == ALPH_HEBREW)
        return XCS_HEBREW;
    return XCS_LATIN1;
}

// --- reading file 2 with second characters pushed back ---

namespace {

// Each byte read pushes back at most one character per function of its
// chain, so a few places are plenty.
int pushed[4];
int npushed;

sighandler_fn prevint = SIGH_DFL, prevbrk = SIGH_DFL;

}

void xlreset()
{
    npushed = 0;
}

int xlgetc()
{
    if (npushed > 0)
        return pushed[--npushed];
    return --zinleft < 0 ? zinfill() : *zinnext++;
}

void xlpush(int c)
{
    if (npushed < (int)(sizeof pushed / sizeof pushed[0]))
        pushed[npushed++] = c & 0xFF;
}

void xltrap(int on)
{
    if (on) {
        xmitintflag = 0;
        prevint = sig_install(SR_INT, xmitintr);
        prevbrk = sig_install(SR_BREAK, xmitintr);
    } else {
        sig_install(SR_INT, prevint);
        sig_install(SR_BREAK, prevbrk);
    }
}

// --- TRANSLATE ---

namespace {

// Writing a file over itself would destroy it before it is read.
bool samefile(const char *a, const char *b)
{
    fsinfo sa, sb;
    return fs_stat(a, &sa) == 0 && fs_stat(b, &sb) == 0 && sa.dev == sb.dev && sa.ino == sb.ino;
}

void header(const char *in, const char *out, int from, int to, int x)
{
    printf("%s (%s) => %s (%s)\n", in, fcsinfo[from].title, out, fcsinfo[to].title);
    printf("via %s", tcsinfo[x].title);
    if (language != 0 && language < nlangs)
        printf(", language: %s\n", langs[language].description);
    printf("\n\n");
    fflush(stdout);
}

}

int xlatefile(const char *in, const char *out, int from, int to)
{
    if (from < 0 || from >= NFILECS || to < 0 || to >= NFILECS)
        return 0;
    // The bytes of both files are taken as they are: no translation touches
    // a line end, so the file keeps its own.
    int savbin = binary;
    binary = 1;
    int toconsole = strcasecmp(out, "con") == 0;
    if (zopeni(ZXINFN, in) <= 0) {
        printf("?Can't open input file %s\n", in);
        binary = savbin;
        return 0;
    }
    if (!toconsole && samefile(in, out)) {
        printf("?Input and output are the same file - %s\n", out);
        zclosefn(ZXINFN);
        binary = savbin;
        return 0;
    }
    if (zopeno(toconsole ? 1 : ZXOUTFN, out, nullptr, nullptr) <= 0) {
        printf("?Can't open output file %s\n", out);
        zclosefn(ZXINFN);
        binary = savbin;
        return 0;
    }
    xltrap(1);
    int x = pickxfercs(from, to);
    header(in, out, from, to, x);

    csfunc f1 = nullptr, f2 = nullptr;
    if (from != to) {
        f1 = sndfunc(x, from);
        f2 = rcvfunc(x, to);
        // Its second characters go back into the file, not into a packet.
        if (f2 == cs_lat1_asc_r)
            f2 = cs_lat1_asc;
    }
    xlreset();
    cs2sink = xlpush;
    int result = 1;
    for (;;) {
        if (xmitintflag) {
            printf("^C...\n");
            result = 0;
            break;
        }
        int c = xlgetc();
        if (c == -1)
            break;
        if (c < 0) {
            printf("?Can't read input file %s\n", in);
            result = 0;
            break;
        }
        if (f1)
            c = f1(c) & 0xFF;
        if (f2)
            c = f2(c) & 0xFF;
        if (zchout(ZXOUTFN, c) < 0) {
            printf("File output error\n");
            result = 0;
            break;
        }
    }
    cs2sink = nullptr;
    if (toconsole && fflush(stdout) != 0 && result) {
        printf("File output error\n");
        result = 0;
    }
    xltrap(0);
    xmitintflag = 0;
    zclosefn(ZXINFN);
    if (zclosefn(ZXOUTFN) < 0 && result) {
        printf("File output error\n");
        result = 0;
    }
    binary = savbin;
    fflush(stdout);
    return result;
}
