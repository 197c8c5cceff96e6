#pragma once
// SHOW and STATISTICS.
//
//   shotab/nshotab   the SHOW keywords, in lookup order
//   doshow(item)     SHOW after its keyword
//   dostatistics()   STATISTICS; 1
//   modemname()      keyword of the current modem kind, "none" for none
//   onoffstr(v)      "on" or "off"
//   ctlname(c)       name of a control character: "NUL" .. "US", "DC1/XON", "DEL"
//
// Screens and pieces other commands show too:
//   showkey(key)            what a key sends          showmacdef(name, def)  one macro, wrapped;
//                                                     -1 when the user stopped at "more?"
//   showtcs(), showfilecs(), showmdmsig(), showcomm(), showprotocol(), showfile(),
//   showdial(), showmodem(), showterm(), shownet()
//   showlines(&n)           one more line of a paged listing; 0 when the user stopped
#include "cmd/parser.h"

extern const kwentry shotab[];
extern const int nshotab;

int doshow(int item);
int dostatistics();
const char *modemname();
const char *onoffstr(int v);
const char *ctlname(int c);

void showkey(int key);
int showmacdef(const char *name, const char *def);
void showtcs();
void showfilecs();
void showmdmsig();
void showcomm();
void showprotocol();
void showfile();
void showdial();
void showmodem();
void showterm();
void shownet();
int showlines(int *n);
