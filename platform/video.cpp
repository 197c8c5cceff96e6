/*
 * Keeps a logical screen of 16-bit cells and sends the terminal the escape sequences and glyphs
 * that make it match. A write call stores into cells, then draw compares cells with shown, gathers
 * the differences in out and sends them with flushout. Setters for the cursor, bright background
 * and code page change state only; the next draw makes it visible. The lock guards this state,
 * except that video_atexit goes without it, and helpers such as draw, takesize and forget rely on
 * their caller to hold it.
 */
#include "platform/video.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/fs.h"
#include "platform/term.h"

// Code page 437 as the screen shows it: the controls and DEL are glyphs too.
static const uint16_t cp437[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Code pages video_codepage accepts; each table needs 256 entries, as a cell byte indexes it
// unchecked.
static const struct { int cp; const uint16_t *glyphs; } codepages[] = {
    {437, cp437},
};

// PC colour order (blue before red) to the terminal's.
static const int pc2sgr[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Our screen also asks for the keypad's own sequences, so the numeric pad's keys reach the
// key map as keys of their own. Mouse reports end with our screen too, so the user's
// terminal is never left sending them.
static const char alt_on[] = "\033[?1049h\033=\033[?7l\033[?25l\033[H\033[2J";
// 1049l stands last, so the other modes are reset before the terminal switches back to the user's
// screen.
static const char alt_off[] = "\033[0m\033[0 q\033[?25h\033[?7h\033>\033[?1006l\033[?1002l\033[?1000l\033[?1049l";
static const char mouse_on[] = "\033[?1000h\033[?1002h\033[?1006h";
static const char mouse_off[] = "\033[?1006l\033[?1002l\033[?1000l";

// Not recursive: code that holds it must not call a video function that locks, or the thread waits
// for itself.
static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
// This and onalt are sig_atomic_t because video_atexit reads them in a signal handler, without the
// lock.
static volatile sig_atomic_t outfd = 1;
static volatile sig_atomic_t onalt;  // the terminal shows our screen

static const uint16_t *glyphs = cp437;
static int known;                    // the logical size has been taken
static int rows = 25, cols = 80;
// Rows lie VIDEO_MAXCOLS apart whatever cols is, so row 2, column 10 is index 520. The low byte is
// the character, the high byte the attribute.
static uint16_t cells[VIDEO_MAXROWS * VIDEO_MAXCOLS];
// Wider than a cell, so that NOT_SHOWN equals no 16-bit value and such a cell is sent at the next
// draw.
static uint32_t shown[VIDEO_MAXROWS * VIDEO_MAXCOLS];   // what the terminal has; NOT_SHOWN unknown
static const uint32_t NOT_SHOWN = 0xFFFFFFFFu;
static int currow, curcol;
static int curshape = VIDEO_CUR_UNDERLINE, curvisible = 1;
// -1 matches no real state and makes the next draw send shape and visibility again.
static int shownshape = -1, shownvisible = -1;
static int brightbg;
static int termrows, termcols;       // the terminal's real size at the last draw, 0 unknown
// -1 until video_glyph first asks the terminal code; then its answer is kept until video_setfd.
static int utf8 = -1;

// One pass of output is gathered here and sent with one write.
static char out[1 << 17];
static size_t outlen;
static int outfailed;

// The whole of s, or -1.
static int sendall(int fd, const char *s, size_t n)
{
    return fs_write(fd, s, (long)n) < 0 ? -1 : 0;
}

// A failed send still empties the buffer. The failure stays in outfailed, so a caller that reports
// it clears the flag before its first emit.
static void flushout()
{
    if (outlen && sendall(outfd, out, outlen) < 0)
        outfailed = 1;
    outlen = 0;
}

// A piece must fit in out by itself, since nothing is checked after the flush. A pass that
// outgrows the buffer goes out in more than one write.
static void emit(const char *s, size_t n)
{
    if (outlen + n > sizeof out)
        flushout();
    memcpy(out + outlen, s, n);
    outlen += n;
}

static void emits(const char *s)
{
    emit(s, strlen(s));
}

// Runs its body once until video_setfd clears known. A terminal 300 columns wide is taken as 255;
// with no usable answer rows and cols keep what they hold, 25 x 80 at the start.
static void takesize()
{
    if (known)
        return;
    known = 1;
    winsize w;
    if (ioctl(outfd, TIOCGWINSZ, &w) == 0 && w.ws_row > 0 && w.ws_col > 0) {
        rows = w.ws_row > VIDEO_MAXROWS ? VIDEO_MAXROWS : w.ws_row;
        cols = w.ws_col > VIDEO_MAXCOLS ? VIDEO_MAXCOLS : w.ws_col;
    }
    for (int i = 0; i < VIDEO_MAXROWS * VIDEO_MAXCOLS; i++) {
        // A space with attribute 0x07, light grey on black: 0x0720.
        cells[i] = ' ' | 0x0700;
        shown[i] = NOT_SHOWN;
    }
}

static void forget()
{
    for (int i = 0; i < VIDEO_MAXROWS * VIDEO_MAXCOLS; i++)
        shown[i] = NOT_SHOWN;
}

// Three bytes suffice because the glyph tables hold 16-bit values: 0x2502 becomes E2 94 82.
static int utf8_encode(uint32_t u, char *b)
{
    if (u < 0x80) {
        b[0] = (char)u;
        return 1;
    }
    if (u < 0x800) {
        b[0] = (char)(0xC0 | (u >> 6));
        b[1] = (char)(0x80 | (u & 0x3F));
        return 2;
    }
    b[0] = (char)(0xE0 | (u >> 12));
    b[1] = (char)(0x80 | ((u >> 6) & 0x3F));
    b[2] = (char)(0x80 | (u & 0x3F));
    return 3;
}

// Takes no lock, because draw calls it with the lock held. Without UTF-8, byte 0x82 goes out as
// E9, but 0xB3 (0x2502) becomes a question mark.
int video_glyph(uint8_t b, char *o)
{
    if (utf8 < 0)
        utf8 = platform_term_utf8();
    uint32_t u = glyphs[b];
    if (utf8)
        return utf8_encode(u, o);
    // A terminal without UTF-8 gets what it can show as one byte: never a C1 control.
    if ((u >= 0x20 && u < 0x7F) || (u >= 0xA0 && u <= 0xFF))
        o[0] = (char)u;
    else
        o[0] = '?';
    return 1;
}

// The leading 0 resets the terminal first, so blinking from an earlier cell does not carry over.
// Attribute 0x1E gives 0;93;44; 0x9E gives 0;93;104 with brightbg and 0;93;44;5 without.
static void sgr(uint8_t a)
{
    int fg = pc2sgr[a & 7], bg = pc2sgr[(a >> 4) & 7];
    char b[32];
    int n;
    if (a & 0x80)
        n = brightbg ? snprintf(b, sizeof b, "\033[0;%d;%dm", (a & 8) ? 90 + fg : 30 + fg, 100 + bg)
                     : snprintf(b, sizeof b, "\033[0;%d;%d;5m", (a & 8) ? 90 + fg : 30 + fg, 40 + bg);
    else
        n = snprintf(b, sizeof b, "\033[0;%d;%dm", (a & 8) ? 90 + fg : 30 + fg, 40 + bg);
    emit(b, (size_t)n);
}

// The terminal counts rows and columns from 1, the cells from 0.
static void goto_rc(int r, int c)
{
    char b[24];
    int n = snprintf(b, sizeof b, "\033[%d;%dH", r + 1, c + 1);
    emit(b, (size_t)n);
}

static void enter_alt()
{
    if (onalt)
        return;
    emits(alt_on);
    // Set before draw flushes the pass, so a video_atexit that interrupts the write still gives
    // the user's screen back.
    onalt = 1;
    // alt_on has cleared the screen, so nothing sent earlier can be relied on.
    forget();
    shownshape = shownvisible = -1;
}

// Sends what changed: cells, then the cursor. The terminal may be smaller than the
// logical screen (the user resized it); what falls outside is not drawn until it fits.
static int draw()
{
    outfailed = 0;
    enter_alt();
    winsize w;
    // With no size from the terminal, the whole logical screen is drawn.
    int tr = rows, tc = cols;
    if (ioctl(outfd, TIOCGWINSZ, &w) == 0 && w.ws_row > 0 && w.ws_col > 0) {
        tr = w.ws_row;
        tc = w.ws_col;
    }
    if (tr != termrows || tc != termcols) {
        // A resized terminal may have moved or dropped what it showed.
        if (termrows) {
            // While termrows is 0 this is skipped: enter_alt has just cleared the screen in that
            // case.
            emits("\033[0m\033[2J");
            forget();
        }
        termrows = tr;
        termcols = tc;
    }
    int maxr = rows < tr ? rows : tr, maxc = cols < tc ? cols : tc;
    // Where the terminal's cursor stands and which colours it has, as far as this pass knows. -1
    // matches no cell or attribute, so the first changed cell sends both.
    int atr = -1, atc = -1, attr = -1;
    for (int r = 0; r < maxr; r++) {
        for (int c = 0; c < maxc; c++) {
            int i = r * VIDEO_MAXCOLS + c;
            if (shown[i] == cells[i])
                continue;
            // A run of changed neighbours needs one positioning, as each glyph moves the cursor on
            // by one.
            if (r != atr || c != atc)
                goto_rc(r, c);
            uint8_t a = (uint8_t)(cells[i] >> 8);
            if (a != attr) {
                sgr(a);
                attr = a;
            }
            char g[4];
            emit(g, (size_t)video_glyph((uint8_t)cells[i], g));
            // Noted before anything is known to have arrived; a failed flush is undone by forget
            // below.
            shown[i] = cells[i];
            atr = r;
            // alt_on turned autowrap off, so after column 79 of 80 the cursor stays there and the
            // next cell must be positioned anew.
            atc = c + 1 < tc ? c + 1 : -1;   // the last column keeps the cursor
        }
    }
    if (curshape != shownshape) {
        // Indexed by the VIDEO_CUR_ values: steady underline, steady bar for the half cursor,
        // steady block.
        static const int decscusr[3] = {4, 6, 2};
        char b[16];
        int n = snprintf(b, sizeof b, "\033[%d q", decscusr[curshape]);
        emit(b, (size_t)n);
        shownshape = curshape;
    }
    // A cursor beyond the part that fits is hidden, not moved to the edge. A visible one is
    // positioned in each draw, since writing cells has moved it.
    int visible = curvisible && currow < maxr && curcol < maxc;
    if (visible)
        goto_rc(currow, curcol);
    if (visible != shownvisible) {
        emits(visible ? "\033[?25h" : "\033[?25l");
        shownvisible = visible;
    }
    flushout();
    if (outfailed) {
        forget();            // what got there is unknown
        return -1;
    }
    return 0;
}

int video_getmode(int *r, int *c)
{
    // The size is filled in even when the result is -1.
    pthread_mutex_lock(&lock);
    takesize();
    *r = rows;
    *c = cols;
    int rc = isatty(outfd) ? 0 : -1;
    pthread_mutex_unlock(&lock);
    return rc;
}

int video_setmode(int r, int c)
{
    if (r < 1 || r > VIDEO_MAXROWS || c < 1 || c > VIDEO_MAXCOLS)
        return -1;
    pthread_mutex_lock(&lock);
    // Taken first even though a new size follows: otherwise the first later call would measure the
    // terminal and overwrite it.
    takesize();
    // Asking for the size already set changes nothing, the cells included.
    if (r != rows || c != cols) {
        rows = r;
        cols = c;
        for (int i = 0; i < VIDEO_MAXROWS * VIDEO_MAXCOLS; i++)
            cells[i] = ' ' | 0x0700;
        // Only queued here; it leaves with the next flush.
        if (onalt)
            emits("\033[0m\033[2J");
        forget();
        // Keeps the cursor inside the new screen: going from 50 to 25 rows, row 40 becomes 24.
        if (currow >= rows)
            currow = rows - 1;
        if (curcol >= cols)
            curcol = cols - 1;
    }
    pthread_mutex_unlock(&lock);
    return 0;
}

// Puts n cells from (row, col) on through put(i, k); -1 when the start is off the screen.
template <typename F>
static int store(int n, int row, int col, F put)
{
    pthread_mutex_lock(&lock);
    takesize();
    if (row < 0 || row >= rows || col < 0 || col >= cols || n < 0) {
        pthread_mutex_unlock(&lock);
        return -1;
    }
    // On 80 columns, 5 cells from row 0, column 78 fill columns 78 and 79, then 0 to 2 of row 1.
    // With n 0 nothing is stored, but the draw below still sends a changed cursor.
    for (int k = 0; k < n; k++) {
        put(row * VIDEO_MAXCOLS + col, k);
        if (++col == cols) {
            col = 0;
            if (++row == rows)
                break;
        }
    }
    // If this fails the cells stay stored, and a later draw sends them again.
    int rc = draw();
    pthread_mutex_unlock(&lock);
    return rc;
}

int video_wrtcells(const uint8_t *src, int n, int row, int col)
{
    return store(n, row, col, [src](int i, int k) {
        // Put together by shifts, so the host's byte order does not matter: the bytes 41 07 become
        // 0x0741. src must hold 2 * n bytes.
        cells[i] = (uint16_t)(src[2 * k] | (src[2 * k + 1] << 8));
    });
}

int video_wrtncell(uint8_t ch, uint8_t attr, int n, int row, int col)
{
    uint16_t v = (uint16_t)(ch | (attr << 8));
    return store(n, row, col, [v](int i, int) { cells[i] = v; });
}

// Reads the cell buffer, not the terminal, so it also returns cells that a small terminal cannot
// show. buf needs 2 * n bytes.
int video_rdcells(uint8_t *buf, int *n, int row, int col)
{
    pthread_mutex_lock(&lock);
    takesize();
    if (row < 0 || row >= rows || col < 0 || col >= cols || *n < 0) {
        pthread_mutex_unlock(&lock);
        *n = 0;
        return -1;
    }
    int k = 0;
    for (; k < *n; k++) {
        uint16_t v = cells[row * VIDEO_MAXCOLS + col];
        buf[2 * k] = (uint8_t)v;
        buf[2 * k + 1] = (uint8_t)(v >> 8);
        if (++col == cols) {
            col = 0;
            if (++row == rows) {
                // The break skips the loop's own k++, so the last cell is counted here: 10 cells
                // asked for from the bottom right corner give 1.
                k++;
                break;
            }
        }
    }
    *n = k;
    pthread_mutex_unlock(&lock);
    return 0;
}

int video_setcurpos(int row, int col)
{
    pthread_mutex_lock(&lock);
    takesize();
    int rc = -1;
    if (row >= 0 && row < rows && col >= 0 && col < cols) {
        currow = row;
        curcol = col;
        rc = 0;
    }
    pthread_mutex_unlock(&lock);
    return rc;
}

int video_getcurpos(int *row, int *col)
{
    pthread_mutex_lock(&lock);
    *row = currow;
    *col = curcol;
    pthread_mutex_unlock(&lock);
    return 0;
}

int video_setcursor(int shape, int visible)
{
    // Keeps curshape a valid index for the table in draw.
    if (shape < VIDEO_CUR_UNDERLINE || shape > VIDEO_CUR_FULL)
        return -1;
    pthread_mutex_lock(&lock);
    curshape = shape;
    curvisible = visible ? 1 : 0;
    pthread_mutex_unlock(&lock);
    return 0;
}

int video_getcursor(int *shape, int *visible)
{
    pthread_mutex_lock(&lock);
    *shape = curshape;
    *visible = curvisible;
    pthread_mutex_unlock(&lock);
    return 0;
}

int video_brightbg(int on)
{
    pthread_mutex_lock(&lock);
    // Compared as 0 or 1, so that repeating a setting does not cause a full redraw.
    if (brightbg != (on ? 1 : 0)) {
        brightbg = on ? 1 : 0;
        forget();          // every cell with bit 7 now looks different
    }
    pthread_mutex_unlock(&lock);
    return 0;
}

// The cells are kept: the next cell write enters the alternate screen again and sends the whole
// picture.
int video_cmdscreen()
{
    pthread_mutex_lock(&lock);
    int rc = 0;
    if (onalt) {
        outfailed = 0;
        emits(alt_off);
        flushout();
        // Cleared after the send, so a video_atexit that interrupts it still sends alt_off.
        onalt = 0;
        termrows = termcols = 0;
        rc = outfailed ? -1 : 0;
    }
    pthread_mutex_unlock(&lock);
    return rc;
}

int video_cmdclear()
{
    pthread_mutex_lock(&lock);
    outfailed = 0;
    // While our screen is shown this does nothing and returns 0.
    if (!onalt) {
        emits("\033[0m\033[H\033[2J");
        flushout();
    }
    pthread_mutex_unlock(&lock);
    return outfailed ? -1 : 0;
}

int video_checksize()
{
    pthread_mutex_lock(&lock);
    int rc = 0;
    winsize w;
    // Compares with the size of the last draw. Off our screen there is nothing to do, as the next
    // draw asks for the size itself.
    if (onalt && ioctl(outfd, TIOCGWINSZ, &w) == 0 && (w.ws_row != termrows || w.ws_col != termcols))
        rc = draw();
    pthread_mutex_unlock(&lock);
    return rc;
}

void video_redraw()
{
    pthread_mutex_lock(&lock);
    forget();
    shownshape = shownvisible = -1;
    pthread_mutex_unlock(&lock);
}

int video_beep()
{
    return sendall(outfd, "\007", 1);
}

int video_mouse(int on)
{
    if (!isatty(outfd))
        return -1;
    return on ? sendall(outfd, mouse_on, sizeof mouse_on - 1) : sendall(outfd, mouse_off, sizeof mouse_off - 1);
}

int video_reverse(int on)
{
    // Both sequences are 5 bytes long; a longer one would need the count changed.
    return sendall(outfd, on ? "\033[?5h" : "\033[?5l", 5);
}

int video_codepage(int cp)
{
    for (const auto &c : codepages)
        if (c.cp == cp) {
            pthread_mutex_lock(&lock);
            if (glyphs != c.glyphs) {
                glyphs = c.glyphs;
                // The cells hold bytes, not glyphs, so they stay valid and just have to be sent
                // again.
                forget();
            }
            pthread_mutex_unlock(&lock);
            return 0;
        }
    return -1;
}

// Sends nothing to the old descriptor, so a screen shown there stays as it is. With known cleared,
// the next call that takes the size measures the new terminal and blanks the cells.
void video_setfd(int fd)
{
    pthread_mutex_lock(&lock);
    outfd = fd < 0 ? 1 : fd;
    onalt = 0;
    known = 0;
    termrows = termcols = 0;
    utf8 = -1;
    pthread_mutex_unlock(&lock);
}

void video_atexit()
{
    // Only a write: a handler may run while the lock is held.
    if (!onalt)
        return;
    // The interrupted code may be about to read errno, so the write must not change it.
    int e = errno;
    (void)!write(outfd, alt_off, sizeof alt_off - 1);
    onalt = 0;
    errno = e;
}
