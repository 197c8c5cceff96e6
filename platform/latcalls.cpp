// The DECnet LAT layer over local packet sockets (the library LATCALLS).
#include "platform/latcalls.h"

#include "platform/localsock.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <pthread.h>

// Serves each LAT function by mapping a session number onto a slot of a fixed table, where the
// slot holds a connected packet socket. An open must come first, because its slot index plus one
// is the number later calls are looked up by. Sends put a kind byte before the data and never
// wait; reads take one record at a time into the slot and hand it out in pieces. The mutex guards
// the claiming, lookup and release of slots.
#define LATRECLEN 4097       // one record: its kind and up to 4096 bytes

struct latsess {
    int inuse;
    int fd;
    int ended;
    unsigned char rec[LATRECLEN];  // a data record not yet handed out whole
    // recp is the next byte to hand out and recn the end of the record, both counted from the kind
    // byte; recp >= recn means nothing is buffered.
    int recn, recp;
};

static latsess sessions[LATMAXSESS];
static pthread_mutex_t latlock = PTHREAD_MUTEX_INITIALIZER;

static latsess *session(int n)
{
    pthread_mutex_lock(&latlock);
    latsess *s = n >= 1 && n <= LATMAXSESS && sessions[n - 1].inuse ? &sessions[n - 1] : nullptr;
    pthread_mutex_unlock(&latlock);
    return s;
}

static void latopen(lcb *b)
{
    char name[128];
    b->session = 0;
    // The terminator needs a place too, so the longest name taken is 127 bytes.
    if (!b->buffer || b->BufferSize == 0 || b->BufferSize >= sizeof name) {
        b->LatStatus = LS_NoService;
        return;
    }
    for (int i = 0; i < b->BufferSize; i++)
        name[i] = (char)std::tolower(b->buffer[i]);
    name[b->BufferSize] = '\0';
    char path[108];
    int fd = -1;
    if (lsk_path(LATSERVICEDIR, name, path, sizeof path) == 0)
        fd = lsk_connect(path, LSK_SEQPACKET);
    if (fd < 0) {
        b->LatStatus = LS_NoService;
        return;
    }
    // The connection is made before the lock is taken, so a slow connect holds up no other
    // session. With every slot in use, session stays 0 and the new socket is closed again below.
    pthread_mutex_lock(&latlock);
    for (int i = 0; i < LATMAXSESS; i++)
        if (!sessions[i].inuse) {
            latsess *s = &sessions[i];
            s->inuse = 1;
            s->fd = fd;
            s->ended = 0;
            s->recn = s->recp = 0;
            b->session = (uint16_t)(i + 1);
            break;
        }
    pthread_mutex_unlock(&latlock);
    if (!b->session) {
        lsk_close(fd);
        b->LatStatus = LS_Error;
    }
}

static void sendrec(latsess *s, lcb *b, const unsigned char *rec, int n)
{
    long r = lsk_send(s->fd, rec, (size_t)n);
    if (r == 0) {
        b->LatStatus = LS_Busy;
    } else if (r < 0) {
        s->ended = 1;
        b->LatStatus = LS_Error;
    }
}

// The next record from the service into the session; 0 when none waits.
static int takerec(latsess *s)
{
    long r = lsk_recv(s->fd, s->rec, sizeof s->rec);
    if (r < 0 && errno == EAGAIN)
        return 0;
    if (r <= 0) {
        s->ended = 1;
        return 0;
    }
    // A record of another kind, or one without data, is dropped; recp and recn stay as they were,
    // so the slot still counts as empty.
    if (s->rec[0] != LATREC_DATA || r < 2)
        return 0;
    s->recp = 1;
    s->recn = (int)r;
    return 1;
}

static void latread(latsess *s, lcb *b)
{
    int want = b->BufferSize;
    b->BufferSize = 0;
    if (!b->buffer || want == 0) {
        b->LatStatus = LS_InvalidSize;
        return;
    }
    // takerec overwrites rec, so a new record is fetched only once the old one is used up.
    if (s->recp >= s->recn && !s->ended && lsk_wait(s->fd, 1, 0, b->timeout < 0 ? -1 : b->timeout) == 1)
        takerec(s);
    if (s->recp < s->recn) {
        // A record with 10 data bytes has recn 11; reads of 4 move recp from 1 to 5, 9 and 11 and
        // return 4, 4 and 2 bytes.
        int n = s->recn - s->recp < want ? s->recn - s->recp : want;
        std::memcpy(b->buffer, s->rec + s->recp, (size_t)n);
        s->recp += n;
        b->BufferSize = (uint16_t)n;
    }
}

static void latstatus(latsess *s, lcb *b)
{
    if (s->recp >= s->recn && !s->ended && lsk_wait(s->fd, 1, 0, 0) == 1)
        takerec(s);
    if (s->recp < s->recn)
        b->LatStatus = LS_DataWaiting;
}

static void latclose(int n, latsess *s)
{
    lsk_close(s->fd);
    pthread_mutex_lock(&latlock);
    sessions[n - 1].inuse = 0;
    pthread_mutex_unlock(&latlock);
}

static void put16(unsigned char *p, unsigned v)
{
    p[0] = (unsigned char)(v & 0xFF);
    p[1] = (unsigned char)(v >> 8);
}

static void latquery(lcb *b)
{
    if (!b->buffer || b->BufferSize < LATQUERYLEN) {
        b->LatStatus = LS_InvalidSize;
        return;
    }
    b->buffer[0] = 1;
    b->buffer[1] = 0;
    put16(b->buffer + 2, LATMAXSESS);
    put16(b->buffer + 4, 1);
    put16(b->buffer + 6, 64);
}

extern "C" void LATENTRY(lcb *b)
{
    b->LatStatus = 0;
    if (b->function == LAT_OPEN) {
        latopen(b);
        return;
    }
    if (b->function == LAT_QUERY) {
        latquery(b);
        return;
    }
    latsess *s = session(b->session);
    if (!s) {
        b->LatStatus = LS_Error;
        return;
    }
    switch (b->function) {
    case LAT_SENDCHAR: {
        unsigned char rec[2] = {LATREC_DATA, b->character};
        sendrec(s, b, rec, 2);
        break;
    }
    case LAT_READ: latread(s, b); break;
    case LAT_STATUS: latstatus(s, b); break;
    case LAT_CLOSE: latclose(b->session, s); return;
    case LAT_BREAK: {
        unsigned char rec[1] = {LATREC_BREAK};
        sendrec(s, b, rec, 1);
        break;
    }
    default: b->LatStatus = LS_Error; return;
    }
    // The end is reported only after the buffered bytes are read, and the high byte of
    // SessionStatus is kept.
    if (s->ended && s->recp >= s->recn)
        b->SessionStatus = (uint16_t)((b->SessionStatus & 0xFF00) | LSS_ENDED);
}
