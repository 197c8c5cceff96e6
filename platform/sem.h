#pragma once
// Mutex and event semaphores between the threads of the program.
//
// Limits are milliseconds on the monotonic clock; SEM_FOREVER (-1) waits without limit.
// Results: SEM_OK, SEM_TIMEOUT when the limit passed, SEM_ERROR otherwise.
//
//   mutex_create(&h, owned)    a recursive mutex: its owner may request it again; owned:
//                              the calling thread holds it on return
//   mutex_request(h, ms)       take the mutex (once more when already held by this thread)
//   mutex_release(h)           give back one request; SEM_ERROR when not the owner
//   mutex_close(h)             free it; h := null
//   event_create(&h, posted)   an event semaphore, posted or reset
//   event_post(h)              set it: every waiter, now and later, passes until a reset
//   event_reset(h)             clear it
//   event_wait(h, ms)          wait until it is posted
//   event_close(h)             free it; h := null
struct mutexsem;
struct eventsem;
typedef mutexsem *hmtx;
typedef eventsem *hev;

enum { SEM_OK = 0, SEM_TIMEOUT = 1, SEM_ERROR = 2 };
#define SEM_FOREVER (-1L)

int mutex_create(hmtx *h, int owned);
int mutex_request(hmtx h, long ms);
int mutex_release(hmtx h);
int mutex_close(hmtx *h);
int event_create(hev *h, int posted);
int event_post(hev h);
int event_reset(hev h);
int event_wait(hev h, long ms);
int event_close(hev *h);
