// The NetBIOS adapter over local packet sockets.
//
// Records on a session's socket: NBREC_CALL (caller's name, called name)
// from the calling side, answered by NBREC_ACCEPT or NBREC_REJECT; then
// NBREC_DATA (one message) either way, and NBREC_HANGUP before a side
// closes. A socket that ends without NBREC_HANGUP ends its session
// abnormally. Every socket call is non-blocking: the adapter's thread
// sleeps only in its poll, so commands are carried out while others wait.
#include "platform/nbadapter.h"

#include "platform/localsock.h"
#include "platform/thread.h"
#include "platform/wakeup.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <pthread.h>
#include <vector>

// Turns submitted control blocks into sessions between named programs. An accepted block becomes a
// request in reqs and is carried as far as it can go on the submitter's thread; the adapter's
// thread then retries what has to wait, until complete() marks it done. That thread alternates
// between pollset, which gathers the descriptors to wait on, and serve, which takes callers,
// matches them to LISTENs and retries the rest. The tables, lists and message buffer are shared
// under nblock, which the thread lets go while it polls. An adapter needs a RESET before its other
// commands, and a name must be added before it can call or listen.
enum { NBREC_CALL = 'C', NBREC_ACCEPT = 'A', NBREC_REJECT = 'R', NBREC_DATA = 'D', NBREC_HANGUP = 'H' };

#define NBMSGMAX 65535       // the longest message a block's length can give
#define NBCALLWAIT 10000     // ms a CALL waits for the called side's answer
#define NBPATHLEN 108

struct nbname {
    int inuse;
    int num;
    char name[NBNAMESIZ];
    int lfd;                 // callers of the name arrive here
    // Held as long as the name is: this lock, not the socket, decides which program has it.
    int lockfd;
    // ".lock" adds 5 characters to a path of at most 107, so 8 spare bytes are enough.
    char path[NBPATHLEN], lockpath[NBPATHLEN + 8];
};

struct nbsess {
    int inuse;
    int lsn;
    int fd;
    // A session that ended keeps its slot and state until HANG UP or RESET, so later commands can
    // still learn how it ended.
    int state;               // NBSS_ESTABLISHED, NBSS_HUNGUP, NBSS_ABORTED
    char lname[NBNAMESIZ], rname[NBNAMESIZ];
    std::vector<unsigned char> left;   // the part of a message a RECEIVE had no room for
    // Offset of the first byte not yet delivered; data waits while leftp < left.size().
    size_t leftp;
};

struct nbadapter {
    int reset;
    int maxsess, maxcmds, maxnames;
    // Last numbers given. A RESET leaves them alone, so numbering carries on instead of starting
    // over.
    int nextnum, nextlsn;
    nbname names[NBA_MAXNAMES];
    nbsess sess[NBA_MAXSESS];
};

// A command that waits for the other side.
struct nbreq {
    // The submitter's own block, not a copy: it is read again on every try and written at
    // completion, so it must stay in place until then.
    NCB *ncb;
    int adapter;
    int post;
    int wait;                // the submitter waits for it
    int done;
    int fd;                  // CALL: the connection, until it is a session
    long due;                // CALL: ms on the adapter clock by which the answer must come
};

// A caller taken on a name's socket whose call record has not come yet.
struct nbincoming {
    int fd;
    int adapter;
    int namenum;
};

static nbadapter adapters[NBADAPTERS];
// In order of submission, which decides the LISTEN that gets a caller when several match.
static std::vector<nbreq *> reqs;
static std::vector<nbincoming> incoming;
// Guards all the state here, msgbuf included; the helpers below expect it to be held.
static pthread_mutex_t nblock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t nbdone = PTHREAD_COND_INITIALIZER;
static int nbwake[2] = {-1, -1};
static int nbthread;         // the adapter's thread runs
// One record, sent or received: the kind byte, then up to NBMSGMAX bytes of data. Each send or
// receive overwrites it, so whatever is needed later must be copied out first.
static unsigned char msgbuf[NBMSGMAX + 1];

