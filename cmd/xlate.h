#pragma once
// TRANSLATE and TRANSMIT.
//
//   transmit(name, prompt)            send a file as it is to the line; 1 all sent, 0 not
//   xlatefile(in, out, from, to)      translate in into out ("con": the console); 1, 0
int transmit(const char *name, int prompt);
int xlatefile(const char *in, const char *out, int from, int to);
