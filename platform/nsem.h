#pragma once
// Event semaphores that programs share by name (POSIX named semaphores of
// mode 0600). A name like "\sem32\slip\monitor" is taken without regard to
// case, and belongs to the runtime directory: programs with different
// runtime directories never see each other's. An event is posted once
// until a waiter takes the post.
//
//   nev_open(name, &h)     an event another program made; 0, else an error number (ENOENT: none)
//   nev_create(name, &h)   make it (reset), or open it when it is there; 0, else an error number
//   nev_post(h)            0 posted, NEV_ALREADY when it was posted and not yet taken, else an
//                          error number
//   nev_wait(h, ms)        take the post, waiting ms at most (-1 no limit): 0, NEV_TIMEOUT,
//                          else an error number
//   nev_reset(h)           take any post that is waiting: the event is reset; 0
//   nev_taken(h, ms)       wait until a waiter has taken the post, ms at most: 0, NEV_TIMEOUT
//   nev_close(h)           0, else an error number
//   nev_remove(name)       the name is gone for programs that open it later
//   nsem_sysname(name, out)  the system's name (NSEM_NAMELEN) for a shared object's name
struct nevent;
typedef nevent *hnev;

enum { NEV_ALREADY = 299, NEV_TIMEOUT = 640 };

int nev_open(const char *name, hnev *h);
int nev_create(const char *name, hnev *h);
int nev_post(hnev h);
int nev_wait(hnev h, long ms);
int nev_reset(hnev h);
int nev_taken(hnev h, long ms);
int nev_close(hnev h);
void nev_remove(const char *name);

#define NSEM_NAMELEN 200
void nsem_sysname(const char *name, char *out);