void nba_maxima(int *sess, int *cmds, int *names)
{
    *sess = NBA_MAXSESS;
    *cmds = NBA_MAXCMDS;
    *names = NBA_MAXNAMES;
}

static long nowms()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

// Stores the result in the block before telling anyone, so whoever is told finds the final
// retcode. The request is only marked done and stays in reqs, which lets callers complete requests
// while walking the list; sweep or the submitter removes it.
static void complete(nbreq *r, uint8_t rc)
{
    NCB *n = r->ncb;
    n->ncb_cmd_cplt = rc;
    ncb_setrc(n, rc);
    r->done = 1;
    if (r->wait) {
        pthread_cond_broadcast(&nbdone);
        return;
    }
    if (r->post == NBPOST_ROUTINE && n->ncb_post.routine)
        n->ncb_post.routine(n);
    else if (r->post == NBPOST_SEM && n->ncb_post.sem)
        event_post(n->ncb_post.sem);
}

// Commands counted against maxcmds: the no-wait ones not yet completed. Wait commands do not
// count.
static int pending(int a)
{
    int n = 0;
    for (nbreq *r : reqs)
        n += r->adapter == a && !r->wait && !r->done;
    return n;
}

// All 16 bytes are compared, padding too: a name filled up with blanks differs from the same name
// filled up with zeros.
static nbname *findname(nbadapter *ad, const char *name)
{
    for (nbname &m : ad->names)
        if (m.inuse && std::memcmp(m.name, name, NBNAMESIZ) == 0)
            return &m;
    return nullptr;
}

static nbsess *findsess(nbadapter *ad, int lsn)
{
    for (nbsess &s : ad->sess)
        if (s.inuse && s.lsn == lsn)
            return &s;
    return nullptr;
}

static int sesscount(nbadapter *ad)
{
    int n = 0;
    for (nbsess &s : ad->sess)
        n += s.inuse;
    return n;
}

// On success the session owns fd and freesess will close it; on null the caller still has to.
// Sessions that ended but were not hung up here count towards the limit.
static nbsess *newsess(nbadapter *ad, int fd, const char *lname, const char *rname)
{
    if (sesscount(ad) >= ad->maxsess)
        return nullptr;
    for (nbsess &s : ad->sess)
        if (!s.inuse) {
            s.inuse = 1;
            s.fd = fd;
            s.state = NBSS_ESTABLISHED;
            std::memcpy(s.lname, lname, NBNAMESIZ);
            std::memcpy(s.rname, rname, NBNAMESIZ);
            s.left.clear();
            s.leftp = 0;
            // Session numbers go round 1..254, skipping those in use.
            do
                s.lsn = ad->nextlsn = ad->nextlsn % 254 + 1;
            // The new slot is already in use with the number being tried and counts itself, so
            // only a count above 1 means a clash. With 64 slots and 254 numbers a free one is
            // always found; after 254 comes 254 % 254 + 1 = 1.
            while (std::count_if(ad->sess, ad->sess + NBA_MAXSESS,
                                 [&](const nbsess &o) { return o.inuse && o.lsn == s.lsn; }) > 1);
            return &s;
        }
    return nullptr;
}

// A message goes out as a single record of n + 1 bytes. Callers take 0 as no room at the moment
// and a negative result as a broken connection.
static int sendrec(int fd, int kind, const void *data, size_t n)
{
    msgbuf[0] = (unsigned char)kind;
    if (n)
        std::memcpy(msgbuf + 1, data, n);
    return (int)lsk_send(fd, msgbuf, n + 1);
}

// Ends the commands still waiting on a session that is over.
static void endsess(int a, nbsess *s, uint8_t rc)
{
    for (nbreq *r : reqs) {
        int cmd = r->ncb->ncb_command & 0x7F;
        if (!r->done && r->adapter == a && (cmd == NB_SEND || cmd == NB_RECEIVE) && r->ncb->ncb_lsn == s->lsn)
            complete(r, rc);
    }
}

