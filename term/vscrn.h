#pragma once
// The terminal's virtual screen (the parts the command language uses).
//
//   VscrnScroll(dir, top, bot, n, save)   scroll rows top..bot by n (VSCRN_UP, VSCRN_DOWN)
//   clearvscrn()   blank the live screen
//   resetvscrn()   empty the scrollback
//   vscrn_rows     rows of the terminal screen, 0 while there is none; -1 set anew at CONNECT
//   vscrn_cols     its columns, the same way
//   VscrnGetLinecount()  lines the scrollback ring holds, 0 none
//   showvscrn()    SHOW VSCRN: the virtual screen's bookkeeping
//   tabstops       the emulator's tab stops by column 1..255: 'T' a stop, '0' none
enum { VSCRN_UP = 6, VSCRN_DOWN = 7 };

extern int vscrn_rows;
extern int vscrn_cols;

int VscrnScroll(int dir, int top, int bottom, int count, int save);
void clearvscrn();
void resetvscrn();
long VscrnGetLinecount();
void showvscrn();

extern char tabstops[256];
