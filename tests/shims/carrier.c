/* Modem signals for a pseudo-terminal, which has none: loaded into palvex by the
 * terminal's carrier tests. Every TIOCMGET reports DSR, CTS, DTR and RTS, and carrier
 * while the file named by PALVEX_TEST_CARRIER holds "1". */
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

int ioctl(int fd, unsigned long req, ...)
{
    static int (*real)(int, unsigned long, ...);
    va_list ap;
    va_start(ap, req);
    void *arg = va_arg(ap, void *);
    va_end(ap);
    if (!real)
        real = (int (*)(int, unsigned long, ...))dlsym(RTLD_NEXT, "ioctl");
    const char *flag = getenv("PALVEX_TEST_CARRIER");
    if (req == TIOCMGET && flag && isatty(fd)) {
        char c = '0';
        int f = open(flag, O_RDONLY);
        if (f >= 0) {
            if (read(f, &c, 1) != 1)
                c = '0';
            close(f);
        }
        *(int *)arg = TIOCM_DSR | TIOCM_CTS | TIOCM_DTR | TIOCM_RTS | (c == '1' ? TIOCM_CAR : 0);
        return 0;
    }
    return real(fd, req, arg);
}
