#pragma once
// Command-language initialisation: the tables the command language and the
// terminal keep for the whole run, the built-in macros, the command-line
// array \&@[], the prompt, and the initialisation file as the first command
// file.
//
//   cmdini()      once, after the system, the line and the packet buffers
//   line, tmpbuf  work buffers shared by the commands (LINBUFSIZ bytes)
//   apcbuf        the text of a host-sent application program command
//   homedir       the directory CD goes to without an argument
//   ctlmacro(name)  define the control macro _forx, _xif or _while from its built-in
//                 text (again, when it was deleted); its index, or -1
#define LINBUFSIZ 4082

extern char *line;
extern char *tmpbuf;
extern char *apcbuf;
extern const char *homedir;

void cmdini();
int ctlmacro(const char *name);
