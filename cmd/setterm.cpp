// SET TERMINAL: what CONNECT and the emulator read at the next session.
// The console is always a window here: no full-screen fonts or sizes.
#include <cstdio>
#include <cstring>

#include "charset/charset.h"
#include "cmd/cmdstack.h"
#include "cmd/exit.h"
#include "cmd/set.h"
#include "cmd/settings.h"
#include "sys/startup.h"
#include "term/debugdisp.h"
#include "term/vscrn.h"

// Parses SET TERMINAL and writes the globals that describe the emulator. setterm looks up the
// first keyword in trmtab and switches on these numbers; simple items store one value, while type,
// character set, colour and size have functions of their own. Those functions read their fields
// first and change the globals afterwards, so a command that fails to parse leaves the old state.
// Work on the screen itself is left for later by marks such as vscrninited, vscrn_resize and the
// pending field of a character-set slot. Choosing ANSI also saves the state it replaces in
// ansisave, and choosing another type puts that back.
enum {
    TT_BYTE = 0, TT_TYPE = 1, TT_CSET = 2, TT_LCKS = 3, TT_NEWL = 4, TT_COLR = 5, TT_ECHO = 6,
    TT_CURS = 7, TT_ARROW = 8, TT_KPAD = 9, TT_WRAP = 10, TT_CRD = 11, TT_ANSWB = 12,
    TT_SCRB = 13, TT_APC = 14, TT_BELL = 15, TT_DEBUG = 16, TT_ROLL = 17, TT_CTS = 18,
    TT_CPAGE = 19, TT_PACING = 21, TT_MOUSE = 22, TT_HEIGHT = 23, TT_WIDTH = 24, TT_UPD = 25,
    TT_FONT = 26, TT_HPRINT = 27
};

// Sorted by keyword, not by number. The numbers are the case labels in setterm, so a new keyword
// needs an enum value, a case there and a new count in the assertion below.
static const kwentry trmtab[] = {
    {"answerback", TT_ANSWB, 0},  {"apc", TT_APC, 0},           {"arrow-keys", TT_ARROW, 0},
    {"bell", TT_BELL, 1},         {"bytesize", TT_BYTE, 0},     {"character-set", TT_CSET, 0},
    {"code-page", TT_CPAGE, 0},   {"color", TT_COLR, 0},        {"cr-display", TT_CRD, 0},
    {"cursor", TT_CURS, 0},       {"debug", TT_DEBUG, 0},       {"echo", TT_ECHO, 0},
    {"font", TT_FONT, 0},         {"height", TT_HEIGHT, 0},     {"host-print", TT_HPRINT, 0},
    {"keypad-mode", TT_KPAD, 0},
    {"locking-shift", TT_LCKS, 0}, {"mouse", TT_MOUSE, 1},      {"newline-mode", TT_NEWL, 0},
    {"output-pacing", TT_PACING, 0}, {"roll-mode", TT_ROLL, 0}, {"screen-update", TT_UPD, 0},
    {"scrollback", TT_SCRB, 0},   {"transmit-timeout", TT_CTS, 0}, {"type", TT_TYPE, 0},
    {"width", TT_WIDTH, 0},       {"wrap", TT_WRAP, 0},
};
static_assert(sizeof trmtab / sizeof trmtab[0] == 27, "SET TERMINAL has 27 keywords");

// The numbers 0 to 15 are the PC colour codes that setcolor packs four bits each into an attribute
// byte. The order is alphabetical, so a position in the table is not a colour number.
const kwentry colortab[] = {
    {"black", 0, 0},   {"blue", 1, 0},    {"brown", 6, 0},     {"cyan", 3, 0},
    {"dgray", 8, 0},   {"green", 2, 0},   {"lblue", 9, 0},     {"lcyan", 11, 0},
    {"lgray", 7, 0},   {"lgreen", 10, 0}, {"lmagenta", 13, 0}, {"lred", 12, 0},
    {"magenta", 5, 0}, {"red", 4, 0},     {"white", 15, 0},    {"yellow", 14, 0},
};
const int ncolortab = NKW(colortab);

enum { MAXCELLS = 8192, MAXROWS = 101, MAXCOLS = 255 };

