// Console input: the event queue that every interactive reader takes from,
// the keyboard thread that fills it, and the keyboard's two modes.
#include "sys/console.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cmd/log.h"
#include "platform/keys.h"
#include "platform/term.h"
#include "platform/wakeup.h"
#include "platform/thread.h"

int conkbd = 0;
int pmmode = 0;
int whatdoing = 0;

enum { ACT_COMMAND = 32 };

hmtx hmtx_evtq;
hev hev_evtq;
hmtx hmtx_kbd;

static conevent ring[EVTQ_SLOTS];
static int putidx, getidx;

// Key-definition strings of queued CE_MACRO events, by index; a ring can hold
// no more events than this, so a put never finds the table full before the ring.
static char *evstrs[EVTQ_SLOTS];
static int evstr_next;

static std::atomic<int> kbdrun{0};
static hev hev_kbdstart;
static thread_id kbdtid;
static bool kbdthread_running;

static int pmfd = -1;
static int pmopen = 0;

// The queue's lock is held only inside a must-complete section: an interrupt
// handler that jumps away (Ctrl-C during a transfer's key check) must never
// leave it held, or the keyboard thread would block for ever on its next put.
static bool lock()
{
    mustcomplete_begin();
    if (mutex_request(hmtx_evtq, SEM_FOREVER) == SEM_OK)
        return true;
    mustcomplete_end();
    return false;
}

static void unlock()
{
    mutex_release(hmtx_evtq);
    mustcomplete_end();
}

// Waits for the queue's event in short slices, each a must-complete section, so
// a signal is taken between slices, never inside the semaphore's own lock.
static int evtq_sigsafe_wait(long ms)
{
    const long slice = 50;
    for (;;) {
        long part = (ms == SEM_FOREVER || ms > slice) ? slice : ms;
        mustcomplete_begin();
        int rc = event_wait(hev_evtq, part);
        mustcomplete_end();
        if (rc != SEM_TIMEOUT)
            return rc;
        if (ms != SEM_FOREVER) {
            ms -= part;
            if (ms <= 0)
                return SEM_TIMEOUT;
        }
    }
}

int evtq_init()
{
    if (!hev_evtq && event_create(&hev_evtq, 0) != SEM_OK)
        return SEM_ERROR;
    if (!hmtx_kbd && mutex_create(&hmtx_kbd, 0) != SEM_OK)
        return SEM_ERROR;
    // Created owned, or taken: either way held once while the ring is cleared.
    if (!hmtx_evtq) {
        if (mutex_create(&hmtx_evtq, 1) != SEM_OK)
            return SEM_ERROR;
    } else if (mutex_request(hmtx_evtq, SEM_FOREVER) != SEM_OK) {
        return SEM_ERROR;
    }
    memset(ring, 0, sizeof ring);
    putidx = getidx = 0;
    for (char *&s : evstrs) {
        free(s);
        s = nullptr;
    }
    evstr_next = 0;
    event_reset(hev_evtq);
    return mutex_release(hmtx_evtq);
}

int evtq_close()
{
    if (hmtx_evtq && lock()) {
        for (char *&s : evstrs) {
            free(s);
            s = nullptr;
        }
        unlock();
    }
    mutex_close(&hmtx_evtq);
    mutex_close(&hmtx_kbd);
    event_close(&hev_evtq);
    return 0;
}

static int put(const conevent &ev)
{
    if (!lock())
        return -1;
    int next = (putidx + 1) % EVTQ_SLOTS;
    if (next == getidx) {
        unlock();
        return -1;
    }
    ring[putidx] = ev;
    putidx = next;
    event_post(hev_evtq);
    unlock();
    return 0;
}

static conevent make(int type, uint32_t value)
{
    conevent ev{};
    ev.type = (uint8_t)type;
    for (int i = 0; i < 4; i++)
        ev.payload[i] = (uint8_t)(value >> (8 * i));
    return ev;
}

uint32_t conevent_value(const conevent *ev)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; i++)
        v |= (uint32_t)ev->payload[i] << (8 * i);
    return v;
}

int putkey(int code)
{
    // The key map has one entry per code 0..0x3FF; anything else would index past it.
    if (code < 0 || code > KEYCODE_LAST)
        return -1;
    return put(make(CE_KEY, (uint32_t)code));
}

int putkverb(int v)
{
    return put(make(CE_KVERB, (uint32_t)(v | KVERB_FLAG) & 0xFFFF));
}

int evtq_savestr(const char *s)
{
    if (!s || !lock())
        return -1;
    for (int i = 0; i < EVTQ_SLOTS; i++) {
        int k = (evstr_next + i) % EVTQ_SLOTS;
        if (!evstrs[k]) {
            evstrs[k] = strdup(s);
            if (!evstrs[k])
                break;
            evstr_next = (k + 1) % EVTQ_SLOTS;
            unlock();
            return k;
        }
    }
    unlock();
    return -1;
}

