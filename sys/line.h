#pragma once
// The communication line: the one serial port, inherited handle or console
// line of the program, or a network connection handed to the network layer
// while the modem argument of the last ttopen is negative.
//
// Opening and closing
//   ttopen(name, &lcl, mdm, carrtmo)  open the line; 0 ok (or already open), -1 failed
//                         (also when *lcl is 0), -2 no carrier within carrtmo seconds,
//                         -3 another process holds the port, -4 not a serial port,
//                         -5 device in use; network: the network layer's result
//   ttclose()             restore the saved settings, close (inherited handles stay open); 0
//   ttnotopen()           -1 when no line is open, else 0
//
// Conditioning (0 ok, -1 no line or a step failed; a negative speed leaves it alone)
//   ttsetterm(bps, flow)  for terminal use: parity from `parity`, DTR, speed, 8 bits, flow, carrier watch
//   ttsetpkt(bps, flow, par)  for packets: software parity par, DTR, speed, 8 bits, flow, carrier watch
//   ttsetcps(cps)         speed of cps x 10 bps (7: 75 bps); -1 when negative or not a speed the port has
//   ttgetspeed()          current speed in bits per second, -1 unknown
//   ttscarr(c)            carrier setting 0 off, 1 on, 2 auto; returns c
//
// Reading and writing
//   ttinc(timo)           next byte (7 bits under parity); -1 time-out, error or no line,
//                         -2 the device hung up (the other end closed) or the peer closed;
//                         timo > 0 seconds, < 0 minus hundredths, 0 without limit
//   ttinl(buf, max, timo, eol, start, needeol)  one packet into buf (sys/alarm.cpp); the byte
//                         count, -1 on time-out, line error or a packet that does not fit
//   ttchk()               bytes waiting: the device's queue plus the read-ahead
//   ttflui()              drop all unread input; 0
//   ttputc(c)             write one byte; 1 written, -1 failed
//   ttoci(c)              write one byte unless output is held: 0 sent, > 0 held or the
//                         write's error code (retry), -1 no line
//   ttwrite(buf, n)       write n bytes; n when all went, -1 on an error or write time-out
//   ttanswer(buf, n, max) write a short answer to a packet: while input is already here it is
//                         held (up to max bytes held), and goes out with the others before
//                         the line could be waited on, before any other write, break or
//                         close, or by ttsendheld; n, -1
//   ttsendheld()          write the answers held (a time-out of ttinl waits for it); 0, -1
//   ttdropheld()          forget them (a transfer left by a jump)
//   ttreadn(n, buf)       read n bytes without time-out; the count read, -1 no line
//   rdch()                next byte of the read-ahead, refilling it with one read; -1 none
//   ttinspan(&p)          the unread bytes of the read-ahead (raw, unmasked), refilled without
//                         time-out when empty: their count, -1 as ttinc; a network line hands
//                         over one byte at a time
//   ttinskip(n)           n bytes of that span are taken
//   ttinready()           bytes that ttinc hands out without waiting or a system call
//   ttmsecs(timo)         a ttinc time-out as milliseconds, -1 without limit
//   ttlost()              1 once a read found the line closed or hung up, or a read or write
//                         failed (a time-out is no such failure); the next ttopen clears it
//
// Modem control
//   ttmodemsigs()         1 CTS, 2 DSR, 4 DCD, 8 RI, 16 DTR, 32 RTS; -1 unknown
//   ttbreak()             break for 275 ms; ttlongbreak() for 1800 ms; 0 ok
//   tthangup()            drop the line for a second (speed 0); 1 done, -1 failed
//   ttsetdtr(on)          raise or drop DTR; 0 ok (also with no line open)
//   iscomport(h)          1 when handle h is a serial port (a terminal that is not our console)
//
// Steps of the above (0 ok, -1 failed): ttsetspeed(bps), ttsetline(par, stop),
// ttsetflow(flow) and ttcarrwatch(on) stage the port's next settings, which the
// conditioning then applies in one step and checks; ttsaveport(), ttrestoreport()
//
// Flow values: 0 none, 1 XON/XOFF, 2 RTS/CTS, 9 keep (RTS left alone), 6 and 7 the
// dialer's (none; 6 also keeps carrier watch off for packets), 3 and 8 none.
#include "cmd/settings.h"

#define TTNAMECMP 128        // characters of a line name that tell two names apart
#define RDBUFSIZ 16384       // read-ahead of the line: a whole longest packet and more

extern char ttopenname[TTNAMECMP + 1];  // name of the open (or last) line
extern int ttopenmdm;        // modem argument of the last ttopen; < 0 network line
extern int ttinherited;      // the handle came with the name and is never closed here
extern int ttprty;           // software parity of the line: 0 or 'e' 'o' 'm' 's'
extern int ttpmsk;           // 0x7F under parity, else 0xFF
extern int ttpflg;           // packets read since the last ttsetpkt
extern int ttcarrier;        // 0 off, 1 on, 2 auto
extern int ttwtimo;          // a write that moves nothing for this long has failed
                             // (hundredths of a second, 1500)

int ttopen(const char *name, int *lcl, int mdm, int carrtmo);
int ttclose();
int ttnotopen();

int ttsetterm(long bps, int flow);
int ttsetpkt(long bps, int flow, int par);
int ttsetcps(long cps);
long ttgetspeed();
int ttscarr(int c);

int ttinc(int timo);
int ttinl(char *buf, int max, int timo, int eol, int start, int needeol);
int ttchk();
int ttflui();
int ttputc(int c);
int ttoci(int c);
int ttwrite(const char *buf, int n);
int ttanswer(const char *buf, int n, int max);
int ttsendheld();
void ttdropheld();
int ttreadn(int n, char *buf);
int rdch();
int ttinspan(const unsigned char **p);
void ttinskip(int n);
int ttinready();
long ttmsecs(int timo);
int ttlost();

int ttmodemsigs();
int ttbreak();
int ttlongbreak();
int tthangup();
int ttsetdtr(int on);
int iscomport(int h);

int ttsetspeed(long bps);
int ttsetline(int par, int stop);
int ttsetflow(int flow);
int ttcarrwatch(int on);
int ttsaveport();
int ttrestoreport();