// 94-character sets (list A), those that can also stand in G0 (list B),
// and the sets whose 0x80..0x9F are printable (list P).
static const int lista[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 16, 26, 32, 253};
// The same as lista without 16 and 253; setcharset puts set 0 into G0 when ALL is asked for with a
// set missing here.
static const int listb[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 26, 32};
static const int listp[] = {17, 18, 19, 20, 21, 25, 34};

template <size_t N> static int inlist(const int (&l)[N], int cs)
{
    for (int v : l)
        if (v == cs)
            return 1;
    return 0;
}

// The file set of a code page, 0 when it has none.
static int cpset(int cp)
{
    switch (cp) {
    case 437: return 18;
    case 850: return 19;
    case 852: return 20;
    case 862: return 34;
    case 866: return 25;
    }
    return 0;
}

// Gives the keyword that setcharset offers as default for the local set. It covers the same five
// pages as cpset, and the two have to be extended together.
static const char *cpname(int cp)
{
    switch (cp) {
    case 437: return "cp437";
    case 850: return "cp850";
    case 852: return "cp852";
    case 862: return "cp862-hebrew";
    case 866: return "cp866-cyrillic";
    }
    return "";
}

// The state SET TERMINAL TYPE ANSI replaced, for the next other type to put back.
static struct {
    int saved;
    int colorterm, bytemask, csremote, cslocal, fcharset;
    gset slots[4];
    int cp;                  // 0 when the code page was not changed
} ansisave;

// Builds a slot whose current and default values agree. The translation functions start null and
// pending is 1, so they are worked out before the slot is used. The fields are filled by position
// and must follow the order in struct gset.
static gset slot(int set, int is96, int c1)
{
    return gset{(unsigned char)set, (unsigned char)set, (unsigned char)is96, (unsigned char)is96,
                c1, c1, nullptr, nullptr, nullptr, nullptr, 1};
}

// ANSI saves the colours, byte mask, character sets and slots, then installs its own. Another type
// restores them if a save is standing. In both cases the shift state starts afresh, since the
// slots may have changed under it.
static int settype()
{
    static const kwentry ttyptab[] = {
        {"ansi", 2, 0}, {"vt100", 3, 0}, {"vt102", 4, 0}, {"vt220", 5, 0}, {"vt52", 1, 0},
    };
    int t;
    int x = setkwd(ttyptab, NKW(ttyptab), "", "vt220", &t);
    if (x < 0)
        return x;
    tt_type = t;
    if (t == 2) {
        // A warning only; the type is changed all the same. ANSI opens the byte mask to 0xFF
        // below, while parity takes the eighth bit for itself.
        if (parity)
            std::printf("WARNING, ANSI terminal emulation works right only if PARITY is NONE.\n"
                        "HELP SET PARITY for further information.\n");
        // When ANSI is chosen again, the page is already 437 and the test further down would
        // record nothing. Carrying the earlier value over keeps the user's first page for the way
        // back.
        int keptcp = ansisave.saved ? ansisave.cp : 0;
        ansisave.saved = 1;
        ansisave.colorterm = colorterm;
        ansisave.bytemask = tt_bytemask;
        ansisave.csremote = termcsremote;
        ansisave.cslocal = termcslocal;
        ansisave.fcharset = fcharset;
        std::memcpy(ansisave.slots, gsets, sizeof gsets);
        ansisave.cp = keptcp;
        // 0x07 is background 0 and foreground 7, light gray on black. Clearing vscrninited makes
        // the next CONNECT set the screen up with it.
        colorterm = 0x07;
        vscrninited = 0;
        tt_bytemask = 0xFF;
        // 18 is the set that cpset gives for code page 437, the page switched to below.
        termcslocal = termcsremote = 18;
        gsets[0] = slot(0, 0, 0);
        gsets[1] = slot(18, 1, 1);
        int cp = os2_getcp();
        if (cp != 437) {
            int ok = os2_setcp(437);
            // The page is recorded only if the switch worked, so that leaving ANSI does not set a
            // page that was never changed. From page 850, cp holds 850 and is put back later.
            if (ok && !ansisave.cp)
                ansisave.cp = cp;
            if (showprompt)
                std::printf(ok ? "Switching to Code Page 437...\n" : "Warning: Code Page 437 not prepared\n");
        }
    } else if (ansisave.saved) {
        colorterm = ansisave.colorterm;
        vscrninited = 0;
        tt_bytemask = ansisave.bytemask;
        termcsremote = ansisave.csremote;
        termcslocal = ansisave.cslocal;
        fcharset = ansisave.fcharset;
        std::memcpy(gsets, ansisave.slots, sizeof gsets);
        if (ansisave.cp)
            os2_setcp(ansisave.cp);
        ansisave.saved = 0;
        ansisave.cp = 0;
    }
    gsetgl = gsetcur = 0;
    // VT220 reaches the upper half through G2, the other types through G1. For ANSI that is the
    // slot just loaded with set 18.
    gsetgr = t == 5 ? 2 : 1;
    singleshift = -1;
    return 1;
}

