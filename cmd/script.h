#pragma once
// SCRIPT: the expect-send login script.
//
//   runscript(text)   1 when the script succeeded, 0 when it failed or the line could not be had
//   recvseq()         the next expect sequence of the text, awaited for scriptwait seconds (its
//                     last 7 characters); the result in the got-it flag
//   sendseq()         the next send sequence of the text, sent part by part; 0, -1 failed or timed out
//   scrparseseq()     the next sequence (or its part up to ~d) decoded; 1 when ~d ended it
//   scrflushin()      what the line has waiting is dropped, shown and logged as they are wanted
//   scrflushlog()     the echo buffer to the screen, the session-log buffer to the session log
//   scriptwait        seconds an expect waits (~w); kept from one SCRIPT to the next
#define SCRIPTWAIT 15

extern int scriptwait;

int runscript(const char *text);
void recvseq();
int sendseq();
int scrparseseq();
void scrflushin();
void scrflushlog();
