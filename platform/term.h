#pragma once
// The console terminal: the user's own state saved once, the two modes the program reads keys
// in, and the restore that every way out uses. Nothing else touches the console's modes.
//
//   platform_term_open(fd)     make fd (standard input, or a pty slave in tests) the console
//                              when it is a terminal and save its state; 0, else -1 (no console)
//   platform_term_fd()         the console's descriptor, -1 when there is none
//   platform_term_cooked()     keys one at a time, no echo, Ctrl-C / Ctrl-\ still raise signals;
//                              0, else -1
//   platform_term_binary()     the same without signals and without output flow control
//                              (Ctrl-S, Ctrl-Q reach the program); 0, else -1
//   platform_term_restore()    put back the user's state and screen (platform/video.h); safe in
//                              a signal handler, also run at exit; before a shell command and
//                              on every exit path
//   platform_term_resume()     apply again the mode last chosen (after a shell command)
//   platform_term_utf8()       1 when the locale's character encoding is UTF-8
//   platform_fd_read(fd, buf, n, ms)   wait up to ms (-1 forever) for input, then read what is
//                              there, at most n bytes; the count, 0 when nothing came, -1 on
//                              error or end of input
//   platform_fd_read_until(fd, w, buf, n, ms)  the same, but -2 at once when the waker whose
//                              read end is w has been posted (platform/wakeup.h); fd may be -1
//                              (the waker alone)
//   platform_runtime_dir()     $XDG_RUNTIME_DIR, else /tmp (platform/localsock.h)
//   platform_pipe_connect(name)  connect as a client to the named pipe name (a local socket in
//                              the runtime directory); the descriptor, else -errno
//   platform_fd_close(fd)      close a descriptor from above
#include <cstddef>

#include "platform/localsock.h"

int platform_term_open(int fd);
int platform_term_fd();
int platform_term_cooked();
int platform_term_binary();
void platform_term_restore();
int platform_term_resume();
int platform_term_utf8();
int platform_fd_read(int fd, unsigned char *buf, size_t n, long ms);
int platform_fd_read_until(int fd, int waker, unsigned char *buf, size_t n, long ms);
int platform_pipe_connect(const char *name);
int platform_fd_close(int fd);
