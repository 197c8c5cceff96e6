// The terminal's printer: its stream and on/off life, screen and line prints, the host's
// print controls, and the reverse screen.
#include "term/print.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "cmd/log.h"
#include "cmd/settings.h"
#include "platform/proc.h"
#include "platform/video.h"
#include "term/connect.h"
#include "term/emulator.h"
#include "term/ringbell.h"
#include "term/scrollback.h"
#include "term/status.h"
#include "term/vscrn.h"

FILE *printfp = nullptr;
int printon = 0;
int ctrlprint = 0;
int autoprint = 0;
int userprint = 0;
int printffon = 0;
int printregion = 0;
int prtonreq = 0;
int prtoffreq = 0;

static int prtclosed = 1;     // the stream must be opened again at the next turn-on
static int prtpid = -1;       // the print command behind the default printer, -1 none
static int cmdreversed;       // the command screen is shown in reverse video

// The default printer is the print command; its own output would land on the terminal.
static const char PRNCOMMAND[] = "exec lpr >/dev/null 2>&1";
static const char PRNPROGRAM[] = "lpr";

static bool onpath(const char *prog)
{
    const char *path = getenv("PATH");
    std::string dirs = path && *path ? path : "/usr/bin:/bin";
    size_t at = 0;
    while (at <= dirs.size()) {
        size_t colon = dirs.find(':', at);
        std::string d = dirs.substr(at, colon == std::string::npos ? std::string::npos : colon - at);
        std::string f = (d.empty() ? "." : d) + "/" + prog;
        if (access(f.c_str(), X_OK) == 0)
            return true;
        if (colon == std::string::npos)
            break;
        at = colon + 1;
    }
    return false;
}

// A printer that cannot be opened is told at once by the bell and after the session in
// words, since the terminal screen has no room for a message.
static void printfailed(const char *why)
{
    debug(F110, "printer open failed", why, 0);
    ringbell(3);
    size_t n = strlen(conmsg);
    snprintf(conmsg + n, sizeof conmsg - n, "?Printer not available: %s\n", why);
}

static FILE *openprinter()
{
    if (printfile && *printfile) {
        // A device or a file, appended to: what was printed before stays.
        FILE *f = fopen(printfile, "ab");
        if (!f)
            printfailed(printfile);
        return f;
    }
    if (!onpath(PRNPROGRAM)) {
        printfailed("no lpr command for PRN");
        return nullptr;
    }
    int fd, pid;
    if (proc_popen(PRNCOMMAND, 1, &fd, &pid) != 0) {
        printfailed("lpr could not be started");
        return nullptr;
    }
    FILE *f = fdopen(fd, "wb");
    if (!f) {
        close(fd);
        proc_wait(pid);
        printfailed("lpr could not be started");
        return nullptr;
    }
    prtpid = pid;
    return f;
}

static void closeprinter()
{
    if (!printfp)
        return;
    if (fclose(printfp) != 0)
        debug(F100, "printer close failed", "", 0);
    printfp = nullptr;
    if (prtpid > 0) {
        int rc = proc_wait(prtpid);
        if (rc != 0)
            debug(F101, "print command failed", "", rc);
        prtpid = -1;
    }
}

const char *printmodetext()
{
    return ctrlprint ? "CTRL PRINT" : autoprint ? "AUTO PRINT" : userprint ? "USER PRINT" : nullptr;
}

bool printcopying()
{
    return printon && printfp && (ctrlprint || (!autoprint && userprint));
}

void printeron()
{
    if (printon)
        return;
    if (prtclosed || !printfp) {
        closeprinter();
        printfp = openprinter();
        if (!printfp)
            return;
    }
    if (!stmodesave[0])
        snprintf(stmodesave, sizeof stmodesave, "%s", stmode);
    snprintf(stmode, sizeof stmode, "%s", printmodetext() ? printmodetext() : "PRINTER ON");
    VscrnIsDirty();
    prtclosed = 0;
    printon = 1;
}

