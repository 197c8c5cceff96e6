// Data-field encoding: bytes in, printable packet data out, filling each
// packet to exactly what the peer accepts, and the decoding back.
#include "xfer/encode.h"
#include <bit>
#include <cstring>
#include "charset/kanji.h"
#include "charset/xlat.h"
#include "cmd/log.h"
#include "cmd/remote.h"
#include "cmd/settings.h"
#include "sys/console.h"
#include "sys/files/bytevec.h"
#include "sys/files/filenum.h"
#include "sys/files/xferbuf.h"
#include "xfer/buffers.h"
#include "xfer/packet.h"
#include "xfer/protostate.h"

int getstate = 1;
int encsize = 0;
int memsrc = 0;
const char *memptr = nullptr;
char *srvptr = nullptr;
int64_t filechars = 0;
int64_t reptotal = 0;
int shiftstate = 0;
int dlepend = 0;
int (*sndxfn)(int c) = nullptr;
int (*rcvxfn)(int c) = nullptr;
int encgeneral = 0;

static int nextch = -1;        // look-ahead: the next byte to encode
static int lastread = 0;       // the byte read last, for the shift look-ahead
static int rptcount = 0;
static int mempush = -1;       // a second character pushed back into a memory string
static int decpush = -1;       // a second character of a received translation
static char leftover[16];      // the last character's encoding that did not fit
static int leftlen = 0;

int memgetc()
{
    if (mempush >= 0) {
        int c = mempush;
        mempush = -1;
        return c;
    }
    if (!memptr || !*memptr)
        return -1;
    return (unsigned char)*memptr++;
}

int filegetc()
{
    int c = --zinleft < 0 ? zinfill() : *zinnext++;
    if (c >= 0)
        filechars++;
    return c;
}

// Where a translation puts its second character: in front of the unread input.
static void sendpush(int c)
{
    if (memsrc) {
        mempush = c & 0xFF;
    } else if (zinnext && zinnext > zinbuf) {
        *--zinnext = (unsigned char)c;
        zinleft++;
        filechars--;
    }
}

void decungetc(int c)
{
    decpush = c & 0xFF;
}

int lslook(int c)
{
    int bit = c & 0x80;
    const unsigned char *ahead;
    if (memsrc) {
        if (!memptr || strnlen(memptr, 3) < 3)
            return 1;
        ahead = (const unsigned char *)memptr;
    } else {
        if (zinleft <= 2 || !zinnext)
            return 1;
        ahead = zinnext;
    }
    if ((lastread & 0x80) != bit)
        return 0;
    for (int i = 0; i < 3; i++)
        if ((ahead[i] & 0x80) != bit)
            return 0;
    return 1;
}

// A translation that never spells two letters is one table lookup, made
// once per function and language; the bulk paths then translate in place.
struct xlcache {
    csfunc f = nullptr;
    int lang = -1;
    int ok = 0;
    unsigned char t[256];
};
static xlcache sndcache, rcvcache;

static const unsigned char *xltable(xlcache *x, csfunc f)
{
    if (!f)
        return nullptr;
    if (x->f != f || x->lang != language) {
        x->f = f;
        x->lang = language;
        x->ok = csbytetab(f, x->t);
    }
    return x->ok ? x->t : nullptr;
}

// The next input byte, masked and translated; -1 at the end, -2 on an error.
static int nextbyte(int translate)
{
    int kanji = translate && binary == 0 && tcharset == XCS_EUC;
    int c = kanji ? kanjigetc(memsrc ? memgetc : filegetc) : memsrc ? memgetc() : filegetc();
    if (c < 0) {
        if (c == -2) {
            cxseen = 1;
            if (debuglogon)
                debug(F100, kanji ? "getpkt(zkanji): input error" : "getpkt: input error", "", 0);
        }
        return c;
    }
    c &= fmask;
    if (translate && binary == 0 && !kanji && sndxfn) {
        cs2sink = sendpush;
        c = sndxfn(c) & 0xFF;
    }
    return c;
}

// One character's encoding at o: shift code, data-link code, repeat prefix
// and count (count >= 2), 8th-bit prefix, control prefix, the byte.
static int enc1(char *o, int a, int count)
{
    int n = 0;
    int useebq = 0;
    if (a & 0x80) {
        if (!lscapu) {
            if (ebqflg) {
                useebq = 1;
                a &= 0x7F;
            }
        } else if (shiftstate) {
            a &= 0x7F;
        } else if (lslook(0x80) || !ebqflg) {
            o[n++] = (char)myctlq;
            o[n++] = 'N';
            shiftstate = 1;
            a &= 0x7F;
        } else {
            useebq = 1;
            a &= 0x7F;
        }
    } else if (lscapu && shiftstate) {
        if (lslook(0) || !ebqflg) {
            o[n++] = (char)myctlq;
            o[n++] = 'O';
            shiftstate = 0;
        } else {
            useebq = 1;
        }
    }
    if (lscapu && (a & 0x7F) >= 14 && (a & 0x7F) <= 16) {
        o[n++] = (char)myctlq;
        o[n++] = 'P';
    }
    if (count >= 2) {
        o[n++] = (char)rptq;
        o[n++] = (char)tochar(count + 1);
    }
    if (useebq)
        o[n++] = (char)ebq;
    int a7 = a & 0x7F;
    if (ctlpfx[a]) {
        o[n++] = (char)myctlq;
        a ^= 64;
    } else if (a7 == myctlq || (rptflg && a7 == rptq) || (ebqflg && a7 == ebq)) {
        o[n++] = (char)myctlq;
    }
    o[n++] = (char)a;
    return n;
}