static void freesess(nbsess *s)
{
    if (s->fd >= 0)
        lsk_close(s->fd);
    s->fd = -1;
    s->inuse = 0;
    s->left.clear();
}

// The socket's path is removed while the lock is still held. Unlocking first would let another
// program take the name and then lose its new socket to this unlink.
static void dropname(nbname *m)
{
    if (m->lfd >= 0)
        lsk_close(m->lfd);
    lsk_unlink(m->path);
    lsk_unlock(m->lockfd, m->lockpath);
    m->inuse = 0;
}

// Waiting commands are completed first, with NRC_CMDCAN, so they do not see their sessions vanish.
// Peers of live sessions get a hang-up record and so see a normal close. With reset at 0 the
// thread passes over the adapter and commands other than RESET are refused.
static void release(int a)
{
    nbadapter *ad = &adapters[a];
    for (nbreq *r : reqs)
        if (!r->done && r->adapter == a)
            complete(r, NRC_CMDCAN);
    for (nbsess &s : ad->sess)
        if (s.inuse) {
            if (s.state == NBSS_ESTABLISHED)
                sendrec(s.fd, NBREC_HANGUP, nullptr, 0);
            freesess(&s);
        }
    for (nbname &m : ad->names)
        if (m.inuse)
            dropname(&m);
    // Erasing moves the next entry to i, so i advances only past entries that stay.
    for (size_t i = 0; i < incoming.size();)
        if (incoming[i].adapter == a) {
            lsk_close(incoming[i].fd);
            incoming.erase(incoming.begin() + (long)i);
        } else {
            i++;
        }
    ad->reset = 0;
}

static void adapterthread(void *);

// Starts the adapter's thread on first need; the caller holds nblock. The waker comes first
// because the thread polls it from its first round. After a failure nbthread is still 0, so the
// next call tries again.
static int startthread()
{
    if (nbthread)
        return 0;
    if (platform_waker_open(nbwake) < 0)
        return -1;
    thread_id id;
    if (thread_start(&id, adapterthread, nullptr, 0) < 0) {
        platform_waker_close(nbwake);
        return -1;
    }
    nbthread = 1;
    return 0;
}

static uint8_t doreset(int a, NCB *n)
{
    nbadapter *ad = &adapters[a];
    release(a);
    if (n->ncb_lsn == 255)
        return NRC_GOODRET;
    // Read as unsigned bytes: where char is signed, a request for 255 commands would otherwise
    // come out as -1.
    int want[3] = {(uint8_t)n->ncb_callname[0], (uint8_t)n->ncb_callname[1], (uint8_t)n->ncb_callname[2]};
    static const int dflt[3] = {6, 12, 16}, most[3] = {NBA_MAXSESS, NBA_MAXCMDS, NBA_MAXNAMES};
    int got[3];
    for (int i = 0; i < 3; i++) {
        // Zero asks for the default and too much is cut to the maximum: 100 sessions, 0 commands
        // and 20 names are granted as 64, 12 and 20.
        got[i] = want[i] ? want[i] : dflt[i];
        if (got[i] > most[i])
            got[i] = most[i];
        n->ncb_name[i] = (char)got[i];
    }
    ad->maxsess = got[0];
    ad->maxcmds = got[1];
    ad->maxnames = got[2];
    ad->reset = 1;
    return NRC_GOODRET;
}

// Writes two digits per byte, 'A' becoming "41", so any name makes a valid file name. out needs 33
// bytes: 32 digits and the final zero.
static void hexname(const char *name, char *out)
{
    for (int i = 0; i < NBNAMESIZ; i++)
        std::snprintf(out + 2 * i, 3, "%02x", (unsigned char)name[i]);
}