const char *evtq_str(uint32_t idx)
{
    if (idx >= EVTQ_SLOTS || !lock())
        return nullptr;
    const char *s = evstrs[idx];
    unlock();
    return s;
}

void evtq_freestr(uint32_t idx)
{
    if (idx >= EVTQ_SLOTS || !lock())
        return;
    free(evstrs[idx]);
    evstrs[idx] = nullptr;
    unlock();
}

int putevtlong(uint32_t idx)
{
    if (!lock())
        return -1;
    int rc = put(make(CE_MACRO, idx));
    if (rc != 0 && idx < EVTQ_SLOTS) {
        free(evstrs[idx]);         // the event is lost, and its string with it
        evstrs[idx] = nullptr;
    }
    unlock();
    return rc;
}

int putevtstr(const char *s)
{
    int idx = evtq_savestr(s);
    if (idx < 0)
        return -1;
    return putevtlong((uint32_t)idx);
}

int putevtflags(int pair, int f1, int f2, int f3, int f4, int f5)
{
    uint32_t b = (uint32_t)(pair & 3);
    const int flags[5] = {f1, f2, f3, f4, f5};
    for (int i = 0; i < 5; i++)
        if (flags[i])
            b |= 1u << (2 + i);
    return put(make(CE_MOUSE, b));
}

int putevent(uint32_t head, uint16_t tail)
{
    int type = (int)(head & 0xFF);
    uint32_t b1 = (head >> 8) & 0xFF;
    switch (type) {
    case CE_KEY:
        return putkey((int)((head >> 8) & 0xFFFF));
    case CE_MOUSE:
        return putevtflags((int)(b1 & 3), b1 & 4, b1 & 8, b1 & 16, b1 & 32, b1 & 64);
    case CE_KVERB:
        return putkverb((int)((head >> 8) & 0xFFFF));
    case CE_MACRO:
        return putevtlong((head >> 8) | ((uint32_t)(tail & 0xFF) << 24));
    default:
        return 0;
    }
}

int evtq_get(conevent *ev)
{
    if (!lock())
        return 0;
    if (getidx == putidx) {
        unlock();
        return 0;
    }
    *ev = ring[getidx];
    ring[getidx] = conevent{};
    getidx = (getidx + 1) % EVTQ_SLOTS;
    if (getidx == putidx)
        event_reset(hev_evtq);
    unlock();
    return 1;
}

int conchk()
{
    if (!lock())
        return 0;
    int any = getidx != putidx;
    unlock();
    return any;
}

static long timo_ms(int timo)
{
    if (timo > 0)
        return timo * 1000L;
    if (timo >= -1)
        return SEM_FOREVER;
    return -(long)timo * 10;
}

conevent evtq_wait(int timo)
{
    conevent ev{};
    if (evtq_sigsafe_wait(timo_ms(timo)) != SEM_OK || !evtq_get(&ev))
        return make(CE_ERROR, 0);
    return ev;
}

int congetkey(int timo)
{
    long ms = timo_ms(timo);
    for (;;) {
        if (evtq_sigsafe_wait(ms) != SEM_OK)
            return -1;
        conevent ev;
        if (!evtq_get(&ev))
            continue;          // another reader took it first
        if (ev.type == CE_KEY)
            return (int)(conevent_value(&ev) & KEYCODE_LAST);
        if (ev.type == CE_MACRO)
            evtq_freestr(conevent_value(&ev));
    }
}

int coninc(int timo)
{
    for (;;) {
        int b = congetkey(timo);
        if (b < 256)
            return b;
        int low = b & 0xFF;
        if (b > 0x200 && low >= '0' && low <= '9')
            return low;            // numeric-pad digits
        if (b == 0x109)
            return 9;              // the Tab key
        if (low == 13 || low == '*' || low == '+' || low == '-' || low == '.' || low == '/')
            return low;
        if ((b == 0x148 || b == 0x248) && whatdoing == ACT_COMMAND)
            return 2;              // Up recalls the previous command
        if ((b == 0x150 || b == 0x250) && whatdoing == ACT_COMMAND)
            return 14;             // Down the next one
    }
}

int conopen(int fd)
{
    int ok = platform_term_open(fd) == 0 ? 1 : 0;
    __atomic_store_n(&conkbd, ok, __ATOMIC_RELEASE);
    return ok;
}

int conbinmode()
{
    return conkbd ? platform_term_binary() : 0;
}

int concookedmode()
{
    return conkbd ? platform_term_cooked() : 0;
}

int conbinary()
{
    return conbinmode();
}

int concooked()
{
    return concookedmode();
}

int kbdshiftstate()
{
    return 0;
}

