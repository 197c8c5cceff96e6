// NetBIOS: the request layer over the bound interface, start-up and
// clean-up, and the NetBIOS row of the network line layer.
//
// One RECEIVE is always outstanding while a session is open; each send has
// a block and a buffer of its own, so up to the command limit may be on
// their way at once. A listen waits on a thread of its own, which posts
// connevent when the caller has come (or the listen has ended).
#include "net/netbios.h"

#include "cmd/log.h"
#include "cmd/settings.h"
#include "platform/clock.h"
#include "platform/dl.h"
#include "platform/thread.h"
#include "sys/alarm.h"
#include "sys/line.h"
#include "sys/startup.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

// Opens, reads, writes and closes a NetBIOS session by filling control blocks and submitting them
// to one of two bound libraries. os2_netbiosinit binds a library, allocates the blocks and resets
// the adapter; only then does netbios_avail let a session be opened. The request functions fill a
// block and pass it to nb_submit, which arranges how completion is signalled. nbopen1 calls or
// listens, nbinc moves messages from recvbuf to the line's netibuf, and nbsend looks for a block
// that is free. When either finds the session ended, nblost closes the line and may listen again.
#define NBSTATUSLEN 40       // a status with room for one session
#define NBLISTENSTACK 16384
#define NBWAITSLICE 100      // ms of one wait: the longest a time-out waits for it

int nb_api = NBAPI_ACSNETB;
int nb_lsn = 0;
char nb_rname[NBNAMESIZ + 1] = "                ";

static NCB *workncb, *listenncb, *recvncb, *sendncbs[NBSENDS];
static unsigned char *sendbufs[NBSENDS], *recvbuf;
static int sendseen[NBSENDS];          // the send's completion has been looked at
static hev connevent;
static int nb_maxsess, nb_maxcmds, nb_maxnames;
static std::atomic<int> nbclosing;     // a close is cancelling the listen

// The bound interface.
static netbios_fn acsnetb;
static netbiosopen_fn napiopen;
static netbiosclose_fn napiclose;
static netbiossubmit_fn napisubmit;
static netbiosenum_fn napienum;
// Indexed by adapter: nb_reset stores the handle, nb_submit and nb_close use it. Only the NETAPI
// interface needs them.
static unsigned short napihandles[NBADAPTERS];
static unsigned char napidrivers[NBADAPTERS * NBENUMLEN];
static int napienumed;

static void *nbmodules[2];
static const char *const nbmodnames[2] = {"ACSNETB.DLL", "NETAPI.DLL"};

// One entry of interface api, loading its library the first time.
static void *nb_getproc(int api, const char *entry)
{
    // A failed load leaves the slot null, so the next request for an entry tries the library
    // again.
    if (!nbmodules[api]) {
        char path[STARTUPDIRLEN + 32], why[256];
        std::snprintf(path, sizeof path, "%s%s", startupdir, nbmodnames[api]);
        nbmodules[api] = dl_load(path, why, sizeof why);
        if (!nbmodules[api]) {
            debug(F110, "NetBIOS library not loaded", why, 0);
            return nullptr;
        }
    }
    return dl_entry(nbmodules[api], entry);
}

static int nb_bind(int api)
{
    if (api == NBAPI_ACSNETB)
        return (acsnetb = (netbios_fn)nb_getproc(api, "NETBIOS")) != nullptr;
    // All four entries must be found; one missing makes the whole interface count as absent.
    napisubmit = (netbiossubmit_fn)nb_getproc(api, "NETBIOSSUBMIT");
    napiclose = (netbiosclose_fn)nb_getproc(api, "NETBIOSCLOSE");
    napiopen = (netbiosopen_fn)nb_getproc(api, "NETBIOSOPEN");
    napienum = (netbiosenum_fn)nb_getproc(api, "NETBIOSENUM");
    return napisubmit && napiclose && napiopen && napienum;
}

// The program's post routine: the completed block's own semaphore is cleared.
extern "C" void nb_post(NCB *ncb)
{
    event_post(ncb->ncb_sem);
}

