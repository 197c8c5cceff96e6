// Line speeds that have no termios constant, through the kernel's own
// speed field: the driver takes them or refuses them. Kept apart because
// the kernel's terminal records clash with the C library's.
#include "platform/serialspeed.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <cerrno>

extern "C" int ioctl(int fd, unsigned long request, ...);

int ser_setbother(int fd, long bps)
{
    struct termios2 t;
    if (bps <= 0 || ioctl(fd, TCGETS2, &t) < 0)
        return -1;
    t.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    t.c_ospeed = t.c_ispeed = (speed_t)bps;
    if (ioctl(fd, TCSETS2, &t) < 0)
        return -1;
    // a driver that cannot run at the rate puts another one in its place
    if (ioctl(fd, TCGETS2, &t) < 0)
        return -1;
    if ((long)t.c_ospeed != bps) {
        errno = EINVAL;
        return -1;
    }
    return 0;
}

long ser_getbother(int fd)
{
    struct termios2 t;
    if (ioctl(fd, TCGETS2, &t) < 0)
        return -1;
    return (t.c_cflag & CBAUD) == BOTHER ? (long)t.c_ospeed : -1;
}
