#pragma once
// The scrollback view.
//
//   scrollbackon         the view is on (the status line shows its position)
//   scrolledback         the view shows older lines than the live screen
//   scrollback(v)        one scrollback verb
//   scrollendqueued      new output has queued the way back to the end for an overwrite-mode
//                        view; the next scrollback verb clears it
extern int scrollbackon;
extern int scrolledback;
extern int scrollendqueued;

void scrollback(int v);
