// Packets on the wire: framing, block check, parity, padding and the packet
// log, for both directions.
#include "xfer/packet.h"
#include <array>
#include <cstdio>
#include <cstring>
#include "cmd/log.h"
#include "cmd/settings.h"
#include "net/telnet.h"
#include "sys/console.h"
#include "sys/line.h"
#include "xfer/blockcheck.h"
#include "xfer/buffers.h"
#include "xfer/display.h"
#include "xfer/params.h"
#include "xfer/pktlog.h"
#include "xfer/protostate.h"
#include "xfer/window.h"

int sndtyp = 0;
int holdanswers = 0;
char *rdatap = nullptr;
int rdatalen = 0;
int rsn = 0;
long pktssent = 0, pktsrcvd = 0, pktretrans = 0, pktdamaged = 0, pkttimeouts = 0;
int64_t linein = 0, lineout = 0;
int parsensed = 0;

// Each 7-bit value in its even-parity form.
static constexpr std::array<unsigned char, 128> mkevenpar()
{
    std::array<unsigned char, 128> t{};
    for (int c = 0; c < 128; c++) {
        int bits = 0;
        for (int b = c; b; b >>= 1)
            bits += b & 1;
        t[c] = (unsigned char)(bits & 1 ? c | 0x80 : c);
    }
    return t;
}
static constexpr std::array<unsigned char, 128> evenpar = mkevenpar();

static int withparity(int c, int par)
{
    c &= 0x7F;
    switch (par) {
    case 'e': return evenpar[c];
    case 'o': return evenpar[c] ^ 0x80;
    case 'm': return c | 0x80;
    default: return c;   // space
    }
}

int addpar(int c)
{
    if (!parity || (netconn && ttnproto == PROTO_TELNET && tn_binlocal))
        return c;
    return withparity(c, parity);
}

int parchk(const char *pkt, int mark, int n)
{
    if (n <= 4 || ((unsigned char)pkt[0] & 0x7F) != mark)
        return -1;
    int high = 0, even = 0;
    for (int i = 0; i < 4; i++) {
        unsigned char c = (unsigned char)pkt[i];
        high += (c & 0x80) != 0;
        even += c == evenpar[c & 0x7F];
    }
    if (high == 0)
        return 0;
    if (high == 4)
        return 'm';
    if (even == 4)
        return 'e';
    if (even == 0)
        return 'o';
    return -1;
}

// Packets that have no send slot (an ACK repeated for the window before, a
// rebuilt Send-Init ACK) are built here, so no slot's packet is overwritten.
static char loosepkt[LONGPKT_MAX + 64];

int spack(int type, int n, int len, const char *data)
{
    if (len < 0)
        len = 0;
    int slot = n >= 0 && n < 64 ? sseqtbl[n] : -1;
    char *base;
    int room;
    if (slot >= 0 && s_pkt[slot].bf_adr) {
        base = s_pkt[slot].bf_adr;
        room = s_pkt[slot].bf_len;
    } else {
        if (debuglogon)
            debug(F101, "spack sending packet out of window", "", n);
        slot = -1;
        base = loosepkt;
        room = (int)sizeof loosepkt;
    }
    char *dp = base + 7;
    // header, data, up to 3 check characters, EOL and its companion, NUL
    if (7 + len + 6 > room) {
        if (debuglogon)
            debug(F101, "spack packet too long for its buffer", "", len);
        return -1;
    }
    int islong = len + bctlen + 2 > 94;
    char *hdr = dp - (islong ? 7 : 4);
    hdr[0] = (char)sstart;
    hdr[2] = (char)tochar(n);
    hdr[3] = (char)type;
    if (islong) {
        int total = len + bctlen;
        hdr[1] = (char)tochar(0);
        hdr[4] = (char)tochar(total / 95);
        hdr[5] = (char)tochar(total % 95);
        hdr[6] = (char)tochar(fold6(sum12n(hdr + 1, 5)));
    } else {
        hdr[1] = (char)tochar(len + bctlen + 2);
    }
    if (data && data != dp)
        memmove(dp, data, (size_t)len);
    char *p = dp + len;
    *p = '\0';
    p += mkcheckn(p, hdr + 1, (int)(p - (hdr + 1)), bctu);
    *p++ = (char)seol;
    if (seol == 13 && netconn && ttnproto == PROTO_TELNET) {
        int mode = tn_binlocal ? tn_binnewline : tn_newline;
        if (mode == 1)
            *p++ = '\0';
        else if (mode == 2)
            *p++ = '\n';
    }
    *p = '\0';
    int total = (int)(p - hdr);
    logpkt('s', n, hdr);
    if (parity)
        for (char *q = hdr; q < p; q++)
            *q = (char)withparity((unsigned char)*q, parity);
    if (slot >= 0) {
        s_pkt[slot].pk_typ = type;
        s_pkt[slot].pk_seq = n;
        s_pkt[slot].pk_adr = hdr;
        s_pkt[slot].pk_len = total;
    }
    sndtyp = type;
    if (pktpause)
        sleep_msecs(pktpause);
    if (npad > 0)
        ttwrite(padbuf, npad < PADBUFSIZ ? npad : PADBUFSIZ);
    // only answers to data: the loop then goes straight back to read the next
    int answer = holdanswers && lasttype == 'D' && (type == 'Y' || type == 'N') && npad <= 0 && !pktpause;
    // at most half the peer's window's answers are held: it goes on sending
    if ((answer ? ttanswer(hdr, total, wslots / 2 * total) : ttwrite(hdr, total)) < 0)
        return -1;
    pktssent++;
    lineout += total;
    if (debuglogon)
        dumpsbufs();
    screen(XD_PACKET, type, n, hdr);
    return total;
}

