#pragma once
// Backslash evaluation (the evaluator, cmevalfn, that command handlers pass
// to every field parser), the built-in variables \v(name) and the built-in
// functions \fname(args).
//
//   xxstring(src, &dest, &space)  copy src to dest with backslash notation expanded, at most
//                                 space bytes with the NUL; dest left at the NUL, space lowered;
//                                 0, or -1 when it did not fit, src/dest is missing, a function
//                                 call or array reference is malformed, or it nests too deep
//   xxstrpeer(src, &dest, &space) the same for text that came from a peer: no \f functions and
//                                 no \$() environment variables, however deep
//   xxstrreset()                  after an interrupt: no evaluation is in progress any more
//   builtinvar(name)              value of \v(name) (static or the variable itself); null for an
//                                 unknown or ambiguous name
//   fneval(name, args, n)         result of \fname(args) (static, at most FNVALLEN characters);
//                                 "" for an unknown or ambiguous name
//   revstring(text, &out)         text reversed at out (room for its length + 1), text emptied
//   vnametab, fnametab            the variable and function names, in lookup order
#include "cmd/parser.h"

#define XXDEPLIM 100     // evaluations in progress at once
#define VNAML 20         // names of \v \m \$ and \f
#define FNVALLEN 1000    // a function's result
#define FNARGLEN 1024    // one evaluated function argument, with its NUL
#define FNARGS 5         // arguments of a function

extern const kwentry vnametab[];
extern const int nvnametab;
extern const kwentry fnametab[];
extern const int nfnametab;

int xxstring(const char *src, char **dest, int *space);
int xxstrpeer(const char *src, char **dest, int *space);
void xxstrreset();
const char *builtinvar(const char *name);
const char *fneval(const char *name, char **args, int n);
void revstring(char *text, char **out);
