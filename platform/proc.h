#pragma once
// Commands run by the program: through the command processor ($SHELL, else /bin/sh) with -c,
// or a program named by its argument vector, which no shell reinterprets.
//
//   proc_shell()                         the command processor's path
//   proc_popen(cmd, towrite, &fd, &pid)  start cmd with a pipe: towrite 1 = our end writes its
//                                        standard input, else reads its standard output and error;
//                                        0, -1
//   proc_popenv(argv, &fd, &pid)         start argv[0] (looked up along PATH) with argv, no shell;
//                                        our end reads its standard output and error, its standard
//                                        input is empty; 0, -1
//   proc_wait(pid)                       wait for it: its exit code, -1 when it did not end normally
//   proc_run(argv, fds, input, flags, &how)  run argv[0] (looked up along PATH) with argv and wait
//                                        for it, in a process group of its own. fds: descriptors for
//                                        its standard input, output and error (null, or -1 in a slot:
//                                        ours); input: a file for its standard input, or null. With
//                                        PRF_TERMINAL and the console ours, the console is its while it
//                                        runs (Ctrl-C and Ctrl-\ reach it alone); otherwise those keys
//                                        stop its group. Its exit code; PR_SIGNAL ended by a signal
//                                        (how: its number); PR_INTR ended by the user's interrupt key
//                                        and its whole group stopped (how: the key's signal);
//                                        PR_NOSTART it could not start (how: the error number);
//                                        PR_NOWAIT the wait failed and its group was killed (how: the
//                                        error number)
//   proc_strerror(e)                     the text of an error number from how
enum { PR_SIGNAL = -1, PR_NOSTART = -2, PR_NOWAIT = -3, PR_INTR = -4 };
enum { PRF_TERMINAL = 1 };

const char *proc_shell();
int proc_popen(const char *cmd, int towrite, int *fd, int *pid);
int proc_popenv(const char *const *argv, int *fd, int *pid);
int proc_wait(int pid);
int proc_run(const char *const *argv, const int *fds, const char *input, int flags, int *how);
const char *proc_strerror(int e);