// Reads the remote set, the local set and the slot, and stores nothing until the command is
// confirmed. TRANSPARENT, number 254, ends after the first field because no translation has to be
// described.
static int setcharset()
{
    static const kwentry gtab[] = {{"all", 4, 0}, {"g0", 0, 0}, {"g1", 1, 0}, {"g2", 2, 0}, {"g3", 3, 0}};
    int remote = cmkey(ttcstab, nttcstab, "remote terminal character-set", "", evalfn);
    if (remote < 0)
        return remote;
    int x;
    if (remote == 254) {
        if ((x = cmcfm()) < 0)
            return x;
        termcsremote = 0;
        termcslocal = cpset(os2_getcp());
        // With null functions and pending 0 there is nothing to compute, so characters pass
        // untranslated. c1 is 0, so 0x80..0x9F are not controls either.
        for (gset &g : gsets)
            g = gset{254, 254, 1, 1, 0, 0, nullptr, nullptr, nullptr, nullptr, 0};
        return 1;
    }
    // The font's page wins over the system's, because the default should match what the screen can
    // show.
    const char *dflt = cpname(fontcp ? fontcp : os2_getcp());
    int lcl = cmkey(fcstab, nfcstab, "local character-set", dflt, evalfn);
    if (lcl < 0)
        return lcl;
    int which = cmkey(gtab, NKW(gtab), "DEC VT intermediate graphic set", "all", evalfn);
    if (which < 0)
        return which;
    if ((x = cmcfm()) < 0)
        return x;
    termcsremote = remote;
    termcslocal = lcl;
    // Whatever is not listed as a 94-character set counts as a 96-character one, so a new
    // 94-character set must be added to lista.
    int is96 = !inlist(lista, remote);
    // C1 controls are given up when both ends use the same set or the remote set has printable
    // characters there. Remote 18 with local 19 gives 0; remote 14 with local 19 gives 1.
    int c1 = remote != lcl && !inlist(listp, remote);
    if (which == 4) {
        for (gset &g : gsets)
            g = slot(remote, is96, c1);
        // a set that cannot stand in G0 is reached through G1 to G3
        if (!inlist(listb, remote)) {
            // With ALL and set 18, G0 falls back to set 0 as a 94-character set while G1 to G3
            // carry 18. The defaults are changed too, so a return to them finds the same set.
            gsets[0].set = gsets[0].dflt_set = 0;
            gsets[0].is96 = gsets[0].dflt_is96 = 0;
        }
    } else {
        gsets[which] = slot(remote, is96, c1);
    }
    return 1;
}

static int setcolor()
{
    static const kwentry areatab[] = {
        {"border", 5, 0},          {"help-text", 4, 0},     {"normal", 0, 1},
        {"reverse-video", 1, 1},   {"selection", 6, 0},     {"status-line", 3, 0},
        {"terminal-screen", 0, 0}, {"underlined-text", 2, 0},
    };
    int area = cmkey(areatab, NKW(areatab), "", "terminal", evalfn);
    if (area < 0)
        return area;
    int fg, bg = 0, x;
    if (area == 5) {
        if ((fg = cmkey(colortab, ncolortab, "color for screen border", "black", evalfn)) < 0)
            return fg;
    } else {
        if ((fg = cmkey(colortab, ncolortab, "foreground color and then background color", "black", evalfn)) < 0)
            return fg;
        if ((bg = cmkey(colortab, ncolortab, "background color", "cyan", evalfn)) < 0)
            return bg;
    }
    if ((x = cmcfm()) < 0)
        return x;
    // Background in the high four bits, foreground in the low: white on blue is 1 * 16 + 15 = 31,
    // or 0x1F. The border has no background and stores fg alone.
    int attr = bg * 16 + fg;
    switch (area) {
    case 0: colorterm = attr; break;
    case 2: colorunder = attr; break;
    case 3: colorstatus = attr; break;
    case 4: colorhelp = attr; break;
    case 6: colorselect = attr; break;
    case 5: colorborder = fg; break;
    // Reached by REVERSE-VIDEO, which still parses its colours so that old command files keep
    // running. It changes nothing, and the notice is kept to the interactive level.
    default:
        if (showprompt && cmdlvl == 0)
            std::printf(" Sorry, this command has been retired.\n"
                        " Reverse video is now accomplished simply by\n"
                        " exchanging the fore- and background colors.\n");
        return 1;
    }
    vscrninited = 0;
    return 1;
}

