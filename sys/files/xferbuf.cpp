// Transfer buffers: file 2 is read and file 3 written 4096 bytes at a time.
// Text travels with CR LF line ends and is kept with LF alone.
#include "sys/files/xferbuf.h"

#include <cerrno>
#include <cstring>
#include <stdio_ext.h>
#include "cmd/log.h"
#include "cmd/settings.h"
#include "platform/fs.h"
#include "sys/files/attrs.h"
#include "sys/files/bytevec.h"
#include "sys/files/filelocal.h"
#include "sys/files/filenum.h"
#include "sys/process.h"

static unsigned char inbuf0[ZBUFSIZ];
static unsigned char outbuf0[ZBUFSIZ];

unsigned char *zinbuf = inbuf0;
unsigned char *zinnext = inbuf0;
int32_t zinleft;
unsigned char *zoutbuf = outbuf0;
unsigned char *zoutnext = outbuf0;
int32_t zoutcnt;
int zinlocal;
int zoutlocal;
int zoutcr;

// File 2 is read and file 3 written in stretches of this size, so a
// transfer costs one system call a stretch, not one a buffer.
enum { ZSTRETCH = 65536 };

// Bytes of file 2 read but not yet taken into zinbuf (in text mode, not yet
// expanded).
static unsigned char rawbuf[ZSTRETCH];
static int rawpos, rawlen;
// Bytes dumped for file 3, a regular file, and not yet written; the stream
// they belong to, and whether that stream is a regular file (-1 not known).
static unsigned char heldout[ZSTRETCH];
static long heldlen;
static FILE *heldfile;
static int heldreg = -1;

void zinreset()
{
    zinleft = 0;
    zinnext = zinbuf;
    rawpos = rawlen = 0;
    zinlocal = 0;
}

// Up to room bytes of file 2 at dst; 0 at end, -1 on a read error.
static long readin(unsigned char *dst, long room)
{
    int fd = fileno(fp[ZXINFN]);
    long n = 0;
    while (n < room) {
        if (rawpos >= rawlen) {
            // one read per refill: a pipe is not waited on for more
            if (n > 0)
                break;
            long r = fs_read(fd, rawbuf, sizeof rawbuf);
            if (r <= 0)
                return r;
            rawlen = (int)r;
            rawpos = 0;
        }
        const unsigned char *src = rawbuf + rawpos;
        long avail = rawlen - rawpos, fit = room - n;
        long span = avail < fit ? avail : fit;
        if (binary != 0 || zinlocal) {
            memcpy(dst + n, src, (size_t)span);
            n += span;
            rawpos += (int)span;
            continue;
        }
        // sixteen bytes a step while both sides have room for a whole store
        // and a CR, each LF in it made CR LF in place; the last few bytes of
        // either side one at a time
        const unsigned char *s = src, *se = src + avail;
        unsigned char *d = dst + n, *de = dst + room;
        bool full = false;
        for (;;) {
            if (se - s >= 16 && de - d >= 17) {
                v16 v;
                memcpy(&v, s, 16);
                memcpy(d, &v, 16);
                int i = firstset16(v == splat16('\n'));
                if (i == 16) {
                    s += 16;
                    d += 16;
                    continue;
                }
                d[i] = '\r';
                d[i + 1] = '\n';
                d += i + 2;
                s += i + 1;
                continue;
            }
            if (s == se)
                break;
            // a line end that does not fit whole waits for the next refill
            if (de - d < (*s == '\n' ? 2 : 1)) {
                full = true;
                break;
            }
            if (*s == '\n')
                *d++ = '\r';
            *d++ = *s++;
        }
        n = d - dst;
        rawpos += (int)(s - src);
        if (full)
            break;
    }
    return n;
}

int zinfill()
{
    errno = 0;
    debug(F101, "zinfill: binary", "", binary);
    debug(F101, "zinfill: pFEAList", "", (int64_t)(intptr_t)pFEAList);
    zinnext = zinbuf;
    zinleft = 0;
    if (!fp[ZXINFN])
        return -1;
    long count;
    if (binary == 3 && pFEAList) {
        do_label_send(zcurname);
        long r = readin(zinnext, ZBUFSIZ - zinleft);
        if (r < 0) {
            zinleft = 0;
            return -2;
        }
        count = r + zinleft;
    } else {
        count = readin(zinbuf, ZBUFSIZ);
        if (count < 0)
            return -2;
    }
    zinleft = (int32_t)count;
    if (count == 0)
        return -1;
    zinleft = (int32_t)count - 1;
    zinnext = zinbuf + 1;
    return zinbuf[0];
}

// Where the first of sixteen bytes that is a CR lies, 16 when none is.
static inline int firstcr(const unsigned char *p)
{
    v16 w;
    memcpy(&w, p, sizeof w);
    return firstset16(w == splat16('\r'));
}

// Text mode: CR LF to LF into out, which has room for n + 16 bytes (the
// copy goes sixteen at a time); a final CR is held for the next dump.
enum { TOSLACK = 16 };
static long tolocal(const unsigned char *in, long n, unsigned char *out)
{
    long o = 0, i = 0;
    if (zoutcr && n > 0) {
        zoutcr = 0;
        if (in[0] != '\n')
            out[o++] = '\r';
    }
    for (;;) {
        int k;
        if (n - i >= 16) {
            memcpy(out + o, in + i, 16);
            k = firstcr(in + i);
            i += k;
            o += k;
            if (k == 16)
                continue;
        } else {
            while (i < n && in[i] != '\r')
                out[o++] = in[i++];
            if (i == n)
                break;
        }
        // a CR: dropped before an LF, kept before anything else
        i++;
        if (i == n) {
            zoutcr = 1;
            break;
        }
        if (in[i] != '\n')
            out[o++] = '\r';
    }
    return o;
}

