#pragma once
// Mark mode: a cursor over the whole scrollback, a mark anchored at it and extended by
// moving, and the marked text printed, copied to the clipboard or sent to the host.
//
//   markstate            0 off, 1 mark mode (no mark yet), 2 marking
//   markmode(v)          one verb in mark mode, or markstart to enter it
//   markright(), markleft(), markup(), markdown(), markpgup(), markpgdn(),
//   markhome(), markend()        move the mark cursor (the bell when it cannot move)
//   beginmark()          anchor a mark at the cursor;  endmark()  mark mode off, no marks
//   markprint(), markclip(), markhost()   the marked text to the printer, the clipboard or
//                        the host; 0, -1 when there is none or it could not go
//   markdoprint(), domarkclip(), domarkhost()   the verbs dump, markcopyclip, markcopyhost
//   marktext(sep, &n)    the marked text (heap) with sep between lines, the marks cleared
//   markreset()          the session ended: mark mode off and the arrow keys given back
extern int markstate;

void markmode(int v);
void markright();
void markleft();
void markup();
void markdown();
void markpgup();
void markpgdn();
void markhome();
void markend();
void beginmark();
void endmark();
int markprint();
int markclip();
int markhost();
void markdoprint();
void domarkclip();
void domarkhost();
char *marktext(const char *sep, long *n);
void markreset();
