#pragma once
// The debug, packet, session and transaction logs: opening (LOG, SET DEBUG,
// -d, the CONNECT log verb), their kept names and flags, the headers of the
// debug and transaction logs, and closing (CLOSE).
//
//   dolog(d)                 LOG after its keyword: 1 opened, 0 not, or a parse result
//   opendebuglog(name, app)  1 opened (sets debuglogon, writes the header), 0 not
//   openpktlog(name, app)    1 or 0; the caller sets pktlogon
//   openseslog(name, app)    1 or 0; the caller sets seslogon
//   opentlog(name, app)      1 or 0 (sets tralogon, writes the header)
//   closelog(d)              1 closed (or nothing to close for 5, 6); 0 not
//                            open; -1 the close failed
// Designators: 0 debugging, 1 packets, 2 session, 3 transactions,
// 5 the READ file, 6 the WRITE file.
#include "sys/files/filenum.h"

// A kept name holds any name the file layer takes: a log is never opened
// under a shortened name.
#define LOGNAMLEN ZMAXPATH

enum { LOGD_DEBUG = 0, LOGD_PACKET = 1, LOGD_SESSION = 2, LOGD_TRANS = 3,
       LOGD_READ = 5, LOGD_WRITE = 6 };

extern int pktlogon;
extern int seslogon;
extern char debuglogname[LOGNAMLEN];
extern char pktlogname[LOGNAMLEN];
extern char seslogname[LOGNAMLEN];
extern char tralogname[LOGNAMLEN];

int dolog(int designator);
int opendebuglog(const char *name, int append);
int openpktlog(const char *name, int append);
int openseslog(const char *name, int append);
int opentlog(const char *name, int append);
int closelog(int designator);