int pmpipe_open()
{
    int fd = platform_pipe_connect(PMPIPE_NAME);
    if (fd < 0) {
        char msg[80];
        snprintf(msg, sizeof msg, "\n  The Pipe Open / Connection API returned rc = %02x\n", -fd);
        conputs(msg);
        conputs("\n  Make sure Palvex PM is running.\n\n");
        return -fd;
    }
    pmfd = fd;
    pmopen = 1;
    return 0;
}

// Ends the keyboard thread's waits at once when it is told to stop.
static int kbdwaker[2] = {-1, -1};

static int pmpipe_read(long ms)
{
    unsigned char b;
    int n = platform_fd_read_until(pmfd, ms == SEM_FOREVER ? -1 : kbdwaker[0], &b, 1, ms);
    if (n > 0)
        return b;
    return n == 0 || n == -2 ? -2 : -1;
}

int pmpipe_getc()
{
    if (!pmopen)
        return -1;
    return pmpipe_read(SEM_FOREVER);
}

static void pmpipe_close()
{
    if (pmopen)
        platform_fd_close(pmfd);
    pmfd = -1;
    pmopen = 0;
}

static void putcode(int code)
{
    debug(F101, "putkey", "", code);
    putkey(code);
}

// A pause between tries, cut short by a stop.
static void kbd_pause()
{
    platform_fd_read_until(-1, kbdwaker[0], nullptr, 0, 80);
}

// Keys from the front end: plain characters, taken as they come.
static void kbd_frontend()
{
    while (kbdrun && __atomic_load_n(&pmmode, __ATOMIC_ACQUIRE)) {
        if (!pmopen && pmpipe_open() != 0) {
            __atomic_store_n(&pmmode, 0, __ATOMIC_RELEASE);
            return;
        }
        int c = pmpipe_read(80);
        if (c >= 0) {
            putcode(c);
        } else if (c == -1) {
            pmpipe_close();        // the front end went away: open it again or fall back
            kbd_pause();
        }
    }
}

static void kbd_terminal()
{
    keydec d;
    keydec_init(&d, platform_term_utf8());
    int codes[KEYDEC_MAX];
    while (kbdrun) {
        // A console that is not a keyboard is read by the command loop itself;
        // the line is never read here, that would take the peer's bytes.
        int fd = __atomic_load_n(&conkbd, __ATOMIC_ACQUIRE) ? platform_term_fd() : -1;
        if (fd < 0) {
            kbd_pause();
            continue;
        }
        unsigned char buf[64];
        mutex_request(hmtx_kbd, SEM_FOREVER);
        int n = platform_fd_read_until(fd, kbdwaker[0], buf, sizeof buf,
                                       keydec_pending(&d) ? KEYDEC_ESC_MS : 80);
        mutex_release(hmtx_kbd);
        if (n > 0) {
            for (int i = 0; i < n; i++) {
                int k = keydec_feed(&d, buf[i], codes);
                for (int j = 0; j < k; j++)
                    putcode(codes[j]);
            }
        } else if (n == 0 && keydec_pending(&d)) {
            int k = keydec_flush(&d, codes);
            for (int j = 0; j < k; j++)
                putcode(codes[j]);
        } else if (n == -1) {
            kbd_pause();           // hung up, or read from the background
        }
    }
}

static void KbdHandlerThread(void *)
{
    debug(F100, "KbdHandlerThread is born", "", 0);
    thread_setpriority(-31);
    event_post(hev_kbdstart);
    // -P is taken before this thread starts, so it is seen here.
    if (__atomic_load_n(&pmmode, __ATOMIC_ACQUIRE))
        kbd_frontend();
    kbd_terminal();
    debug(F100, "KbdHandlerThread dies", "", 0);
}

int KbdHandlerInit()
{
    debug(F100, "KbdHandlerInit called", "", 0);
    if (kbdthread_running)
        return 0;
    kbdrun = 1;
    if (platform_waker_open(kbdwaker) != 0) {
        conputs("Sorry, can't create KbdHandlerThread\n");
        kbdrun = 0;
        return -1;
    }
    if (event_create(&hev_kbdstart, 0) != SEM_OK ||
        thread_start(&kbdtid, KbdHandlerThread, nullptr, 32768) != 0) {
        conputs("Sorry, can't create KbdHandlerThread\n");
        event_close(&hev_kbdstart);
        platform_waker_close(kbdwaker);
        kbdrun = 0;
        return -1;
    }
    kbdthread_running = true;
    event_wait(hev_kbdstart, SEM_FOREVER);
    return 0;
}

int KbdHandlerCleanup()
{
    debug(F100, "KbdHandlerCleanup called", "", 0);
    kbdrun = 0;
    platform_waker_post(kbdwaker);
    if (kbdthread_running) {
        int rc = thread_join(kbdtid);
        kbdthread_running = false;
        debug(F101, "DosWaitThread KbdHandlerThread rc", "", rc);
    }
    kbdtid = (thread_id)-1;
    event_close(&hev_kbdstart);
    platform_waker_close(kbdwaker);
    return 0;
}