static uint8_t addname(int a, NCB *n)
{
    nbadapter *ad = &adapters[a];
    if (findname(ad, n->ncb_name))
        return NRC_DUPNAME;
    int count = 0;
    nbname *m = nullptr;
    for (nbname &e : ad->names) {
        count += e.inuse;
        if (!e.inuse && !m)
            m = &e;
    }
    if (!m || count >= ad->maxnames)
        return NRC_NAMTFUL;
    char dir[16], file[2 * NBNAMESIZ + 1];
    std::snprintf(dir, sizeof dir, LBADIR, a);
    hexname(n->ncb_name, file);
    // The thread is needed from here on, as callers may arrive before any command has had to wait.
    if (lsk_privdir(dir) < 0 || lsk_path(dir, file, m->path, sizeof m->path) < 0 || startthread() < 0)
        return NRC_SYSTEM;
    std::snprintf(m->lockpath, sizeof m->lockpath, "%s.lock", m->path);
    // Taking the lock before listening keeps two programs from both setting up the same socket; a
    // lock held elsewhere is reported as NRC_INUSE.
    m->lockfd = lsk_lock(m->lockpath);
    if (m->lockfd < 0)
        return errno == EWOULDBLOCK ? NRC_INUSE : NRC_SYSTEM;
    m->lfd = lsk_listen(m->path, LSK_SEQPACKET);
    if (m->lfd < 0) {
        lsk_unlock(m->lockfd, m->lockpath);
        return NRC_SYSTEM;
    }
    // Set only once lock and socket are both there, so every failure above leaves the slot free.
    m->inuse = 1;
    std::memcpy(m->name, n->ncb_name, NBNAMESIZ);
    m->num = ad->nextnum = ad->nextnum % 254 + 1;
    n->ncb_num = (uint8_t)m->num;
    return NRC_GOODRET;
}

static uint8_t deletename(int a, NCB *n)
{
    nbname *m = findname(&adapters[a], n->ncb_name);
    if (!m)
        return NRC_NOWILD;
    dropname(m);
    return NRC_GOODRET;
}

static uint8_t hangup(int a, NCB *n)
{
    nbsess *s = findsess(&adapters[a], n->ncb_lsn);
    if (!s)
        return NRC_SNUMOUT;
    if (s->state == NBSS_ESTABLISHED)
        sendrec(s->fd, NBREC_HANGUP, nullptr, 0);
    // Completed before the slot is freed, so they end with NRC_SCLOSED and not with NRC_SNUMOUT on
    // a later try.
    endsess(a, s, NRC_SCLOSED);
    freesess(s);
    return NRC_GOODRET;
}

static uint8_t sessstatus(int a, NCB *n)
{
    nbadapter *ad = &adapters[a];
    nbname *m = findname(ad, n->ncb_name);
    if (!m)
        return NRC_NOWILD;
    if (!n->ncb_buffer || n->ncb_length < NBSTATUSHDR)
        return NRC_BUFLEN;
    unsigned char *b = n->ncb_buffer;
    // Sessions that do not fit are counted but not written. An 80-byte buffer has room for (80 -
    // 4) / 36 = 2 entries; with 3 sessions the count says 3, the length becomes 76 and the result
    // is NRC_INCOMP.
    int room = (n->ncb_length - NBSTATUSHDR) / NBSTATUSENT, count = 0, put = 0;
    for (nbsess &s : ad->sess) {
        if (!s.inuse || std::memcmp(s.lname, m->name, NBNAMESIZ) != 0)
            continue;
        count++;
        if (put >= room)
            continue;
        unsigned char *e = b + NBSTATUSHDR + put++ * NBSTATUSENT;
        int rcvs = 0, sends = 0;
        for (nbreq *r : reqs)
            if (!r->done && r->adapter == a && r->ncb->ncb_lsn == s.lsn) {
                rcvs += (r->ncb->ncb_command & 0x7F) == NB_RECEIVE;
                sends += (r->ncb->ncb_command & 0x7F) == NB_SEND;
            }
        e[0] = (unsigned char)s.lsn;
        e[1] = (unsigned char)s.state;
        std::memcpy(e + 2, s.lname, NBNAMESIZ);
        std::memcpy(e + 18, s.rname, NBNAMESIZ);
        e[34] = (unsigned char)rcvs;
        e[35] = (unsigned char)sends;
    }
    b[0] = (unsigned char)m->num;
    b[1] = (unsigned char)count;
    b[2] = b[3] = 0;
    n->ncb_length = (uint16_t)(NBSTATUSHDR + put * NBSTATUSENT);
    return put < count ? NRC_INCOMP : NRC_GOODRET;
}