static int setheight()
{
    int n;
    int x = cmnum("number of rows in display window during CONNECT, not incl status line", "80", 10, &n,
                  evalfn);
    // The failed status goes to setnum, which settles what to return. The target is the local n,
    // so tt_rows is untouched, and the range tests never see a number that was not read.
    if (x < 0)
        return setnum(&n, n, x, 10000);
    if (n < 8 || n > MAXROWS) {
        std::printf("\n?The height must be between 8 and %d\n.", MAXROWS);
        return 0;
    }
    // Dividing gives the most rows that fit: at 132 columns 8192 / 132 is 62, so 62 rows pass
    // (8184 cells) and 63 do not (8316).
    if (MAXCELLS / tt_cols < n) {
        std::printf("\n?The max screen area is 8192 cells: %d(rows) x %d(cols) = %d cells.\n", n, tt_cols,
                    n * tt_cols);
        return 0;
    }
    x = setnum(&tt_rows, n, x, 10000);
    if (x > 0) {
        // Marked after setnum has succeeded, so a refused height does not cause the next CONNECT
        // to resize.
        vscrn_rows = -1;
        vscrn_resize = 1;
    }
    return x;
}

static int setwidth()
{
    int n;
    int x = cmnum("number of columns in display window during CONNECT", "80", 10, &n, evalfn);
    if (x < 0)
        return setnum(&n, n, x, 10000);
    if (n < 20 || n > MAXCOLS) {
        std::printf("\n?The width must be between 20 and %d\n.", MAXCOLS);
        return 0;
    }
    // tt_rows leaves out the status line, so one row is added. With 40 rows, 8192 / 41 is 199: a
    // width of 199 passes, 200 would need 8200 cells.
    if (MAXCELLS / (tt_rows + 1) < n) {
        std::printf("\n?The max screen area is 8192 cells: %d(rows) x %d(cols) = %d cells.\n", tt_rows + 1, n,
                    (tt_rows + 1) * n);
        return 0;
    }
    x = setnum(&tt_cols, n, x, 10000);
    if (x > 0)
        vscrn_cols = -1;
    return x;
}

