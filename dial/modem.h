#pragma once
// Modem kinds by name.
//
//   mdmnames/nmdmnames   the modem-name keywords (SET MODEM-DIALER, -m), in lookup order;
//                        the value is the kind 1..22 (0 direct), with Telebit feature bits
#include "cmd/parser.h"

extern const kwentry mdmnames[];
extern const int nmdmnames;