// For a no-wait command the return value tells only how the submission went. The outcome is read
// from the block with ncb_rc once it has completed.
static unsigned nb_submit(int api, NCB *ncb, int adapter)
{
    if (ncb->ncb_command & NB_NOWAIT) {
        // The reset must come before the submit: a command can complete at once, and a later reset
        // would wipe out its post and leave a waiter hanging. ACSNETB gets a routine to call,
        // NETAPI the semaphore itself.
        event_reset(ncb->ncb_sem);
        if (api == NBAPI_ACSNETB)
            ncb->ncb_post.routine = nb_post;
        else
            ncb->ncb_post.sem = ncb->ncb_sem;
    }
    ncb->ncb_lana_num = (uint8_t)adapter;
    mustcomplete_begin();
    unsigned rc = api == NBAPI_ACSNETB ? acsnetb(ncb) : napisubmit(napihandles[adapter], 0, ncb);
    mustcomplete_end();
    return rc;
}

static void clear(NCB *ncb, int cmd, int nowait)
{
    // The semaphore lives as long as the block, so it is carried across the memset. A block must
    // not be cleared while its command is pending, since the interface is still using it.
    hev sem = ncb->ncb_sem;
    std::memset((void *)ncb, 0, sizeof *ncb);
    ncb->ncb_sem = sem;
    ncb->ncb_command = (uint8_t)(cmd | (nowait ? NB_NOWAIT : 0));
}

// Names go into the 16-byte fields up to 16 characters, NULs after them.
static void putname(char *field, const char *name)
{
    std::memset(field, 0, NBNAMESIZ);
    for (int i = 0; i < NBNAMESIZ && name[i]; i++)
        field[i] = name[i];
}

unsigned nb_call(int api, NCB *ncb, int adapter, const char *lname, const char *rname, int rto, int sto,
                 int nowait)
{
    clear(ncb, NB_CALL, nowait);
    putname(ncb->ncb_name, lname);
    putname(ncb->ncb_callname, rname);
    // Time-outs come in seconds and are stored in half-seconds: 30 becomes 60, and 0 stays 0 for
    // no time-out. The field is one byte, so 127 is the largest value that fits.
    ncb->ncb_rto = (uint8_t)(rto * 2);
    ncb->ncb_sto = (uint8_t)(sto * 2);
    return nb_submit(api, ncb, adapter);
}

unsigned nb_listen(int api, NCB *ncb, int adapter, const char *lname, const char *callname, int rto, int sto,
                   int nowait)
{
    clear(ncb, NB_LISTEN, nowait);
    putname(ncb->ncb_name, lname);
    putname(ncb->ncb_callname, callname);
    ncb->ncb_rto = (uint8_t)(rto * 2);
    ncb->ncb_sto = (uint8_t)(sto * 2);
    return nb_submit(api, ncb, adapter);
}

unsigned nb_hangup(int api, NCB *ncb, int adapter, int lsn)
{
    clear(ncb, NB_HANGUP, 0);
    ncb->ncb_lsn = (uint8_t)lsn;
    return nb_submit(api, ncb, adapter);
}

// A command that moves a buffer on a session.
static unsigned sessdata(int cmd, int api, NCB *ncb, int adapter, int lsn, unsigned char *buf, int len, int nowait)
{
    clear(ncb, cmd, nowait);
    ncb->ncb_lsn = (uint8_t)lsn;
    ncb->ncb_buffer = buf;
    ncb->ncb_length = (uint16_t)len;
    return nb_submit(api, ncb, adapter);
}

unsigned nb_send(int api, NCB *ncb, int adapter, int lsn, unsigned char *buf, int len, int nowait)
{
    return sessdata(NB_SEND, api, ncb, adapter, lsn, buf, len, nowait);
}

unsigned nb_receive(int api, NCB *ncb, int adapter, int lsn, unsigned char *buf, int len, int nowait)
{
    return sessdata(NB_RECEIVE, api, ncb, adapter, lsn, buf, len, nowait);
}

unsigned nb_sessstatus(int api, NCB *ncb, int adapter, const char *name, unsigned char *buf, int len)
{
    clear(ncb, NB_SESSSTATUS, 0);
    putname(ncb->ncb_name, name);
    ncb->ncb_buffer = buf;
    ncb->ncb_length = (uint16_t)len;
    return nb_submit(api, ncb, adapter);
}

