#pragma once
// Commands run by the command processor ($SHELL, else /bin/sh) with -c.
//
//   proc_popen(cmd, towrite, &fd, &pid)  start cmd with a pipe: towrite 1 = our end writes its
//                                        standard input, else reads its standard output and error;
//                                        0, -1
//   proc_wait(pid)                       wait for it: its exit code, -1 when it did not end normally
int proc_popen(const char *cmd, int towrite, int *fd, int *pid);
int proc_wait(int pid);
