#pragma once
// Backslash evaluation: the evaluator (cmevalfn) that command handlers pass
// to every field parser.
//
//   xxstring(src, &dest, &space)  copy src to dest with backslash notation expanded, at most
//                                 space bytes with the NUL; dest left at the NUL, space lowered;
//                                 0, or -1 when it did not fit or src/dest is missing
int xxstring(const char *src, char **dest, int *space);
