#pragma once
// Control flow: IF, XIF, WHILE, ELSE, FOR, GOTO, FORWARD, RETURN and the
// argument copying of the built-in control macros.
//
//   doif(cx)            IF, XIF or WHILE; 0 or a parser result
//   doelse()            ELSE
//   dofor()             FOR
//   dogoto(label, cx)   GOTO or FORWARD to label
//   doreturn(text)      RETURN from a macro with the value text
//   doxargs(cx)         _GETARGS, _PUTARGS
//   bracelit(&t, &o, &room)  a command group at t converted for passing as a macro argument:
//                       "{a, b}" becomes "{\flit(a),\flit(b)}", other text is copied; t and o
//                       advanced, room lowered; 0, -1 braces that do not balance, -2 no room
//                       (reported)
//   xwords(s, max, w)   split s in place into at most max words: into w[1..n],
//                       or without w into the current level's \%1.. ; the count
int doif(int cx);
int doelse();
int dofor();
int dogoto(const char *label, int cx);
int doreturn(const char *text);
int doxargs(int cx);
int bracelit(const char **text, char **out, int *space);
int xwords(char *s, int max, char **words);