// Encode b (with count more equal bytes) at size; when that passes the
// capacity e, the character's whole encoding moves to the next packet (for a
// doubled byte only the copy that did not fit). Nothing is written past e, so
// a slot cut to the packet length is never overrun. Returns the new size.
static int putch(int b, int count, int size, int e)
{
    char tmp[2 * 9];
    int first = enc1(tmp, b, count == 1 ? 0 : count);
    int len = first;
    if (count == 1)
        len += enc1(tmp + first, b, 0);
    if (count >= 2)
        reptotal += count + 1;
    int keep = len;
    if (size + len > e) {
        keep = count == 1 && size + first <= e ? first : 0;
        if (size == 0 && keep == 0)
            keep = first;   // a packet carries at least one character
    }
    memcpy(encdata + size, tmp, (size_t)keep);
    leftlen = len - keep;
    memcpy(leftover, tmp + keep, (size_t)leftlen);
    return size + keep;
}

// The bulk path: with no translation, no locking shift and all 8 bits kept,
// a byte's encoding depends on the byte alone, so it is made once per set of
// prefixes and the file buffer is read in place. An entry holds the encoding
// and filler in its low four bytes (stored at once) and the length above.
static uint64_t enctab[256];
static int enckey[5] = {-1, -1, -1, -1, -1};
static short encpfx[256];
static int encok;
// Text read in local form: enctab with an LF's entry the encodings of its CR
// and of itself, so a line end costs one store (none when they pass four bytes).
static uint64_t foldtab[256];
static int foldok;
// The CR of the LF read last was given, the LF itself not yet.
static int lfowed;

static inline int putent(char *o, uint64_t t)
{
    uint32_t w = (uint32_t)t;
    memcpy(o, &w, 4);
    return (int)(t >> 32);
}

// The sixteen-byte scan takes a vector's lanes lowest first.
static constexpr bool wordorder = std::endian::native == std::endian::little;

// Sixteen bytes at once: a byte is plain (goes as itself) when its low seven
// bits are printable and none of the prefix characters in use, and its 8th bit
// is clear or plain too. The class is checked against the table when it is
// made; where it does not hold, the sixteen-byte scan is not used.
static int encvec;     // the plain class holds for these prefixes
static int enchigh;    // bytes with the 8th bit set are never plain

static bool plainclass(int a, int hi)
{
    int a7 = a & 0x7F;
    return a7 >= 32 && a7 != 127 && a7 != myctlq && !(rptflg && a7 == rptq) && !(ebqflg && a7 == ebq) && a <= hi;
}

static int fastok(int translate, const unsigned char **xt)
{
    *xt = nullptr;
    if (encgeneral || memsrc || fmask != 0xFF || lscapu)
        return 0;
    if (translate && binary == 0 && tcharset == XCS_EUC)
        return 0;
    if (translate && binary == 0 && sndxfn && !(*xt = xltable(&sndcache, sndxfn)))
        return 0;
    int key[5] = {myctlq, rptq, rptflg, ebq, ebqflg};
    if (memcmp(key, enckey, sizeof key) || memcmp(ctlpfx, encpfx, sizeof encpfx)) {
        memcpy(enckey, key, sizeof key);
        memcpy(encpfx, ctlpfx, sizeof encpfx);
        encok = 1;
        for (int a = 0; a < 256; a++) {
            char tmp[2 * 9] = {};
            int n = enc1(tmp, a, 0);
            if (n > 3) {
                encok = 0;
                break;
            }
            uint32_t w;
            memcpy(&w, tmp, 4);
            enctab[a] = w | (uint64_t)n << 32;
        }
        memcpy(foldtab, enctab, sizeof foldtab);
        char crlf[2 * 9] = {};
        int n = enc1(crlf, '\r', 0);
        n += enc1(crlf + n, '\n', 0);
        foldok = encok && n <= 4;
        if (foldok) {
            uint32_t w;
            memcpy(&w, crlf, 4);
            foldtab['\n'] = w | (uint64_t)n << 32;
        }
        encvec = 0;
        for (int hi : {254, 126}) {
            int holds = encok;
            for (int a = 0; a < 256 && holds; a++)
                if (plainclass(a, hi) && enctab[a] != ((uint64_t)1 << 32 | (uint32_t)(unsigned char)a))
                    holds = 0;
            if (holds) {
                encvec = 1;
                enchigh = hi == 126;
                break;
            }
        }
    }
    return encok;
}

// putch for the bulk path: whole characters with room to spare for the
// four-byte stores go straight in; the rest take the general way.
static inline int putfast(char *out, int rq, int b, int count, int size, int e, int *cut)
{
    const uint64_t t = enctab[b];
    char *o = out + size;
    if (count == 0) {
        if (size + 4 <= e)
            return size + putent(o, t);
    } else if (count == 1) {
        if (size + 3 + 4 <= e) {
            int n = putent(o, t);
            return size + n + putent(o + n, t);
        }
    } else if (size + 2 + 4 <= e) {
        reptotal += count + 1;
        o[0] = (char)rq;
        o[1] = (char)tochar(count + 1);
        return size + 2 + putent(o + 2, t);
    }
    size = putch(b, count, size, e);
    *cut = leftlen;
    return size;
}

