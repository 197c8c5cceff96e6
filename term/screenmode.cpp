// Video modes, the cursor, the border and fonts, over the console's cell screen.
#include "term/screenmode.h"

#include "cmd/log.h"
#include "cmd/settings.h"
#include "platform/video.h"
#include "term/updater.h"
#include "term/vscrn.h"

// Turns the terminal's viomode and viocursor calls into video_ calls, and their results back into
// 0 or an error code. Mode changes go through switchmode, which writes the size really obtained
// back to vscrn_cols and vscrn_rows. setcursormode fills savedcurtype, so it has to run before
// restorecursormode, and newcursor and killcursor keep cursoron in step with what they did last.
int cursoron = 0;
viocursor savedcurtype = {-90, -100, 1, 0};

// vgetcurtype also indexes this by the shape video_getcursor reports, so the order has to suit
// both numberings.
static const int shapestart[3] = {-90, -50, -10};   // by cursortype

int vgetmode(viomode *m)
{
    return video_getmode(&m->rows, &m->cols);
}

int vsetmode(const viomode *m)
{
    return video_setmode(m->rows, m->cols) == 0 ? 0 : 1;
}

int vgetcurpos(int *row, int *col)
{
    return video_getcurpos(row, col);
}

int vsetcurpos(int row, int col)
{
    return video_setcurpos(row, col) == 0 ? 0 : VIO_BADROW;
}

int vgetcurtype(viocursor *t)
{
    int shape, visible;
    video_getcursor(&shape, &visible);
    t->start = shapestart[shape];
    t->end = -100;
    t->width = 1;
    t->attr = visible ? 0 : -1;
    return 0;
}

int vsetcurtype(const viocursor *t)
{
    // The cut-offs lie midway between the table's values, so -90, -50 and -10 each come back as
    // their own shape; -60 would give the half block.
    int shape = t->start <= -70 ? VIDEO_CUR_UNDERLINE : t->start <= -30 ? VIDEO_CUR_HALF
                                                                        : VIDEO_CUR_FULL;
    return video_setcursor(shape, t->attr != -1) == 0 ? 0 : 1;
}

int vwrtcellstr(const uint8_t *cells, int bytes, int row, int col)
{
    return video_wrtcells(cells, bytes / 2, row, col) == 0 ? 0 : VIO_BADROW;
}

int vwrtncell(const uint8_t *cell, int n, int row, int col)
{
    return video_wrtncell(cell[0], cell[1], n, row, col) == 0 ? 0 : VIO_BADROW;
}

int vrdcellstr(uint8_t *buf, int *bytes, int row, int col)
{
    // The count goes in and comes out in bytes, two per cell, and is written back even when the
    // read fails.
    int n = *bytes / 2;
    int rc = video_rdcells(buf, &n, row, col);
    *bytes = n * 2;
    return rc == 0 ? 0 : VIO_BADROW;
}

int vwrtcharstratt(const char *text, int n, int row, int col, unsigned char attr)
{
    // One row's worth of cells is built at a time, so longer text takes several passes; a failed
    // pass stops the rest but leaves the earlier ones on screen.
    uint8_t cells[2 * VIDEO_MAXCOLS];
    int rc = 0;
    while (n > 0 && rc == 0) {
        int k = n > VIDEO_MAXCOLS ? VIDEO_MAXCOLS : n;
        for (int i = 0; i < k; i++) {
            cells[2 * i] = (uint8_t)text[i];
            cells[2 * i + 1] = attr;
        }
        rc = vwrtcellstr(cells, 2 * k, row, col);
        text += k;
        n -= k;
        col += k;
        row += col / VIDEO_MAXCOLS;
        col %= VIDEO_MAXCOLS;
    }
    return rc;
}

int vgetstate(int type, int *v)
{
    if (type == VS_BORDER) {
        *v = -1;             // a terminal window has no border of its own
        return 0;
    }
    return 1;
}

int vsetstate(int type, int v)
{
    if (type == VS_BORDER)
        return 0;
    if (type == VS_BLINK)
        return video_brightbg(v);
    return 1;
}

// Switches to cols columns and vscrn_rows + 1 rows (the status line) unless the mode has them.
static int switchmode(int cols)
{
    viomode m;
    vgetmode(&m);
    if (m.cols == cols && m.rows == vscrn_rows + 1)
        return 0;
    m.cols = cols;
    m.rows = vscrn_rows + 1;
    int rc = vsetmode(&m);
    // Read again because the request may be refused or met in part: asked for 25 rows but left at
    // 30, vscrn_rows becomes 29.
    vgetmode(&m);
    vscrn_cols = m.cols;
    vscrn_rows = m.rows - 1;
    VscrnIsDirty();
    return rc;
}

int setvmode()
{
    return switchmode(vscrn_cols);
}

int setcols80()
{
    return switchmode(80);
}

int setcols132()
{
    return switchmode(132);
}

static int shape_of_setting()
{
    return cursortype >= 0 && cursortype <= 2 ? shapestart[cursortype] : shapestart[0];
}

void setcursormode()
{
    // A second call would save the configured shape over the one found at start. The visibility is
    // not touched below, so a hidden cursor stays hidden.
    vgetcurtype(&savedcurtype);
    viocursor t = savedcurtype;
    t.start = shape_of_setting();
    t.end = -100;
    vsetcurtype(&t);
    vsetstate(VS_BLINK, 1);
}

void restorecursormode()
{
    debug(F100, "restorecursormode", "", 0);
    vsetcurtype(&savedcurtype);
}

void newcursor()
{
    if (cursoron)
        return;
    debug(F100, "newcursor", "", 0);
    viocursor t;
    vgetcurtype(&t);
    t.start = shape_of_setting();
    t.end = -100;
    t.attr = 1;
    vsetcurtype(&t);
    cursoron = 1;
    VscrnIsDirty();
}

void killcursor()
{
    if (!cursoron)
        return;
    debug(F100, "killcursor", "", 0);
    viocursor t;
    vgetcurtype(&t);
    t.attr = -1;
    vsetcurtype(&t);
    cursoron = 0;
}

void saveborder()
{
    vgetstate(VS_BORDER, &savedborder);
}

void restoreborder()
{
    // saveborder stores -1 here, which makes this step do nothing.
    if (savedborder >= 0) {
        vsetstate(VS_BORDER, savedborder);
        savedborder = 0;
    }
}

void setborder()
{
    vsetstate(VS_BORDER, colorborder);
}

// The user's terminal program owns the font of its window.
int os2FontSettable()
{
    return 0;
}

int os2LoadTermFont()
{
    return 2;                // the library is not there: no screen fonts on a terminal
}

int os2SetFont()
{
    return 0;
}

int os2ResetFont()
{
    return 0;
}

int isos2v30()
{
    return 1;
}
