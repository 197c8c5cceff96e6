#pragma once
// SHOW and STATISTICS.
//
//   shotab/nshotab   the SHOW keywords, in lookup order
//   doshow(item)     SHOW after its keyword
//   dostatistics()   STATISTICS
#include "cmd/parser.h"

extern const kwentry shotab[];
extern const int nshotab;

int doshow(int item);
int dostatistics();