unsigned nb_cancel(int api, NCB *ncb, int adapter, NCB *target)
{
    clear(ncb, NB_CANCEL, 0);
    // The command to cancel is named by the address of its block. target must be a different block
    // from ncb, which has just been cleared.
    ncb->ncb_buffer = (unsigned char *)(void *)target;
    return nb_submit(api, ncb, adapter);
}

unsigned nb_addname(int api, NCB *ncb, int adapter, const char *name)
{
    clear(ncb, NB_ADDNAME, 0);
    putname(ncb->ncb_name, name);
    return nb_submit(api, ncb, adapter);
}

unsigned nb_deletename(int api, NCB *ncb, int adapter, const char *name)
{
    clear(ncb, NB_DELETENAME, 0);
    putname(ncb->ncb_name, name);
    return nb_submit(api, ncb, adapter);
}

static unsigned nb_enum()
{
    if (napienumed)
        return 0;
    unsigned short got = 0, total = 0;
    unsigned rc = napienum(nullptr, 1, napidrivers, sizeof napidrivers, &got, &total);
    // An error code that comes with at least one entry still counts as success, and the table is
    // kept for later calls.
    if (rc == 0 || got > 0)
        napienumed = 1;
    return got > 0 ? 0 : rc ? rc : 1;
}

unsigned nb_reset(int api, NCB *ncb, int adapter, int sessions, int commands, int names)
{
    // For NETAPI a reset means opening the adapter's driver by its name in the table; the three
    // limits are not used on this path.
    if (api == NBAPI_NETAPI) {
        if (nb_enum() != 0)
            return 1;
        return napiopen((const char *)napidrivers + adapter * NBENUMLEN, nullptr, 0, &napihandles[adapter]);
    }
    clear(ncb, NB_RESET, 0);
    ncb->ncb_callname[0] = (char)sessions;
    ncb->ncb_callname[1] = (char)commands;
    ncb->ncb_callname[2] = (char)names;
    return nb_submit(api, ncb, adapter);
}

unsigned nb_close(int api, NCB *ncb, int adapter)
{
    if (api == NBAPI_NETAPI)
        return napiclose(napihandles[adapter], 0);
    clear(ncb, NB_RESET, 0);
    // The session number turns RESET round: 0, as nb_reset leaves it, claims resources, and any
    // other value gives them back.
    ncb->ncb_lsn = 255;
    return nb_submit(api, ncb, adapter);
}

static int get16(const unsigned char *p)
{
    // Low byte first: 0x34 followed by 0x12 gives 0x1234. Reading single bytes also works at any
    // alignment.
    return p[0] | p[1] << 8;
}

unsigned nb_limits(int api, NCB *ncb, int adapter, int *sessions, int *commands, int *names)
{
    if (api == NBAPI_NETAPI) {
        unsigned rc = nb_enum();
        if (rc)
            return rc;
        const unsigned char *e = napidrivers + adapter * NBENUMLEN;
        *sessions = get16(e + 36);
        *commands = get16(e + 38);
        *names = get16(e + 40);
        return 0;
    }
    // Asks for 255 of each and reads back what the block reports. The values must be copied out
    // before nb_close, which clears the same block.
    unsigned rc = nb_reset(api, ncb, adapter, 255, 255, 255);
    if (rc)
        return rc;
    *sessions = (uint8_t)ncb->ncb_name[0];
    *commands = (uint8_t)ncb->ncb_name[1];
    *names = (uint8_t)ncb->ncb_name[2];
    return nb_close(api, ncb, adapter);
}

int nb_pending(const NCB *ncb)
{
    return ncb_rc(ncb) == NRC_PENDING;
}

// Waits on an event in slices, each a must-complete section: a time-out's
// jump never leaves a wait halfway. SEM_OK, SEM_TIMEOUT or SEM_ERROR.
static int waitevent(hev h, long ms)
{
    // 250 ms is waited as slices of about 100, 100 and 50; a negative ms goes on until the event
    // is posted or the wait fails.
    struct timespec due = clock_deadline(ms > 0 ? ms : 0);
    for (;;) {
        long slice = ms < 0 ? NBWAITSLICE : clock_msleft(due);
        if (slice > NBWAITSLICE)
            slice = NBWAITSLICE;
        mustcomplete_begin();
        int r = event_wait(h, slice);
        mustcomplete_end();
        if (r != SEM_TIMEOUT || (ms >= 0 && clock_msleft(due) == 0))
            return r;
    }
}