// ncb_buffer holds the address of the block to cancel. It is only compared with the listed ones,
// so a block that has already completed gives NRC_CANOCCR.
static uint8_t cancel(NCB *n)
{
    NCB *target = (NCB *)(void *)n->ncb_buffer;
    for (nbreq *r : reqs)
        if (!r->done && r->ncb == target) {
            // Only a CALL still waiting for its answer has a connection of its own; a session's
            // socket is left alone.
            if (r->fd >= 0) {
                lsk_close(r->fd);
                r->fd = -1;
            }
            complete(r, NRC_CMDCAN);
            return NRC_GOODRET;
        }
    return NRC_CANOCCR;
}

// The session of a SEND or RECEIVE; none: the command completes.
static nbsess *sessof(nbreq *r)
{
    nbsess *s = findsess(&adapters[r->adapter], r->ncb->ncb_lsn);
    if (!s)
        complete(r, NRC_SNUMOUT);
    return s;
}

// A session that is over completes the command with the way it ended: 1.
static int ended(nbreq *r, nbsess *s)
{
    if (s->state == NBSS_ESTABLISHED)
        return 0;
    complete(r, s->state == NBSS_HUNGUP ? NRC_SCLOSED : NRC_SABORT);
    return 1;
}

// Hands a session's waiting data to a RECEIVE: 1 when it completed.
static int tryreceive(nbreq *r)
{
    NCB *n = r->ncb;
    nbsess *s = sessof(r);
    if (!s)
        return 1;
    // What is left of an earlier message goes out first, even when the session has ended since;
    // only then is the state looked at or the socket read.
    if (s->leftp >= s->left.size()) {
        if (ended(r, s))
            return 1;
        long got = lsk_recv(s->fd, msgbuf, sizeof msgbuf);
        if (got < 0 && errno == EAGAIN)
            return 0;
        // A hang-up record means a normal close; an end or error without one means an abort.
        // endsess completes this request too, since it is in reqs with the same session number.
        if (got <= 0 || msgbuf[0] == NBREC_HANGUP) {
            s->state = got > 0 ? NBSS_HUNGUP : NBSS_ABORTED;
            endsess(r->adapter, s, got > 0 ? NRC_SCLOSED : NRC_SABORT);
            return 1;
        }
        if (msgbuf[0] != NBREC_DATA)
            return 0;
        s->left.assign(msgbuf + 1, msgbuf + got);
        s->leftp = 0;
    }
    // A missing buffer counts as no room. With 100 bytes waiting and room for 60, this RECEIVE
    // gets 60 and NRC_INCOMP, the next one 40 and NRC_GOODRET. An empty message completes with
    // length 0.
    size_t n_ = s->left.size() - s->leftp, room = n->ncb_buffer ? n->ncb_length : 0;
    size_t take = n_ < room ? n_ : room;
    if (take)
        std::memcpy(n->ncb_buffer, s->left.data() + s->leftp, take);
    s->leftp += take;
    n->ncb_length = (uint16_t)take;
    complete(r, s->leftp < s->left.size() ? NRC_INCOMP : NRC_GOODRET);
    return 1;
}

// Returns 0 when the socket has no room: the request stays listed and pollset waits for POLLOUT. A
// zero length needs no buffer and sends an empty message.
static int trysend(nbreq *r)
{
    NCB *n = r->ncb;
    nbsess *s = sessof(r);
    if (!s || ended(r, s))
        return 1;
    if (n->ncb_length && !n->ncb_buffer) {
        complete(r, NRC_BUFLEN);
        return 1;
    }
    int w = sendrec(s->fd, NBREC_DATA, n->ncb_buffer, n->ncb_length);
    if (w == 0)
        return 0;
    if (w < 0) {
        s->state = NBSS_ABORTED;
        endsess(r->adapter, s, NRC_SABORT);
        return 1;
    }
    complete(r, NRC_GOODRET);
    return 1;
}

