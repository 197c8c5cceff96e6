#pragma once
// The session log during CONNECT: every byte given to the emulator, and the echo of typed ones.
//
//   logchar(c)   c to the session log when it is on; a failed write turns it off with
//                "ERROR WRITING SESSION LOG, LOG CLOSED!" on the console
void logchar(int c);
