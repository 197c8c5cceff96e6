#pragma once
// Serial ports over termios. Nothing else in the program touches a port's
// modes: for every descriptor the original settings (found when it is first
// saved), the current ones and the next ones are kept here, and the original
// is put back when it closes and at exit.
//
//   ser_devname(name, buf, len)  device of a line name: "com1".."com8" are PALVEX_COM1..8
//                         when set, else /dev/ttyS0..7; any other name as given
//   ser_open(path, &err)  open read-write (never as our terminal) under an exclusive lock;
//                         the descriptor, or -1 with err SER_FAIL / SER_LOCKED / SER_BUSY
//   ser_close(fd)         release the lock and close; 0 or -1
//   ser_isterm(fd)        1 when fd is a terminal
//   ser_isport(fd)        1 when fd is a terminal other than our own controlling terminal
//   ser_save(fd)          keep fd's original settings (the first save wins); 0 or -1
//   ser_restore(fd)       give output a moment to go, drop the rest, put the original
//                         settings and DTR/RTS back, forget them; 0 or -1
//   ser_restoreall()      ser_restore for every kept descriptor (also run at exit)
//   ser_speedok(bps)      1 when a port may run at bps: a termios speed, or any other rate
//                         for a driver that takes rates of its own
//   ser_stdspeed(bps)     1 when bps has a termios speed constant
//
// Settings are staged, then applied in one step: each ser_stage call changes
// only fd's next settings (begun from what the port holds now); ser_apply
// writes them, reads them back and checks that the port took them.
//   ser_stagespeed(fd, bps)   next speed; 0, or -1 not a rate at all (0 bps drops the line)
//   ser_stageline(fd, stop)   next: raw bytes, 8 bits, no parity, no line editing or
//                         echo; stop bits 1 or 2 (0 unchanged); 0 or -1
//   ser_stageflow(fd, kind)   next flow control: SFLOW_NONE, SFLOW_XONXOFF or SFLOW_RTSCTS
//   ser_stagelocal(fd, on)    next: 1 ignores the modem lines, 0 watches carrier
//   ser_apply(fd)         write the next settings: 0 when the port holds them all after,
//                         -1 when the write failed or the port kept others (errno EINVAL);
//                         the current settings are then what the port holds
//   ser_unstage(fd)       forget the staged settings: the next stage begins from the port
//   ser_getspeed(fd)      bits per second, -1 unknown
//   ser_getmodem(fd)      SERM_ bits, -1 when the device has no modem lines or it fails
//   ser_setmodem(fd, raise, drop)  SERM_DTR / SERM_RTS up and down; 0, -1 failed
//                         (a device without modem lines has nothing to set: 0)
//   ser_waitcarrier(fd, ms)  1 when carrier is (or becomes) present within ms, else 0;
//                         a device without modem lines has carrier
//   ser_break(fd, ms)     hold a break for ms; 0 or -1
//   ser_hangup(fd, ms)    speed 0 (DTR off) for ms, then the settings as they were; 0 or -1
//   ser_flushin(fd), ser_flushout(fd)   drop unread input / unsent output; 0 or -1
//   ser_inqueue(fd)       bytes waiting to be read, -1 unknown
//   ser_errors(fd)        1 receive buffer overrun, 2 hardware overrun since the last call
//   ser_fill(fd, buf, cap, &len, ms)  one read of up to cap bytes, waiting at most ms (-1 no limit);
//                         len is stored before signals may run again; the count, 0 time-out,
//                         -1 error, -2 end of file (the other end hung up)
//   ser_write(fd, buf, n, ms)  one pass: the count written, 0 when nothing went within ms
//                         (errno ETIMEDOUT), -1 error (errno set)
//   ser_outheld(fd)       1 when the device cannot take output now
//   ser_reads             read system calls made on the device for ser_fill
enum { SER_FAIL = -1, SER_LOCKED = -3, SER_BUSY = -5 };
enum { SFLOW_NONE = 0, SFLOW_XONXOFF = 1, SFLOW_RTSCTS = 2 };
enum { SERM_CTS = 1, SERM_DSR = 2, SERM_DCD = 4, SERM_RI = 8, SERM_DTR = 16, SERM_RTS = 32 };

extern long ser_reads;

const char *ser_devname(const char *name, char *buf, int len);
int ser_open(const char *path, int *err);
int ser_close(int fd);
int ser_isterm(int fd);
int ser_isport(int fd);
int ser_save(int fd);
int ser_restore(int fd);
void ser_restoreall();
int ser_speedok(long bps);
int ser_stdspeed(long bps);
int ser_stagespeed(int fd, long bps);
int ser_stageline(int fd, int stop);
int ser_stageflow(int fd, int kind);
int ser_stagelocal(int fd, int on);
int ser_apply(int fd);
void ser_unstage(int fd);
long ser_getspeed(int fd);
int ser_getmodem(int fd);
int ser_setmodem(int fd, int raise, int drop);
int ser_waitcarrier(int fd, long ms);
int ser_break(int fd, long ms);
int ser_hangup(int fd, long ms);
int ser_flushin(int fd);
int ser_flushout(int fd);
int ser_inqueue(int fd);
int ser_errors(int fd);
int ser_fill(int fd, unsigned char *buf, int cap, int *len, long ms);
int ser_write(int fd, const void *buf, int n, long ms);
int ser_outheld(int fd);
