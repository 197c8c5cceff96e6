// The clipboard server: it makes the clipboard protocol's named objects, then serves the
// GET and PUT requests of palvex processes on the system clipboard until it is ended
// (SIGTERM, SIGINT or SIGHUP). Clipboard work is done on the main thread alone; the two
// waiters only take requests and hand them over.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "clipsrv/clipproto.h"
#include "platform/nshared.h"
#include "platform/sem.h"
#include "platform/signals.h"
#include "platform/sysclip.h"
#include "platform/thread.h"

static const char TITLE[] = "OS/2 Palvex PM Clipboard Server";
static const char NOSEMS[] = "OS/2 Palvex PM Clipboard Server  \nUnable to create shared semaphores;  \n"
                             "Close other Palvex processes and try again";

#define WAITSLICE_MS 250       // how soon the waiters and the main loop see the end

enum { MSG_NONE, MSG_GET, MSG_PUT };

static hnmux hmux;
static hnev hget, hdata, hdone, hput;
static char *block;
static volatile int stopflag;
static volatile int quitreq;   // set by the quit signals

// One request at a time, from its start to the other side's DONE, as a single worker
// would take them: the DONE of a GET is never taken for a PUT's.
static hmtx hworker;
// The hand-over from a waiter to the main thread.
static hev hmsg, hmsgdone;
static volatile int msg;

static void onquit(int)
{
    quitreq = 1;
}

static void closeobjects()
{
    for (hnev *h : {&hget, &hdata, &hdone, &hput})
        if (*h) {
            nev_close(*h);
            *h = nullptr;
        }
    nmux_close(hmux);
    hmux = nullptr;
    nblk_close(block, CLIP_BLOCK);
    block = nullptr;
    for (const char *n : {CLIP_GET, CLIP_DATA, CLIP_DONE, CLIP_PUT})
        nev_remove(n);
    nmux_remove(CLIP_MUX);
    nblk_remove(CLIP_MEM);
}

// Every object is made before the mutex lets the first client in, the block included.
static int initserver()
{
    if (nlive_take(CLIP_LIVE) != 0)
        return 1;
    const char *names[4] = {CLIP_GET, CLIP_DATA, CLIP_DONE, CLIP_PUT};
    hnev *handles[4] = {&hget, &hdata, &hdone, &hput};
    // Names a server that died left behind are made afresh, so they start reset.
    bool ok = nmux_create(CLIP_MUX, &hmux) == 0;
    for (int i = 0; ok && i < 4; i++) {
        nev_remove(names[i]);
        ok = nev_create(names[i], handles[i]) == 0;
    }
    void *p = nullptr;
    ok = ok && nblk_create(CLIP_MEM, CLIP_BLOCK, &p) == 0;
    block = (char *)p;
    ok = ok && mutex_create(&hworker, 0) == SEM_OK && event_create(&hmsg, 0) == SEM_OK &&
         event_create(&hmsgdone, 0) == SEM_OK;
    if (!ok) {
        closeobjects();
        nlive_drop();
        return 1;
    }
    return 0;
}

// The main thread carries out one message; the waiter waits for it to be done.
static bool deliver(int m)
{
    event_reset(hmsgdone);
    msg = m;
    event_post(hmsg);
    bool done = false;
    while (!stopflag && !(done = event_wait(hmsgdone, WAITSLICE_MS) == SEM_OK))
        ;
    return done;
}

static void getwaiter(void *)
{
    while (!stopflag) {
        if (nev_wait(hget, WAITSLICE_MS) != 0)
            continue;
        mutex_request(hworker, SEM_FOREVER);
        nev_reset(hget);
        bool done = deliver(MSG_GET);
        if (done) {
            nev_post(hdata);
            // A client that went away after asking never posts DONE: the server goes on.
            nev_wait(hdone, CLIP_DONE_MS);
            nev_reset(hdone);
        }
        mutex_release(hworker);
        if (!done)
            break;
    }
}

static void putwaiter(void *)
{
    while (!stopflag) {
        if (nev_wait(hput, WAITSLICE_MS) != 0)
            continue;
        mutex_request(hworker, SEM_FOREVER);
        nev_reset(hput);
        bool done = deliver(MSG_PUT);
        if (done)
            nev_post(hdone);
        mutex_release(hworker);
        if (!done)
            break;
    }
}

// The clipboard's text into the block; an empty block when there is none.
static void doget()
{
    char *t = sysclip_get();
    size_t n = t ? strnlen(t, CLIP_TEXTMAX) : 0;
    memcpy(block, t ? t : "", n);
    block[n] = '\0';
    free(t);
}

static void doput()
{
    char *t = strndup(block, CLIP_TEXTMAX);
    if (!t) {
        fprintf(stderr, "Unable to allocate Shared Memory for PUT operation.\n");
        return;
    }
    if (sysclip_put(t) != 0)
        fprintf(stderr, "Unable to open Clipboard.\n");
    free(t);
}

static void killserver()
{
    // No request is under way once the mutex is ours; a client that hangs on to it is
    // not waited for long.
    int held = nmux_request(hmux, 2 * CLIP_DONE_MS) == 0;
    stopflag = 1;
    if (held)
        nmux_release(hmux);
}

int main()
{
    sig_startup();
    if (initserver() != 0) {
        fprintf(stderr, "%s\n", NOSEMS);
        return 1;
    }
    sig_install(SR_TERM, onquit);
    sig_install(SR_INT, onquit);
    sig_install(SR_BREAK, onquit);
    thread_id g, p;
    if (thread_start(&g, getwaiter, nullptr, CLIP_BLOCK) != 0 ||
        thread_start(&p, putwaiter, nullptr, CLIP_BLOCK) != 0) {
        fprintf(stderr, "%s\n", NOSEMS);
        closeobjects();
        return 1;
    }
    nmux_release(hmux);
    printf("%s\n", TITLE);
    fflush(stdout);

    while (!quitreq) {
        if (event_wait(hmsg, WAITSLICE_MS) != SEM_OK)
            continue;
        event_reset(hmsg);
        if (msg == MSG_GET)
            doget();
        else if (msg == MSG_PUT)
            doput();
        msg = MSG_NONE;
        event_post(hmsgdone);
    }

    killserver();
    thread_join(g);
    thread_join(p);
    closeobjects();
    sysclip_stop();
    nlive_drop();
    return 0;
}
