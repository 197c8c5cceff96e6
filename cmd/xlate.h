#pragma once
// TRANSLATE and TRANSMIT, and the choice of the transfer set through which
// one character set is translated into another.
//
//   pickxfercs(set1, set2)            transfer set between two file sets (0, 2, 3, 4 or 6);
//                                     0 when either is no file set (253..255 of the terminal)
//   xlatefile(in, out, from, to)      translate file in from set from into out in set to
//                                     ("con": the console); 1 the whole file, 0 not
//   transmit(name, prompt)            send a file to the line as typed (text) or as it is
//                                     (binary), waiting for prompt after each line (0 none);
//                                     1 the whole file went, 0 not
//   xmitintr(sig)                     the interrupt handler of both: sets xmitintflag
//
// What both share while they run:
//   xlreset()                         nothing pushed back
//   xlgetc()                          the next byte of file 2: a pushed-back character first,
//                                     then the transfer input buffer; -1 end, -2 read error
//   xlpush(c)                         c is read next (a translation's second character)
//   xltrap(on)                        on: Ctrl-C and Ctrl-Break set xmitintflag, which starts
//                                     cleared; off: the handlers before are back
extern volatile int xmitintflag;

int pickxfercs(int set1, int set2);
int xlatefile(const char *in, const char *out, int from, int to);
int transmit(const char *name, int prompt);
void xmitintr(int sig);
void xlreset();
int xlgetc();
void xlpush(int c);
void xltrap(int on);
