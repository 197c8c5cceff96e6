// The mouse map with its defaults, and the names of the mouse events.
#include "term/mouse.h"

#include <cstdio>
#include <cstdlib>

#include "term/keys.h"

mouseentry mousemap[MOUSEBUTTONS][MOUSEEVENTS];

enum { MV_MOUSECURPOS = 300, MV_MARKCOPYCLIP = 182, MV_MARKCOPYHOST = 183, MV_PASTE = 224 };

// The bindings a fresh map has; every other event sends nothing.
static const struct {
    int button, event, verb;
} mousedefaults[] = {
    {0, 8, MV_MOUSECURPOS},     // double click: the cursor to the pointer
    {0, 16, MV_MARKCOPYCLIP},   // drag: mark and copy to the clipboard
    {0, 18, MV_MARKCOPYHOST},   // Ctrl drag: mark and send to the host
    {1, 8, MV_PASTE},           // button 2 double click: paste
};

static void setdefault(int b, int e)
{
    mouseentry &m = mousemap[b][e];
    if (m.type == ME_STRING)
        std::free(m.str);
    m = mouseentry{ME_NONE, 0, nullptr};
    for (const auto &d : mousedefaults)
        if (d.button == b && d.event == e)
            m = mouseentry{ME_VERB, 0x4000 | d.verb, nullptr};
}

void mousemapinit(int button, int event)
{
    if (button >= 0 && button < MOUSEBUTTONS && event >= 0 && event < MOUSEEVENTS) {
        setdefault(button, event);
        return;
    }
    for (int b = 0; b < MOUSEBUTTONS; b++)
        for (int e = 0; e < MOUSEEVENTS; e++)
            setdefault(b, e);
}

static const char *const modnames[8] = {
    "", "Alt ", "Ctrl ", "Ctrl-Alt ", "Shift ", "Alt-Shift ", "Ctrl-Shift ", "Ctrl-Alt-Shift ",
};
static const char *const kindnames[3] = {"Click", "Double-Click", "Drag"};
static char mousenames[MOUSEBUTTONS][24][40];

void mousenamesinit()
{
    for (int b = 0; b < MOUSEBUTTONS; b++)
        for (int e = 0; e < 24; e++)
            std::snprintf(mousenames[b][e], sizeof mousenames[b][e], "Button %d %s%s", b + 1,
                          modnames[e & 7], kindnames[e >> 3]);
}

const char *mouseevtname(int button, int event)
{
    if (button < 0 || button >= MOUSEBUTTONS || event < 0 || event >= 24 || !mousenames[button][event][0])
        return nullptr;
    return mousenames[button][event];
}
