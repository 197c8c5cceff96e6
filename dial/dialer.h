#pragma once
// The dialer: one call through the modem on the current line, and the state
// of that call, which the reply readers and the failure report share.
//
//   qxdial(number)      check, open, hang up, initialise, dial, read the replies,
//                       match the speed; 1 connected, 0 not (dialstatus says why)
//   dialrestore()       leave the dial's signal state: alarm off, the caller's
//                       alarm and interrupt handlers back
//   dialfreebufs()      free lbuf, rbuf and fbuf
//   readreplies()       read the modem's answers to the dial command until mdmstat is set
#include "dial/modem.h"

// dialstatus codes
enum {
    DIA_NONE = -1,           // not dialed yet; a number too long for the prefix
    DIA_OK = 0,              // call completed
    DIA_NOMODEM = 1,         // no modem type set
    DIA_NOLINE = 2,          // no line set
    DIA_OPEN = 3,            // the line cannot be opened or conditioned
    DIA_NOSPEED = 4,         // no speed set
    DIA_HANGUP = 5,          // the line cannot be hung up and reopened
    DIA_NOMEM = 6,           // no memory for the dial buffers
    DIA_TIMEOUT = 8,
    DIA_INTR = 9,
    DIA_DCEBUSY = 10,        // local DCE busy
    DIA_MODEMERR = 20,       // command or parameter error reported by the modem
    DIA_INITFAIL = 21,       // modem initialisation failed
    DIA_BUSY = 22,
    DIA_NOCARRIER = 23,      // no carrier, call failed
    DIA_NODIALTONE = 24,
    DIA_RING = 25,           // ring or incoming call
    DIA_NOANSWER = 26,
    DIA_DISCONNECT = 27,     // disconnected, dead phone
    DIA_VOICE = 28,
    DIA_DENIED = 29,         // denied, forbidden, in use, not available
    DIA_OTHER = 98,          // failed for another reason
    DIA_INCOMPLETE = 99,     // call not completed, no reason given
};

// dialfailcode: why a dial was abandoned; dialfailstep: where
enum { DF_TIMEOUT = 1, DF_INTR = 2, DF_NOCALL = 3, DF_INIT = 4 };
enum { DS_INIT = 1, DS_DIAL = 2 };

// mdmstat
enum { MS_WAIT = 0, MS_CONNECTED = 1, MS_FAILED = 2 };

#define DIALBUFL 257         // lbuf, rbuf, fbuf: 256 characters and the NUL

extern int augmdmtyp;        // the modem type with its feature bits, + MDM_NUMERIC once seen
extern int dialmdmtyp;       // the kind alone
extern const modemrec *dialrec;   // its record
extern int mdmstat;
extern char *lbuf;           // the reply line; on failure the modem message
extern char *fbuf;           // the prefixed number
extern int waitct;           // the dial's time-out, seconds
extern int ats7;             // for the modem's wait-for-carrier register
extern int dialfailcode;
extern int dialfailstep;

int qxdial(const char *number);
void dialrestore();
void dialfreebufs();
void readreplies();