// Room a sixteen-byte step may fill (three bytes a character, four for a
// folded line end, then the whole store of a plain stretch after the last)
// and input it may read.
enum { VECROOM = 16 * 3 + 16, FOLDROOM = 16 * 4 + 16, VECIN = 32 };

// The LFs from s to e: the CRs their transfer form adds. Counted once a
// packet over what it read (still at hand), not lane by lane in the loop.
static int64_t lfcount(const unsigned char *s, const unsigned char *e)
{
    int64_t n = 0;
    while (e - s >= 16) {
        // a lane counts up to 255 before it is added up
        long steps = (e - s) / 16 < 255 ? (e - s) / 16 : 255;
        v16 acc = {};
#pragma GCC unroll 4
        for (long i = 0; i < steps; i++, s += 16) {
            v16 w;
            memcpy(&w, s, 16);
            acc -= (v16)(w == splat16('\n'));
        }
        for (int i = 0; i < 16; i++)
            n += acc[i];
    }
    for (; s < e; s++)
        n += *s == '\n';
    return n;
}

// The loop of getpkt over the file buffer in place, each byte through the
// translation table XT when there is one. With FOLD the buffer is text in
// local form and each LF is read as CR then LF (lfowed between the two), so
// repeats and packet ends are decided on the transfer form as elsewhere.
template <bool XT, bool FOLD>
static int getfast(int size, int e, const unsigned char *xt)
{
    const unsigned char *p = zinnext;
    const unsigned char *end = p + (zinleft > 0 ? zinleft : 0);
    const unsigned char *from = p;
    int last = lastread;
    int count = rptcount;
    int b = nextch;
    // held in locals: every byte stored into the packet could alias a global
    char *out = encdata;
    const int rf = rptflg, rq = rptq;
    const bool vec = !XT && encvec && wordorder;   // lanes are taken lowest first
    const uint64_t *const ft = FOLD ? foldtab : enctab;
    constexpr int room = FOLD ? FOLDROOM : VECROOM;
    int owed = FOLD ? lfowed : 0;
    // transfer bytes read besides p - from and its LFs' CRs: an LF owed at
    // the start is read here, one owed at the end is not yet
    int64_t made = owed;
    // a prefix character not in use goes as itself
    const signed char c1 = (signed char)(rf ? rq : myctlq), c2 = (signed char)(ebqflg ? ebq : myctlq);
    const s16 q0 = (signed char)myctlq - (s16){}, q1 = c1 - (s16){};
    const s16 q2 = c2 - (s16){}, high = (signed char)-enchigh - (s16){};
    int cut = 0;
    for (;;) {
        // the common stretch: no run pending, input at hand, room for any
        // character (so the packet never fills here); a byte equal to the
        // one before and the packet's last characters go the general way
        if (count == 0) {
            // sixteen bytes at a time: the pending byte and the fifteen after
            // it, up to the first that repeats the one before it; plain
            // stretches are stored whole, the other bytes from the table
            // (the pending byte, in transfer form, from enctab)
            bool repeat = false;
            if (FOLD && owed && vec && end - p >= VECIN && size + room <= e) {
                // the CR made for an LF is pending: the LF never repeats
                // it, so it goes now and the scan starts at the LF
                size += putent(out + size, enctab['\r']);
                b = last = '\n';
                owed = 0;
            }
            while (vec && !owed && end - p >= VECIN && size + room <= e) {
                v16 in;
                memcpy(&in, p, 16);
                v2q w = (v2q)in;
                v16 ch = (v16)((w << 8) | (v2q){(uint64_t)b, w[0] >> 56});
                v16 a7 = ch & 0x7F;
                // the low seven bits plus one below 33 (signed): a control or DEL
                s16 odd = ((s16)(a7 + 1) < 33) | ((s16)a7 == q0) | ((s16)a7 == q1) | ((s16)a7 == q2) |
                          (((s16)ch < 0) & high);
                unsigned rep = 0;
                if (FOLD && rf) {
                    // an LF travels behind its CR: it repeats a CR before it
                    v16 lf = (v16)(in == splat16('\n'));
                    rep = lanebits((v16)((in ^ (lf & splat16('\n' ^ '\r'))) == ch));
                } else if (rf) {
                    rep = lanebits((v16)(in == ch));
                }
                unsigned bad = lanebits((v16)odd);
                // k lanes taken; a branch, not arithmetic, so that the next
                // stretch's load need not wait for this one's comparisons
                int k = 16;
                if (rep) {
                    k = std::countr_zero(rep);
                    if (k == 0) {
                        repeat = true;
                        break;
                    }
                    bad &= (1u << k) - 1;
                }
                char *o = out + size;
                memcpy(o, &ch, 16);
                int m = std::countr_zero(bad | 1u << k);
                if (unsigned x = bad & (bad - 1); !(x & (x - 1))) {
                    // two odd lanes at most (text): each from the table, the
                    // plain ones after it (lane i holds p[i - 1]) stored whole
                    o += m;
                    while (m < k) {
                        o += putent(o, (FOLD && m == 0 ? enctab : ft)[p[m - 1]]);
                        bad &= bad - 1;
                        int nx = std::countr_zero(bad | 1u << k);
                        memcpy(o, p + m, 16);
                        o += nx - m - 1;
                        m = nx;
                    }
                } else {
                    // every lane from the table: a fixed count of plain steps
                    // costs less than branches on where the odd bytes are, and
                    // the lanes come from registers, not loaded behind the stores
                    uint64_t lo = ((v2q)ch)[0], up = ((v2q)ch)[1];
                    o += putent(o, enctab[lo & 0xFF]);
                    lo >>= 8;
                    if (k == 16) {
#pragma GCC unroll 7
                        for (int i = 1; i < 8; i++, lo >>= 8)
                            o += putent(o, ft[lo & 0xFF]);
#pragma GCC unroll 8
                        for (int i = 0; i < 8; i++, up >>= 8)
                            o += putent(o, ft[up & 0xFF]);
                    } else {
                        for (int i = 1; i < k; i++, lo >>= 8) {
                            if (i == 8)
                                lo = up;
                            o += putent(o, ft[lo & 0xFF]);
                        }
                    }
                }
                b = p[k - 1];
                last = b;
                p += k;
                if (FOLD) {
                    // an LF as the new pending byte: its CR goes now, so the
                    // pending byte stays one of the transfer form (a repeat
                    // never ends a step on an LF, so this CR is a single one)
                    if (b == '\n')
                        o += putent(o, enctab['\r']);
                }
                size = (int)(o - out);
            }
            // byte by byte where sixteen do not fit, in the input or the packet
            while (!repeat && (p < end || owed) && size + 4 <= e) {
                int g = FOLD && owed ? '\n' : FOLD && *p == '\n' ? '\r' : *p;
                if (XT)
                    g = xt[g];
                if (rf && g == b)
                    break;
                if (FOLD && owed) {
                    owed = 0;
                } else {
                    owed = FOLD && *p == '\n';
                    p++;
                }
                size += putent(out + size, enctab[b]);
                last = g;
                b = g;
            }
        }
        int g;
        if (FOLD && owed) {
            owed = 0;
            g = XT ? xt['\n'] : '\n';
        } else if (p < end) {
            g = *p++;
            if (FOLD && g == '\n') {
                owed = 1;
                g = '\r';
            }
            if (XT)
                g = xt[g];
        } else {
            zinnext = (unsigned char *)p;
            zinleft = 0;
            filechars += p - from + made;
            if (FOLD)
                filechars += lfcount(from, p);
            made = 0;
            g = nextbyte(0);
            // the refill's first byte is not in the new stretch
            if (FOLD && g == '\n') {
                owed = 1;
                made = 1;
                g = '\r';
            }
            if (XT && g >= 0)
                g = xt[g];
            p = from = zinnext;
            end = p + (zinleft > 0 ? zinleft : 0);
        }
        if (g < 0) {
            getstate = -1;
            if (FOLD)
                zinlocal = 0;
        } else {
            last = g;
        }
        if (rf && g == b) {
            if (count < 93) {
                count++;
                continue;
            }
            size = putfast(out, rq, b, count, size, e, &cut);
            count = 0;
            if (size >= e || cut) {
                nextch = g;
                break;
            }
            continue;
        }
        size = putfast(out, rq, b, count, size, e, &cut);
        count = 0;
        if (g < 0)
            break;
        if (size >= e || cut) {
            nextch = g;
            break;
        }
        b = g;
    }
    zinnext = (unsigned char *)p;
    zinleft = (int32_t)(end - p);
    filechars += p - from + made - owed;
    if (FOLD) {
        filechars += lfcount(from, p);
        lfowed = owed;
    }
    lastread = last;
    rptcount = count;
    return size;
}