// Sends the call record and leaves the answer to trycall. Each failure completes the request, so a
// CALL still undone always has a connection. The path is built as addname builds it, so a call
// reaches only names on the same adapter number.
static void startcall(nbreq *r)
{
    NCB *n = r->ncb;
    nbadapter *ad = &adapters[r->adapter];
    if (!findname(ad, n->ncb_name)) {
        complete(r, NRC_NOWILD);
        return;
    }
    if (sesscount(ad) >= ad->maxsess) {
        complete(r, NRC_LOCTFUL);
        return;
    }
    char dir[16], file[2 * NBNAMESIZ + 1], path[NBPATHLEN];
    std::snprintf(dir, sizeof dir, LBADIR, r->adapter);
    hexname(n->ncb_callname, file);
    if (lsk_path(dir, file, path, sizeof path) < 0 || (r->fd = lsk_connect(path, LSK_SEQPACKET)) < 0) {
        r->fd = -1;
        complete(r, NRC_NOCALL);
        return;
    }
    unsigned char rec[2 * NBNAMESIZ];
    std::memcpy(rec, n->ncb_name, NBNAMESIZ);
    std::memcpy(rec + NBNAMESIZ, n->ncb_callname, NBNAMESIZ);
    if (sendrec(r->fd, NBREC_CALL, rec, sizeof rec) <= 0) {
        lsk_close(r->fd);
        r->fd = -1;
        complete(r, NRC_NOCALL);
        return;
    }
    r->due = nowms() + NBCALLWAIT;
}

// A CALL whose call record went out: 1 when the answer came (or never will).
static int trycall(nbreq *r)
{
    long got = lsk_recv(r->fd, msgbuf, sizeof msgbuf);
    if (got < 0 && errno == EAGAIN) {
        // Out of time is treated like a connection that ended: got = 0 leads to NRC_NOCALL below.
        if (nowms() < r->due)
            return 0;
        got = 0;
    }
    uint8_t rc = got > 0 && msgbuf[0] == NBREC_REJECT ? NRC_REMTFUL : NRC_NOCALL;
    if (got > 0 && msgbuf[0] == NBREC_ACCEPT) {
        nbsess *s = newsess(&adapters[r->adapter], r->fd, r->ncb->ncb_name, r->ncb->ncb_callname);
        if (s) {
            // The session owns the socket now; clearing it here keeps the request from closing it
            // as well.
            r->fd = -1;
            r->ncb->ncb_lsn = (uint8_t)s->lsn;
            complete(r, NRC_GOODRET);
            return 1;
        }
        // The table can fill up while the call waits, after startcall's check. The other side has
        // its session by now, so it is told of a proper hang-up.
        sendrec(r->fd, NBREC_HANGUP, nullptr, 0);
        rc = NRC_LOCTFUL;
    }
    lsk_close(r->fd);
    r->fd = -1;
    complete(r, rc);
    return 1;
}

