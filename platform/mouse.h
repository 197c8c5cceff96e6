#pragma once
// The mouse of the user's terminal: its reports (xterm modes 1000, 1002 and 1006), decoded
// by the key decoder from the keyboard's byte stream, become events like a mouse driver's.
// Buttons are numbered as a PC mouse has them: 1 left, 2 right, 3 middle.
//
//   mou_open()           reports on; 0, -1 (no terminal)
//   mou_close()          reports off; events not yet read are dropped
//   mou_read(&e, ms)     the next event, waiting ms at most (0 not at all): 1, else 0
//   mou_numbuttons()     buttons the terminal reports (3)
//   mou_report(cb, x, y, release)   one report as the terminal sent it: xterm's button
//                        byte, 1-based column and row, and whether it was a release
// Event flags: MOU_B1DOWN, MOU_B2DOWN, MOU_B3DOWN for each button held down; MOU_B1MOVE,
// MOU_B2MOVE, MOU_B3MOVE for each button held while the pointer moved; 0 when the last
// button went up. Modifiers: MOU_SHIFT, MOU_ALT, MOU_CTRL.
enum {
    MOU_B1MOVE = 0x02, MOU_B1DOWN = 0x04, MOU_B2MOVE = 0x08, MOU_B2DOWN = 0x10,
    MOU_B3MOVE = 0x20, MOU_B3DOWN = 0x40
};
enum { MOU_SHIFT = 1, MOU_ALT = 2, MOU_CTRL = 4 };

struct mouevent {
    int flags;
    long time;        // milliseconds on the monotonic clock
    int row, col;     // 0-based
    int mods;
};

int mou_open();
int mou_close();
int mou_read(mouevent *e, long ms);
int mou_numbuttons();
void mou_report(int cb, int x, int y, int release);