int pktcapacity(int bufmax)
{
    int d = bufmax - 5;
    if ((d > 92 && d < 96) || (d > 92 && !lpcapu))
        d = 92;
    int e = d - bctlen;
    if (d > 92)
        e -= 3;
    return e;
}

int getpkt(int bufmax, int translate)
{
    encsize = 0;
    if (!encdata)
        return 0;
    int e = pktcapacity(bufmax);

    const unsigned char *xt = nullptr;
    if (getstate == 1) {
        if (!memsrc)
            filechars = 0;
        getstate = 0;
        leftlen = 0;
        rptcount = 0;
        lfowed = 0;
        if (translate && binary == 0 && tcharset == XCS_EUC)
            kanjigetinit();
        // a text file the bulk path takes is read as it is kept, from its
        // first byte on; what the buffer holds already keeps its form
        const int fast = fastok(translate, &xt);
        if (!memsrc && zinleft <= 0)
            zinlocal = binary == 0 && fast && foldok;
        const int local = !memsrc && zinlocal;
        int c = nextbyte(local ? 0 : translate);
        if (c < 0) {
            getstate = -1;
            if (!memsrc)
                zinlocal = 0;
            encdata[0] = '\0';
            return 0;
        }
        if (local) {
            if (c == '\n') {
                lfowed = 1;
                c = '\r';
            }
            if (xt)
                c = xt[c];
        }
        nextch = c;
    }
    if (getstate == -1 && leftlen == 0) {
        encdata[0] = '\0';
        return 0;
    }
    int size = leftlen;
    memcpy(encdata, leftover, (size_t)leftlen);
    leftlen = 0;
    if (getstate != -1 && fastok(translate, &xt)) {
        if (!memsrc && zinlocal)
            size = xt ? getfast<true, true>(size, e, xt) : getfast<false, true>(size, e, nullptr);
        else
            size = xt ? getfast<true, false>(size, e, xt) : getfast<false, false>(size, e, nullptr);
    } else if (getstate != -1) {
        int b = nextch;
        for (;;) {
            int g = nextbyte(translate);
            if (g < 0)
                getstate = -1;
            else
                lastread = g;
            if (rptflg && g >= 0 && g == b) {
                if (rptcount < 93) {
                    rptcount++;
                    continue;
                }
                // a run carries at most 94 bytes; this one starts the next
                size = putch(b, rptcount, size, e);
                rptcount = 0;
                if (size >= e || leftlen) {
                    nextch = g;
                    break;
                }
                continue;
            }
            size = putch(b, rptcount, size, e);
            rptcount = 0;
            if (g < 0)
                break;
            if (size >= e || leftlen) {
                nextch = g;
                break;
            }
            b = g;
        }
    }
    encdata[size] = '\0';
    encsize = size;
    return size;
}