int setterm()
{
    static const kwentry apctab[] = {{"off", 0, 0}, {"on", 1, 0}, {"unchecked", 2, 0}};
    static const kwentry arrtab[] = {{"application", 1, 0}, {"cursor", 0, 0}};
    static const kwentry kpdtab[] = {{"application", 1, 0}, {"numeric", 0, 0}};
    static const kwentry crdtab[] = {{"crlf", 1, 0}, {"normal", 0, 0}};
    static const kwentry curtab[] = {{"full", 2, 0}, {"half", 1, 0}, {"underline", 0, 0}};
    // ON and OFF are second names for the same values, LOCAL and REMOTE here, INSERT and OVERWRITE
    // in the next table. duplex is shared with the line settings, where 1 is half duplex.
    static const kwentry echtab[] = {{"local", 1, 0}, {"off", 0, 1}, {"on", 1, 1}, {"remote", 0, 0}};
    static const kwentry roltab[] = {{"insert", 1, 0}, {"off", 0, 1}, {"on", 1, 1}, {"overwrite", 0, 0}};
    static const kwentry updtab[] = {{"fast", 0, 0}, {"smooth", 1, 0}};
    int y = cmkey(trmtab, NKW(trmtab), "", "", evalfn);
    if (y < 0)
        return y;
    int n, v, x;
    switch (y) {
    case TT_ANSWB: return setonoff(&answerback);
    case TT_APC:
        if ((x = setkwd(apctab, NKW(apctab), "application program command execution", "", &v)) < 0)
            return x;
        // a command from the host may not lift the guard it runs under
        if (apc_running && apc_setting != 2)
            return 0;
        apc_setting = v;
        return 1;
    case TT_ARROW: return setkwd(arrtab, NKW(arrtab), "", "", &arrowmode);
    case TT_KPAD: return setkwd(kpdtab, NKW(kpdtab), "", "", &keypadmode);
    case TT_BELL: return setbell();
    case TT_BYTE:
        return setbytesize("bytesize for terminal connection", "8", &tt_bytemask);
    case TT_CSET: return setcharset();
    case TT_CPAGE:
        if ((x = setnumber("PC code page to use during terminal emulation", "850", 2000, &n)) < 0)
            return x;
        if (os2_setcp(n) != 1) {
            std::printf("Sorry, %d is not a valid code page for this system\n", n);
            return CM_REPORTED;
        }
        // The translation functions may depend on the code page, so every slot is marked to have
        // them computed again.
        for (gset &g : gsets)
            g.pending = 1;
        return 1;
    case TT_COLR: return setcolor();
    case TT_CRD: return setkwd(crdtab, NKW(crdtab), "", "normal", &termcrdisp);
    case TT_CURS: return setkwd(curtab, NKW(curtab), "", "underline", &cursortype);
    case TT_DEBUG: {
        // setonoff overwrites termdebug, so the old value is taken first. os2debugoff runs just on
        // a change from on to off, not when OFF is repeated.
        int was = termdebug, x = setonoff(&termdebug);
        if (x > 0 && was && !termdebug)
            os2debugoff();
        return x;
    }
    case TT_ECHO: return setkwd(echtab, NKW(echtab), "which side echos during CONNECT", "remote", &duplex);
    case TT_FONT:
        std::printf("\n?SET TERMINAL FONT is only supported in Full Screen sessions.\n");
        return 0;
    case TT_HEIGHT: return setheight();
    case TT_LCKS: return setonoff(&termlockshift);
    case TT_NEWL: return setonoff(&termnlmode);
    case TT_WRAP: return setonoff(&tt_wrap);
    case TT_MOUSE: return setonoff(&tt_mouse);
    case TT_HPRINT: return setonoff(&tt_hostprint);
    case TT_PACING:
        return setnumber("Pause between sending each character during CONNECT, milliseconds", "-1", 10000,
                       &outpacing);
    case TT_ROLL: return setkwd(roltab, NKW(roltab), "scrollback mode", "insert", &tt_roll);
    case TT_UPD: {
        int mode = cmkey(updtab, NKW(updtab), "", "fast", evalfn);
        if (mode < 0)
            return mode;
        x = cmnum("Pause between FAST screen updates in CONNECT mode, milliseconds", "100", 10, &n, evalfn);
        // The range is tested only after a good parse, since n means nothing otherwise. A failure
        // passes on to setnum with its status.
        if (x >= 0 && (n < 0 || n > 1000)) {
            std::printf("\n?The update rate must be between 0 and 1000 milliseconds.\n");
            return 0;
        }
        if ((x = setnum(&v, n, x, 10000)) < 0)
            return x;
        // Mode and interval are stored together at the end, so a bad interval does not leave a new
        // mode behind. The mode in use follows the chosen one at once.
        scrupdset = scrupdmode = mode;
        tt_updfreq = v;
        return 1;
    }
    case TT_SCRB:
        if ((x = cmnum("CONNECT scrollback buffer size, lines", "2000", 10, &n, evalfn)) < 0)
            return x;
        if (n < 256 || n > 2000000) {
            std::printf("\n?The size must be between 256 and 2,000,000.\n");
            return 0;
        }
        if ((x = cmcfm()) < 0)
            return x;
        // The warning does not stop the change: the smaller size is stored, and going back to the
        // old count before the next CONNECT keeps the lines.
        if (n < VscrnGetLinecount())
            std::printf("\nWarning: the scrollback buffer will be emptied on the next CONNECT,\n"
                        "unless the buffer is restored to %ld lines.\n", VscrnGetLinecount());
        tt_scrollback = n;
        return 1;
    case TT_CTS:
        return setnumber("Maximum seconds to allow CTS off during CONNECT", "5", 10000, &tt_ctstmo);
    case TT_TYPE: return settype();
    case TT_WIDTH: return setwidth();
    default: return CM_ERROR;
    }
}
