#pragma once
// Threads, thread priorities and must-complete sections.
//
//   thread_start(&id, fn, arg, stack)  run fn(arg) on a new thread with a stack of at least
//                                      64 KiB; the thread starts with every asynchronous signal
//                                      blocked (signals are taken on the main thread only); 0, else -1
//   thread_join(id)                    wait until the thread has ended; 0, else the error code
//   thread_setpriority(delta)          set the calling thread's level within its class: delta -31
//                                      (lowest) .. +31 (highest) from the program's level, nice +5 .. -5;
//                                      a raise that needs privileges is ignored; 0, else -1
//   thread_block_signals()             block every asynchronous signal on the calling thread
//   mustcomplete_begin()               hold off asynchronous signals on this thread (nests)
//   mustcomplete_end()                 end the section: what arrived meanwhile is delivered now
//   mustcomplete_defer(signo, context) (signal trampoline only) inside a section, hold the
//                                      signal back until its end: 1; outside: 0
//   thread_sleep_ms(ms)                sleep ms milliseconds inside a must-complete section,
//                                      never cut short; 0 gives up the time slice
#include <cstddef>

typedef unsigned long thread_id;

#define THREAD_MIN_STACK 65536

int thread_start(thread_id *id, void (*fn)(void *), void *arg, size_t stack);
int thread_join(thread_id id);
int thread_setpriority(int delta);
void thread_block_signals();
void mustcomplete_begin();
void mustcomplete_end();
int mustcomplete_defer(int signo, void *context);
void thread_sleep_ms(long ms);
