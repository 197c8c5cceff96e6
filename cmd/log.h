#pragma once
// Debug-log and transaction-log record writers.
//
//   debug(code, s1, s2, n)  one record to the debug log (file 4) when debuglogon
//   tlog(code, s1, s2, n)   one line to the transaction log (file 5) when tralogon
//   rpardump(data, len)     our Send-Init parameters to the debug log
//   spardump(len)           the peer's adopted parameters to the debug log
//
// Format codes: bit 4 = text 1, bit 2 = text 2, bit 1 = the number;
// code 0 writes the number as a character.
#include <cstdint>

enum { F000 = 0, F001 = 1, F010 = 2, F011 = 3, F100 = 4, F101 = 5, F110 = 6, F111 = 7 };

extern int debuglogon;
extern int tralogon;

void debug(int code, const char *s1, const char *s2, int64_t n);
int tlog(int code, const char *s1, const char *s2, int64_t n);
void rpardump(const char *data, int len);
void spardump(int len);