// What is held for file 3 goes out; 0, or -1 when the write failed (the
// bytes are dropped).
static int heldflush()
{
    long n = heldlen;
    heldlen = 0;
    if (n == 0)
        return 0;
    if (!fp[ZXOUTFN] || fp[ZXOUTFN] != heldfile)
        return -1;
    long w = fs_write(fileno(heldfile), heldout, n);
    if (w == n)
        return 0;
    debug(F101, "zoutdump write returns", "", w);
    return -1;
}

// Whether file 3 is a regular file, whose bytes are held and written a
// stretch at a time (what was held for another stream goes out first).
static int heldcheck()
{
    FILE *f = fp[ZXOUTFN];
    if (heldreg < 0 || heldfile != f) {
        fsinfo st;
        heldflush();
        heldfile = f;
        heldreg = fs_fstat(fileno(f), &st) == 0 && st.isreg;
    }
    return heldreg;
}

// Bytes for file 3: a regular file takes them a stretch at a time, anything
// else (the console, a pipe) at once. 0, -1 on a write failure.
static int zoutwrite(const unsigned char *src, long n)
{
    if (!heldcheck())
        return fs_write(fileno(fp[ZXOUTFN]), src, n) == n ? 0 : -1;
    if (heldlen + n > (long)sizeof heldout && heldflush() < 0)
        return -1;
    memcpy(heldout + heldlen, src, (size_t)n);
    heldlen += n;
    return 0;
}

int zoutdump()
{
    static unsigned char conv[ZBUFSIZ + 1 + TOSLACK];
    zoutnext = zoutbuf;
    debug(F101, "zoutdump chars", "", zoutcnt);
    if (zoutcnt == 0)
        return 0;
    if (zoutcnt < 0) {
        zoutcnt = 0;
        return -1;
    }
    if (binary == 3) {
        int r = do_label_recv();
        if (r > 0) {
            debug(F101, "zoutdump do_label_recv unfilled buffer", "", r);
            return 0;
        }
        if (r < 0) {
            debug(F101, "zoutdump do_label_recv error", "", r);
            zoutcnt = 0;
            return -1;
        }
        if (zoutcnt == 0)
            return 0;
    }
    if (!fp[ZXOUTFN]) {
        zoutcnt = 0;
        return -1;
    }
    // what went through the stream itself comes first
    if (__fpending(fp[ZXOUTFN]) > 0 && (heldflush() < 0 || fflush(fp[ZXOUTFN]) != 0)) {
        zoutcnt = 0;
        return -1;
    }
    const unsigned char *src = zoutbuf;
    long n = zoutcnt;
    int rc = 0;
    const int text = binary == 0 && !zoutlocal;
    if (text && heldcheck()) {
        // text into a regular file: converted straight into what is held
        if (heldlen + zoutcnt + TOSLACK > (long)sizeof heldout && heldflush() < 0)
            rc = -1;
        else
            heldlen += n = tolocal(zoutbuf, zoutcnt, heldout + heldlen);
    } else {
        if (text) {
            n = tolocal(zoutbuf, zoutcnt, conv);
            src = conv;
        }
        rc = n > 0 ? zoutwrite(src, n) : 0;
    }
    zoutcnt = 0;
    if (rc == 0) {
        debug(F101, "zoutdump write ok", "", n);
        return 0;
    }
    debug(F101, "zoutdump write error", "", errno);
    return -1;
}

int zoutclose()
{
    int rc = zoutdump();
    if (heldflush() < 0)
        rc = -1;
    if (zoutcr) {
        zoutcr = 0;
        if (fp[ZXOUTFN] && (fflush(fp[ZXOUTFN]) != 0 || fs_write(fileno(fp[ZXOUTFN]), "\r", 1) != 1))
            rc = -1;
    }
    heldfile = nullptr;
    heldreg = -1;
    zoutlocal = 0;
    return rc;
}

int zgetc(int n, int *c)
{
    if (n == ZXINFN) {
        int r = (--zinleft < 0) ? zinfill() : *zinnext++;
        if (r < 0)
            r = -1;
        *c = r;
        return r;
    }
    if (n < 0 || n >= ZNFILS || !fp[n]) {
        *c = -1;
        return -1;
    }
    int x = getc(fp[n]);
    if (x == EOF || (binary == 0 && x == 26)) {
        // Ctrl-Z stays the end: the next read meets it again
        if (x == 26 && ungetc(x, fp[n]) == EOF)
            debug(F100, "zgetc: Ctrl-Z not kept", "", 0);
        *c = -1;
        return -1;
    }
    *c = x;
    return 0;
}

int zclosf(int n)
{
    debug(F101, "zclosf filnum", "", n);
    if (n < 0 || n >= ZNFILS)
        return 0;
    debug(F101, "zclosf fp[filnum]", "", (int64_t)(intptr_t)fp[n]);
    debug(F101, "zclosf fp[ZSYSFN]", "", (int64_t)(intptr_t)fp[ZSYSFN]);
    FILE *f = fp[n];
    fp[n] = nullptr;
    if (!f)
        return 0;
    if (fpcmd[n]) {
        fpcmd[n] = 0;
        return os2_pclose(f) >= 0 ? 1 : 0;
    }
    if (f == stdin || f == stdout || f == stderr)
        return 1;
    // buffered data that cannot be written is a failed close
    return fclose(f) == 0 ? 1 : 0;
}
