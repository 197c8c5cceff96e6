// Packet buffer pools and their slots. The pools are made once at start-up
// (and again by SET BUFFERS); a transaction only re-cuts them into slots.
#include "xfer/buffers.h"
#include "xfer/protostate.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "cmd/log.h"
#include "xfer/packet.h"
#include "xfer/pktlog.h"
#include "xfer/window.h"

// A slot's state is spread over three records that must change together: its use flag, the pool's
// free count, and the sequence table entry that points to it. After inibufs both counts are 0, so
// getsbuf and getrbuf return -1 until the pools have been cut by window.
pktslot s_pkt[MAXWS], r_pkt[MAXWS];
int sseqtbl[64], rseqtbl[64];
int sbufuse[MAXWS], rbufuse[MAXWS];
int sbufnum = 0, rbufnum = 0;
int ackmark[64];
int wslots = 1;
int wslotsused = 0, maxslotsused = 0;
char *bigbuf = nullptr, *sbufpool = nullptr, *rbufpool = nullptr;
int bigsbsiz = 0, bigrbsiz = 0;
int startsbsiz = 90500, startrbsiz = 90500;
char *srvbuf = nullptr;
int srvbufsiz = 0;
static char msgtext[MSGBUFSIZ];
char *msgbuf = msgtext;
char *encdata = nullptr;

extern int nakstate;

// Resets the packet fields but keeps bf_adr and bf_len, because the slot still owns its piece of
// the pool. The length test also skips table entries past the cut, whose buffer is null.
static void clearslot(pktslot *p)
{
    p->pk_adr = nullptr;
    p->pk_len = 0;
    p->pk_typ = ' ';
    p->pk_seq = -1;
    p->pk_flg = 0;
    p->pk_rtr = 0;
    if (p->bf_adr && p->bf_len > 0)
        p->bf_adr[0] = '\0';
}

int inibufs(int sbsiz, int rbsiz)
{
    if (sbsiz < 80 || rbsiz < 80)
        return -1;
    // The server buffer is made on the first call and then kept, so a later call with a larger
    // rbsiz leaves srvbufsiz as it was.
    if (!srvbuf) {
        srvbuf = (char *)malloc((size_t)rbsiz + 100);
        if (!srvbuf)
            return -1;
        srvbufsiz = rbsiz + 100;
        srvbuf[0] = '\0';
    }
    // The new pool is had before the old one goes: a pool that cannot be
    // replaced stays as it was. Only the first one may come out smaller.
    long size = (long)sbsiz + rbsiz + 40;
    char *pool;
    // With no pool yet, each failed attempt asks for two thirds of the size before, giving up
    // below 200 bytes. With a pool in use, the first failure returns before any table is touched.
    while (!(pool = (char *)malloc((size_t)size))) {
        size = size * 2 / 3;
        if (bigbuf || size < 200)
            return -1;
    }
    // The slots still point into the old pool, so they are emptied before it is freed.
    for (int i = 0; i < MAXWS; i++) {
        s_pkt[i] = pktslot{nullptr, 0, nullptr, 0, ' ', -1, 0, 0};
        r_pkt[i] = pktslot{nullptr, 0, nullptr, 0, ' ', -1, 0, 0};
        sbufuse[i] = rbufuse[i] = 0;
    }
    for (int i = 0; i < 64; i++)
        sseqtbl[i] = rseqtbl[i] = -1;
    sbufnum = rbufnum = 0;
    free(bigbuf);
    bigbuf = pool;
    encdata = nullptr;
    rdatap = nullptr;   // it pointed into the pool just freed
    // the send share is rounded to twentieths of what could be had
    long s = ((long)sbsiz * 20 / ((long)sbsiz + rbsiz)) * (size / 20);
    sbufpool = bigbuf;
    // With 90500 for both shares, size is 181040 and s is 10 * 9052 = 90520. Holding back five
    // bytes at the end of each share leaves 90515 on both sides.
    bigsbsiz = (int)(s - 5);
    rbufpool = bigbuf + s;
    bigrbsiz = (int)(size - s - 5);
    return 0;
}

int makebuf(int n, int size, char *buf, pktslot *table)
{
    if (n < 1 || n > MAXWS)
        return -1;
    if (size < 10 * n || !buf)
        return -2;
    // The division drops the remainder: 90515 bytes in 32 slots gives 2828 each and leaves 19
    // unused at the end.
    int slotsize = size / n;
    for (int i = 0; i < MAXWS; i++) {
        table[i].bf_adr = i < n ? buf + i * slotsize : nullptr;
        table[i].bf_len = i < n ? slotsize : 0;
        // This must follow the two assignments above, since it writes a NUL through the new
        // address.
        clearslot(&table[i]);
    }
    return slotsize;
}

// One pool cut into n free slots, its sequence table emptied.
static int cutpool(int n, int size, char *pool, pktslot *table, int *seqtbl, int *use, int *nfree)
{
    // makebuf checks its arguments before it writes, so a refused cut leaves the slots, the
    // sequence table and the counts as they were.
    int r = makebuf(n, size, pool, table);
    if (r < 0)
        return r;
    for (int i = 0; i < 64; i++)
        seqtbl[i] = -1;
    for (int i = 0; i < MAXWS; i++)
        use[i] = 0;
    wslotsused = 0;
    *nfree = n;
    return r;
}

int mksbuf(int n)
{
    int r = cutpool(n, bigsbsiz, sbufpool, s_pkt, sseqtbl, sbufuse, &sbufnum);
    if (r >= 0)
        for (int i = 0; i < 64; i++)
            ackmark[i] = 0;
    return r;
}

int mkrbuf(int n)
{
    return cutpool(n, bigrbsiz, rbufpool, r_pkt, rseqtbl, rbufuse, &rbufnum);
}

