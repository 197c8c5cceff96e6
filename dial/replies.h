#pragma once
// Talking to a modem: commands sent slowly, characters read back, prompts
// and answers awaited, and the handlers through which Ctrl-C and the alarm
// abandon a dial.
//
//   ttslow(s, ms)       send s a character at a time, ms after each; a TELNET CR gets its
//                       newline; with DIAL DISPLAY and local echo s is shown first
//   ddinc(timo)         next character from the line (ttinc), TELNET commands handled on
//                       the way; 0-255, or negative as ttinc
//   waitfor(s)          read until each character of s has come, in order, others skipped;
//                       0, or -1 when a read failed
//   didweget(s, w)      1 when w occurs in s, else 0
//   dialecho(c)         with DIAL DISPLAY: show c (an LF only after a CR)
//   getok(timo, strict) read the answer to a command within timo seconds: 1 OK, -1 ERROR
//                       (or a line error, or no memory), 0 time-out; input is discarded after
//   tbati3(code)        ask a Telebit for its model (ATI3) and set tbmodel; getok's result
//   dialspdchg(bps)     with SPEED-MATCHING: the line to bps; returns bps
//   dialint, dialtime   the dial's Ctrl-C and time-out handlers; oktimo getok's time-out
//   dialpoint()         a handler that ran outside a wait takes effect here
//   dialsleep(ms)       a pause, after which such a handler takes effect
//   dialjumpset(on)     the dial's jump point is (or is no longer) set
//   dialmsg(fmt, ...)   print a message of the dialer at once (standard output)
//
// The handlers jump to their point only from a wait for the line, where nothing is
// held; anywhere else they mark the jump, and the next dialpoint makes it.
#include "platform/signals.h"

extern char *rbuf;           // getok's reply window: the last 256 characters received
extern int mdmecho;          // getok saw the modem echo the command
extern sigjump dialjmp;      // where an abandoned dial lands

void ttslow(const char *s, int ms);
int ddinc(int timo);
int waitfor(const char *s);
int didweget(const char *s, const char *w);
void dialecho(int c);
int getok(int timo, int strict);
int tbati3(int code);
long dialspdchg(long bps);
void dialint(int sig);
void dialtime(int sig);
void oktimo(int sig);
void dialpoint();
void dialsleep(long ms);
void dialjumpset(int on);
void dialmsg(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
