#pragma once
// Line speeds without a termios constant (platform/serial.cpp uses these).
//
//   ser_setbother(fd, bps)  set bps through the kernel's speed field; 0, or -1 when the
//                           driver refuses the rate or the call fails
//   ser_getbother(fd)       the rate set that way, -1 when the port runs at a constant's speed
int ser_setbother(int fd, long bps);
long ser_getbother(int fd);