int window(int n)
{
    if (n < 1 || n > MAXWS)
        return -1;
    if (mksbuf(n) < 0 || mkrbuf(n) < 0)
        return -1;
    // takeslot searches up to wslots, so it changes only after both pools have been cut to n.
    wslots = n;
    dumpsbufs();
    dumprbufs();
    return 0;
}

// Slots are counted for the side that carries the data: getsbuf passes !nakstate and getrbuf
// passes nakstate. Freeing a slot does not come here, so wslotsused holds the figure from the
// latest counted take.
static void countused(int active, int nfree)
{
    if (!active)
        return;
    wslotsused = wslots - nfree;
    if (wslotsused > maxslotsused)
        maxslotsused = wslotsused;
}

// The first free slot below wslots, or a buffer error code.
static int takeslot(int *use, int *nfree)
{
    if (*nfree < 0)
        return -2;
    if (*nfree == 0)
        return -1;
    for (int i = 0; i < wslots && i < MAXWS; i++) {
        if (!use[i]) {
            use[i] = 1;
            (*nfree)--;
            return i;
        }
    }
    *nfree = 0;
    // The count promised a free slot but the flags show none. Zeroing it makes the next call
    // answer -1 instead of searching again.
    return -3;
}

int getsbuf(int n)
{
    if (n < 0 || n > 63)
        return -4;
    if (sseqtbl[n] >= 0)          // a packet is replaced, its slot is not leaked
        freesbuf(n);
    int i = takeslot(sbufuse, &sbufnum);
    if (i < 0)
        return i;
    clearslot(&s_pkt[i]);
    s_pkt[i].pk_seq = n;
    sseqtbl[n] = i;
    ackmark[n] = 0;
    // Seven bytes stay free ahead of the data for the packet header, the length of the long form
    // that epkttext skips in the display code.
    encdata = s_pkt[i].bf_adr + 7;
    countused(!nakstate, sbufnum);
    return n;
}

int getrbuf()
{
    int i = takeslot(rbufuse, &rbufnum);
    if (i < 0)
        return i;
    // The slot comes back with pk_seq -1 and no rseqtbl entry. Until the caller records the
    // sequence number, freerpkt cannot find it and it can be freed by index only.
    clearslot(&r_pkt[i]);
    countused(nakstate, rbufnum);
    return i;
}

int freesbuf(int n)
{
    if (n < 0 || n > 63)
        return -1;
    int i = sseqtbl[n];
    // The entry is dropped before the checks, so one that points to an unused slot is gone
    // afterwards even though the call returns -1.
    sseqtbl[n] = -1;
    if (i < 0 || i >= MAXWS || !sbufuse[i])
        return -1;
    sbufuse[i] = 0;
    sbufnum++;
    clearslot(&s_pkt[i]);
    return 0;
}

int freerbuf(int slot)
{
    if (slot < 0 || slot >= MAXWS || !rbufuse[slot])
        return -1;
    int seq = r_pkt[slot].pk_seq;
    // The entry is cleared only while it still names this slot. If the same sequence number has
    // since been given to another slot, that newer entry survives.
    if (seq >= 0 && seq < 64 && rseqtbl[seq] == slot)
        rseqtbl[seq] = -1;
    rbufuse[slot] = 0;
    rbufnum++;
    clearslot(&r_pkt[slot]);
    return 0;
}

int freerpkt(int n)
{
    if (n < 0 || n > 63 || rseqtbl[n] < 0)
        return -1;
    return freerbuf(rseqtbl[n]);
}

// One slot table as debug-log lines; the text of each buffer cut to 72.
static void dumptable(const char *title, const pktslot *t, const int *use, int nfree, int sendside)
{
    if (!debuglogon)
        return;
    char line[200];
    debug(F100, title, "", 0);
    debug(F100, "buffer inuse address length data type seq flag retries", "", 0);
    const char *pool = sendside ? sbufpool : rbufpool;
    for (int i = 0; i < wslots && i < MAXWS; i++) {
        const pktslot *p = &t[i];
        // Addresses are printed as offsets from the start of the pool, so slot 1 of a pool cut
        // into 2828-byte slots shows 2828.
        long addr = p->bf_adr && pool ? (long)(p->bf_adr - pool) : 0;
        int typ = p->pk_typ >= 32 && p->pk_typ < 127 ? p->pk_typ : ' ';
        snprintf(line, sizeof line, "%4d%6d%10ld%5d%6d%4c%5d%5d%6d",
                 i, use[i], addr, p->bf_len, p->pk_len, typ, p->pk_seq, p->pk_flg, p->pk_rtr);
        debug(F100, line, "", 0);
        // A send slot is shown from the start of its packet, a receive slot from the start of its
        // buffer, because pk_adr there points at the data field.
        const char *text = sendside ? p->pk_adr : p->bf_adr;
        if (!text)
            snprintf(line, sizeof line, "[(null pointer)]");
        else if (loginhead(p->pk_typ, text))   // its data carries a password
            snprintf(line, sizeof line, "[(login, not shown)]");
        else if (!*text)
            snprintf(line, sizeof line, "[(empty string)]");
        else if (strlen(text) > 72)
            snprintf(line, sizeof line, "[%.72s...]", text);
        else
            snprintf(line, sizeof line, "[%s]", text);
        debug(F100, line, "", 0);
    }
    snprintf(line, sizeof line, "free: %d, winlo: %d", nfree, winlo);
    debug(F100, line, "", 0);
}

void dumpsbufs()
{
    dumptable("SEND BUFFERS:", s_pkt, sbufuse, sbufnum, 1);
}

void dumprbufs()
{
    dumptable("RECEIVE BUFFERS:", r_pkt, rbufuse, rbufnum, 0);
}
