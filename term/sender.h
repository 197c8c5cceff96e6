#pragma once
// The output side of CONNECT: escape commands, keyboard verbs, sending, and the terminal
// screen's preparation at every session start.
//
//   escommand(key)       the command typed after the escape character (key-map value; < 0 none)
//   doverb(v)            a keyboard verb (with or without the 0x4000 flag)
//   sendkey(c)           one typed character: translation, shifts, newline rules, echo, log
//   sendesc(text)        ESC (or the 8-bit CSI / SS3) and text: replies, the terminal's keys
//   sendchar(c)          one byte (parity applied) to the line; a blocked line is waited out,
//                        showing the seconds left, until tt_ctsms ends the session
//   escstate(s, c)       the typed escape-sequence state after c (0 text .. 5, as vtstate)
//   conscreeninit()      column mode, colours once, scrollback size, the screen redrawn
//
// The keyboard handler's keys. Keys typed while the line is blocked are kept, in order, and
// handed out before the queue's once it frees.
//   senderstart()          a session's keyboard handler starts: typed state and shift reset,
//                        kept keys dropped, and this thread is the one that reads keys
//   sendheld(&ev)        take the oldest kept event; 1 taken, 0 none
//   connextevent()       the session's next event (kept ones first); CE_ERROR once it ended
//   connextkey()         the next key code, other events dropped; -1 once the session ended
#include "sys/console.h"

void escommand(int key);
void doverb(int v);
void sendkey(int c);
void sendesc(const char *text);
void sendchar(int c);
int escstate(int s, int c);
void conscreeninit();

void senderstart();
int sendheld(conevent *ev);
conevent connextevent();
int connextkey();