// A caller's call record: a LISTEN of the called name that takes this caller
// gets the session, else the caller is turned away. 1 when it was dealt with.
static int answer(nbincoming &in)
{
    long got = lsk_recv(in.fd, msgbuf, sizeof msgbuf);
    if (got < 0 && errno == EAGAIN)
        return 0;
    // Anything but one kind byte and two 16-byte names is dropped unanswered; its sender sees the
    // connection end.
    if (got != 1 + 2 * NBNAMESIZ || msgbuf[0] != NBREC_CALL) {
        lsk_close(in.fd);
        return 1;
    }
    char caller[NBNAMESIZ], called[NBNAMESIZ];
    // Copied out because the answer sent below reuses msgbuf.
    std::memcpy(caller, msgbuf + 1, NBNAMESIZ);
    std::memcpy(called, msgbuf + 1 + NBNAMESIZ, NBNAMESIZ);
    nbadapter *ad = &adapters[in.adapter];
    for (nbreq *r : reqs) {
        NCB *n = r->ncb;
        if (r->done || r->adapter != in.adapter || (n->ncb_command & 0x7F) != NB_LISTEN ||
            std::memcmp(n->ncb_name, called, NBNAMESIZ) != 0)
            continue;
        // A call name beginning with '*' takes any caller; otherwise all 16 bytes must match.
        if (n->ncb_callname[0] != '*' && std::memcmp(n->ncb_callname, caller, NBNAMESIZ) != 0)
            continue;
        nbsess *s = newsess(ad, in.fd, called, caller);
        if (!s) {
            complete(r, NRC_LOCTFUL);
            break;
        }
        if (sendrec(in.fd, NBREC_ACCEPT, nullptr, 0) <= 0) {
            // Takes the socket back from the session, so that it is closed once, at the end. The
            // LISTEN is not completed and can take another caller.
            s->fd = -1;
            freesess(s);
            break;
        }
        n->ncb_lsn = (uint8_t)s->lsn;
        // Tells a LISTEN for anyone who actually called.
        std::memcpy(n->ncb_callname, caller, NBNAMESIZ);
        complete(r, NRC_GOODRET);
        return 1;
    }
    sendrec(in.fd, NBREC_REJECT, nullptr, 0);
    lsk_close(in.fd);
    return 1;
}

static int progress(nbreq *r)
{
    switch (r->ncb->ncb_command & 0x7F) {
    case NB_CALL: return trycall(r);
    case NB_SEND: return trysend(r);
    case NB_RECEIVE: return tryreceive(r);
    default: return 0;     // a LISTEN completes when its caller comes
    }
}

// Takes the commands that have completed off the list; a wait command is
// left for its submitter to take.
static void sweep()
{
    for (size_t i = 0; i < reqs.size();) {
        nbreq *r = reqs[i];
        if (r->done && !r->wait) {
            reqs.erase(reqs.begin() + (long)i);
            delete r;
        } else {
            i++;
        }
    }
}

// One pass of the thread with nblock held. Callers are accepted and answered before requests are
// retried, and done requests leave the list only at the end, so the loops before it can walk reqs
// by index.
static void serve()
{
    for (int a = 0; a < NBADAPTERS; a++) {
        nbadapter *ad = &adapters[a];
        if (!ad->reset)
            continue;
        for (nbname &m : ad->names) {
            int fd;
            while (m.inuse && (fd = lsk_accept(m.lfd)) >= 0)
                incoming.push_back({fd, a, m.num});
        }
    }
    for (size_t i = 0; i < incoming.size();)
        if (answer(incoming[i]))
            incoming.erase(incoming.begin() + (long)i);
        else
            i++;
    for (size_t i = 0; i < reqs.size(); i++)
        if (!reqs[i]->done)
            progress(reqs[i]);
    sweep();
}

// What the adapter's thread waits for: new commands, callers, answers, data
// and room to send. The poll ends at the nearest CALL's time limit.
static int pollset(std::vector<pollfd> &fds)
{
    fds.clear();
    fds.push_back({nbwake[0], POLLIN, 0});
    long due = -1, now = nowms();
    for (nbadapter &ad : adapters)
        if (ad.reset)
            for (nbname &m : ad.names)
                if (m.inuse)
                    fds.push_back({m.lfd, POLLIN, 0});
    for (nbincoming &in : incoming)
        fds.push_back({in.fd, POLLIN, 0});
    for (nbreq *r : reqs) {
        if (r->done)
            continue;
        int cmd = r->ncb->ncb_command & 0x7F;
        if (cmd == NB_CALL && r->fd >= 0) {
            fds.push_back({r->fd, POLLIN, 0});
            long left = r->due > now ? r->due - now : 0;
            if (due < 0 || left < due)
                due = left;
        } else if (cmd == NB_SEND || cmd == NB_RECEIVE) {
            nbsess *s = findsess(&adapters[r->adapter], r->ncb->ncb_lsn);
            // No session any more: a limit of 0 makes serve run at once, and the retry completes
            // the command with NRC_SNUMOUT.
            if (s && s->fd >= 0)
                fds.push_back({s->fd, (short)(cmd == NB_SEND ? POLLOUT : POLLIN), 0});
            else
                due = 0;
        }
    }
    return (int)due;
}