int encstr(const char *s)
{
    int savsrc = memsrc;
    const char *savptr = memptr;
    int savpush = mempush;
    // a string is a unit of its own: it starts and ends unshifted on both sides
    int savshift = shiftstate;
    memsrc = 1;
    memptr = s ? s : "";
    mempush = -1;
    shiftstate = 0;
    getstate = 1;
    getpkt(spsiz, 0);
    int fits = getstate == -1 && leftlen == 0;
    memsrc = savsrc;
    memptr = savptr;
    mempush = savpush;
    shiftstate = savshift;
    getstate = 1;
    return fits ? 0 : -1;
}

// The output buffer is full: out to the file.
static int dumpfull()
{
    if (zoutdump() < 0) {
        czseen = 1;
        if (debuglogon)
            debug(F100, "putfil zchout write error, setting czseen", "", 0);
        return -1;
    }
    return 0;
}

int putfil(int c)
{
    // Through the output buffer: the file layer turns received text into its
    // local form and takes a labeled file's header off there.
    if (!fp[ZXOUTFN]) {
        czseen = 1;
        return -1;
    }
    *zoutnext++ = (unsigned char)(c & fmask);
    if (++zoutcnt >= ZBUFSIZ && dumpfull() < 0)
        return -1;
    return 0;
}

int putscrn(int c)
{
    if (rqcapture && rqcount < 1024 && querybufp) {
        *querybufp++ = (char)c;
        *querybufp = '\0';
    }
    rqcount++;
    conputc(c);
    return 0;
}

// A longer command than the buffer holds is refused, never cut: a cut name
// or command could act on something the peer did not ask for.
int srvputc(int c)
{
    if (!srvptr || !srvbuf || srvptr >= srvbuf + srvbufsiz - 1)
        return -1;
    *srvptr++ = (char)c;
    *srvptr = '\0';
    return 0;
}

static int zoutputc(int c)
{
    if (!zoutnext)
        return putfil(c);
    *zoutnext++ = (unsigned char)c;
    if (++zoutcnt >= ZBUFSIZ && dumpfull() < 0)
        return -1;
    return 0;
}

// A Japanese lead byte that the end of the file cut from its second byte
// is written as it came, so the file keeps every byte.
int decfinish()
{
    if (binary == 0 && tcharset == XCS_EUC && fcharset != FCS_EUC && fp[ZXOUTFN] && !discardfile)
        return kanjiputend(zoutputc);
    return 0;
}

struct decoding {
    putcfn out;
    int tofile;
    int kanji;
    int xlate;
    int raw;       // straight into the output buffer
    const unsigned char *xt;   // the translation as a table, when it is one
};

static int putone(const decoding *dc, int c)
{
    c &= fmask;
    if (!dc->tofile)
        return dc->out(c) < 0 ? -1 : 0;
    filechars++;
    if (xpktflag)
        return conputc(c) < 0 ? -1 : 0;
    if (dc->kanji)
        return kanjiputc(c, zoutputc);
    return zoutputc(c);
}

// n bytes into the output buffer, dumped whenever it fills: the run at p
// (with bit8 added, then through the table xt when given), or c repeated
// when p is null.
static int tobuf(const unsigned char *p, int c, int n, int bit8, const unsigned char *xt)
{
    int m = fmask;
    while (n > 0) {
        int k = ZBUFSIZ - zoutcnt;
        if (k > n)
            k = n;
        if (!p) {
            memset(zoutnext, c, (size_t)k);
        } else if (xt) {
            for (int j = 0; j < k; j++)
                zoutnext[j] = (unsigned char)(xt[p[j] | bit8] & m);
            p += k;
        } else if (bit8 == 0 && m == 0xFF) {
            memcpy(zoutnext, p, (size_t)k);
            p += k;
        } else {
            for (int j = 0; j < k; j++)
                zoutnext[j] = (unsigned char)((p[j] | bit8) & m);
            p += k;
        }
        zoutnext += k;
        zoutcnt += k;
        filechars += k;
        n -= k;
        if (zoutcnt >= ZBUFSIZ && dumpfull() < 0)
            return -1;
    }
    return 0;
}

