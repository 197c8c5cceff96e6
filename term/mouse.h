#pragma once
// Mouse bindings.
//
//   mousemapinit(button, event)   defaults (all of them for -1, -1)
//   mousenamesinit()              the mouse event names
void mousemapinit(int button, int event);
void mousenamesinit();
