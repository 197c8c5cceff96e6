#pragma once
// What the packet writer reads of a TELNET connection.
enum { PROTO_NONE = 0, PROTO_TELNET = 1, PROTO_CTERM = 20, PROTO_LAT = 21 };

extern int ttnproto;        // protocol on the network connection
extern int tn_binlocal;     // TELNET binary mode in effect from our side
extern int tn_newline;      // what follows a CR: 0 nothing, 1 NUL, 2 LF
extern int tn_binnewline;   // the same in binary mode
extern int tn_init;         // negotiation has started on this connection
