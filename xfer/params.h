#pragma once
// Initial parameters: our Send-Init string and the adoption of the peer's.
//
//   rpar()          our 18-character parameter string (static; kept in initreply)
//   spar(s)         adopt the peer's string s; 0
//   rcvsinit(s)     an S packet arrived: log, adopt s, ACK with ours
//   sipkt(type)     send an S or I packet with our parameters; spack's result
//   adjpkl(len, slots, bufsiz)  len, or the longest that slots of it fit bufsiz
//   tinit()         reset the protocol state for a transaction; 0 or a buffer error
//   resetc()        clear the statistics counters
const char *rpar();
int spar(const char *s);
void rcvsinit(const char *s);
int sipkt(int type);
int adjpkl(int len, int slots, int bufsiz);
int tinit();
void resetc();

enum { PADBUFSIZ = 96 };
extern char padbuf[PADBUFSIZ];   // the pad characters we send, parity applied
extern char initreply[20];       // our parameters as last sent, for a lost ACK
extern int sentqbin;             // the QBIN character we sent, 0 none yet
extern int whatru;               // the peer's WHATAMI (bit 32 when present)
