#pragma once
// What the packet writer and the dialer use of a TELNET connection.
//
//   tn_doop(c, duplex, reader)  handle the option command that begins with c (IAC), reading
//                               the rest with reader(0); 1 the host stopped echoing, 2 it
//                               echoes, 3 a literal 255, 0 nothing to do, -1 error
enum { PROTO_NONE = 0, PROTO_TELNET = 1, PROTO_CTERM = 20, PROTO_LAT = 21 };

extern int ttnproto;        // protocol on the network connection
extern int tn_binlocal;     // TELNET binary mode in effect from our side
extern int tn_newline;      // what follows a CR: 0 nothing, 1 NUL, 2 LF
extern int tn_binnewline;   // the same in binary mode

int tn_doop(int c, int duplex, int (*reader)(int));
