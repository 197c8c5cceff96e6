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
//   cm_droprest()        a failed command's typed line is dropped up to its line end, so that
//                        none of it runs as a command (at the keyboard only what was typed ahead)
//   cm_getc()            one character from the console as commands are read from it (the
//                        keyboard, or standard input when it is no terminal); -1 none
//
// Helpers of the field parsers, shared with the file-name fields:
//   cm_say(fmt, ...)     print a message or help text and flush
//   cm_setatom(s)        atom := all of s (a default, a completed name)
//   cm_firstword()       a parse function's first read: none when the line has ended
//   cm_evalinto(s, f)    evaluate s into atxbuf; -1 on failure
//   cm_unbrace(s)        remove one pair of outer braces in place
//   cm_complete(w, blank, fold)  type the rest of w after the field typed so far
//                        (or w itself in place of the field when it does not begin so)
//   cm_unexpected(zz)    report a terminator a parse function does not know; CM_ERROR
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
void cm_droprest();
int cm_getc();

void cm_say(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void cm_setatom(const char *s);
int cm_firstword();
int cm_evalinto(const char *src, cmevalfn f);
void cm_unbrace(char *s);
void cm_complete(const char *word, int blank, int fold);
int cm_unexpected(int zz);