// The common case, no translation but by table and no console: runs go
// straight into the output buffer, a whole buffer at a time.
static int rawemit(const unsigned char *xt, int c, int count)
{
    if (xt)
        c = xt[c & 0xFF];
    c &= fmask;
    if (count == 1 && zoutcnt < ZBUFSIZ - 1) {
        *zoutnext++ = (unsigned char)c;
        zoutcnt++;
        filechars++;
        return 0;
    }
    return tobuf(nullptr, c, count, 0, nullptr);
}

// The raw path without locking shifts reads a data field through a table of
// four states (a character's start, after the control prefix, after the
// 8th-bit prefix, after both): each entry holds the byte to store (its 8th
// bit, translation and mask applied), whether one is stored, and the next
// state, so a plain or prefixed byte costs no branch of its own. Repeat
// prefixes and the field's end leave the table for the general step. In
// text mode a stored CR is marked too, since whether it is kept depends on
// what follows it (see rawdecode).
enum { DS_START = 0, DS_CTL = 1 << 8, DS_EBQ = 2 << 8, DS_EBQCTL = 3 << 8 };

// What a control-prefixed character stands for.
static inline int unctl(int a)
{
    return (a & 0x7F) >= 63 && (a & 0x7F) <= 95 ? a ^ 64 : a;
}
enum : uint32_t { DE_STORE = 1u << 8, DE_CR = 1u << 29, DE_REPEAT = 1u << 30, DE_END = 1u << 31 };

struct dectable {
    int key[6] = {-1, -1, -1, -1, -1, -1};   // ctlq, rptq, ebq (-1 when unused), base, fmask, text
    int hasxt = -1;
    unsigned char xt[256];
    uint32_t e[4 * 256];
    int same;         // every byte but the prefixes stands for itself
};
static dectable dtab;

static const uint32_t *rawtable(int base, const unsigned char *xt)
{
    int key[6] = {ctlq & 0xFF, rptflg ? rptq & 0xFF : -1, ebqflg ? ebq & 0xFF : -1, base, fmask, binary == 0};
    if (!memcmp(key, dtab.key, sizeof key) && dtab.hasxt == (xt != nullptr) &&
        (!xt || !memcmp(xt, dtab.xt, sizeof dtab.xt)))
        return dtab.e;
    memcpy(dtab.key, key, sizeof key);
    dtab.hasxt = xt != nullptr;
    if (xt)
        memcpy(dtab.xt, xt, sizeof dtab.xt);
    auto out = [&](int c) -> uint32_t {
        if (xt)
            c = xt[c & 0xFF];
        return (uint32_t)(c & fmask & 0xFF) | DE_STORE;
    };
    for (int c = 0; c < 256; c++) {
        uint32_t *e = dtab.e;
        if (c == 0) {
            e[DS_START] = e[DS_CTL | c] = e[DS_EBQ | c] = e[DS_EBQCTL | c] = DE_END;
            continue;
        }
        // the order in which a character's prefixes are looked for
        if (c == key[1])
            e[DS_START | c] = DE_REPEAT;
        else if (c == key[2])
            e[DS_START | c] = (uint32_t)DS_EBQ << 16;
        else if (c == key[0])
            e[DS_START | c] = (uint32_t)DS_CTL << 16;
        else
            e[DS_START | c] = out(c | base);
        e[DS_CTL | c] = out(unctl(c) | base);
        e[DS_EBQ | c] = c == key[0] ? (uint32_t)DS_EBQCTL << 16 : out(c | (base ^ 0x80));
        e[DS_EBQCTL | c] = out(unctl(c) | (base ^ 0x80));
    }
    dtab.same = 1;
    for (int c = 1; c < 256; c++)
        if (c != key[0] && c != key[1] && c != key[2] && dtab.e[DS_START | c] != ((uint32_t)c | DE_STORE))
            dtab.same = 0;
    // the line ends are taken here only where every CR is seen: a plain
    // stretch is copied unlooked-at only when its bytes stand for themselves
    if (key[5] && dtab.same)
        for (uint32_t &e : dtab.e)
            if ((e & (DE_STORE | 0xFF)) == (DE_STORE | '\r'))
                e |= DE_CR;
    return dtab.e;
}

// The character after a repeat count, with its own prefixes, as the byte it
// stands for (8th bit, translation and mask applied); p moves past it. -1
// when the field ends inside it.
static int repeated(const unsigned char **pp, int base, const unsigned char *xt)
{
    const unsigned char *p = *pp;
    int a = *p++;
    if (!a)
        return -1;
    int bit8 = base;
    if (ebqflg && a == (ebq & 0xFF)) {
        bit8 ^= 0x80;
        if (!(a = *p++))
            return -1;
    }
    if (a == (ctlq & 0xFF)) {
        if (!(a = *p++))
            return -1;
        a = unctl(a);
    }
    *pp = p;
    a |= bit8;
    if (xt)
        a = xt[a & 0xFF];
    return a & fmask;
}

// The byte the next character of a data field stands for, with that
// character's length when it is a single one next (0 for a repeat, or after
// one passed); -1 when the field gives no more bytes. A repeat of none (or,
// from a bad count, fewer) gives nothing and is passed.
static int nextout(const unsigned char *p, const uint32_t *tab, int base, const unsigned char *xt, int *len)
{
    for (int passed = 0;; passed = 1) {
        if (!(rptflg && *p == (rptq & 0xFF))) {
            uint32_t e = tab[DS_START | p[0]];
            for (int n = 1; n <= 3; n++) {
                if (e & DE_STORE) {
                    *len = passed ? 0 : n;
                    return (int)(e & 0xFF);
                }
                if (e & DE_END || n == 3)
                    return -1;
                e = tab[(e >> 16) | p[n]];
            }
        }
        if (!p[1])
            return -1;
        int count = unchar(p[1]);
        p += 2;
        int a = repeated(&p, base, xt);
        if (a < 0)
            return -1;
        if (count <= 0)
            continue;
        *len = 0;
        return a;
    }
}

