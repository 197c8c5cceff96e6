#pragma once
// The virtual screen: a ring of lines that is both the scrollback and the live terminal
// screen, the terminal cursor, the marked region and the popup box. Writers change it and
// post the screen-dirty event; the screen updater is its only reader for the display.
//
// Accessors (no lock)
//   VscrnGetLinecount(), VscrnGetBeg(), VscrnGetTop(), VscrnGetScrolltop(), VscrnGetEnd()
//   VscrnGetCurPos()         the cursor record (0-based column x, row y of the live screen)
//   VscrnSetCurPos(x, y)     cursor := (x mod vscrn_cols, y mod vscrn_rows)
//   VscrnLineFromTop(row)    the line of a live-screen row (a negative row counts back)
//   VscrnGetWidth(row), VscrnGetLineAttr(row), VscrnGetCells(row)
//   VscrnGetCell(col, row)   one cell; VscrnGetVtAttr(col, row) its rendition byte
// Index setters, under the virtual-screen mutex; each returns the new value
//   VscrnSetBeg(n), VscrnSetTop(n), VscrnSetScrolltop(n), VscrnSetEnd(n)   n mod linecount
//   VscrnMoveTop(n), VscrnMoveScrolltop(n)   move by n lines; -1 (nothing moved) when that
//                            would leave the lines from beg to the last full screen
// Changes
//   VscrnPutCell(row, col, cell, rend)   0, VIO_BADROW, VIO_BADCOL
//   VscrnSnapLive()          before a write of the host's into a line it holds: a view
//                            moved back in overwrite roll mode returns to the live screen
//   VscrnScrollRt/Lf(top, left, bot, right, n, fill)   shift a rectangle right / left
//   VscrnScroll(dir, top, bot, n, save)  scroll rows top..bot by n (VSCRN_UP, VSCRN_DOWN);
//                            up with save moves the lines into the scrollback
//   VscrnSetBufferSize(n)    make, grow (content kept) or rebuild the ring of n lines;
//                            1 when it was (re)made empty, else 0
//   clearvscrn()             blank the live screen, cursor home
//   resetvscrn()             empty the scrollback (CLEAR SCROLLBACK)
//   showvscrn()              SHOW VSCRN
// Marks (line = ring index)
//   VscrnMark(line, x1, x2), VscrnUnmark(line, x1, x2), VscrnUnmarkAll(), VscrnIsLineMarked(line)
// Popup (the box is the caller's heap copy; the screen frees it)
//   VscrnSetPopup(box), VscrnResetPopup()
//   VscrnIsDirty()           post the screen-dirty event
//
//   vscrn_rows, vscrn_cols   the live screen's size: 0 while there is none, -1 set anew at
//                            the next CONNECT
//   tabstops                 the emulator's tab stops by column 1..255: 'T' a stop, '0' none
#include <cstdint>

#include "cmd/settings.h"

enum { VSCRN_UP = 6, VSCRN_DOWN = 7 };
enum { VIO_BADROW = 358, VIO_BADCOL = 359 };

#define VSCRN_LINECELLS 255
#define POPUP_ROWS 101

struct viocell {
    unsigned char c;          // character of the PC character set
    unsigned char a;          // attribute: low nibble foreground, high nibble background
};

struct videoline {
    uint8_t width;            // columns in use; 0 never written
    viocell *cells;           // VSCRN_LINECELLS of them
    uint8_t *vt_char_attrs;   // rendition byte per cell (0x20 protected)
    uint8_t lineattr;         // bit 0 double width; 7 / 3 double-height top / bottom
    int16_t markbeg;          // first marked column, -1 none
    int16_t markshowend;      // last marked column without trailing blanks, -1 none
    int16_t markend;          // last marked column, -1 none
};

struct popupbox {
    uint16_t height;
    uint16_t width;
    uint8_t attr;
    char text[POPUP_ROWS][VSCRN_LINECELLS];
};

struct vscrnpos {
    uint16_t x;
    uint16_t y;
};

struct vscrnrec {
    uint32_t linecount;       // lines of the ring, 0 none
    videoline *lines;
    uint32_t beg;             // oldest line in use
    uint32_t top;             // first line of the live screen
    uint32_t scrolltop;       // first line shown while scrolled back in roll mode insert
    uint32_t end;             // newest line in use
    vscrnpos cursor;
    popupbox *popup;
    int32_t marktop;          // -1 none
    int32_t markbot;
};

extern vscrnrec vscrn;
extern int vscrn_rows;
extern int vscrn_cols;
extern char tabstops[256];

long VscrnGetLinecount();
uint32_t VscrnGetBeg();
uint32_t VscrnGetTop();
uint32_t VscrnGetScrolltop();
uint32_t VscrnGetEnd();
vscrnpos *VscrnGetCurPos();
void VscrnSetCurPos(int x, int y);
videoline *VscrnLineFromTop(int row);
int VscrnGetWidth(int row);
int VscrnGetLineAttr(int row);
viocell *VscrnGetCells(int row);
viocell *VscrnGetCell(int col, int row);
int VscrnGetVtAttr(int col, int row);

long VscrnSetBeg(long n);
long VscrnSetTop(long n);
long VscrnSetScrolltop(long n);
long VscrnSetEnd(long n);
long VscrnMoveTop(long n);
long VscrnMoveScrolltop(long n);

void VscrnSnapLive();
int VscrnPutCell(int row, int col, viocell cell, int rend);
int VscrnScrollRt(int top, int left, int bottom, int right, int count, viocell fill);
int VscrnScrollLf(int top, int left, int bottom, int right, int count, viocell fill);
int VscrnScroll(int dir, int top, int bottom, int count, int save);
int VscrnSetBufferSize(long n);

void VscrnMark(long line, int x1, int x2);
void VscrnUnmark(long line, int x1, int x2);
void VscrnUnmarkAll();
int VscrnIsLineMarked(long line);

void VscrnSetPopup(popupbox *box);
void VscrnResetPopup();
void VscrnIsDirty();

void clearvscrn();
void resetvscrn();
void showvscrn();
