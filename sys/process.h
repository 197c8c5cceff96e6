#pragma once
// Processes bound to streams (the part the file layer needs).
//
//   os2_popen(cmd, mode)   start cmd: mode "w" writes its standard input, any other reads its
//                          standard output and error; the stream, null on failure
//   os2_popenv(argv)       start the program argv[0] with argv, no command processor, and read
//                          its standard output and error; its standard input is empty; null on failure
//   os2_pclose(f)          close f and wait for its command: exit code, -1 not ended normally
#include <cstdio>

FILE *os2_popen(const char *cmd, const char *mode);
FILE *os2_popenv(const char *const *argv);
int os2_pclose(FILE *f);
