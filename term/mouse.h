#pragma once
// Mouse bindings and the mouse thread.
//
//   mousemapinit(button, event)   defaults (all of them for -1, -1)
//   mousenamesinit()              the mouse event names
//   os2_mouseon(), os2_mouseoff() start / stop the mouse thread (the updater does it)
void mousemapinit(int button, int event);
void mousenamesinit();
int os2_mouseon();
void os2_mouseoff();
