#pragma once
// Translation between transfer and file character sets.
//
//   csfunc             one byte in, one byte out; a second character goes to cs2sink
//   sndxlat[t][f]      file set f into transfer set t (sending); null passes bytes unchanged
//   rcvxlat[t][f]      transfer set t into file set f (receiving)
//   cs2sink            where the caller wants a second character put
enum { NXFERCS = 7, NFILECS = 35, XCS_TRANSPARENT = 0, XCS_EUC = 5, FCS_EUC = 30 };

using csfunc = int (*)(int c);

extern csfunc sndxlat[NXFERCS][NFILECS];
extern csfunc rcvxlat[NXFERCS][NFILECS];
extern void (*cs2sink)(int c);
