// The clipboard client: GET and PUT requests to the clipboard server through its named
// objects, and the fall-back to the system clipboard.
#include "term/clipboard.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "clipsrv/clipproto.h"
#include "cmd/log.h"
#include "platform/nshared.h"
#include "platform/sysclip.h"
#include "term/ringbell.h"
#include "term/sender.h"

static hnmux hmux;
static hnev hget, hdata, hdone, hput;

void clipclose()
{
    nmux_close(hmux);
    for (hnev *h : {&hget, &hdata, &hdone, &hput})
        if (*h) {
            nev_close(*h);
            *h = nullptr;
        }
    hmux = nullptr;
}

int clipopen()
{
    // The names of a server that has died stay behind; they are no server.
    if (!nlive_held(CLIP_LIVE))
        return 2;
    int rc = nmux_open(CLIP_MUX, &hmux);
    if (rc) {
        hmux = nullptr;
        return rc;
    }
    const char *names[4] = {CLIP_GET, CLIP_DATA, CLIP_DONE, CLIP_PUT};
    hnev *handles[4] = {&hget, &hdata, &hdone, &hput};
    for (int i = 0; i < 4; i++)
        if ((rc = nev_open(names[i], handles[i])) != 0) {
            *handles[i] = nullptr;
            clipclose();
            return rc;
        }
    return 0;
}

// The handles, opened afresh for each request; false when the server is not there. A
// server started since the last request made its objects anew, so handles kept from
// before would reach nobody.
static bool reach()
{
    clipclose();
    if (clipopen() != 0) {
        debug(F100, "CLIP Server not available", "", 0);
        return false;
    }
    return true;
}

static bool takemutex()
{
    int rc = nmux_request(hmux, CLIP_MUX_MS);
    if (rc) {
        debug(F101, "CLIP Request Mutex failed rc", "", rc);
        clipclose();
        return false;
    }
    return true;
}

char *clipgetsrv()
{
    if (!reach() || !takemutex())
        return nullptr;
    nev_reset(hdata);
    int rc = nev_post(hget);
    debug(F101, "CLIP Post Get Sem rc", "", rc);
    rc = nev_wait(hdata, CLIP_DATA_MS);
    if (rc) {
        debug(F101, "CLIP Wait Data Sem failed rc", "", rc);
        nev_reset(hget);              // a request nobody took is not left for later
        nmux_release(hmux);
        clipclose();
        return nullptr;
    }
    debug(F101, "CLIP Reset Data Sem rc", "", nev_reset(hdata));
    void *blk = nullptr;
    rc = nblk_open(CLIP_MEM, CLIP_BLOCK, 0, &blk);
    debug(F101, "CLIP Get Named Shared RAM rc", "", rc);
    char *text = nullptr;
    if (rc == 0) {
        // The block's text ends at its last byte whatever the block holds.
        size_t n = strnlen((const char *)blk, CLIP_TEXTMAX);
        text = (char *)malloc(n + 1);
        if (text) {
            memcpy(text, blk, n);
            text[n] = '\0';
        }
        nblk_close(blk, CLIP_BLOCK);
    }
    debug(F101, "CLIP Post Done Sem rc", "", nev_post(hdone));
    // The next client may wait for a DONE of its own: the server takes this one first.
    if (nev_taken(hdone, CLIP_DONE_MS) != 0)
        nev_reset(hdone);
    nmux_release(hmux);
    return text;
}

int clipputsrv(const char *text)
{
    if (!reach() || !takemutex())
        return 0;
    void *blk = nullptr;
    int rc = nblk_open(CLIP_MEM, CLIP_BLOCK, 1, &blk);
    debug(F101, "CLIP Get Named Shared RAM rc", "", rc);
    if (rc) {
        // Without the block the server cannot take the text: the caller puts it itself.
        nmux_release(hmux);
        clipclose();
        return 0;
    }
    size_t n = strnlen(text ? text : "", CLIP_TEXTMAX);
    memset(blk, 0, CLIP_BLOCK);
    memcpy(blk, text ? text : "", n);
    nblk_close(blk, CLIP_BLOCK);
    nev_reset(hdone);                 // a DONE that came after its client gave up is no answer
    debug(F101, "CLIP Post Put Sem rc", "", nev_post(hput));
    rc = nev_wait(hdone, CLIP_PUTDONE_MS);
    debug(F101, "CLIP Wait Done Sem rc", "", rc);
    nev_reset(hdone);
    if (rc) {
        nev_reset(hput);
        nmux_release(hmux);
        clipclose();
        return 0;
    }
    nmux_release(hmux);
    return 1;
}

int clipputsys(const char *text)
{
    return sysclip_put(text);
}

void clipsend(const char *text)
{
    for (const char *p = text; p && *p; p++) {
        sendkey((unsigned char)*p);
        if (*p == '\r' && p[1] == '\n')
            p++;
    }
}

int clippaste()
{
    char *text = clipgetsrv();
    if (!text)
        text = sysclip_get();
    if (!text) {
        ringbell(3);
        return -1;
    }
    clipsend(text);
    free(text);
    return 0;
}