// A result of 0 says only that the command has completed, not that it succeeded: callers check
// ncb_rc as well. -1 means the time ran out or the wait failed.
int nb_wait(NCB *ncb, long ms)
{
    if (!nb_pending(ncb))
        return 0;
    return waitevent(ncb->ncb_sem, ms) == SEM_OK && !nb_pending(ncb) ? 0 : -1;
}

static NCB *newncb()
{
    // The parentheses zero the block, so one that was never submitted does not look pending.
    NCB *n = new NCB();
    if (event_create(&n->ncb_sem, 1) != SEM_OK) {
        delete n;
        return nullptr;
    }
    return n;
}

static void freencb(NCB **n)
{
    if (!*n)
        return;
    event_close(&(*n)->ncb_sem);
    delete *n;
    *n = nullptr;
}

static void progress(const char *text)
{
    if (debuglogon)
        std::printf("%s\n", text);
    debug(F100, text, "", 0);
}

void os2_netbiosinit()
{
    for (unsigned char *&b : sendbufs)
        b = new unsigned char[NBBUFSIZ];
    nb_api = NBAPI_ACSNETB;
    if (!nb_bind(NBAPI_ACSNETB)) {
        nb_api = NBAPI_NETAPI;
        if (!nb_bind(NBAPI_NETAPI)) {
            if (debuglogon)
                std::printf("Not installed\n");
            debug(F100, "NetBIOS not installed", "", 0);
            return;
        }
    }
    progress(nb_api == NBAPI_ACSNETB ? "ACSNETB.DLL loaded OK" : "NETAPI.DLL loaded OK");
    if (event_create(&connevent, 0) != SEM_OK)
        return;
    recvbuf = new unsigned char[NBBUFSIZ];
    workncb = newncb();
    listenncb = newncb();
    recvncb = newncb();
    for (NCB *&n : sendncbs)
        n = newncb();
    // netbios_avail is still 0 on this and the other early returns, which keeps opens and clean-up
    // away from blocks that were not created.
    for (NCB *n : sendncbs)
        if (!n)
            return;
    if (!workncb || !listenncb || !recvncb)
        return;
    int sess = 0, cmds = 0, names = 0;
    nb_limits(nb_api, workncb, nb_adapter, &sess, &cmds, &names);
    debug(F101, "MaxSess", "", sess);
    debug(F101, "MaxCmds", "", cmds);
    debug(F101, "MaxNames", "", names);
    nb_maxsess = sess > 2 ? 2 : sess;
    nb_maxcmds = cmds > 35 ? 35 : cmds;
    // Each outstanding send takes one of the NBSENDS blocks, so a larger grant could not be used.
    if (nb_maxcmds > NBSENDS)
        nb_maxcmds = NBSENDS;
    nb_maxnames = names > 2 ? 2 : names;
    // With ACSNETB the limits query has given its resources back, so this second reset claims the
    // smaller amounts the program runs with.
    if (nb_reset(nb_api, workncb, nb_adapter, nb_maxsess, nb_maxcmds, nb_maxnames) != 0) {
        progress("NetBIOS Adapter Reset failed");
        return;
    }
    netbios_avail = 1;
    progress("NetBIOS Adapter Reset successful");
}

void os2_netbioscleanup()
{
    if (!netbios_avail)
        return;
    // A name of 16 blanks has nothing to delete. The deletion comes before nb_close because the
    // request still needs the open adapter.
    if (std::strspn(nbname, " ") < NBNAMESIZ)
        nb_deletename(nb_api, workncb, nb_adapter, nbname);
    nb_close(nb_api, workncb, nb_adapter);
    freencb(&workncb);
    freencb(&listenncb);
    freencb(&recvncb);
    for (int i = 0; i < NBSENDS; i++) {
        freencb(&sendncbs[i]);
        delete[] sendbufs[i];
        sendbufs[i] = nullptr;
    }
    delete[] recvbuf;
    recvbuf = nullptr;
    event_close(&connevent);
    netbios_avail = 0;
}

