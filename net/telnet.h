#pragma once
// TELNET option handling on a TCP connection whose protocol is TELNET.
// Every call does nothing and gives 0 unless the open line is such a
// connection (tn_ini: see below).
//
//   tn_ini()              start negotiating on a new connection: on the TELNET port offer
//                         TERMINAL TYPE, NAWS (size known), BINARY (requested) and ask for
//                         SUPPRESS GO AHEAD; on any other port only answer. 1 started,
//                         0 nothing to do, -1 a send failed
//   tn_doop(c, duplex, rd)  one command after the IAC c, its bytes read with rd(0); 0 handled,
//                         1 echo locally now, 2 the host echoes now, 3 IAC IAC: one data
//                         byte 255, -1 the connection is gone (or an answer failed)
//   tn_sopt(cmd, opt)     send IAC cmd opt unless the loop guard holds it; 1 sent, 0 not,
//                         -1 failed
//   tn_sttyp()            send our terminal type; 1, -1 failed
//   tn_sendnaws()         send the window size when NAWS is agreed; 0, -1 failed
//   tn_sbreak()           send IAC BREAK; 1, -1 failed
//   tn_debug(text)        a trace line to the debug log and, in CONNECT under
//                         SET TERMINAL DEBUG, to the screen
enum { PROTO_NONE = 0, PROTO_TELNET = 1, PROTO_CTERM = 20, PROTO_LAT = 21 };

enum {
    TN_SE = 240, TN_NOP = 241, TN_DMARK = 242, TN_BREAK = 243, TN_GA = 249, TN_SB = 250,
    TN_WILL = 251, TN_WONT = 252, TN_DO = 253, TN_DONT = 254, TN_IAC = 255,
};
enum { TOPT_BINARY = 0, TOPT_ECHO = 1, TOPT_SGA = 3, TOPT_TTYPE = 24, TOPT_NAWS = 31 };
enum { TTYPE_IS = 0, TTYPE_SEND = 1 };

extern int ttnproto;         // protocol on the network connection
extern int tn_init;          // negotiation has started on this connection
extern int tn_binlocal;      // BINARY in effect from us to the host
extern int tn_binhost;       // BINARY in effect from the host to us
extern int tn_nawsok;        // NAWS agreed: window sizes are sent

typedef int (*tn_reader)(int);

int tn_ini();
int tn_doop(int c, int duplex, tn_reader rd);
int tn_sopt(int cmd, int opt);
int tn_sttyp();
int tn_sendnaws();
int tn_sbreak();
void tn_debug(const char *text);
