// The labeled-file format: a header with the file's name, attribute word and
// extended-attribute list in front of its data.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "cmd/cmdline.h"
#include "cmd/log.h"
#include "cmd/settings.h"
#include "sys/files/attrs.h"
#include "sys/files/filelocal.h"
#include "sys/files/filenum.h"
#include "sys/files/xferbuf.h"
#include "sys/startup.h"

// Puts a label in front of a file's data when sending and takes it off again when receiving.
// do_label_send writes the header once and then the attribute list over as many buffers as it
// needs, with lbl_sendpos as its place. do_label_recv tests a file's first buffer, parses the
// header and gathers the list at lbl_recvpos until only data is left. zoutreset must come before a
// received file and zlblclose after its last buffer.
static const char LBLTITLE[] = "PALVEX LABELED FILE:02UO04VERS";
enum { LBLTITLELEN = sizeof LBLTITLE - 1, LBLMAXNAME = 2048 };

unsigned char *lbl_sendpos;
unsigned char *lbl_recvpos;

// Receiving: the header test is made on a file's first buffer only.
static int lbl_tested;
static int lbl_got;       // a whole, valid header arrived for this file
static int lbl_bad;       // the header lied: the file has failed

// A value with its own length: count field (2 digits), length, text.
static int putcounted(char *at, const char *text, size_t len)
{
    char num[24];
    // d is the number of digits in the length: 5 bytes of text go out as 015 and the text, 12
    // bytes as 0212 and the text.
    int d = snprintf(num, sizeof num, "%zu", len);
    int w = sprintf(at, "%02d%s", d, num);
    memcpy(at + w, text, len);
    return w + (int)len;
}

// The limits of 99 bytes for the version and LBLMAXNAME for the name keep the header inside the
// array in do_label_send. A new field has to fit there too.
static int header(char *h, const char *name)
{
    int n = 0;
    memcpy(h, LBLTITLE, LBLTITLELEN);
    n += LBLTITLELEN;
    const char *ver = os2version();
    size_t vl = ver ? strnlen(ver, 99) : 0;
    n += putcounted(h + n, ver ? ver : "", vl);
    memcpy(h + n, "05PVERS", 7);
    n += 7;
    char num[24];
    int v = snprintf(num, sizeof num, "%ld", (long)vernum);
    n += sprintf(h + n, "02%02d%s", v, num);
    memcpy(h + n, "08FILENAME", 10);
    n += 10;
    size_t nl = strlen(name);
    if (nl > LBLMAXNAME)
        nl = LBLMAXNAME;   // the receiver only logs it; the header must fit one buffer
    n += putcounted(h + n, name, nl);
    memcpy(h + n, "04ATTR04", 8);
    n += 8;
    put32((unsigned char *)h + n, zattrword);
    n += 4;
    memcpy(h + n, "09EABUFSIZE", 11);
    n += 11;
    v = snprintf(num, sizeof num, "%lu", (unsigned long)zealistsize);
    n += sprintf(h + n, "%02d%s", v, num);
    return n;
}

int do_label_send(const char *name)
{
    debug(F110, "do_label_send", name, 0);
    if (!pFEAList) {
        debug(F100, "   no EA list", "", 0);
        return 0;
    }
    int room = ZBUFSIZ;
    if (!lbl_sendpos) {
        debug(F100, "do_label_send: generate header", "", 0);
        char h[LBLMAXNAME + 256];
        int hl = header(h, name ? name : "");
        memcpy(zinnext, h, hl);
        zinnext += hl;
        room -= hl;
        lbl_sendpos = pFEAList;
    }
    long left = (long)zealistsize - (long)(lbl_sendpos - pFEAList);
    long copy = left < room ? left : room;
    memcpy(zinnext, lbl_sendpos, copy);
    zinnext += copy;
    lbl_sendpos += copy;
    // A list that ends exactly at the buffer's end leaves no room over and is kept; the next call
    // copies nothing and frees it.
    if (room - copy > 0) {
        ealist_free();
        debug(F100, "do_label_send: terminate header", "", 0);
    }
    zinleft = (int32_t)(zinnext - zinbuf);
    return 0;
}

// The cursor over the received header: never past the bytes there.
struct hcur {
    const unsigned char *p;
    const unsigned char *end;
};

// n can come from received text. At most nine digits keep x within a 32-bit long, and a count of
// 00 is refused. The cursor moves only on success.
static int digits(hcur *c, int n, long *v)
{
    if (n < 1 || n > 9 || c->end - c->p < n)
        return -1;
    long x = 0;
    for (int i = 0; i < n; i++) {
        unsigned char d = c->p[i];
        if (d < '0' || d > '9')
            return -1;
        x = x * 10 + (d - '0');
    }
    c->p += n;
    *v = x;
    return 0;
}

// Count field, then that many digits.
static int counted(hcur *c, long *v)
{
    long d;
    if (digits(c, 2, &d) < 0)
        return -1;
    return digits(c, (int)d, v);
}

// Count field, length, then the text (pointed to, not copied).
static int text(hcur *c, const unsigned char **t, long *len)
{
    if (counted(c, len) < 0 || *len > c->end - c->p)
        return -1;
    *t = c->p;
    c->p += *len;
    return 0;
}

static int tag(hcur *c, const char *t)
{
    size_t n = strlen(t);
    if ((size_t)(c->end - c->p) < n || memcmp(c->p, t, n) != 0)
        return -1;
    c->p += n;
    return 0;
}

