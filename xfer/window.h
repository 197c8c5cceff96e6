#pragma once
// Sliding windows: the state machine's event source and everything it hides
// (time-outs, damaged packets, NAKs, duplicates, early ACKs, resends).
//
//   input()             next event: the start letter, then packet types in order
//   chkwin(n, bot, s)   0 n in [bot, bot+s), 1 in the window before, -1 neither,
//                       -2 n or bot outside 0..63 (all modulo 64)
//   ackns(n, s)         ACK packet n with data s; at the bottom the window moves
//   ack1(s), acknum(n), ackempty()   ACK the bottom with s / n empty / the bottom empty
//   nack(n)             NAK packet n; -1 once the retry limit is passed
//   resend(n)           send packet n again from its slot; retries, 0 nothing sent,
//                       -1 retry limit passed ("Too many retries." in msgbuf)
//   nxtpkt()            next packet number with a send slot taken; -1 none free
//   errpkt(msg)         E packet to the peer, transfer files closed, failure noted
//   xsinit()            resend packet 0 (the peer repeated its request)
//   pktreset()          packet number and window bottom to 0
//   chktimo(timo, flag) time-out fitted to the line speed and packet length
//   rcalcpsiz()         adapt the send packet length to the error count
int input();
int chkwin(int n, int bottom, int slots);
int ackns(int n, const char *s);
int ack1(const char *s);
int acknum(int n);
int ackempty();
int nack(int n);
int resend(int n);
int nxtpkt();
void errpkt(const char *msg);
void xsinit();
void pktreset();
int chktimo(int timo, int flag);
void rcalcpsiz();

extern int winlo;      // sequence number at the window bottom
extern int pktnum;     // sequence number of the packet being sent
extern int numerrs;    // errors since the last packet-length adjustment
extern int lasttype;   // the event input returned last
