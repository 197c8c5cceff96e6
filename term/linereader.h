#pragma once
// The CONNECT line reader: it reads the connection and feeds the emulator. Each byte is
// masked, split when it is an 8-bit C1 control of a VT220 host, handed to TELNET when it is
// an IAC, put through its character-set slot and the newline settings, shown by vtinput
// and written to the session log. A closed connection ends the session.
//
//   rdcomwrtscr(arg)     the thread (started by runconnect)
//   tnrdcb(x)            the next byte for the TELNET option handler: 1 second at most
//   c1pending            an 8-bit C1 control was split: its ESC is being delivered
//   c1split[0], [1]      the waiting second character; 1 while it is being delivered
extern int c1pending;
extern int c1split[2];

void rdcomwrtscr(void *arg);
int tnrdcb(int x);
