#pragma once
// The screen updater: the one thread that draws the terminal screen during CONNECT. Writers
// of the virtual screen post hev_vscrn_dirty; the updater composes the whole screen (live
// screen or scrollback view, marks, the bell's flash, the popup, the status line) and
// writes it with one video call: in fast mode at most once per tt_updfreq milliseconds and
// only after a change, in smooth mode after every posted change.
//
//   TermScrnUpd(arg)     the thread (started by runconnect, ended when conactive is cleared)
//   setupdfast()         scrupdmode := 0;  setupdsmooth()  scrupdmode := 1
//   hev_vscrn_dirty      the screen-dirty event; null while no updater runs
//   (scrupdmode, the mode in use, is with the settings: 0 fast, 1 smooth)
//   updpasses            passes drawn since the program started (SHOW and the tests read it)
#include "cmd/settings.h"
#include "platform/sem.h"

extern hev hev_vscrn_dirty;
extern long updpasses;

void TermScrnUpd(void *arg);
void setupdfast();
void setupdsmooth();