int nb_addlocal(const char *name)
{
    if (!netbios_avail)
        return -1;
    return (int)nb_addname(nb_api, workncb, nb_adapter, name);
}

void nb_trapcancel()
{
    if (!netbios_avail)
        return;
    // The cancel has a block of its own, because workncb may itself be the pending command. Each
    // target is waited for, so the interface has finished with it before the next step.
    NCB c = {};
    for (int i = 0; i < NBSENDS; i++)
        if (nb_pending(sendncbs[i])) {
            nb_cancel(nb_api, &c, nb_adapter, sendncbs[i]);
            nb_wait(sendncbs[i], SEM_FOREVER);
        }
    if (nb_pending(workncb)) {
        nb_cancel(nb_api, &c, nb_adapter, workncb);
        nb_wait(workncb, SEM_FOREVER);
    }
}

// --- the line ---

static void startreceive()
{
    nb_receive(nb_api, recvncb, nb_adapter, nb_lsn, recvbuf, NBBUFSIZ, 1);
}

static int nbclos()
{
    if (ttyfd < 0)
        return 0;
    NCB c = {};
    // Set before the cancel: the listening thread sees its LISTEN fail and must not start a second
    // close from its side.
    nbclosing = 1;
    if (nb_pending(workncb))
        nb_cancel(nb_api, &c, nb_adapter, workncb);
    if (nb_pending(listenncb)) {
        nb_cancel(nb_api, &c, nb_adapter, listenncb);
        // Posting connevent is the listening thread's last act, so after this wait it can no
        // longer change the line's variables while they are reset.
        waitevent(connevent, SEM_FOREVER);
    }
    if (nb_pending(recvncb))
        nb_cancel(nb_api, &c, nb_adapter, recvncb);
    for (NCB *n : sendncbs)
        if (nb_pending(n))
            nb_cancel(nb_api, &c, nb_adapter, n);
    if (nb_lsn > 0)
        nb_hangup(nb_api, workncb, nb_adapter, nb_lsn);
    nb_lsn = 0;
    std::memset(nb_rname, ' ', NBNAMESIZ);
    event_reset(connevent);
    ttyfd = -1;
    event_reset(listenncb->ncb_sem);
    nbclosing = 0;
    return 0;
}

static void nblisten(void *)
{
    if (nb_wait(listenncb, SEM_FOREVER) != 0 || ncb_rc(listenncb) != NRC_GOODRET) {
        if (!nbclosing)
            nbclos();
    } else {
        nb_lsn = ttyfd = listenncb->ncb_lsn;
        std::memcpy(nb_rname, listenncb->ncb_callname, NBNAMESIZ);
        int len = NBNAMESIZ;
        // Blanks and NULs at the end are left out of the message: a four-letter name padded to 16
        // gives len 4.
        while (len > 0 && (nb_rname[len - 1] == ' ' || !nb_rname[len - 1]))
            len--;
        netnote("Connection from \"%.*s\" via NetBios\n", len, nb_rname);
        startreceive();
    }
    // Posted on success and failure alike, and after nbclos has reset the event. A reader waiting
    // in nbinc wakes either way and tells the two apart by nb_lsn, which is 0 after a failure.
    event_post(connevent);
}

static int isany(const char *padded)
{
    // The star must be followed by 15 blanks, so a name such as "*ABC" is called and not listened
    // for.
    return padded[0] == '*' && std::strspn(padded + 1, " ") >= NBNAMESIZ - 1;
}

