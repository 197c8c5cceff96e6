#pragma once
// Transfer buffers of files 2 and 3, and the labeled-file header.
//
// The protocol reads file 2 inline:
//     c = (--zinleft < 0) ? zinfill() : *zinnext++;
// and writes file 3 inline:
//     *zoutnext++ = c; if (++zoutcnt >= ZBUFSIZ) zoutdump();
// In text mode (binary 0) file 2 is read in transfer form (LF becomes CR LF),
// unless its reader makes it so itself (zinlocal), and file 3 is written in
// local form (CR LF becomes LF), unless its writer has made it so already
// (zoutlocal).
//
//   zinfill()          refill zinbuf from file 2; first byte 0..255, -1 at end, -2 on a read error
//   zoutdump()         write zoutbuf's zoutcnt bytes to file 3; 0, -1 write failure or bad label
//   do_label_send(nm)  put the label header and EA list at zinnext (zinfill only); 0
//   do_label_recv()    take the label off zoutbuf (zoutdump only); 0 data to write, 1 none, -1 bad
//   zgetc(n, &c)       next byte of n: for 2 the byte or -1; others 0, or -1 at end (and ^Z in text mode)
//   zclosf(n)          low-level close; a command's pipe is closed and the command waited for; 1, 0
#include <cstdint>

enum { ZBUFSIZ = 4096 };

extern unsigned char *zinbuf;     // the start-up may replace both buffers with its own
extern unsigned char *zinnext;
extern int32_t zinleft;
extern unsigned char *zoutbuf;
extern unsigned char *zoutnext;
extern int32_t zoutcnt;
// Text mode: file 2 is read in local form, its reader makes LF into CR LF
// itself; set by that reader before the file's first byte, cleared when
// file 2 is reset, so every other reader and the next file get transfer form.
extern int zinlocal;
// Text mode: zoutbuf already holds local form, its writer having made each
// CR LF an LF; zoutdump then writes it as it stands. Set and cleared by the
// writer, between files by zoutclose.
extern int zoutlocal;
// Text mode: a CR that ended what was written, held until the next byte
// shows whether an LF follows (then it goes); zoutclose writes one still held.
extern int zoutcr;

int zinfill();
int zoutdump();
int do_label_send(const char *name);
int do_label_recv();
int zgetc(int n, int *c);
int zclosf(int n);