static void adapterthread(void *)
{
    std::vector<pollfd> fds;
    pthread_mutex_lock(&nblock);
    for (;;) {
        int ms = pollset(fds);
        // Released during the poll, or no command could be submitted while the thread sleeps.
        // Which descriptors were ready is not looked at, since serve tries everything without
        // blocking.
        pthread_mutex_unlock(&nblock);
        // The pause keeps a lasting poll error from becoming a busy loop.
        if (poll(fds.data(), fds.size(), ms) < 0 && errno != EINTR)
            thread_sleep_ms(10);
        platform_waker_take(nbwake);
        pthread_mutex_lock(&nblock);
        serve();
    }
}

// For a wait command returns its final result. For a no-wait command 0 means only that it was
// taken; even one that failed at once has its error in the block.
unsigned nba_submit(int a, NCB *n, int post)
{
    int nowait = (n->ncb_command & NB_NOWAIT) != 0, cmd = n->ncb_command & 0x7F;
    pthread_mutex_lock(&nblock);
    uint8_t rc = NRC_PENDING;
    // The range is tested first because the later tests index adapters with a.
    if (a < 0 || a >= NBADAPTERS)
        rc = NRC_BRIDGE;
    else if (cmd != NB_RESET && !adapters[a].reset)
        rc = NRC_ENVNOTDEF;
    else if (nowait && pending(a) >= adapters[a].maxcmds)
        rc = NRC_TOOMANY;
    if (rc != NRC_PENDING) {
        n->ncb_cmd_cplt = rc;
        ncb_setrc(n, rc);
        pthread_mutex_unlock(&nblock);
        return rc;
    }
    // Marked pending before anything is carried out, since completion may follow at once and must
    // not be overwritten.
    ncb_setrc(n, NRC_PENDING);
    n->ncb_cmd_cplt = NRC_PENDING;
    nbreq *r = new nbreq{n, a, post, !nowait, 0, -1, 0};
    reqs.push_back(r);
    switch (cmd) {
    case NB_RESET: complete(r, doreset(a, n)); break;
    case NB_ADDNAME: complete(r, addname(a, n)); break;
    case NB_DELETENAME: complete(r, deletename(a, n)); break;
    case NB_HANGUP: complete(r, hangup(a, n)); break;
    case NB_SESSSTATUS: complete(r, sessstatus(a, n)); break;
    case NB_CANCEL: complete(r, cancel(n)); break;
    case NB_CALL: startcall(r); break;
    case NB_LISTEN:
        if (!findname(&adapters[a], n->ncb_name))
            complete(r, NRC_NOWILD);
        break;
    case NB_SEND: trysend(r); break;
    case NB_RECEIVE: tryreceive(r); break;
    default: complete(r, NRC_ILLCMD); break;
    }
    if (!r->done && startthread() < 0)
        complete(r, NRC_SYSTEM);
    // The thread may be asleep in a poll that knows nothing of this command; waking it makes it
    // build a new set.
    if (!r->done)
        platform_waker_post(nbwake);
    if (nowait) {
        // May delete r, so r is not used after this.
        sweep();
        pthread_mutex_unlock(&nblock);
        return NRC_GOODRET;
    }
    // The broadcast wakes every waiting submitter, so each checks its own request. The wait gives
    // up nblock, which the adapter's thread needs to complete it.
    while (!r->done)
        pthread_cond_wait(&nbdone, &nblock);
    reqs.erase(std::find(reqs.begin(), reqs.end(), r));
    delete r;
    rc = ncb_rc(n);
    pthread_mutex_unlock(&nblock);
    return rc;
}
