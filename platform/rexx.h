#pragma once
// The REXX interpreter, through its SAA interface.
//
//   rxstring                  the interface's string descriptor: length and pointer
//   rx_subcomfn / rx_funcfn   a subcommand environment's handler and an external
//                             function's handler; each returns 0 when it served the call
//   rx_regsubcom(env, fn)     register the subcommand environment env; the interface's result
//   rx_regfunc(name, fn)      register the external function name; the interface's result
//   rx_start(text, len, name, env, calltype, &rc, &result)
//                             run the program text (in storage) under the procedure name
//                             name, commands going to env; RexxStart's result (0 ran, negative
//                             the REXX error number). While it runs, Ctrl-C, Ctrl-Break,
//                             hang-up and termination halt the program; once it has
//                             returned such a signal goes on to the program's own handler
//   rx_free(p)                release what the interpreter allocated (a long result)
//   rx_setresult(ret, s, n)   a handler's return string: s (n characters) copied into the
//                             interpreter's buffer, or into storage it may release; 0, -1
//   rx_ours() / rx_theirs()   inside a handler: the program's own signal handlers while its
//                             commands run, and the interpreter's again before it returns.
//                             A handler that runs commands sets its jump point first, and
//                             never lets a jump leave it
//   rx_halt()                 inside a handler: the program stops when the handler returns
#include <cstddef>

struct rxstring {
    unsigned long len;
    char *ptr;
};

enum { RX_COMMAND = 0, RX_SUBROUTINE = 1, RX_FUNCTION = 2 };

typedef int (*rx_subcomfn)(const rxstring *cmd, unsigned short *flags, rxstring *ret);
typedef int (*rx_funcfn)(const char *name, unsigned long argc, const rxstring *argv,
                         const char *queue, rxstring *ret);

long rx_regsubcom(const char *env, rx_subcomfn fn);
long rx_regfunc(const char *name, rx_funcfn fn);
long rx_start(const char *text, size_t len, const char *name, const char *env, int calltype,
              short *rc, rxstring *result);
void rx_free(void *p);
int rx_setresult(rxstring *ret, const char *s, size_t n);
void rx_ours();
void rx_theirs();
void rx_halt();
