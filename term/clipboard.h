#pragma once
// The clipboard client: copy and paste through the clipboard server, or straight through
// the system clipboard when the server is not there.
//
//   clipopen()           open the server's mutex and events; 0, or the error (the server is absent)
//   clipclose()          close whichever are open; safe when none is
//   clipgetsrv()         the clipboard's text from the server (heap, the caller frees it); NULL
//                        when the server could not be reached
//   clipputsrv(text)     text to the clipboard through the server: 1 done, 0 the server could
//                        not be reached (the caller then uses the clipboard itself)
//   clipputsys(text)     text straight onto the system clipboard; 0, -1
//   clippaste()          the paste verb: the clipboard's text to the host as typed; 0, -1 none
//   clipsend(text)       text to the host as typed characters (a CR, and an LF right after
//                        it, go as the Enter key): no key map, escape command or verb applies
int clipopen();
void clipclose();
char *clipgetsrv();
int clipputsrv(const char *text);
int clipputsys(const char *text);
int clippaste();
void clipsend(const char *text);
