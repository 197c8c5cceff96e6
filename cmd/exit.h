#pragma once
// Ways out of the program and the interrupt trap, with the small services
// around them.
//
//   doexit(status, more)  exitclean, then end the process; more != -1 is ORed into status
//   exitclean()           logs and the READ/WRITE files closed, on_exit
//                         run once, the line closed, system clean-up
//   fatal(msg)            show msg, log it ("Fatal:"), exit with exitstatus | 1
//   fatalarg(arg, msg)    fatal with "\"arg\" - msg"
//   ermsg(msg)            report a protocol error (display, debug and transaction logs)
//   trap(sig)             Ctrl-C / Ctrl-Break: abandon what runs, jump back to cmjbuf.
//                         While the command loop reads or runs a command it only marks
//                         the interrupt, which the loop then takes at its next safe point
//   intrpoint()           such a safe point: a marked interrupt is taken here (long
//                         waits of commands call it too)
//   intrinit()            the helper that wakes a keyboard read for a marked interrupt
//   intrdefer, intrjumpok set by the command loop: interrupts are marked, except while
//                         a command file is read (a plain read is safe to leave)
//   nulltrap(sig)         does nothing
//   armtraps()            trap installed for both interrupt signals; returns chkbg()
//   chkbg()               recompute showprompt and showmsgs; returns showprompt
//   moreprompt()          the "more?" question of paged output: 1 go on, 0 stop
//   gethostenv(buf, len)  host name from HOSTNAME, else SYSTEMNAME, else HOST
//   ctlchrstr(c)          printable form of a character (static, overwritten by the next call)
//   parnam(p)             name of a parity value
#define HOSTNAMLEN 100

extern int backgrd;          // background state found by the system (stays 0)
extern int showprompt;       // prompts and questions are shown
extern int showmsgs;         // informational messages are shown
extern char myhost[HOSTNAMLEN];
extern volatile int intrdefer;
extern volatile int intrjumpok;

[[noreturn]] void doexit(int status, int more);
void exitclean();
[[noreturn]] void fatal(const char *msg);
[[noreturn]] void fatalarg(const char *arg, const char *msg);
void ermsg(const char *msg);
void trap(int sig);
void intrpoint();
int intrinit();
void nulltrap(int sig);
int armtraps();
int chkbg();
int moreprompt();
char *gethostenv(char *buf, int len);
char *ctlchrstr(int c);
const char *parnam(int p);
