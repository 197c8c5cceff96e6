#pragma once
// Data fields: bytes from a file or a string encoded into packet data
// (control, 8th-bit and repeat prefixes, locking shifts), and back.
//
//   pktcapacity(bufmax)         data bytes a packet of length bufmax carries
//   getpkt(bufmax, translate)   fill encdata for a packet of bufmax; its length,
//                               0 when the input is used up
//   encstr(s)                   s into encdata as one packet; 0, -1 does not fit
//   pktdecode(data, out, tr)    decode a data field through out; 0, -1 out failed
//   putfil(c), putscrn(c), srvputc(c)   the three output functions
//   memgetc(), filegetc()       next byte of the memory string / file buffer;
//                               -1 end (-2 read error for the file)
//   decungetc(c)                c is decoded next (second character of a translation)
//   decfinish()                 before the received file closes: what the decoder holds back; 0, -1
//   lslook(c)                   1 when the bytes ahead share c's bit 7
#include <cstdint>

using putcfn = int (*)(int c);

int pktcapacity(int bufmax);
int getpkt(int bufmax, int translate);
int encstr(const char *s);
int pktdecode(const char *data, putcfn out, int translate);
int putfil(int c);
int putscrn(int c);
int srvputc(int c);
int memgetc();
int filegetc();
void decungetc(int c);
int decfinish();
int lslook(int c);

extern int getstate;       // 1 new input, 0 running, -1 input ended
extern int encsize;        // length of the data at encdata
extern int memsrc;         // the input is the string at memptr
extern const char *memptr;
extern char *srvptr;       // where srvputc writes
extern int64_t filechars;  // file bytes read or written
extern int64_t reptotal;   // bytes carried by repeat counts
extern int shiftstate;     // locking-shift state, 0 unshifted
extern int dlepend;        // a DLE was decoded, the next control is data
extern int (*sndxfn)(int c);   // translation of text being sent, null none
extern int (*rcvxfn)(int c);   // translation of text being received
extern int encgeneral;     // 1: every byte the general way, never the bulk path (the tests compare them)