static int nbopen1(char *name)
{
    if (!netbios_avail)
        return -1;
    char padded[NBNAMESIZ + 1];
    std::snprintf(padded, sizeof padded, "%-16.16s", name);
    // An open session, or a listen under way, is left alone and counts as success.
    if (nb_lsn > 0 || ttyfd >= 0)
        return 0;
    event_reset(connevent);
    if (isany(padded)) {
        if (nb_pending(listenncb))
            return 0;
        netnote("Listening for a NetBios connection\n");
        char anyone[NBNAMESIZ + 1];
        std::snprintf(anyone, sizeof anyone, "%-16s", "*");
        if (nb_listen(nb_api, listenncb, nb_adapter, nbname, anyone, 0, 0, 1) != 0)
            return -1;
        // ttyfd 0 with nb_lsn 0 marks a listen in progress: the line counts as open, but there is
        // no session yet. Both are set before the thread starts, because the thread overwrites
        // them when a caller arrives.
        nb_lsn = 0;
        ttyfd = 0;
        thread_id id;
        if (thread_start(&id, nblisten, nullptr, NBLISTENSTACK) == 0)
            return 0;
        // Without a thread the wait happens here, and the open returns only when the listen has
        // ended.
        if (nb_wait(listenncb, SEM_FOREVER) != 0 || ncb_rc(listenncb) != NRC_GOODRET) {
            ttyfd = -1;
            return -1;
        }
        nb_lsn = ttyfd = listenncb->ncb_lsn;
        std::memcpy(nb_rname, listenncb->ncb_callname, NBNAMESIZ);
        startreceive();
        return 0;
    }
    // The call may take longer than an alarm that is running; the alarm
    // starts a full period again afterwards.
    int armed = alarm(0);
    int r = -1;
    netnote("Calling \"%s\" via NetBios\n", name);
    // The call is submitted without waiting and then waited for in slices. A waiting submit would
    // spend the whole call in one must-complete section and hold up a time-out's jump.
    if (nb_call(nb_api, workncb, nb_adapter, nbname, padded, 0, 0, 1) == 0 && nb_wait(workncb, SEM_FOREVER) == 0 &&
        ncb_rc(workncb) == NRC_GOODRET) {
        std::memcpy(nb_rname, workncb->ncb_callname, NBNAMESIZ);
        nb_lsn = ttyfd = workncb->ncb_lsn;
        startreceive();
        event_post(listenncb->ncb_sem);
        event_post(connevent);
        r = 0;
    }
    if (armed)
        alarm(armed);
    return r;
}

// The reason of a failed open has been shown already: errno tells no more.
static int nbopen(char *name, int *, int)
{
    int r = nbopen1(name);
    if (r < 0)
        errno = 0;
    return r;
}

static long waitms(int timo)
{
    // 5 waits 5000 ms, anything below -1 waits one second, and 0 and -1 wait without limit.
    return timo > 0 ? timo * 1000L : timo < -1 ? 1000L : SEM_FOREVER;
}

// A session that has ended (rc tells how): the line is closed, and a
// server listens again (-1); else gone, the result for a caller. A system
// error ends the session for either: -3.
static int nblost(int rc, int gone)
{
    // The close has to come first: nbopen1 returns at once while ttyfd or nb_lsn still shows an
    // open line.
    ttclose();
    if (rc == NRC_SYSTEM)
        return -3;
    if (ttopenname[0] == '*') {
        char any[] = "*";
        int lcl = 1;
        nbopen(any, &lcl, NT_NETBIOS);
        return -1;
    }
    return gone;
}

static int nbinc(int timo)
{
    // With no session yet, the caller is waited for first. The time-out then applies afresh to the
    // data, so with timo 5 a read can take about ten seconds.
    if (nb_lsn == 0) {
        if (!nb_pending(listenncb))
            return -1;
        if (waitevent(connevent, waitms(timo)) != SEM_OK || nb_lsn == 0)
            return -1;
    }
    if (netibp < netibn)
        return netibuf[netibp++];
    // A time-out leaves the RECEIVE outstanding, and the next read waits for the same one, so no
    // message is lost.
    if (nb_pending(recvncb) && nb_wait(recvncb, waitms(timo)) != 0)
        return -1;
    int rc = ncb_rc(recvncb);
    // Data that did not fit the buffer is still data; the rest comes next.
    if (rc == NRC_GOODRET || rc == NRC_INCOMP) {
        // The message is in the buffer and the next RECEIVE on its way
        // before a time-out can jump.
        mustcomplete_begin();
        // The message is copied out before startreceive hands recvbuf to the interface again. Of a
        // 5-byte message this call returns the first byte, and later calls take the other four
        // from netibuf.
        int n = recvncb->ncb_length;
        if (n > 0)
            std::memcpy(netibuf, recvbuf, (size_t)n);
        netibn = n;
        netibp = 0;
        // An empty message is no byte; the next RECEIVE is started all the same.
        startreceive();
        mustcomplete_end();
        return n > 0 ? netibuf[netibp++] : -1;
    }
    if (rc == NRC_SCLOSED || rc == NRC_SABORT || rc == NRC_SYSTEM)
        return nblost(rc, -3);
    return -1;
}