// Where the first of sixteen bytes that is one of four values lies, 16 when
// none is.
static inline int firstof4(v16 w, v16 a, v16 b, v16 c, v16 d)
{
    return firstset16((w == a) | (w == b) | (w == c) | (w == d));
}

// The form of what zoutbuf holds in text mode (zoutlocal): what is there
// goes out in its own form before the other is written.
static int outform(int local)
{
    if (binary != 0 || zoutlocal == local)
        return 0;
    if (zoutcnt > 0 && dumpfull() < 0)
        return -1;
    zoutlocal = local;
    return 0;
}

// In text mode the CR LF line ends are made LF here, where the decoded
// bytes are at hand, and zoutbuf holds local form (zoutlocal): a CR is
// dropped when the next byte is an LF, held (zoutcr) when the field ends
// with it, stored otherwise. Each CR counts as received, dropped or not.
static int rawdecode(const unsigned char *p, const unsigned char *xt)
{
    const int base = shiftstate ? 0x80 : 0;
    const uint32_t *tab = rawtable(base, xt);
    const int lines = binary == 0 && dtab.same;
    if (outform(lines) < 0)
        return -1;
    unsigned char *o = zoutnext;
    unsigned char *end = zoutbuf + ZBUFSIZ;
    int64_t stored = 0;
    int r = 0;
    // the buffer's count as it now is, then the dump; nothing else may find it full
    auto dump = [&]() {
        stored += o - zoutnext;
        zoutcnt += (int32_t)(o - zoutnext);
        zoutnext = o;
        int rc = dumpfull();
        o = zoutnext;
        return rc;
    };
    // A CR whose character ends at s, with room at o for one byte: an LF
    // that is a single character is taken with it.
    auto cr = [&](const unsigned char *s) {
        int len = 2, next = '\n';
        // the usual line end, a control-prefixed LF, is looked for first
        if (tab[DS_START | s[1]] != (uint32_t)DS_CTL << 16 ||
            (tab[DS_CTL | s[2]] & (DE_STORE | 0xFF)) != (DE_STORE | '\n'))
            next = nextout(s + 1, tab, base, xt, &len);
        p = s + 1;
        if (next == '\n') {
            stored++;
            if (len) {
                *o++ = '\n';
                p += len;
            }
        } else if (next < 0) {
            stored++;
            zoutcr = 1;
        } else {
            *o++ = '\r';
        }
    };
    const int same = dtab.same;
    const unsigned char *pend = p + strlen((const char *)p);
    const v16 q0 = splat16(ctlq), q1 = splat16(rptflg ? rptq : ctlq), q2 = splat16(ebqflg ? ebq : ctlq);
    const v16 q3 = lines ? splat16('\r') : q0;
    if (lines && zoutcr) {
        // held from the field before, counted then
        int len;
        int next = nextout(p, tab, base, xt, &len);
        if (next >= 0)
            zoutcr = 0;
        if (next >= 0 && next != '\n') {
            *o++ = '\r';
            stored--;
        }
    }
    uint32_t st = DS_START;
    for (;;) {
        if (o == end && dump() < 0) {
            r = -1;
            break;
        }
        // Sixteen bytes at a time while both sides have room for them: the
        // plain bytes before the first prefix (or, for lines, bare CR) are
        // stored as a block, then that character is taken in place. A repeat
        // prefix, the field's end and the edges go byte by byte below.
        while (st == DS_START && pend - p >= 16 && end - o >= 16) {
            v16 w;
            memcpy(&w, p, 16);
            int k = firstof4(w, q0, q1, q2, q3);
            if (same) {
                memcpy(o, &w, 16);
            } else {
                for (int j = 0; j < k; j++)
                    o[j] = (unsigned char)tab[DS_START | p[j]];
            }
            p += k;
            o += k;
            if (k == 16)
                continue;
            // the string ends with a NUL, which stops every state: p[1] and
            // p[2] are read only while the one before was not the end
            uint32_t e = tab[DS_START | *p];
            if (e & DE_REPEAT)
                break;
            const unsigned char *s = p;
            if (!(e & DE_STORE)) {
                e = tab[(e >> 16) | *++s];
                if (!(e & DE_STORE)) {
                    if (e & DE_END)
                        break;
                    e = tab[(e >> 16) | *++s];
                    if (!(e & DE_STORE))
                        break;
                }
            }
            if (e & DE_CR) {
                cr(s);
                continue;
            }
            *o++ = (unsigned char)e;
            p = s + 1;
        }
        const unsigned char *lim = pend - p > 16 ? p + 16 : pend + 1;
        uint32_t e = 0;
        while (o < end && p < lim) {
            e = tab[st | *p];
            if (e & (DE_REPEAT | DE_END | DE_CR))
                break;
            *o = (unsigned char)e;
            o += (e >> 8) & 1;
            st = e >> 16;
            p++;
        }
        if (!(e & (DE_REPEAT | DE_END | DE_CR)))
            continue;
        if (e & DE_END)
            break;
        if (e & DE_CR) {
            st = DS_START;
            cr(p);
            continue;
        }
        // a repeat prefix, its count, then the character with its own prefixes
        p++;
        if (!*p)
            break;
        int count = unchar(*p++);
        reptotal += count;
        int a = repeated(&p, base, xt);
        if (a < 0)
            break;
        // the last of a run of CRs is one like any other
        int lastcr = lines && a == '\r' && count > 0;
        count -= lastcr;
        while (count > 0) {
            if (o == end && dump() < 0) {
                r = -1;
                break;
            }
            int k = count < end - o ? count : (int)(end - o);
            memset(o, a, (size_t)k);
            o += k;
            count -= k;
        }
        if (r < 0)
            break;
        if (lastcr) {
            if (o == end && dump() < 0) {
                r = -1;
                break;
            }
            cr(p - 1);
        }
    }
    stored += o - zoutnext;
    zoutcnt += (int32_t)(o - zoutnext);
    zoutnext = o;
    filechars += stored;
    return r;
}

