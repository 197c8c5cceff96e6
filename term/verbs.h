#pragma once
// What the escape commands and the keyboard verbs share.
//
//   endsession()       back to the prompt;  hangupsession()  the same, hanging up the line
//   sendtncmd(cmd)     IAC cmd in one write on a TELNET connection; elsewhere the error bell
//   dumpscreen()       print the terminal's rows without the form feed after them
//   compose()          the compose verb: two keys make a special character
//   vtkey(v)           the terminal's own keys (arrows, PF, keypad, DEC function keys) as
//                      the terminal type and its key modes say; 0 when v is none of them
enum { TNC_IP = 244, TNC_AYT = 246 };

void endsession();
void hangupsession();
void sendtncmd(int cmd);
void dumpscreen();
void compose();
int vtkey(int v);
