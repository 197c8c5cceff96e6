// The sliding window: which packet the state machine sees next, and every
// NAK, resend and ACK bookkeeping it does not see.
#include "xfer/window.h"
#include <cstring>
#include "cmd/cmdstack.h"
#include "cmd/log.h"
#include "cmd/settings.h"
#include "sys/console.h"
#include "sys/line.h"
#include "xfer/xfiles.h"
#include "xfer/buffers.h"
#include "xfer/display.h"
#include "xfer/encode.h"
#include "xfer/packet.h"
#include "xfer/params.h"
#include "xfer/pktlog.h"
#include "xfer/protostate.h"
#include "xfer/send.h"

int winlo = 0;
int pktnum = 0;
int numerrs = 0;
int lasttype = 0;

static inline int seqadd(int n, int k) { return (n + k) & 63; }

int chkwin(int n, int bottom, int slots)
{
    if (n < 0 || n > 63 || bottom < 0 || bottom > 63)
        return -2;
    int d = (n - bottom + 64) % 64;
    if (d < slots)
        return 0;
    if (d >= 64 - slots)
        return 1;
    return -1;
}

static void setmsg(const char *s)
{
    strncpy(msgbuf, s, MSGBUFSIZ - 1);
    msgbuf[MSGBUFSIZ - 1] = '\0';
}

int ackns(int n, const char *s)
{
    if (!s)
        s = "";
    int len = (int)strlen(s);
    freesbuf(n);
    getsbuf(n);
    spack('Y', n, len, s);
    if (n == winlo) {
        freerpkt(n);
        freesbuf(n);
        winlo = seqadd(winlo, 1);
    }
    return 0;
}

int ack1(const char *s) { return ackns(winlo, s); }
int acknum(int n) { return ackns(n, ""); }
int ackempty() { return ackns(winlo, ""); }

int nack(int n)
{
    if (n < 0 || n > 63)
        return 0;
    if (sseqtbl[n] < 0 && getsbuf(n) < 0)
        return 0;
    pktslot *p = &s_pkt[sseqtbl[n]];
    if (p->pk_rtr++ > retrylimit)
        return -1;
    spack('N', n, 0, "");
    return 0;
}

int resend(int n)
{
    int k = chkwin(n, winlo, wslots);
    int i = k == 0 ? sseqtbl[n] : -1;
    if (i < 0) {
        if (nakstate && k == 1) {
            if (n == 0 && pktssent < 63 && initreply[0]) {
                // the peer lost the ACK of its Send-Init: rebuild it, type 1 check
                int savu = bctu, savl = bctlen;
                bctu = bctlen = 1;
                spack('Y', 0, (int)strlen(initreply), initreply);
                bctu = savu;
                bctlen = savl;
                logpkt('#', 0, "<reconstructed>");
            } else {
                spack('Y', n, 0, "");
            }
            pktretrans++;
            screen(XD_PACKET, '%', pktnum, "(resend)");
        } else if (debuglogon) {
            debug(F101, "RESEND PKT NOT IN WINDOW", "", n);
        }
        return 0;
    }
    pktslot *p = &s_pkt[i];
    if (p->pk_rtr++ > retrylimit) {
        setmsg("Too many retries.");
        return -1;
    }
    if (p->pk_typ == ' ') {
        if (!nakstate)
            return 0;
        if (nack(n) < 0) {
            setmsg("Too many retries.");
            return -1;
        }
        return p->pk_rtr;
    }
    ttwrite(p->pk_adr, p->pk_len);
    logpkt('S', n, p->pk_adr);
    pktretrans++;
    screen(XD_PACKET, '%', pktnum, "(resend)");
    return p->pk_rtr;
}

int nxtpkt()
{
    int n = seqadd(pktnum, 1);
    if (getsbuf(n) < 0)
        return -1;
    pktnum = n;
    return n;
}

void errpkt(const char *msg)
{
    if (encdata) {
        encstr(msg);
        spack('E', pktnum, encsize, encdata);
    }
    clsfailed();
    if (whatdoing < 16)
        exitstatus |= whatdoing;
    success = 0;
}

