// Initial parameters: what we offer in our Send-Init string and what both
// sides use once the peer's string is read.
#include "xfer/params.h"
#include <cstdio>
#include <cstring>
#include "charset/xlat.h"
#include "cmd/log.h"
#include "cmd/settings.h"
#include "sys/console.h"
#include "sys/line.h"
#include "xfer/buffers.h"
#include "xfer/encode.h"
#include "xfer/packet.h"
#include "xfer/protostate.h"
#include "xfer/send.h"
#include "xfer/server.h"
#include "xfer/window.h"

// Negotiates the settings two ends use for a transfer and puts the protocol's shared state back to
// its starting values. tinit comes first: it marks the peer's parameters as unread and builds
// one-slot buffers. After that rpar describes our side and spar merges the peer's string with our
// settings. They share the quoting and repeat-prefix globals, so the answer rpar builds after spar
// differs from an opening offer. An end that is answering must therefore call spar before rpar, as
// rcvsinit does.
char padbuf[PADBUFSIZ];
char initreply[20];
int sentqbin = 0;
int whatru = 0;

static int rptclash = 0;   // the peer's repeat prefix clashed with a quoting prefix

// The two ranges leave out letters such as Y and N, which the eighth-bit field uses as answers and
// not as prefixes.
static inline int isprefix(int c)
{
    return (c >= 33 && c <= 62) || (c >= 96 && c <= 126);
}

// Each slot needs len plus 6 bytes. With len 1000, 4 slots and a 3000-byte buffer, 4 * 1006 = 4024
// is too much, so the result is 3000 / 4 - 6 = 744, and 4 * 750 fills the buffer exactly.
int adjpkl(int len, int slots, int bufsiz)
{
    if (slots < 1)
        slots = 1;
    if ((long)slots * (len + 6) > bufsiz)
        return bufsiz / slots - 6;
    return len;
}

// The length we ask for must fit one receive slot of the window we offer,
// whichever setting changed last.
static void fitrpsiz()
{
    // Without a receive buffer size there is nothing to fit, and the division would give a
    // negative length.
    if (bigrbsiz <= 0)
        return;
    int fit = adjpkl(urpsiz, swcapr ? wslotr : 1, bigrbsiz);
    if (fit < urpsiz)
        urpsiz = fit;
    if (rpsiz > urpsiz)
        rpsiz = urpsiz;
}

const char *rpar()
{
    static char d[20];
    fitrpsiz();
    // One character can carry at most 94, since tochar(94) is '~'; longer lengths go into the two
    // long-packet fields further on.
    d[0] = (char)(rpsiz < 95 ? tochar(rpsiz) : '~');
    int t = chktimo(rcvtimeout, 0);
    // Clamped to 0..94 so that tochar yields a printable character.
    d[1] = (char)tochar(t < 0 ? 0 : t > 94 ? 94 : t);
    d[2] = (char)tochar(mypadn);
    d[3] = (char)ctl(mypadc);
    d[4] = (char)tochar(eol);
    d[5] = (char)myctlq;
    // -1 means the peer's string has not been read since tinit, 1 that it answered 'Y'. If the
    // peer named its own prefix (2) or declined (0), sq keeps its value.
    if (parity && (ebqstate == -1 || ebqstate == 1))
        sq = ebq = '&';   // with parity the 8th bit must be prefixed
    // spar looks at sentqbin later to tell whether we asked for '&', so it has to hold what really
    // goes into the string.
    sentqbin = lscapu == 2 ? 'N' : sq;
    d[6] = (char)sentqbin;
    d[7] = (char)(bctr == 4 ? 'B' : '0' + bctr);
    // After a clash a blank declines repeat counts; an agreed prefix is echoed, and otherwise our
    // own is offered.
    if (!rptenable || rptclash) {
        d[8] = ' ';
    } else if (rptflg) {
        d[8] = (char)rptq;
    } else {
        d[8] = (char)myrptq;
        rptq = myrptq;
    }
    // Bit 1 stays clear because it would announce another capability byte. With all five set the
    // sum is 62, sent as '^'.
    d[9] = (char)tochar((lpcapr ? 2 : 0) | (swcapr ? 4 : 0) | (atcapr ? 8 : 0) |
                        (rscapr ? 16 : 0) | (lscapr ? 32 : 0));
    d[10] = (char)tochar(swcapr ? wslotr : 1);
    if (urpsiz > 94)
        rpsiz = urpsiz - 1;
    // The long length is split in base 95: 9023 gives 94 and 93, since 94 * 95 + 93 = 9023.
    d[11] = (char)tochar(rpsiz / 95);
    d[12] = (char)tochar(rpsiz % 95);
    d[13] = '0';
    d[14] = d[15] = d[16] = (char)tochar(63);
    // 64 is tochar(32), so the reader finds bit 32 set beside the flags: a server in binary mode
    // sends 67, read back as 35 = 32 + 2 + 1.
    d[17] = (char)(64 | (server ? 1 : 0) | (binary ? 2 : 0) | (fnconv ? 4 : 0));
    d[18] = '\0';
    memcpy(initreply, d, sizeof d);
    if (debuglogon) {
        debug(F110, "rpar", d, 0);
        rpardump(d, 18);
    }
    return d;
}

