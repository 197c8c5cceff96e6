#pragma once
// Transfer display: everything the protocol shows goes through screen().
//
//   screen(f, c, n, s)   show object f (XD_ code); c a status or packet type,
//                        n a number, s a text
//   chkxferkey()         a transfer key pressed: 0 none, 1 a packet was resent,
//                        -1 the user asked for an error packet
enum {
    XD_NAME = 1, XD_ASNAME = 2, XD_SIZE = 3, XD_XTEXT = 4, XD_STATUS = 5,
    XD_PACKET = 7, XD_DONE = 8, XD_ERROR = 9, XD_WARN = 10, XD_TEXT = 11,
    XD_NLTEXT = 12, XD_TEXTNL = 13, XD_NUMBER = 14, XD_CLOSE = 15, XD_CWD = 16
};
enum {
    XS_OK = 0, XS_DISCARDED = 1, XS_INTERRUPTED = 2, XS_SKIPPED = 3,
    XS_ERROR = 4, XS_REFUSED = 5, XS_INCOMPLETE = 6
};

void screen(int f, int c, long n, const char *s);
int chkxferkey();
