#pragma once
// Packet log (file number 6): one line per packet sent, received or resent.
//
//   logpkt(dir, n, text)   "d-nn-ss-" then text; dir 's' sent, 'r' received,
//                          'S' resent, '#' reconstructed or echo; n < 0 shows "xx"
//   loginhead(type, text)  the length of the header before a login request's data
//                          (it carries a password) in packet text of that type; 0 none
#include <cstddef>

void logpkt(int dir, int n, const char *text);
size_t loginhead(int type, const char *text);
