#pragma once
// The clipboard server's named objects.
//
//   clipopen()    open the server's mutex and events; 0, or the error (the server is absent)
//   clipclose()   close whichever are open; safe when none is
//   clippaste()   the clipboard's text to the host as typed keys; 0, or -1 when there is none
int clipopen();
void clipclose();
int clippaste();
