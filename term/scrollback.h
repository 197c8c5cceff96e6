#pragma once
// The scrollback view.
//
//   scrollbackon         the view is on (the status line shows its position)
//   scrolledback         the view shows older lines than the live screen
//   scrollback(v)        one scrollback verb
extern int scrollbackon;
extern int scrolledback;

void scrollback(int v);