// A send that failed after it was counted as sent is reported on the next
// write; the result is the write's for that code.
static int sendcode(int rc, int ok)
{
    switch (rc) {
    case NRC_GOODRET:
    // A send still on its way counts as sent; its real outcome is picked up by the scan at the
    // start of a later nbsend.
    case NRC_PENDING: return ok;
    case NRC_SCLOSED:
    case NRC_SABORT:
    case NRC_SYSTEM: return nblost(rc, -2);
    default: return -1;
    }
}

static int nbsend(const char *buf, int n, int ok)
{
    if (nb_lsn == 0 && (nb_pending(listenncb) || ncb_rc(listenncb) != NRC_GOODRET))
        return -1;
    int cmds = nb_maxcmds < NBSENDS ? nb_maxcmds : NBSENDS;
    // Sends that have completed since the last write are checked first, each one once. If one
    // failed, the new data is not sent and the caller gets the error instead.
    for (int i = 0; i < cmds; i++)
        if (!sendseen[i] && !nb_pending(sendncbs[i])) {
            sendseen[i] = 1;
            int rc = ncb_rc(sendncbs[i]);
            if (rc != NRC_GOODRET) {
                debug(F101, "NETTOL: late failure of SendNCB", "", i);
                return sendcode(rc, -1);
            }
        }
    // Takes the first block that is not pending. With all the allowed ones on their way the write
    // fails at once and does not wait.
    int i;
    for (i = 0; i < cmds && nb_pending(sendncbs[i]); i++)
        ;
    if (i == cmds)
        return -1;
    // A block carries at most its buffer: the line layer sends the rest after.
    if (n > NBBUFSIZ) {
        // The result must match what was taken: nbtol then returns NBBUFSIZ and not the full
        // length. An ok of 0 is a plain success code and stays.
        n = NBBUFSIZ;
        if (ok > 0)
            ok = n;
    }
    // The send goes on after this function returns, when the caller may reuse buf, so the data is
    // copied to the block's own buffer.
    std::memcpy(sendbufs[i], buf, (size_t)n);
    sendseen[i] = 0;
    nb_send(nb_api, sendncbs[i], nb_adapter, nb_lsn, sendbufs[i], n, 1);
    int rc = ncb_rc(sendncbs[i]);
    debug(F101, "NETTOL: SendNCB", "", i);
    debug(F101, "NETTOL: NCB_retcode", "", rc);
    // A send that is already finished is judged right here, so the scan must not report it a
    // second time.
    if (rc != NRC_PENDING)
        sendseen[i] = 1;
    return sendcode(rc, ok);
}

static int nbtol(const char *buf, int n)
{
    return nbsend(buf, n, n);
}

static int nbtoc(int c)
{
    char b = (char)c;
    return nbsend(&b, 1, 0);
}

static int nbtchk()
{
    // -1 means no usable session; otherwise the result is the number of bytes left in netibuf. A
    // message still in recvbuf is not counted, so 0 does not prove that nothing has arrived.
    if (nb_lsn == 0)
        return -1;
    if (netibp < netibn)
        return netibn - netibp;
    unsigned char st[NBSTATUSLEN];
    std::memset(st, 0, sizeof st);
    unsigned rc = nb_sessstatus(nb_api, workncb, nb_adapter, nbname, st, sizeof st);
    // Usable only while the first session is established.
    return (rc == NRC_GOODRET || rc == NRC_INCOMP) && st[NBSTATUSHDR + 1] == NBSS_ESTABLISHED ? 0 : -1;
}

static int nbbrk()
{
    return 0;
}

static int nbflui()
{
    // Drops only the bytes already moved to netibuf; a message waiting in recvbuf is still
    // delivered by the next read.
    netibp = netibn;
    return 0;
}

const netops nbops = {NT_NETBIOS, &netbios_avail, nbopen, nbclos, nbinc, nbtchk, nbtoc, nbtol, nbbrk, nbflui};
