#pragma once
// DIAL, REDIAL and modem hang-up.
//
//   dodial(which)   DIAL or REDIAL; 1 completed, 0 failed, or a parser result
//   mdmhup()        hang up by modem commands; 1 OK, 0 nothing done, -1 error
//   dialstatus      result code of the last DIAL, -1 before the first
extern int dialstatus;

int dodial(int which);
int mdmhup();
