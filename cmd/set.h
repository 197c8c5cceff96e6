#pragma once
// SET and its families, CHECK, and the question before a connection closes.
//
//   settab/nsettab         the SET keywords, in lookup order
//   doset(item, remote)    SET (remote 0) or REMOTE SET (1) of a settab value: a parser
//                          result, 1, or the start letter of the generic command (REMOTE SET)
//   setonoff(&v)           ON or OFF (default ON), confirmed and stored; 1, or the parse failure
//   setnum(&v, n, parsed, max)  tail of a numeric value: messages for a missing, bad or
//                          too large number, confirm, store; 1, or the failure (-9 reported)
//   setctlchr(&v, n, parsed)    the same for a control character (0-31 or 127)
//   setkwd(tab, n, help, def, &v)   a keyword, confirmed and stored; 1, or the failure
//   setnumber(help, def, max, &v)   a number through setnum
//   setbytesize(help, def, &mask)   7 or 8 into a mask 0x7F / 0xFF; 0 for another number
//   NKW(tab)               entries of a keyword table
//   dosetkey()             SET KEY
//   docheck()              CHECK
//   confirmclose(closing)  1 to go ahead, 0 not to (closing 1: a new connection, 0: EXIT)
//   kwdcolumns(tab, n, prefix, suffix, lines)  the visible keywords in columns, paged;
//                          lines already on the screen
//
// The families (cmd/setline.cpp, cmd/setxfer.cpp, cmd/setmisc.cpp, cmd/setterm.cpp):
//   setline(item, fromset) SET LINE/PORT or HOST (fromset 0: the TELNET command)
//   setspeed()             SET SPEED (BAUD)
//   setnetwork()           SET NETWORK        settelnet()   SET TELNET
//   setsndrcv(item, remote)  SET SEND / RECEIVE    setattrib(remote)  SET ATTRIBUTES
//   setfile(remote)        SET FILE           setincomplete(remote)  SET INCOMPLETE
//   setcontrol()           SET CONTROL-CHARACTER
//   setblock(remote), setbuffers(), setwindow(remote), setretry(remote), setrepeat(),
//   settransfer(remote)    the protocol items of SET
//   setinput(), setxmit(), setmouse(), setprio(), setbell(), setdial()
//   setdialstr(&s, help)   one text value of SET DIAL
//   dialcmdtext(buf, len, cmd, number)  a SET DIAL DIAL-COMMAND with its first %s replaced by
//                          the number; every other % is itself. The length, -1 when it did not fit
//   setterm()              SET TERMINAL: above 0 done, 0 refused, or a parser result
//   keydefread(help, &text)  read a key or mouse definition, unbraced, its backslash-K
//                          doubled and evaluated; 1, the parse failure, or -9 too long
//   keydefverb(text)       the verb a definition names (\Kname or \{Kname}), -1 none
//
// Tables that SHOW shares:
//   prtytab (SET PRIORITY), colxtab (file collision), colortab (terminal colours),
//   xfdtab (file display), flotab (flow control), hshtab (handshake)
#include "cmd/parser.h"

#define NKW(t) (int)(sizeof t / sizeof t[0])

enum { XYLINE = 15, XYHOST = 44, XYSEND = 31, XYRECV = 32 };

extern const kwentry settab[];
extern const int nsettab;
extern const kwentry prtytab[];
extern const int nprtytab;
extern const kwentry colxtab[];
extern const int ncolxtab;
extern const kwentry colortab[];
extern const int ncolortab;

int doset(int item, int remote);
int setonoff(int *out);
int setnum(int *out, int value, int parsed, int max);
int setctlchr(int *out, int value, int parsed);
int setkwd(const kwentry *tab, int n, const char *help, const char *def, int *out);
int setnumber(const char *help, const char *def, int max, int *out);
int setbytesize(const char *help, const char *def, int *mask);
int dosetkey();
int docheck();
int confirmclose(int closing);
void kwdcolumns(const kwentry *tab, int n, const char *prefix, const char *suffix, int lines);

int setline(int item, int fromset);
int setspeed();
int setnetwork();
int settelnet();
int setsndrcv(int item, int remote);
int setattrib(int remote);
int setfile(int remote);
int setincomplete(int remote);
int setcontrol();
int setblock(int remote);
int setbuffers();
int setwindow(int remote);
int setretry(int remote);
int setrepeat();
int settransfer(int remote);
int setinput();
int setxmit();
int setmouse();
int setprio();
int setbell();
int setdial();
int setdialstr(char **setting, const char *help);
int dialcmdtext(char *buf, int len, const char *cmd, const char *number);
int setterm();
int keydefread(const char *help, char **text);
int keydefverb(const char *text);
