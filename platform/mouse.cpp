// Mouse events from the terminal's reports, in a small queue of their own.
#include "platform/mouse.h"

#include <atomic>
#include <pthread.h>

#include "platform/clock.h"
#include "platform/sem.h"
#include "platform/video.h"

#define MOUQ 256

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static mouevent queue[MOUQ];
static int qput, qget;
static std::atomic<int> isopen{0};
static int held;                 // buttons down: bit 0 button 1, bit 1 button 2, bit 2 button 3
static hev ready;

static const int downflag[3] = {MOU_B1DOWN, MOU_B2DOWN, MOU_B3DOWN};
static const int moveflag[3] = {MOU_B1MOVE, MOU_B2MOVE, MOU_B3MOVE};

int mou_open()
{
    pthread_mutex_lock(&lock);
    if (!ready && event_create(&ready, 0) != SEM_OK) {
        pthread_mutex_unlock(&lock);
        return -1;
    }
    qput = qget = 0;
    held = 0;
    pthread_mutex_unlock(&lock);
    if (video_mouse(1) != 0)
        return -1;
    isopen = 1;
    return 0;
}

int mou_close()
{
    isopen = 0;
    int rc = video_mouse(0);
    pthread_mutex_lock(&lock);
    qput = qget = 0;
    held = 0;
    pthread_mutex_unlock(&lock);
    if (ready)
        event_post(ready);       // a reader waiting for an event looks again
    return rc;
}

int mou_numbuttons()
{
    return 3;
}

int mou_read(mouevent *e, long ms)
{
    for (int pass = 0; pass < 2; pass++) {
        pthread_mutex_lock(&lock);
        if (qget != qput) {
            *e = queue[qget];
            qget = (qget + 1) % MOUQ;
            if (qget == qput && ready)
                event_reset(ready);
            pthread_mutex_unlock(&lock);
            return 1;
        }
        if (ready)
            event_reset(ready);
        pthread_mutex_unlock(&lock);
        if (pass == 0 && ms > 0 && ready && isopen)
            event_wait(ready, ms);
        else
            break;
    }
    return 0;
}

// xterm's buttons: 0 left, 1 middle, 2 right; the PC's: 1 left, 2 right, 3 middle.
static int pcbutton(int b)
{
    return b == 0 ? 0 : b == 2 ? 1 : 2;
}

void mou_report(int cb, int x, int y, int release)
{
    if (!isopen || (cb & 64))
        return;                  // the wheel is no button here
    int b = cb & 3;
    bool motion = cb & 32;
    mouevent e{};
    e.time = clock_msnow();
    e.row = y > 0 ? y - 1 : 0;
    e.col = x > 0 ? x - 1 : 0;
    e.mods = ((cb & 4) ? MOU_SHIFT : 0) | ((cb & 8) ? MOU_ALT : 0) | ((cb & 16) ? MOU_CTRL : 0);
    pthread_mutex_lock(&lock);
    if (motion) {
        if (!held) {
            pthread_mutex_unlock(&lock);
            return;              // a move with no button down is never an event
        }
        for (int i = 0; i < 3; i++)
            if (held & (1 << i))
                e.flags |= moveflag[i];
    } else {
        if (release || b == 3)
            held &= b == 3 ? 0 : ~(1 << pcbutton(b));   // the old reports do not say which
        else
            held |= 1 << pcbutton(b);
        for (int i = 0; i < 3; i++)
            if (held & (1 << i))
                e.flags |= downflag[i];
    }
    int next = (qput + 1) % MOUQ;
    if (next != qget) {
        queue[qput] = e;
        qput = next;
        if (ready)
            event_post(ready);
    }
    pthread_mutex_unlock(&lock);
}
