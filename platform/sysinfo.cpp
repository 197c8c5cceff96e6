/*
 * Asks libc, the kernel and /proc about the running process, and controls its standard output and
 * its end. The one state kept is the process id, cached after a fork handler that renews it in the
 * child is registered.
 */
#include "platform/sysinfo.h"

#include <cstdio>
#include <pthread.h>
#include <cstdlib>
#include <sys/utsname.h>
#include <unistd.h>

// Asked on every packet's time-out and line check, so kept, and renewed in a forked child.
static pid_t selfpid;
static pthread_once_t selfonce = PTHREAD_ONCE_INIT;

static void renewpid()
{
    selfpid = getpid();
}

static void watchforks()
{
    pthread_atfork(nullptr, nullptr, renewpid);
}

int sys_getpid()
{
    pthread_once(&selfonce, watchforks);
    if (selfpid == 0)
        renewpid();
    return (int)selfpid;
}

int sys_exepath(char *buf, int len)
{
    if (len < 2)
        return -1;
    // readlink writes no terminator, so one byte is held back for it.
    ssize_t n = readlink("/proc/self/exe", buf, (size_t)len - 1);
    if (n <= 0) {
        buf[0] = '\0';
        return -1;
    }
    buf[n] = '\0';
    return (int)n;
}

int sys_isterminal(int fd)
{
    return isatty(fd) ? 1 : 0;
}

int sys_version(int *major, int *minor)
{
    struct utsname u;
    *major = *minor = 0;
    if (uname(&u) != 0)
        return -1;
    if (std::sscanf(u.release, "%d.%d", major, minor) < 1)
        return -1;
    return 0;
}

void sys_unbuffered()
{
    std::setvbuf(stdout, nullptr, _IONBF, 0);
}

void sys_endprocess(int status)
{
    // _exit skips the atexit handlers and stdio's own flush, so buffered output would be lost
    // without this.
    std::fflush(nullptr);
    _exit(status);
}