void xsinit()
{
    freerpkt(0);
    resend(0);
}

void pktreset()
{
    pktnum = 0;
    winlo = 0;
}

int chktimo(int timo, int flag)
{
    if (flag)
        return timo;
    speed = ttgetspeed();
    if (netconn || speed < 1)
        return timo;
    long cps = speed / 10;
    if (cps == 0)
        return timo;
    long plen = spmax > urpsiz ? spmax : urpsiz;
    long tc = (long)timo * cps;
    if (tc - tc / 10 >= plen)
        return timo;
    long t = plen / cps;
    t += t / 10 >= 2 ? t / 10 : 2;
    return t > timo ? (int)t : timo;
}

void rcalcpsiz()
{
    if (pktssent <= 2)
        return;
    spsiz = numerrs > 0 ? spsiz / 2 : (spsiz / 4) * 5;
    if (spsiz > spmax)
        spsiz = spmax;
    if (spsiz < 20)
        spsiz = 20;
    numerrs = 0;
}

// Every way out of input but the few that end the transfer on the spot.
static int leave(int c)
{
    if (wslots == 1)
        ttflui();
    if (!nakstate)
        rcalcpsiz();
    lasttype = c;
    return c;
}

static int failwith(const char *peer, const char *local)
{
    errpkt(peer);
    setmsg(local);
    return 'E';
}

// A packet of the current window that is missing and was never NAKed.
static int nevernaked(int n)
{
    if (rseqtbl[n] >= 0)
        return 0;
    int i = sseqtbl[n];
    return i < 0 || s_pkt[i].pk_rtr == 0;
}

// The window offset one past the highest packet received, 0 when none has.
static int topreceived()
{
    int top = 0;
    for (int k = 0; k < wslots; k++)
        if (rseqtbl[seqadd(winlo, k)] >= 0)
            top = k + 1;
    return top;
}

// The next packet that is not our own echo.
static int readpast()
{
    int type;
    do
        type = rpack();
    while (type == 'e');
    return type;
}

static int recvside()
{
    if (wslots > 1) {
        int i = rseqtbl[winlo];
        if (i >= 0 && r_pkt[i].pk_seq == winlo && r_pkt[i].pk_typ != ' ') {
            rsn = winlo;
            rdatap = r_pkt[i].pk_adr;
            rdatalen = r_pkt[i].pk_len;
            return leave(r_pkt[i].pk_typ);
        }
    }
    for (;;) {
        int type = readpast();
        if (type == -1)
            return leave(failwith("Receive window full.", "Receive window full."));
        if (chkxferkey() < 0)
            return leave(failwith("User cancelled.", "User cancelled."));
        if (type == 'E')
            return leave('E');
        if (type == 'Q') {
            pktdamaged++;
            numerrs++;
            int n = -1, k;
            for (k = 0; k < wslots; k++) {
                if (nevernaked(seqadd(winlo, k))) {
                    n = seqadd(winlo, k);
                    break;
                }
            }
            // Name nothing past one beyond the highest packet here: the sender
            // cannot have sent more, and with a wide window a NAK past its
            // window reads to it as one for the window before (fatal). The
            // next packet that arrives, or the time-out, names what is missing.
            if (n >= 0 && k > topreceived())
                continue;
            if (nack(n >= 0 ? n : winlo) < 0)
                return leave(failwith("Too many retries.", "Timed out."));
            continue;
        }
        if (type == 'T') {
            pkttimeouts++;
            if (nack(winlo) < 0)
                return leave(failwith("Too many retries.", "Sent too many NAKs."));
            continue;
        }
        if (rsn == winlo)
            return leave(type);
        if (rseqtbl[rsn] < 0)
            return leave(failwith("Sliding windows protocol error.", "Sliding windows protocol error."));
        int k = chkwin(rsn, winlo, wslots);
        if (k == 1) {
            // our ACK of a packet before the window was lost: say it again
            resend(rsn);
            freerpkt(rsn);
            continue;
        }
        if (k < 0)
            freerpkt(rsn);
        if (rbufnum > 0) {
            for (int n = winlo, s = 0; n != rsn && s < wslots; n = seqadd(n, 1), s++) {
                if (nevernaked(n)) {
                    nack(n);
                    break;
                }
            }
        } else if (nack(winlo) < 0) {
            return leave(failwith("Too many retries.", "Timed out."));
        }
    }
}

