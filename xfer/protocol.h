#pragma once
// Protocol driver and state machine: one transaction on the current line for
// the start letter that a command left in sstate.
//
//   proto()          open and condition the line, show the banners, run protosm,
//                    finish the display
//   protosm()        the state machine: 0 the transaction ended (normally, or by an
//                    error outside server mode), 1 ended by the interrupt event,
//                    -9 no packet buffers
//   input()          its event source (xfer/window.h)
//
// For the server's generic-command actions:
//   serve_return()   back to server idle with fresh transaction state (PS_STAY),
//                    or 0 when not serving, -9 when tinit fails
//   srvfail(text)    error packet with text, then serve_return()
#include "sys/files/xfattr.h"
#include "xfer/protostate.h"
#include "xfer/window.h"

// Start letters a command leaves in sstate; q is the interrupt event.
enum {
    SS_SEND = 's', SS_RECEIVE = 'v', SS_GET = 'r', SS_HOST = 'c', SS_PEERCMD = 'k',
    SS_GENERIC = 'g', SS_SERVE = 'x', SS_CANCEL = 'a', SS_QUIT = 'q'
};

// The states, numbered as the state table's rows.
enum {
    PS_IDLE = 0,        // no transaction
    PS_INIT_SENT = 1,   // I packet sent, waiting for its ACK
    PS_RECV_FILE = 2,   // receiving: waiting for F, X or B
    PS_RECV_ATTR = 3,   // file header taken, waiting for A, the first D, or Z
    PS_RECV_DATA = 4,   // receiving data until Z
    PS_SEND_INIT = 5,   // S packet sent (also the first state of a server reply sent as a file)
    PS_SEND_FILE = 6,   // F or X packet sent
    PS_SEND_ATTR = 7,   // A packet sent
    PS_SEND_DATA = 8,   // D packets being sent
    PS_SEND_EOF = 9,    // Z packet sent
    PS_SEND_EOT = 10,   // B packet sent
    PS_SERVER = 11,     // server idle, waiting for a command packet
    PS_GENERIC = 12,    // server: a generic command by its first letter
    PS_RECV_INIT = 13,  // waiting for S (RECEIVE; GET after the R packet)
    PS_REPLY = 14       // client: waiting for the answer to a G, C or K packet
};

enum { ACT_COMMAND = 32 };      // whatdoing while commands are parsed
enum { PS_STAY = 2 };           // an action's result: take the next event

extern int protostate;          // the current state, set only by the actions
extern long xfersecs;           // seconds the transaction's files took
extern int initnext;            // state after the I exchange: PS_RECV_INIT or PS_REPLY
extern int initcmd;             // packet sent after the I exchange: 0 the R of a GET, or C K G
extern int refusal;             // why the current file was refused; -1 no answer yet
extern const char *ermsgp;      // text the next failing action sends
extern xfattr rattrs;           // attributes of the file being received

void proto();
int protosm();
int serve_return();
int srvfail(const char *text);