// Fields are read by position, and one beyond the end of the string takes a default, so a null or
// empty string is valid input. Later steps depend on earlier ones: the repeat prefix needs the
// final ebqflg, and the buffer fit needs both packet length and window size.
int spar(const char *s)
{
    if (!s)
        s = "";
    int n = (int)strlen(s);
    auto at = [&](int i) { return (int)(unsigned char)s[i]; };

    int m = n < 1 ? 80 : unchar(at(0));
    if (m < 10)
        m = 80;   // no usable length: the protocol's own minimum
    // With longpktreq set, the peer can only lower the length: spsiz keeps its value unless m is
    // smaller than spsizuser.
    if (!longpktreq)
        spsiz = m;
    else if (m < spsizuser)
        spsiz = m;
    spmax = spsiz;

    int t = stimo_user || n < 2 ? rtimo : unchar(at(1));
    timint = chktimo(t, stimo_user);

    npad = n > 2 ? unchar(at(2)) : 0;
    if (npad < 0)
        npad = 0;
    // padbuf has room for PADBUFSIZ characters, so a larger request is cut down before the loop
    // fills it.
    if (npad > PADBUFSIZ)
        npad = PADBUFSIZ;
    padch = n >= 4 ? ctl(at(3)) : 0;
    for (int i = 0; i < npad; i++)
        padbuf[i] = (char)addpar(padch);

    seol = n >= 5 ? unchar(at(4)) : 13;
    if (seol <= 0 || seol > 31)
        seol = 13;

    ctlq = n >= 6 ? at(5) : '#';
    if (!isprefix(ctlq))
        ctlq = '#';

    int q = n >= 7 ? at(6) : 0;
    // 1: the peer will prefix if asked; 2: it named a prefix character; 0: no eighth-bit
    // prefixing.
    ebqstate = q == 'Y' ? 1 : isprefix(q) ? 2 : 0;
    switch (ebqstate) {
    case 1:
        ebqflg = parity && (sentqbin == 0 || sentqbin == '&');
        if (ebqflg)
            ebq = '&';
        break;
    case 2:
        // sq is 'Y' after tinit, so a peer that names '&' first gets its choice accepted.
        ebqflg = sq == ebq || sq == 'Y';
        if (ebqflg)
            ebq = q;
        break;
    default:
        ebqflg = 0;
        break;
    }
    if (lscapu == 2) {
        ebqflg = 0;
        ebq = 'N';
    }
    // a prefix that is also a quoting prefix could not be told apart
    if (ebqflg && (ebq == ctlq || ebq == myctlq))
        ebqflg = 0;

    int c = n >= 8 ? at(7) : 0;
    int b = c == 'B' ? 4 : c - '0';
    bctr = b >= 1 && b <= 4 ? b : 1;

    rptflg = 0;
    rptclash = 0;
    if (n > 8 && rptenable) {
        int r = at(8);
        // In an ACK the peer answers our offer, so it must repeat myrptq exactly. Otherwise it
        // speaks first, and any valid prefix is taken.
        if (lasttype == 'Y') {
            if (r == myrptq) {
                rptflg = 1;
                rptq = myrptq;
            }
        } else if (isprefix(r)) {
            rptflg = 1;
            rptq = r;
        }
        // If the peer offers '#' while ctlq is '#', repeat counts go off, and rptclash makes the
        // next rpar send a blank.
        if (rptflg && (rptq == ctlq || rptq == myctlq || (ebqflg && rptq == ebq))) {
            rptflg = 0;
            rptclash = 1;
        }
    }

    int o;
    if (n >= 10) {
        int caps = unchar(at(9));
        atcapu = (caps & 8) && atcapr;
        lpcapu = (caps & 2) && lpcapr;
        swcapu = (caps & 4) && swcapr;
        rscapu = (caps & 16) && rscapr;
        if (lscapu != 2)
            lscapu = (caps & 32) && lscapr && ebqflg;
        o = 9;
        // Skips capability bytes whose low bit says another follows. With a single byte, o ends at
        // 10, the window field, matching the layout rpar writes.
        while (o < n && (unchar(at(o)) & 1))
            o++;
        o++;
    } else {
        atcapu = lpcapu = swcapu = rscapu = 0;
        if (lscapu != 2)
            lscapu = 0;
        // The string has at most 9 characters here, so this puts the later fields past its end and
        // they are treated as absent.
        o = 11;
    }

    if (lpcapu && n > o + 2) {
        int l = unchar(at(o + 1)) * 95 + unchar(at(o + 2));
        int cap = longpktreq ? spsizuser : LONGPKT_MAX;
        spsiz = l < cap ? l : cap;
        if (spsiz < 10)
            spsiz = 80;
        spmax = spsiz;
    }

    timint = chktimo(timint, stimo_user);

    if (swcapr) {
        if (n > o) {
            int w = unchar(at(o));
            if (w > MAXWS)
                w = MAXWS;
            wslotn = w < wslotr ? w : wslotr;
            if (wslotn < 1)
                wslotn = 1;
            if (wslotn > 1) {
                swcapu = 1;
                // Raises a limit below the window size: with 20 slots and a limit of 10 it becomes
                // 21.
                if (retrylimit < wslotn)
                    retrylimit = wslotn + 1;
            }
        } else {
            wslotn = 1;
            swcapu = 0;
        }
    }

    // The slots share one send buffer, so a length that suited one slot may be too long for
    // several.
    if (wslotn > 1) {
        int fit = adjpkl(spsiz, wslotn, bigsbsiz);
        if (fit < spsiz) {
            spsiz = spmax = fit;
            if (debuglogon)
                debug(F101, "spar sending, redefine spsiz", "", spsiz);
        }
    }

    if (n > o + 7)
        whatru = unchar(at(o + 7));
    numerrs = 0;
    if (debuglogon)
        spardump(n);
    return 0;
}

