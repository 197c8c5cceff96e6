#pragma once
// Mutexes and memory blocks that programs share by name, for the clipboard server and its
// clients. Names are taken as the named events take them (platform/nsem.h): without regard
// to case, within the runtime directory. Every object is created with mode 0600.
//
// A named mutex lives in a small shared block of its own. It is robust: when its owner dies
// holding it, the next request gets it. A request and its release are made on one thread.
//   nmux_create(name, &h)    make it afresh (an old one of the name is removed), owned by
//                            the calling thread; 0, else an error number
//   nmux_open(name, &h)      one another program made; 0, else an error number (ENOENT none)
//   nmux_request(h, ms)      0, NEV_TIMEOUT, else an error number (-1 ms: no limit)
//   nmux_release(h)          0, else an error number
//   nmux_close(h)            0;  nmux_remove(name)  the name is gone for later openers
//
// A named block of memory:
//   nblk_create(name, size, &p)   make it afresh, zeroed, mapped read and write; 0, else errno
//   nblk_open(name, size, write, &p)   map one that exists (size bytes at most); 0, else errno
//   nblk_close(p, size)           unmap;  nblk_remove(name)  the name is gone
//
// The mark of a running server: held for as long as it runs, gone with it however it ends.
//   nlive_take(name)         take it: 0; EEXIST another running program holds it; else errno
//   nlive_held(name)         1 while a running program holds it, else 0
//   nlive_drop()             give up the mark taken
#include <cstddef>

#include "platform/nsem.h"

struct nmutex;
typedef nmutex *hnmux;

int nmux_create(const char *name, hnmux *h);
int nmux_open(const char *name, hnmux *h);
int nmux_request(hnmux h, long ms);
int nmux_release(hnmux h);
int nmux_close(hnmux h);
void nmux_remove(const char *name);

int nblk_create(const char *name, size_t size, void **p);
int nblk_open(const char *name, size_t size, int write, void **p);
void nblk_close(void *p, size_t size);
void nblk_remove(const char *name);

int nlive_take(const char *name);
int nlive_held(const char *name);
void nlive_drop();
