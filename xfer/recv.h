#pragma once
// Receiving files: the local name of an incoming file, and its end.
//
//   rcvfil(out)      name of the F packet made local, collision action applied, copied
//                    to out (FILNAMLEN); 1, 0 the file cannot be received (ermsgp says why)
//   reof(name, a)    the file ends at its Z: kept or discarded, date and long name set,
//                    printed when asked; 0, 3 printed but its temporary copy remains,
//                    negative the close failed. Sets success for the file
#include "sys/files/xfattr.h"

enum { OFNLEN = 256, OFN2LEN = 300 };

extern char ofn1[OFNLEN];     // local name of the incoming file
extern char ofn2[OFN2LEN];    // backup name of an existing file, or the new name; "" none
extern int ofn1exists;        // ofn1 names an existing file
extern int dirflg;            // ofn1 names an existing directory
extern int rcvrefused;        // the file was refused at the name stage
extern int ofnpeer;           // ofn1 is the peer's name: it stays below the receiving directory

int rcvfil(char *out);
int reof(const char *name, xfattr *a);
