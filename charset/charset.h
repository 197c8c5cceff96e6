#pragma once
// Character sets (the parts the command language uses).
//
//   fcstab/nfcstab   the file character-set keywords, in lookup order
#include "cmd/parser.h"

extern const kwentry fcstab[];
extern const int nfcstab;
