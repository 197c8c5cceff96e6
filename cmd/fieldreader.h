#pragma once
// What the field parsers share with the field reader beyond parser.h.
//
//   cm_fieldstart()      start of the current field in cmdbuf
//   cm_fieldlen          characters in the current field (set when the atom is filled)
//   cm_fnfield           set while a file-name field is read: a quoted blank keeps its backslash
//   cm_atomfull          the last field or atom copy did not fit into atmbuf
//   cm_shownprompt       the prompt as last printed
//   cm_reprint(nl)       print the prompt and the command buffer again, after a line end if nl
//   cm_type(s)           type s into the command buffer without a blank; characters copied
//   cm_untype()          take the current field back out of the buffer and off the screen
//   cm_setatomn(s, n)    atom := the first n characters of s; n
//   cm_toolong()         report a field longer than the atom; CM_REPORTED
#include "cmd/parser.h"

char *cm_fieldstart();
extern int cm_fieldlen;
extern int cm_fnfield;
extern int cm_atomfull;
extern char *cm_shownprompt;

void cm_reprint(int nl);
int cm_type(const char *s);
void cm_untype();
int cm_setatomn(const char *s, int n);
int cm_toolong();