void printeroff()
{
    if (!printon)
        return;
    if (!prtclosed)
        closeprinter();
    printon = 0;
    prtclosed = 1;
    if (const char *m = printmodetext()) {
        snprintf(stmode, sizeof stmode, "%s", m);
    } else if (stmodesave[0]) {
        snprintf(stmode, sizeof stmode, "%s", stmodesave);
        stmodesave[0] = '\0';
    }
    VscrnIsDirty();
}

// The text of a line: vscrn_cols characters without the trailing blanks.
static int linetext(const videoline *l, char *out)
{
    int n = 0;
    if (l && l->cells && l->width)
        for (int i = 0; i < vscrn_cols && i < VSCRN_LINECELLS; i++)
            out[i] = (char)(i < l->width ? l->cells[i].c : ' ');
    if (l && l->cells && l->width)
        n = vscrn_cols < VSCRN_LINECELLS ? vscrn_cols : VSCRN_LINECELLS;
    while (n > 0 && out[n - 1] == ' ')
        n--;
    out[n] = '\0';
    return n;
}

// The line shown at a row (1-based): in the view while it is scrolled back in insert mode.
static const videoline *rowline(int row)
{
    long lc = VscrnGetLinecount();
    if (!lc)
        return nullptr;
    if (scrollbackon && tt_roll == 1)
        return &vscrn.lines[(VscrnGetScrolltop() + (uint32_t)(row - 1)) % (uint32_t)lc];
    return VscrnLineFromTop(row - 1);
}

int prtbegin()
{
    int was = printon;
    if (!was)
        printeron();
    if (!printfp)
        return -1;
    return was;
}

void prtend(int was)
{
    fflush(printfp);
    if (!was)
        printeroff();
}

void prtscreen(int first, int last)
{
    int was;
    if (first < 1 || last > vscrn_rows || (was = prtbegin()) < 0)
        return;
    char text[VSCRN_LINECELLS + 1];
    for (int r = first; r <= last; r++) {
        linetext(rowline(r), text);
        fprintf(printfp, "%s\r\n", text);
    }
    if (printffon)
        fprintf(printfp, "%c", 12);
    prtend(was);
}

void prtline(int row, int c)
{
    int was;
    if (row < 1 || row > vscrn_rows || (was = prtbegin()) < 0)
        return;
    char text[VSCRN_LINECELLS + 1];
    linetext(VscrnLineFromTop(row - 1), text);
    fprintf(printfp, "%s\r%c", text, c);
    prtend(was);
}

void hostprinteron()
{
    if (tt_hostprint) {
        printeron();
        return;
    }
    debug(F100, "host print refused", "", 0);
    // A printer that is off had its modes set by the host just now.
    if (!printon)
        ctrlprint = autoprint = 0;
}

void hostprtscreen(int first, int last)
{
    if (tt_hostprint)
        prtscreen(first, last);
    else
        debug(F100, "host print refused", "", 0);
}

void hostprtline(int row, int c)
{
    if (tt_hostprint)
        prtline(row, c);
    else
        debug(F100, "host print refused", "", 0);
}

// Foreground and background exchanged; intensity and blink are lost.
static unsigned char exchange(unsigned char a)
{
    return (unsigned char)(((a << 4) & 0x70) | ((a >> 4) & 0x07));
}

void swapcolors()
{
    if (isconactive()) {
        if (!VscrnGetLinecount())
            return;
        for (int r = 0; r < vscrn_rows; r++) {
            videoline *l = VscrnLineFromTop(r);
            if (!l || !l->cells)
                continue;
            for (int i = 0; i < l->width; i++)
                l->cells[i].a = exchange(l->cells[i].a);
        }
        return;
    }
    // The command screen is the user's terminal itself: its colours are exchanged by
    // turning its reverse video on and off.
    cmdreversed = !cmdreversed;
    video_reverse(cmdreversed);
}

void flipscreen()
{
    if (revscreen) {
        revscreen = 0;
        defaultattr = (unsigned char)colorterm;
        underattr = (unsigned char)colorunder;
    } else {
        revscreen = 1;
        defaultattr = exchange((unsigned char)colorterm);
        underattr = exchange((unsigned char)colorunder);
    }
    attribute = exchange(attribute);
    swapcolors();
}
