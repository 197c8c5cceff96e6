#pragma once
// DIAL and REDIAL, the dialing directory, and the ways a dial ends.
//
//   dodial(which)       DIAL (XXDIAL) or REDIAL (XXRED); 1 completed, 0 failed, or a parser result
//   ludial(name, f)     the number of name's entry in the directory f, its speed and parity
//                       applied; "" when the entry has none, null when there is no entry
//   dialfail(reason)    report an abandoned dial (DF_ codes), set dialstatus; 0
//   mdmhup()            hang up by modem commands; 1 OK, 0 nothing done or no answer, -1 error
//   dialhup()           the hang-up before dialing, by DIAL HANGUP and MODEM-HANGUP
//   hmsnow()            time of day as hh:mm:ss, "" unknown
#include <cstdio>

extern int dialstatus;       // result of the last dial (DIA_ codes), -1 before the first
extern char *dial_lastnum;   // the number REDIAL dials again

int dodial(int which);
const char *ludial(const char *name, FILE *f);
int dialfail(int reason);
int mdmhup();
int dialhup();
const char *hmsnow();
