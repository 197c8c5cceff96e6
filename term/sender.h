#pragma once
// The output side of CONNECT: escape commands, keyboard verbs, sending, and the terminal
// screen's preparation at every session start.
//
//   escommand(key)       the command typed after the escape character
//   doverb(v)            a keyboard verb (with or without the 0x4000 flag)
//   sendkey(c)           one typed character: translation, newline rules, echo, session log
//   sendesc(text)        ESC and text (replies, function keys)
//   sendchar(c)          one byte to the line, waiting out a blocked line
//   conscreeninit()      column mode, colours once, scrollback size, the screen redrawn
void escommand(int key);
void doverb(int v);
void sendkey(int c);
void sendesc(const char *text);
void sendchar(int c);
void conscreeninit();