void rcvsinit(const char *s)
{
    static const char *const collision[] = {"rename", "replace", "backup", "append",
                                            "discard", "ask", "update"};
    char *when = nullptr;
    tlog(F110, "Transaction begins", os2_timetext(&when), 0);
    tlog(F110, "Global file mode:", binary ? "binary" : "text", 0);
    tlog(F110, "Collision action:", fncact >= 0 && fncact <= 6 ? collision[fncact] : "", 0);
    tlog(F100, "", "", 0);
    filesfailed = 0;
    filecount = 0;
    spar(s);
    ack1(rpar());
}

int sipkt(int type)
{
    // A number that already has a slot keeps it, so a repeated call does not take a second one.
    if (sseqtbl[pktnum] < 0) {
        winlo = pktnum;
        getsbuf(pktnum);
    }
    ttflui();
    const char *s = rpar();
    return spack(type, pktnum, (int)strlen(s), s);
}

int tinit()
{
    // the padding set for sending frames our packets until the peer asks for its own
    for (int i = 0; i < npad && i < PADBUFSIZ; i++)
        padbuf[i] = (char)addpar(padch);
    sndxfn = rcvxfn = nullptr;
    // Both character sets index the tables, so they are range-checked first; otherwise the
    // translation pointers stay null.
    if (tcharset > XCS_TRANSPARENT && tcharset < NXFERCS && tcharset != XCS_EUC &&
        fcharset >= 0 && fcharset < NFILECS) {
        sndxfn = sndxlat[tcharset][fcharset];
        rcvxfn = rcvxlat[tcharset][fcharset];
    }
    if (debuglogon) {
        debug(F101, "tinit tcharset", "", tcharset);
        debug(F101, "tinit fcharset", "", fcharset);
    }
    pktretrans = 0;
    sndtyp = 0;
    xpktflag = 0;
    bctlen = 1;
    bctu = 1;
    parsensed = 0;
    ebqstate = -1;
    ebq = '&';
    ebqflg = 0;
    initreply[0] = '\0';
    sq = 'Y';
    memsrc = 0;
    memptr = nullptr;
    sentqbin = 0;
    // srvbinary overrides the mode for one transaction and is then used up.
    if (srvbinary >= 0) {
        binary = srvbinary;
        srvbinary = -1;
    }
    pktnum = 0;
    discardfile = czseen = cxseen = 0;
    filnam[0] = '\0';
    nakstate = 0;
    numerrs = 0;
    timint = server ? srvtimeout : chktimo(rtimo, stimo_user);
    spsiz = spsizuser;
    wslots = 1;
    wslotn = 1;
    winlo = 0;
    // The send buffer must exist before getsbuf can take slot 0 from it. A negative result goes
    // straight back to the caller.
    int r = mksbuf(1);
    if (r < 0)
        return r;
    r = getsbuf(0);
    if (debuglogon)
        debug(F101, "tinit getsbuf", "", r);
    if (r < 0)
        return r;
    r = mkrbuf(1);
    if (r < 0)
        return r;
    whatdoing = ACT_NONE;
    shiftstate = 0;
    dlepend = 0;
    whatru = 0;
    return 0;
}

void resetc()
{
    reptotal = 0;
    linein = lineout = 0;
    totchars = 0;
    pktretrans = pkttimeouts = pktsrcvd = pktssent = pktdamaged = 0;
    wslotsused = maxslotsused = 0;
    // a_sinitacked calls sfile before this, so a send keeps its fsize.
    if (whatdoing != ACT_SEND)
        fsize = -1;
}
