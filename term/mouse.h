#pragma once
// Mouse bindings and the mouse thread.
//
//   mousemap[button][event]       what an event sends: a character, a verb, a string
//                                 (heap, owned by the map) or nothing
//   mousemapinit(button, event)   that entry back to its default (all of them when
//                                 either is out of range)
//   mousenamesinit()              the mouse event names
//   mouseevtname(button, event)   "Button 1 Ctrl Drag" and the like; NULL for none
//   os2_mouseon(), os2_mouseoff() start / stop the mouse thread (the screen updater does it)
//   mousecurmove(fr, fc, tr, tc)  grey arrow keys that move the cursor from one cell to another
//   mouse3btn, dblclicktime, mousedrag   three buttons; the double-click time (ms); a drag
// Events: 0 click, 8 double click, 16 drag, plus Alt 1, Ctrl 2, Shift 4.
enum { MOUSEBUTTONS = 3, MOUSEEVENTS = 32 };
enum { ME_CHAR = 0, ME_VERB = 2, ME_STRING = 3, ME_NONE = 4 };

struct mouseentry {
    int type;        // ME_CHAR, ME_VERB, ME_STRING or ME_NONE
    int value;       // the character, or 0x4000 + the verb
    char *str;       // ME_STRING: the definition
};

extern mouseentry mousemap[MOUSEBUTTONS][MOUSEEVENTS];

void mousemapinit(int button, int event);
void mousenamesinit();
const char *mouseevtname(int button, int event);
extern int mouse3btn;
extern int dblclicktime;
extern int mousedrag;

int os2_mouseon();
void os2_mouseoff();
void mousecurmove(int fromrow, int fromcol, int torow, int tocol);
