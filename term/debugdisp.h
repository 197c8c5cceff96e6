#pragma once
// The terminal's debug display (SET TERMINAL DEBUG): every received character is shown
// instead of acted on; controls as their letters in the underline colour, sequences in
// reverse colours.
//
//   debugshow(c)     show one character as the reader delivers it
//   debugbold        plain text in bright intensity (the TELNET trace's own text)
//   flipbold()       debugbold := 1 - debugbold
//   os2debugoff()    the colours back: attribute := defaultattr
extern int debugbold;

void debugshow(int c);
void flipbold();
void os2debugoff();
