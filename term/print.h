#pragma once
// The terminal's printer and the reverse screen.
//
//   printfp              the open printer stream; printon: it is open for the terminal
//   ctrlprint            transparent print: host text goes to the printer, not the screen
//   autoprint            lines are printed as the cursor leaves them
//   userprint            a copy of the screen stream goes to the printer
//   printffon            a form feed after a printed screen
//   printregion          media copy 0 prints the scrolling region instead of the screen
//   prtonreq, prtoffreq  the emulator asks for the printer on / off after a sequence
//   printeron(), printeroff()   open / close the printer for the terminal
//   prtbegin()           the printer for one print, opened when it is off: what prtend
//                        needs, or -1 when it cannot be opened
//   prtend(was)          flushed, and closed again when prtbegin opened it
//   prtscreen(first, last)      print screen rows first..last (1-based)
//   prtline(row, c)      print one row for auto print, ending in c (LF, VT or FF)
//   flipscreen()         reverse screen on or off; swapcolors() exchanges every cell's colours
//   printmodetext()      the printer's mode by precedence ("CTRL PRINT" ...); NULL when no mode
//                        but the printer itself is on
//   printcopying()       the screen stream is copied to the printer now
#include <cstdio>

extern FILE *printfp;
extern int printon;
extern int ctrlprint;
extern int autoprint;
extern int userprint;
extern int printffon;
extern int printregion;
extern int prtonreq;
extern int prtoffreq;

void printeron();
void printeroff();
int prtbegin();
void prtend(int was);
void prtscreen(int first, int last);
void prtline(int row, int c);
void flipscreen();
void swapcolors();
const char *printmodetext();
bool printcopying();

// The host's print controls come in through these: with SET TERMINAL HOST-PRINT OFF they
// are refused, and the host's print modes are cleared again.
//   hostprinteron(), hostprtscreen(first, last), hostprtline(row, c)
void hostprinteron();
void hostprtscreen(int first, int last);
void hostprtline(int row, int c);
