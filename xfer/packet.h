#pragma once
// Packet framing: one packet built in place in its send slot and written to
// the line, one packet read into a receive slot and checked.
//
//   tochar(n), unchar(c), ctl(c)  n + 32, c - 32, c XOR 64
//   fold6(s)                      6-bit fold of a 12-bit sum
//   spack(type, n, len, data)     build and send packet n; bytes written or -1
//   rpack()                       read one packet: its type, 'T' time-out,
//                                 'Q' damaged, 'e' our own echo, -1 no free slot,
//                                 'E' with LINELOSTMSG in msgbuf when the line is gone
//   addpar(c)                     c with the parity setting applied
//   parchk(pkt, mark, n)          parity sensed from a packet's first four bytes
#include <cstdint>

inline int tochar(int n) { return n + 32; }
inline int unchar(int c) { return c - 32; }
inline int ctl(int c) { return c ^ 64; }
inline int fold6(int s) { return (s + ((s >> 6) & 3)) & 63; }

enum { MAXPKTSEQ = 64 };         // sequence numbers run modulo 64
enum { LONGPKT_MAX = 9024 };     // longest packet either side will use

#define LINELOSTMSG "Connection lost."   // the line closed, hung up or failed

int spack(int type, int n, int len, const char *data);
int rpack();
int addpar(int c);
int parchk(const char *pkt, int mark, int n);

extern int sndtyp;        // type of the packet sent last
// The state machine's loop runs, and always comes back to read the line: an
// ACK or NAK of a data packet may wait for the others of a burst (ttanswer).
extern int holdanswers;
extern char *rdatap;      // data field of the packet rpack accepted last
extern int rdatalen;      // its length
extern int rsn;           // its sequence number

// Per-transaction counters (cleared by resetc).
extern long pktssent, pktsrcvd, pktretrans, pktdamaged, pkttimeouts;
extern int64_t linein, lineout;
extern int parsensed;     // the line sensed a parity other than the setting