static int decemit(const decoding *dc, int c, int count)
{
    if (dc->raw)
        return rawemit(dc->xt, c, count);
    int c2 = -1;
    if (dc->xlate) {
        cs2sink = decungetc;
        decpush = -1;
        c = rcvxfn(c) & 0xFF;
        c2 = decpush;
        decpush = -1;
        if (c2 >= 0) {
            c2 = rcvxfn(c2) & 0xFF;
            decpush = -1;
        }
    }
    for (int i = 0; i < count; i++) {
        if (putone(dc, c) < 0)
            return -1;
        if (c2 >= 0 && putone(dc, c2) < 0)
            return -1;
    }
    return 0;
}

int pktdecode(const char *data, putcfn out, int translate)
{
    int tofile = out == putfil;
    if (tofile && (cxseen || czseen || discardfile))
        return 0;
    if (!data)
        return 0;
    decoding dc{out, tofile, 0, 0, 0, nullptr};
    if (translate && binary == 0) {
        dc.kanji = tcharset == XCS_EUC && fcharset != FCS_EUC;
        dc.xlate = tcharset != XCS_EUC && rcvxfn != nullptr;
        if (dc.xlate)
            dc.xt = xltable(&rcvcache, rcvxfn);
    }
    // A labeled file's header is taken off as the buffer fills: that stays on
    // the byte-at-a-time path.
    dc.raw = tofile && !dc.kanji && (!dc.xlate || dc.xt) && !xpktflag && zoutnext && binary != 3 &&
             fp[ZXOUTFN] && zoutcnt >= 0 && zoutcnt < ZBUFSIZ;
    if (dc.kanji && filechars == 0)
        kanjiputinit();
    int savshift = shiftstate, savdle = dlepend;
    if (!translate)
        shiftstate = dlepend = 0;
    const unsigned char *p = (const unsigned char *)data;
    // Bytes that stand for themselves need no look on the raw path: only
    // prefixes, the end, and (with locking shifts) controls do.
    unsigned char special[256];
    if (dc.raw) {
        memset(special, 0, sizeof special);
        special[0] = 1;
        special[ctlq & 0xFF] = 1;
        if (rptflg)
            special[rptq & 0xFF] = 1;
        if (ebqflg)
            special[ebq & 0xFF] = 1;
        if (lscapu) {
            for (int c = 0; c < 32; c++)
                special[c] = special[c | 0x80] = 1;
            special[127] = special[255] = 1;
        }
    }
    int r = 0;
    if (dc.raw && !lscapu) {
        r = rawdecode(p, dc.xt);
        p = (const unsigned char *)"";
    } else if (tofile && !xpktflag && outform(0) < 0) {
        r = -1;
        p = (const unsigned char *)"";
    }
    while (*p) {
        if (dc.raw && !special[*p]) {
            const unsigned char *q = p + 1;
            while (!special[*q])
                q++;
            if (tobuf(p, 0, (int)(q - p), shiftstate ? 0x80 : 0, dc.xt) < 0) {
                r = -1;
                break;
            }
            p = q;
            continue;
        }
        int a = *p++;
        int count = 1;
        if (rptflg && a == rptq) {
            if (!*p)
                break;
            count = unchar(*p++);
            reptotal += count;
            if (!*p)
                break;
            a = *p++;
        }
        int bit8 = shiftstate ? 0x80 : 0;
        int hadebq = 0;
        if (ebqflg && a == ebq) {
            bit8 ^= 0x80;
            hadebq = 1;
            if (!*p)
                break;
            a = *p++;
        }
        if (a == ctlq) {
            if (!*p)
                break;
            a = unctl(*p++);
        }
        if (lscapu) {
            int c7 = a & 0x7F;
            if (c7 < 32 || c7 == 127) {
                if (dlepend) {
                    dlepend = 0;
                } else if (!(shiftstate && hadebq)) {
                    if (c7 == 16) {
                        dlepend = 1;
                        continue;
                    }
                    if (c7 == 14 || c7 == 15) {
                        shiftstate = c7 == 14;
                        continue;
                    }
                }
            }
        }
        if (decemit(&dc, a | bit8, count) < 0) {
            r = -1;
            break;
        }
    }
    if (!translate) {
        shiftstate = savshift;
        dlepend = savdle;
    }
    return r;
}
