#pragma once
// Backslash evaluation: the evaluator (cmevalfn) that command handlers pass
// to every field parser, and the built-in variables and functions.
//
//   xxstring(src, &dest, &space)  copy src to dest with backslash notation expanded, at most
//                                 space bytes with the NUL; dest left at the NUL, space lowered;
//                                 0, or -1 when it did not fit or src/dest is missing
//   vnametab/nvnametab            the built-in variable names \v(name), in lookup order
//   fnametab/nfnametab            the built-in function names \fname(), in lookup order
//   builtinvar(name)              the value of \v(name); NULL for none
#include "cmd/parser.h"

int xxstring(const char *src, char **dest, int *space);

extern const kwentry vnametab[];
extern const int nvnametab;
extern const kwentry fnametab[];
extern const int nfnametab;
const char *builtinvar(const char *name);
