#pragma once
// The terminal's video calls: modes, the cursor, the border and fonts, over the console's
// cell screen (platform/video.h). A terminal window has no border and no loadable fonts.
//
//   vgetmode(&m), vsetmode(&m)        the video mode (rows and columns); 0, else the error
//   vgetcurpos(&row, &col), vsetcurpos(row, col)   the cursor, 0-based
//   vgetcurtype(&t), vsetcurtype(&t)  cursor shape; attr -1 hidden
//   vwrtcellstr(cells, bytes, row, col)   cells (byte, attribute pairs) from row, col on
//   vwrtncell(cell, n, row, col)      one cell n times
//   vrdcellstr(buf, &bytes, row, col) read cells back
//   vwrtcharstratt(text, n, row, col, attr)   characters with one attribute
//   vgetstate(type, &v), vsetstate(type, v)   VS_BORDER (colour, -1 none) or VS_BLINK
//                                     (1 bright backgrounds instead of blinking)
//   setvmode(), setcols80(), setcols132()   apply vscrn_rows, vscrn_cols (80, 132 columns)
//   setcursormode(), restorecursormode()    the configured shape / the shape found at start
//   newcursor(), killcursor()         show / hide the cursor (only on a change)
//   saveborder(), restoreborder(), setborder()
//   os2FontSettable()                 1 when screen fonts can be set (never in a window)
//   os2LoadTermFont(), os2SetFont(), os2ResetFont()   the font library and fonts
//   isos2v30()                        1: every window width is allowed
#include "term/connect.h"

enum { VS_BORDER = 1, VS_BLINK = 2 };
enum { VIO_NOFONT = 494 };

struct viocursor {
    int start;                // percent of the cell, negative: -90 underline, -50 half, -10 full
    int end;
    int width;
    int attr;                 // -1 hidden
};

extern int cursoron;
extern viocursor savedcurtype;

int vgetmode(viomode *m);
int vsetmode(const viomode *m);
int vgetcurpos(int *row, int *col);
int vsetcurpos(int row, int col);
int vgetcurtype(viocursor *t);
int vsetcurtype(const viocursor *t);
int vwrtcellstr(const uint8_t *cells, int bytes, int row, int col);
int vwrtncell(const uint8_t *cell, int n, int row, int col);
int vrdcellstr(uint8_t *buf, int *bytes, int row, int col);
int vwrtcharstratt(const char *text, int n, int row, int col, unsigned char attr);
int vgetstate(int type, int *v);
int vsetstate(int type, int v);

int setvmode();
int setcols80();
int setcols132();
void setcursormode();
void restorecursormode();
void newcursor();
void killcursor();
void saveborder();
void restoreborder();
void setborder();
int os2FontSettable();
int os2LoadTermFont();
int os2SetFont();
int os2ResetFont();
int isos2v30();