// A damaged packet: logged, its slot freed.
static int crunched(int slot, const char *why)
{
    logpkt('r', -1, why);
    freerbuf(slot);
    return 'Q';
}

// The line is gone (closed, hung up, a read or write failed): a local error,
// never a time-out, which would be retried as fast as the line fails.
static int linegone()
{
    snprintf(msgbuf, MSGBUFSIZ, "%s", LINELOSTMSG);
    logpkt('r', -1, "<line lost>");
    return 'E';
}

int rpack()
{
    int slot = getrbuf();
    if (slot < 0)
        return -1;
    msgbuf[0] = '\0';
    if (ttlost()) {
        // a packet write failed: no answer can come
        freerbuf(slot);
        return linegone();
    }
    char *buf = r_pkt[slot].bf_adr;
    int eolch = handshake ? handshakech : eol;
    int n = ttinl(buf, r_pkt[slot].bf_len - 1, timint, eolch, rstart, handshake);
    if (ttprty && ttprty != parity) {
        parsensed = 1;
        parity = ttprty;
    }
    if (n < 0 && ttlost()) {
        freerbuf(slot);
        return linegone();
    }
    if (n < 0) {
        freerbuf(slot);
        screen(XD_PACKET, 'T', nakstate ? winlo : pktnum, "");
        logpkt('r', -1, "<timeout>");
        if (flow == 1) {
            char xon = 17;
            ttwrite(&xon, 1);
        }
        return 'T';
    }
    pktsrcvd++;
    linein += n;
    if (n < 5)
        return crunched(slot, "<crunched:len>");
    int len = unchar((unsigned char)buf[1]);
    int dstart, dlen;
    if (len == 0) {
        if (n < 7 || (unsigned char)buf[6] != tochar(fold6(sum12n(buf + 1, 5))))
            return crunched(slot, "<crunched:hdr>");
        dstart = 7;
        dlen = unchar((unsigned char)buf[4]) * 95 + unchar((unsigned char)buf[5]) - bctlen;
    } else if (len < 3) {
        return crunched(slot, "<crunched:len>");
    } else {
        dstart = 4;
        dlen = len - bctlen - 2;
    }
    int seq = unchar((unsigned char)buf[2]);
    logpkt('r', seq, buf);
    if (seq < 0 || seq > 63)
        return crunched(slot, "<crunched:seq>");
    int type = (unsigned char)buf[3];
    if (type == sndtyp || (type == 'N' && nakstate)) {
        freerbuf(slot);
        logpkt('#', seq, "<echo:ignored>");
        return 'e';
    }
    int clen = bctlen;
    if (type == 'S' || type == 'I') {
        // the parameters always carry a type 1 check: they are what settles the type
        dlen += bctlen - 1;
        clen = 1;
    } else if (type == 'N') {
        clen = len - 2;
        dlen = 0;
    }
    // a length field that leaves no room for data or check is damage, not a
    // place to write
    if (dlen < 0 || clen < 1)
        return crunched(slot, "<crunched:len>");
    if (dstart + dlen + clen > n || dstart + dlen + clen >= r_pkt[slot].bf_len)
        return crunched(slot, "<overflow>");
    char *d = buf + dstart;
    int ctype = clen == 1 ? 1 : clen == 2 ? (bctu == 4 ? 4 : 2) : clen == 3 ? 3 : 0;
    if (ctype == 0)
        return crunched(slot, "<crunched:chkx>");
    char got[4], want[4];
    memcpy(got, d + dlen, (size_t)clen);
    d[dlen] = '\0';
    mkcheckn(want, buf + 1, (int)(d + dlen - (buf + 1)), ctype);
    if (memcmp(got, want, (size_t)clen) != 0) {
        int ok = 0;
        if (type == 'E' && ctype != 1) {
            // an error packet sent before the check type was agreed
            memcpy(d + dlen, got, (size_t)clen - 1);
            int elen = dlen + clen - 1;
            d[elen] = '\0';
            mkcheckn(want, buf + 1, (int)(d + elen - (buf + 1)), 1);
            if (want[0] == got[clen - 1]) {
                ok = 1;
                dlen = elen;
            }
        }
        if (!ok) {
            static const char *const why[] = {"", "<crunched:chk1>", "<crunched:chk2>",
                                              "<crunched:chk3>", "<crunched:chkb>"};
            return crunched(slot, why[ctype]);
        }
    }
    int old = rseqtbl[seq];
    if (old >= 0 && old != slot) {
        pktretrans++;
        logpkt('r', seq, "<duplicate>");
        freerbuf(old);
        r_pkt[slot].pk_rtr++;
    }
    rseqtbl[seq] = slot;
    r_pkt[slot].pk_seq = seq;
    r_pkt[slot].pk_typ = type;
    r_pkt[slot].pk_adr = d;
    r_pkt[slot].pk_len = dlen;
    rdatap = d;
    rdatalen = dlen;
    rsn = seq;
    screen(XD_PACKET, type, seq, buf);
    return type;
}
