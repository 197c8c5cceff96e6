#pragma once
// Transaction flags of the protocol's state machine, read and written by the
// packet, window, parameter and encoding layers too.
enum { ACT_NONE = 0, ACT_SEND = 2, ACT_RECEIVE = 4, ACT_REMOTE = 8 };   // whatdoing

enum { FILNAMLEN = 256 };

extern int server;          // server mode
extern int nakstate;        // the receiving side of the window logic
extern int xpktflag;        // the current transfer is X text, not a file
extern int discardfile;     // the file being received is thrown away
extern int cxseen;          // cancel this file
extern int czseen;          // cancel the batch
extern char filnam[FILNAMLEN];  // the current file
