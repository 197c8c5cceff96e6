#pragma once
// Facts about the running process and its standard handles.
//
//   sys_getpid()               the process identifier
//   sys_exepath(buf, len)      full path of the running program into buf; its length, -1 unknown
//   sys_isterminal(fd)         1 when fd is a terminal, else 0
//   sys_version(&maj, &min)    the kernel's version numbers; 0, or -1 unknown
//   sys_unbuffered()           standard output without a stream buffer
//   sys_endprocess(status)     flush the streams and end the process now
int sys_getpid();
int sys_exepath(char *buf, int len);
int sys_isterminal(int fd);
int sys_version(int *major, int *minor);
void sys_unbuffered();
[[noreturn]] void sys_endprocess(int status);
