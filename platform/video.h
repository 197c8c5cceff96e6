#pragma once
// The console as a screen of cells (a character byte of the PC character set and a PC
// attribute: low nibble foreground, high nibble background), drawn on the user's terminal
// with ANSI/xterm sequences. Writes go into a cell buffer of the logical size; each write
// call then sends only the cells that differ from what the terminal shows, in one write.
// A cell's byte always goes out as the glyph the code page's table gives it (UTF-8 when the
// locale is UTF-8), never as a control. The first cell write puts the terminal on its
// alternate screen, so the user's own screen is kept until video_cmdscreen gives it back.
//
//   video_getmode(&rows, &cols)   the logical size: the terminal's at the first call (25 x 80
//                                 when it has none), afterwards only what video_setmode set;
//                                 0, -1 when the screen goes to no terminal
//   video_setmode(rows, cols)     a new logical size (1..VIDEO_MAXROWS, 1..VIDEO_MAXCOLS), every
//                                 cell blank; 0, -1 refused
//   video_wrtcells(cells, n, row, col)  n cells (byte, attribute pairs) from row, col on,
//                                 going on in the next rows, cut at the screen's end; 0, else -1
//                                 (position outside the screen, or the terminal write failed)
//   video_wrtncell(ch, attr, n, row, col)  one cell n times, the same way
//   video_rdcells(buf, &n, row, col)  up to n cells read back; n := the count read; 0 or -1
//   video_setcurpos(row, col)     the cursor (0-based); 0, -1 outside the screen. The cursor
//   video_getcurpos(&row, &col)   calls take effect with the next cell write, so a screen
//                                 and its cursor go out together
//   video_setcursor(shape, visible)   VIDEO_CUR_UNDERLINE, _HALF or _FULL; shown or hidden
//   video_getcursor(&shape, &visible)
//   video_brightbg(on)            attribute bit 7: a bright background (1) or blinking (0)
//   video_cmdscreen()             the user's screen back, as the terminal kept it; 0, -1
//   video_cmdclear()              blank the user's screen (the command screen), cursor home
//   video_redraw()                the terminal's content is no longer known: the next write
//                                 sends every cell
//   video_checksize()             when the terminal changed size, draw the screen again to fit
//   video_beep()                  the terminal's bell
//   video_reverse(on)             the whole terminal in reverse video (a visible bell)
//   video_mouse(on)               the terminal's mouse reports on (xterm modes 1000, 1002 and 1006)
//                                 or off; 0, -1 when the screen goes to no terminal
//   video_codepage(cp)            the code page whose glyphs the cell bytes are; 0, -1 none
//   video_glyph(b, out)           the bytes that show cell byte b (at most 4, no NUL): their count
//   video_setfd(fd)               where the screen goes (standard output unless set); -1 back
//   video_atexit()                the user's screen back from a signal handler or at exit:
//                                 async-signal-safe
#include <cstdint>

#define VIDEO_MAXROWS 102
#define VIDEO_MAXCOLS 255

enum { VIDEO_CUR_UNDERLINE = 0, VIDEO_CUR_HALF = 1, VIDEO_CUR_FULL = 2 };

int video_getmode(int *rows, int *cols);
int video_setmode(int rows, int cols);
int video_wrtcells(const uint8_t *cells, int n, int row, int col);
int video_wrtncell(uint8_t ch, uint8_t attr, int n, int row, int col);
int video_rdcells(uint8_t *buf, int *n, int row, int col);
int video_setcurpos(int row, int col);
int video_getcurpos(int *row, int *col);
int video_setcursor(int shape, int visible);
int video_getcursor(int *shape, int *visible);
int video_brightbg(int on);
int video_cmdscreen();
int video_cmdclear();
void video_redraw();
int video_checksize();
int video_beep();
int video_reverse(int on);
int video_mouse(int on);
int video_codepage(int cp);
int video_glyph(uint8_t b, char *out);
void video_setfd(int fd);
void video_atexit();
