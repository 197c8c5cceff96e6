#pragma once
// The program's own help: HELP for a command, HELP SET for a parameter,
// HELP REMOTE for a remote command, INTRODUCTION and NEWS. A help text is
// one string, or a list of lines ended by "" (a blank line in a list is " ").
//
//   dohelp(value)        HELP for the command value that docmd parsed (negative values
//                        returned as they are); a parser result
//   helpset(value)       HELP SET after its keyword was read (CM_EMPTY: none given)
//   helpremote(value)    HELP REMOTE after its keyword was read (CM_EMPTY: none given)
//   showhelptext(lines)  confirm, then print a list of lines with the "more?" question
//                        after each screenful; 0, or the confirmation's failure
//   showhelpmsg(text)    confirm, then print "\n%s\n\n" with text; 0, or the failure
//   introtext, newstext  INTRODUCTION and NEWS
extern const char *const introtext[];
extern const char *const newstext[];

int dohelp(int value);
int helpset(int value);
int helpremote(int value);
int showhelptext(const char *const *lines);
int showhelpmsg(const char *text);
