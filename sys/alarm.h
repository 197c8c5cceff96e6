#pragma once
// The single alarm and the interrupt-handler installer. A timed reader
// installs its own alarm-signal handler, arms the alarm after setting its
// jump point, and disarms it on every way out; the alarm thread turns an
// expired alarm into the termination signal for the thread that armed it,
// whose handler raises the alarm signal.
//
//   alarm(t)              arm for t seconds (0 disarms); the previous alarm time.
//                         A running alarm is stopped first; the alarm thread starts on the first call
//   alarm_cancel()        alarm(0) and the alarm signal back to the handler ttinl replaced
//                         (or ignored); for the interrupt trap
//   alarm_hold()          a write that must finish under its own time-out begins: an expiry
//                         of ttinl's time-out waits for alarm_release
//   alarm_release()       it has ended: an expiry that waited takes ttinl's way out now
//   conint(h, second)     h for Ctrl-C and Ctrl-Break (second is not used); 0, or -1 when
//                         the Ctrl-Break installation failed
//   connmtx_request(ms) / connmtx_release()   the connect mutex
//   scrmtx_request(ms) / scrmtx_release()     the virtual-screen mutex
//   updmtx_request(ms) / updmtx_release()     the screen-update mutex
//                         ms is the longest wait, -1 without limit; 0 taken, else the error
//
// The packet reader ttinl is declared with the line calls in sys/line.h.

extern int alarmtime;        // seconds of the armed alarm, 0 none

int alarm(int t);
void alarm_cancel();
void alarm_hold();
void alarm_release();
int conint(void (*handler)(int), void (*second)(int));

int connmtx_request(long ms);
int connmtx_release();
int scrmtx_request(long ms);
int scrmtx_release();
int updmtx_request(long ms);
int updmtx_release();
