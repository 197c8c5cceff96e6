#pragma once
// TRANSLATE and TRANSMIT.
//
//   transmit(name, prompt)            send a file as it is to the line; 1 all sent, 0 not
//   xlatefile(in, out, from, to)      translate in into out ("con": the console); 1, 0
//   pickxfercs(set1, set2)            the transfer set that translates file set set1 into set2
int transmit(const char *name, int prompt);
int xlatefile(const char *in, const char *out, int from, int to);
int pickxfercs(int set1, int set2);
