#pragma once
// The terminal's virtual screen (the parts the command language uses).
//
//   VscrnScroll(dir, top, bot, n, save)   scroll rows top..bot by n (VSCRN_UP, VSCRN_DOWN)
//   clearvscrn()   blank the live screen
//   resetvscrn()   empty the scrollback
//   vscrn_rows     rows of the terminal screen, 0 while there is none
enum { VSCRN_UP = 6, VSCRN_DOWN = 7 };

extern int vscrn_rows;

int VscrnScroll(int dir, int top, int bottom, int count, int save);
void clearvscrn();
void resetvscrn();
