#pragma once
// The clipboard server's named objects.
//
//   clipopen()    open the server's mutex and events; 0, or the error (the server is absent)
//   clipclose()   close whichever are open; safe when none is
int clipopen();
void clipclose();
