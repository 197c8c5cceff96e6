#pragma once
// The system clipboard: the X11 clipboard when a display is reachable, else a file of the
// runtime directory ($XDG_RUNTIME_DIR, else /tmp), mode 0600. Texts are bytes, NUL-free.
//
//   sysclip_get()        the clipboard's text, a heap copy the caller frees ("" when it holds
//                        none); NULL when the clipboard cannot be reached
//   sysclip_put(text)    text onto the clipboard; 0, -1 when it cannot be reached
//   sysclip_file()       the file that stands in for the clipboard without a display
//   sysclip_stop()       give up the X11 clipboard at exit (another program keeps nothing)
char *sysclip_get();
int sysclip_put(const char *text);
const char *sysclip_file();
void sysclip_stop();
