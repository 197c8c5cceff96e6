#pragma once
// Packet log (file number 6): one line per packet sent, received or resent.
//
//   logpkt(dir, n, text)   "d-nn-ss-" then text; dir 's' sent, 'r' received,
//                          'S' resent, '#' reconstructed or echo; n < 0 shows "xx"
void logpkt(int dir, int n, const char *text);
