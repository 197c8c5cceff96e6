#pragma once
// What the packet writer and CONNECT use of a TELNET connection.
//
//   tn_doop(c, duplex, rd)  an IAC c was read: take the command with rd(0); -1 error,
//                           0 handled, 1 switch to local echo, 2 to remote, 3 data byte 255
//   tn_sendnaws()           the window size to the host when NAWS is agreed; 0, -1 failed
enum { PROTO_NONE = 0, PROTO_TELNET = 1, PROTO_CTERM = 20, PROTO_LAT = 21 };

extern int ttnproto;        // protocol on the network connection
extern int tn_binlocal;     // TELNET binary mode in effect from our side
extern int tn_newline;      // what follows a CR: 0 nothing, 1 NUL, 2 LF
extern int tn_binnewline;   // the same in binary mode
extern int tn_init;         // negotiation has started on this connection
extern int tn_nawsok;       // NAWS agreed: window-size reports are sent

int tn_doop(int c, int duplex, int (*rd)(int));
int tn_sendnaws();
