#pragma once
// Interrupt signals of the main thread: Ctrl-C (SIGINT), Ctrl-Break
// (SIGQUIT) and the termination request, and the jump points that their
// handlers leave through. The jump restores the signal mask, so a handler
// that jumps can fire again.
//
//   setjmppoint(jp)       set a jump point; 0 when set, the jump's value on arrival
//   jumpto(jp, v)         jump to jp, arriving with v
//   intr_install(h)       h for SIGINT and SIGQUIT; 0, or -1 when either failed
//   intr_ignore()         both ignored; 0 or -1
//   intr_default()        both back to their default action; 0 or -1
//   intr_onterm(h)        h runs (once) when the termination request ends the program,
//                         before the default action does; 0 or -1
//   intr_raise(sig)       send sig to this process
#include <setjmp.h>

typedef sigjmp_buf jmppoint;

#define setjmppoint(jp) sigsetjmp(jp, 1)
[[noreturn]] void jumpto(jmppoint jp, int v);

enum { INTR_INT = 1, INTR_BREAK = 2, INTR_TERM = 3 };

int intr_install(void (*handler)(int));
int intr_ignore();
int intr_default();
int intr_onterm(void (*handler)());
int intr_raise(int which);
