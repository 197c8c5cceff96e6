#pragma once
// Block checks over a NUL-terminated string, each byte taken with bit 7
// cleared when a parity is in use (the peer's line may have stripped it).
//
//   sum12(s)             arithmetic sum modulo 4096
//   sum6(s)              fold6(sum12(s)): the type 1 check value
//   crc16(s)             CRC-16, reflected polynomial 0x8408, initial 0
//   mkcheck(out, s, t)   the check characters of type t (1, 2, 3, 4 = blank-free 2)
//                        for s written to out (NUL-terminated); their count
//   chklen(t)            characters in a check of type t
int sum12(const char *s);
int sum6(const char *s);
unsigned crc16(const char *s);
int mkcheck(char *out, const char *s, int type);
int chklen(int type);

// The same over a counted run of bytes (the packet code's own callers).
int sum12n(const char *s, int n);
unsigned crc16n(const char *s, int n);
int mkcheckn(char *out, const char *s, int n, int type);
