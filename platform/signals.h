#pragma once
// Signals in their roles, the jump out of a handler, and the clock of the
// single alarm with its thread.
//
//   sig_startup()         at program start: a closed pipe or socket peer is an error
//                         result, never the end of the program (SIGPIPE ignored); 0
//   sig_install(role, h)  h (or SIGH_DFL / SIGH_IGN) for a role; the previous handler,
//                         SIGH_ERR on failure
//   sig_raise(role)       the role's signal to the calling thread; 0 or -1
//   sig_killself(role)    the role's signal to the whole process; 0 or -1
//   sig_roleof(signo)     the role of a signal number (as handlers receive it); 0 none
//   sig_setjump(env)      set a jump point; 0 when set, the jump's value on arrival. Handlers
//                         run with their signal let in again, so a jump out of one leaves the
//                         mask as it was and the next signal fires too
//   sig_longjump(env, v)  jump there
//
// The alarm clock (one per process):
//   aclk_lock() / aclk_unlock()  the alarm mutex, held inside a must-complete section
//   aclk_start(ms)        a one-shot timer that posts the alarm event after ms; 0 ok
//   aclk_stop()           stop the timer; 0 ok. Starting or stopping also resets the event,
//                         so an expiry that nobody has taken yet is forgotten
//   aclk_wait()           wait without limit until the alarm event is posted
//   aclk_reset()          reset the alarm event; 1 when it was posted
//   aclk_spawn(fn)        start the alarm thread fn (once per process, every signal blocked in it)
//   aclk_sendterm()       the termination signal to the thread that last started the timer
#include <setjmp.h>

typedef void (*sighandler_fn)(int);

#define SIGH_DFL ((sighandler_fn)0)
#define SIGH_IGN ((sighandler_fn)1)
#define SIGH_ERR ((sighandler_fn)-1)

enum sigrole {
    SR_INT = 1,              // Ctrl-C
    SR_BREAK,                // Ctrl-Break (Ctrl-\ on a terminal)
    SR_TERM,                 // termination request; the alarm thread's signal
    SR_ALARM,                // the alarm signal that a timed reader handles
    SR_PIPE,                 // write to a closed peer
};

typedef sigjmp_buf sigjump;
#define sig_setjump(env) sigsetjmp(env, 0)
[[noreturn]] void sig_longjump(sigjump env, int v);

int sig_startup();
sighandler_fn sig_install(int role, sighandler_fn h);
int sig_raise(int role);
int sig_killself(int role);
int sig_roleof(int signo);

void aclk_lock();
void aclk_unlock();
int aclk_start(long ms);
int aclk_stop();
void aclk_wait();
int aclk_reset();
int aclk_spawn(void (*fn)());
int aclk_sendterm();