// An ACK for rsn inside the window; 'Y' when it moves the bottom, 0 when it
// is only remembered or changes nothing (repeated, or for a packet not sent).
static int acked()
{
    int i = sseqtbl[rsn];
    freerpkt(rsn);
    if (i < 0 || s_pkt[i].pk_typ == ' ')
        return 0;
    s_pkt[i].pk_flg++;
    ackmark[rsn] = 1;
    freesbuf(rsn);
    if (rsn != winlo)
        return 0;
    ackmark[winlo] = 0;
    winlo = seqadd(winlo, 1);
    return 'Y';
}

static int sendside()
{
    if (wslots > 1 && ackmark[winlo]) {
        ackmark[winlo] = 0;
        winlo = seqadd(winlo, 1);
        rdatap = (char *)"";      // its data went with its slot
        rdatalen = 0;
        return leave('Y');
    }
    for (;;) {
        int type = readpast();
        if (type == -1)
            return leave(failwith("Receive window full", "Can't allocate receive buffer"));
        if (chkxferkey() < 0)
            return failwith("User cancelled.", "User cancelled.");
        if (type == 'E')
            return leave('E');
        if (type == 'Q' || type == 'T') {
            if (type == 'Q')
                pktdamaged++;
            else
                pkttimeouts++;
            numerrs++;
            if (resend(winlo) < 0) {
                errpkt(msgbuf);
                return type == 'T' ? 'E' : leave('E');
            }
            continue;
        }
        int k = chkwin(rsn, winlo, wslots);
        if (type == 'Y') {
            if (k == 0) {
                if (acked())
                    return leave('Y');
                continue;
            }
            freerpkt(rsn);
            if (k == 1 && wslots == 1) {
                // an ACK of the packet before: ours was lost
                numerrs++;
                if (resend(winlo) < 0) {
                    errpkt(msgbuf);
                    return leave('E');
                }
            }
            continue;
        }
        if (type == 'N') {
            numerrs++;
            freerpkt(rsn);
            if (k == 0) {
                int i = sseqtbl[rsn];
                int n = i >= 0 && s_pkt[i].pk_typ != ' ' ? rsn : winlo;
                if (resend(n) < 0) {
                    errpkt(msgbuf);
                    return leave('E');
                }
                continue;
            }
            if (rsn == seqadd(pktnum, 1)) {
                // a NAK for the next packet: the current one arrived
                if (wslots < 2) {
                    int prev = seqadd(rsn, 63);
                    if (prev == 0 && (sndtyp == 'S' || sndtyp == 'I')) {
                        // its parameters must come back in a real ACK
                        if (resend(0) < 0) {
                            errpkt(msgbuf);
                            return leave('E');
                        }
                        continue;
                    }
                    if (chkwin(prev, winlo, wslots) == 0) {
                        rsn = prev;
                        rdatap = (char *)"";
                        rdatalen = 0;
                        if (acked())
                            return leave('Y');
                    }
                    continue;
                }
                if (resend(winlo) < 0) {
                    errpkt(msgbuf);
                    return leave('E');
                }
                continue;
            }
            if (k == 1)
                return leave(failwith("NAK out of window", "NAK out of window."));
            continue;
        }
        if (rsn == winlo)
            return leave(type);
        freerpkt(rsn);
    }
}

int input()
{
    if (sstate) {
        int c = (unsigned char)sstate;
        sstate = 0;
        numerrs = 0;
        return c;
    }
    return nakstate ? recvside() : sendside();
}
