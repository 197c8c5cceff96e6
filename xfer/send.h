#pragma once
// Sending files: the sender's side of a transaction, called by the state
// machine's actions, and the client's command packets.
//
//   sinit()            choose the first file and send S; 1 sent, 0 nothing to send
//                      (the reason was shown, or sent to the peer when serving)
//   gnfile()           next file into filnam with fsize: 1, 0 no more names, -1 no file
//                      found, -2 not a regular file, -3 not readable, -4 batch cancelled,
//                      -5 too many files for the wildcard
//   sfile(x)           header of the current file (x: an X packet with xtext); 1, 0 failed
//   sdata()            fill the window with data packets: 1, 0 nothing to send now,
//                      -1 the file is done and every packet acknowledged
//   seof(s)            Z with a fresh slot for pktnum; sxeof(s) Z as the next packet;
//   eofpkt(s)          the Z itself; s "D" asks the receiver to discard the file; -1 no slot
//   sndeot()           B, then the statistics; -1 no slot
//   sndrpkt()          R packet with cmarg; sndcmdpkt(type, s) G, C or K with s;
//                      -1 when the text does not fit one packet
//   canned(data)       an ACK's X cancels the file, Z the batch; nonzero then
//   clsinf()           close the input and show the file's status (xfer/xfiles.h)
//   filestats()        the file's characters into the total; transaction log
//   xferdone()         end of a received transaction: cancel flags cleared, statistics
//   xferstats()        the transaction log's closing block
#include <cstdint>

extern int64_t fsize;       // size of the current file, -1 unknown
extern int64_t totchars;    // file characters of the transaction
extern int filecount;       // files begun
extern int filesfailed;     // files not transferred
extern long fsecs;          // transaction timer when the current file began
extern int drain;           // no more data: wait for the window to empty

int sinit();
int gnfile();
int sfile(int x);
int sdata();
int seof(const char *s);
int sxeof(const char *s);
int eofpkt(const char *s);
int sndeot();
int sndrpkt();
int sndcmdpkt(int type, const char *s);
int canned(const char *data);
int clsinf();
void filestats();
void xferdone();
void xferstats();
