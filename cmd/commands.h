#pragma once
// Handlers of the top-level commands that the dispatcher carries out itself,
// by concern. Each is called with the command's value after its keyword has
// been read, parses the rest of the command and returns a parser result,
// leaving its outcome in success.
//
// Transfer commands (xfercmds.cpp)
//   dobyecmd(cx)        BYE, FINISH: the generic command for the server
//   dogetcmd(cx)        GET
//   dosendcmd(cx)       SEND, RESEND, PSEND, MOVE, MAIL
//   domsendcmd(cx)      MSEND, MMOVE
//   doreceivecmd(cx)    RECEIVE, into a file or a directory
//   doservercmd(cx)     SERVER
//   doremotecmd(cx)     REMOTE: its keyword, then doremote
//   doenablecmd(cx)     ENABLE, DISABLE of a server function
//   doepacketcmd(cx)    E-PACKET
//
// Host commands (hostcmds.cpp)
//   doruncmd(cx)        RUN and its synonyms
//   dotypecmd(cx), dowhocmd(cx), dopwdcmd(cx), doprintcmd(cx)
//   doredirectcmd(cx)   REDIRECT
//   doupdatescmd(cx)    UPDATES
//   (PING is doping, in dispatch.h)
//
// Files and logs (filecmds.cpp)
//   dologcmd(cx), doclosecmd(cx), dowritecmd(cx)   LOG, CLOSE, WRITE and WRITE-LINE
//   dotakecmd(cx), dotranslatecmd(cx), dospacecmd(cx)
//
// Line and screen (linecmds.cpp)
//   doconnectcmd(cx), doclearcmd(cx), dohangupcmd(cx), dotelnetcmd(cx), dobeepcmd(cx)
//   doinputcmd(cx)      INPUT, REINPUT, MINPUT
//   dooutputcmd(cx), doapccmd(cx), dotransmitcmd(cx), doscriptcmd(cx)
//
// The command language (langcmds.cpp)
//   doechocmd(cx), doexitcmd(cx), dohelpcmd(cx), dosetcmd(cx), doshowcmd(cx)
//   docommentcmd(cx), dolabelcmd(cx), dogotocmd(cx), doendcmd(cx), dodocmd(cx)
//   dotestcmd(cx), doversioncmd(cx), doreturncmd(cx), dodeclarecmd(cx)
//   dosuspendcmd(cx), doxargscmd(cx), dohelptextcmd(cx), doevaluatecmd(cx)
//   domacro()           a word that is no command, run as the macro of that name
//   cmdtoolong()        "?Command too long" and failure; CM_REPORTED
//
// Fields with the command's own messages (dispatch.cpp)
//   needkey(tab, n, help, empty)      a keyword; empty printed and CM_REPORTED when none
//   needfield(help, empty, &s, f)     one word; the same
//   bracedtext(help, &s)              the rest of the command, evaluated, outer braces removed
//   filefield(help, empty, emptyrc, wildmsg, wildrc, &s)  one existing file, with the
//                       command's messages for an empty field and for a wildcard
//
// ARRAYDIMMAX is the largest dimension that DECLARE gives an array.
#define ARRAYDIMMAX 100000

#include "cmd/parser.h"

int dobyecmd(int cx);
int dogetcmd(int cx);
int dosendcmd(int cx);
int domsendcmd(int cx);
int doreceivecmd(int cx);
int doservercmd(int cx);
int doremotecmd(int cx);
int doenablecmd(int cx);
int doepacketcmd(int cx);

int doruncmd(int cx);
int dotypecmd(int cx);
int dowhocmd(int cx);
int dopwdcmd(int cx);
int doprintcmd(int cx);
int doredirectcmd(int cx);
int doupdatescmd(int cx);

int dologcmd(int cx);
int doclosecmd(int cx);
int dowritecmd(int cx);
int dotakecmd(int cx);
int dotranslatecmd(int cx);
int dospacecmd(int cx);

int doconnectcmd(int cx);
int doclearcmd(int cx);
int dohangupcmd(int cx);
int dotelnetcmd(int cx);
int dobeepcmd(int cx);
int doinputcmd(int cx);
int dooutputcmd(int cx);
int doapccmd(int cx);
int dotransmitcmd(int cx);
int doscriptcmd(int cx);

int doechocmd(int cx);
int doexitcmd(int cx);
int dohelpcmd(int cx);
int dosetcmd(int cx);
int doshowcmd(int cx);
int docommentcmd(int cx);
int dolabelcmd(int cx);
int dogotocmd(int cx);
int doendcmd(int cx);
int dodocmd(int cx);
int dotestcmd(int cx);
int doversioncmd(int cx);
int doreturncmd(int cx);
int dodeclarecmd(int cx);
int dosuspendcmd(int cx);
int doxargscmd(int cx);
int dohelptextcmd(int cx);
int doevaluatecmd(int cx);
int domacro();
int cmdtoolong();

int needkey(const kwentry *tab, int n, const char *help, const char *empty);
int needfield(const char *help, const char *empty, char **s, cmevalfn f);
int bracedtext(const char *help, char **s);
int filefield(const char *help, const char *empty, int emptyrc, const char *wildmsg, int wildrc,
              char **s);