static void logtext(const char *what, const unsigned char *t, long len)
{
    char buf[300];
    int n = len < (long)sizeof buf - 1 ? (int)len : (int)sizeof buf - 1;
    memcpy(buf, t, n);
    buf[n] = 0;
    debug(F110, what, buf, 0);
}

static int lost(const char *where, const hcur *c)
{
    debug(F101, where, "", c->end - c->p);
    lbl_bad = 1;
    return -1;
}

// Takes the fields in a fixed order, each starting where the last ended. The whole header must be
// in the first buffer; only the list may run on into later ones. Any failure sets lbl_bad, which
// makes later calls return -1.
static int readheader(hcur *c)
{
    const unsigned char *t;
    long len, v;
    c->p += LBLTITLELEN;
    if (text(c, &t, &len) < 0)
        return lost("  lost sync at VERS", c);
    logtext("  file created under OS/2: ", t, len);
    if (tag(c, "05PVERS") < 0 || text(c, &t, &len) < 0)
        return lost("  lost sync at PVERS", c);
    logtext("  file created with OS/2 Palvex: ", t, len);
    if (tag(c, "08FILENAME") < 0 || text(c, &t, &len) < 0)
        return lost("  lost sync at FILENAME", c);
    logtext("  file sent with name: ", t, len);
    if (tag(c, "04ATTR") < 0)
        return lost("  lost sync at ATTR", c);
    if (digits(c, 2, &v) < 0 || v != 4 || c->end - c->p < 4) {
        debug(F100, "   Attributes have wrong length", "", 0);
        lbl_bad = 1;
        return -1;
    }
    // Held locally until all checks have passed, so a broken header leaves zattrword as it was.
    uint32_t attr = get32(c->p);
    c->p += 4;
    if (tag(c, "09EABUFSIZE") < 0 || counted(c, &v) < 0)
        return lost("  lost sync at EABUFSIZE", c);
    debug(F101, "  EA Buffer Size:", "", v);
    // The list starts with a four-byte size word, hence the minimum; the maximum bounds what a
    // received number can make malloc ask for.
    if (v < 4 || v > ZEA_MAXLIST) {
        debug(F101, "   pFEAList", "", v);
        lbl_bad = 1;
        return -1;
    }
    ealist_free();
    pFEAList = (unsigned char *)malloc((size_t)v);
    if (!pFEAList) {
        debug(F101, "   pFEAList", "", 0);
        lbl_bad = 1;
        return -1;
    }
    zealistsize = (uint32_t)v;
    put32(pFEAList, zealistsize);
    lbl_recvpos = pFEAList;
    zattrword = attr;
    return 0;
}

// Returns 1 when the buffer is used up and more of the list is due, 0 when only file data is left,
// -1 once the label is bad. For a list of 100 bytes with 60 behind the header, the first call
// takes 60 and returns 1. From a next buffer of 500 it takes 40 and moves the other 460 to the
// front.
int do_label_recv()
{
    if (lbl_bad)
        return -1;
    hcur c = {zoutbuf, zoutbuf + zoutcnt};
    if (!pFEAList) {
        if (lbl_tested)
            return 0;
        lbl_tested = 1;
        if (zoutcnt < LBLTITLELEN || memcmp(zoutbuf, LBLTITLE, LBLTITLELEN) != 0) {
            debug(F100, "do_label_recv: not a labeled file", "", 0);
            return 0;
        }
        if (readheader(&c) < 0)
            return -1;
    }
    if (lbl_recvpos) {
        long missing = (long)zealistsize - (long)(lbl_recvpos - pFEAList);
        long have = c.end - c.p;
        long n = missing < have ? missing : have;
        memcpy(lbl_recvpos, c.p, n);
        lbl_recvpos += n;
        c.p += n;
        debug(F101, "   memtocpy", "", n);
        debug(F101, "   zoutcnt", "", c.end - c.p);
        if (lbl_recvpos == pFEAList + zealistsize) {
            lbl_recvpos = nullptr;
            debug(F100, "   done copying EA's", "", 0);
            if (!ealist_check(pFEAList, zealistsize)) {
                debug(F100, "   EA list is malformed", "", 0);
                lbl_bad = 1;
                return -1;
            }
            lbl_got = 1;
        }
    }
    zoutcnt = (int32_t)(c.end - c.p);
    if (lbl_recvpos) {
        zoutnext = zoutbuf;
        return 1;
    }
    if (c.p != zoutbuf && zoutcnt > 0)
        memmove(zoutbuf, c.p, zoutcnt);
    return 0;
}

void zoutreset()
{
    zoutcnt = 0;
    zoutnext = zoutbuf;
    // a list left from an earlier file must not swallow this one's header
    if (!fp[ZXINFN])
        ealist_free();
    // These belong to one file: a leftover lbl_bad would fail the next, and a leftover lbl_tested
    // would pass its header through as data.
    lbl_tested = lbl_got = lbl_bad = 0;
}

int zlblclose(int apply)
{
    int rc = 0;
    if (binary == 3) {
        // A cursor still set at close means the file ended in the middle of its list, which fails
        // like a malformed label.
        if (lbl_bad || lbl_recvpos) {
            rc = -1;
        } else if (apply && lbl_got && lblfeatures) {
            if (lblfeatures & ZA_EAS)
                os2seteas(zcurname);
            zsetattrib(zcurname);
        }
    }
    // Comes after os2seteas, which needs the list. While an input file is open the list may be
    // that file's.
    if (!fp[ZXINFN])
        ealist_free();
    lbl_tested = lbl_got = lbl_bad = 0;
    return rc;
}
