// CONNECT's help screens: framed boxes over the session that name the keys the user's own
// key and mouse maps bind, and the fixed compose and escape-command boxes.
#include "term/helpbox.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cmd/settings.h"
#include "net/telnet.h"
#include "term/connect.h"
#include "term/emulator.h"
#include "term/keys.h"
#include "term/markmode.h"
#include "term/mouse.h"
#include "term/print.h"
#include "term/sender.h"
#include "term/status.h"

// Frame characters of code page 437.
enum {
    // These values exceed 127, so they are stored through a cast to char and compare as negative
    // where char is signed.
    FR_TOPLEFT = 201, FR_HORIZ = 205, FR_TOPRIGHT = 187, FR_VERT = 186, FR_BOTLEFT = 200,
    FR_BOTRIGHT = 188
};

// Size of the buffers in which rows are formatted. snprintf cuts at this length, and boxline then
// cuts again to the width of the box.
#define HELPLINE 256

// Appends a row at index height and counts it, so rows can only be added from top to bottom. The
// corners are written after the fill because they replace its first and last cells. There is no
// bounds check here: callers make sure a row is free.
static void framerow(popupbox *b, int left, int fill, int right)
{
    char *row = b->text[b->height++];
    memset(row, fill, b->width);
    row[0] = (char)left;
    row[b->width - 1] = (char)right;
}

popupbox *boxnew(int width)
{
    // calloc leaves height at 0, which makes the top frame row 0, and leaves the cells of later
    // rows zero until they are added.
    popupbox *b = (popupbox *)calloc(1, sizeof *b);
    if (!b)
        return nullptr;
    // The four extra columns are two for the frame and two for margins. A width of 50 gives 54
    // columns, of which boxline can fill 52; the texts bring their own leading blank.
    int w = width + 4;
    b->width = (uint16_t)(w > VSCRN_LINECELLS ? VSCRN_LINECELLS : w);
    b->attr = (uint8_t)colorhelp;
    framerow(b, FR_TOPLEFT, FR_HORIZ, FR_TOPRIGHT);
    return b;
}

void boxline(popupbox *b, const char *text)
{
    // The last row is kept for the bottom frame.
    if (!b || b->height >= POPUP_ROWS - 1)
        return;
    char *row = b->text[b->height++];
    memset(row, ' ', b->width);
    row[0] = row[b->width - 1] = (char)FR_VERT;
    // Only the cells between the two frame columns are filled. The terminating NUL is not copied,
    // so a row is a run of width cells and not a C string.
    size_t n = strlen(text), room = (size_t)b->width - 2;
    memcpy(row + 1, text, n < room ? n : room);
}

void boxend(popupbox *b)
{
    // boxline stops one row short of POPUP_ROWS, so a box built with it still has space for this
    // row.
    if (b && b->height < POPUP_ROWS)
        framerow(b, FR_BOTLEFT, FR_HORIZ, FR_BOTRIGHT);
}

void boxclip(popupbox *b, int rows, int cols)
{
    // A screen size of zero or less leaves the box as it is.
    if (!b || rows <= 0 || cols <= 0)
        return;
    if (b->height > rows) {
        // The bottom frame moves up over the last row that stays: with 24 rows cut to 20, row 23
        // is copied to row 19. With one row left only the top frame remains.
        if (rows >= 2)
            memcpy(b->text[rows - 1], b->text[b->height - 1], b->width);
        b->height = (uint16_t)rows;
    }
    if (b->width > cols) {
        // This runs after the height cut, so the loop covers just the remaining rows and gives the
        // moved bottom frame its right corner too.
        if (cols >= 2)
            for (int r = 0; r < b->height; r++)
                b->text[r][cols - 1] = b->text[r][b->width - 1];
        b->width = (uint16_t)cols;
    }
}

static void keyline(popupbox *b, const char *name, const char *what, const char *more = "")
{
    char line[HELPLINE];
    // The name is cut to 14 characters and padded to 15, so a blank always separates it from the
    // description and the descriptions line up at column 17 of the text.
    snprintf(line, sizeof line, "  %-15.14s%s%s", name, what, more);
    boxline(b, line);
}

// A key line shown only while a key is bound.
static void boundline(popupbox *b, int slot, const char *what, const char *more = "")
{
    // A null name from keyname counts as unbound, and the row is left out instead of being shown
    // empty.
    if (const char *name = keyname(helpkeys[slot]))
        keyline(b, name, what, more);
}

static int escletter()
{
    // Flipping bit 6 turns a control character into the character typed with Ctrl: 29 becomes 93,
    // which is ']'.
    return escchar ^ 0x40;
}

// Always shown: the bound key, else the escape command that does the same.
static void mustline(popupbox *b, int slot, const char *what, char command)
{
    // Exactly large enough for "Ctrl-", two characters and the NUL, for example "Ctrl-]B". keyline
    // formats the name at once, so a local buffer is sufficient.
    char fallback[8];
    const char *name = keyname(helpkeys[slot]);
    if (!name) {
        snprintf(fallback, sizeof fallback, "Ctrl-%c%c", escletter(), command);
        name = fallback;
    }
    keyline(b, name, what);
}

static popupbox *importantkeys()
{
    // Holds at most 22 text rows, 24 with the frame, when every key is bound and there is no
    // network connection.
    popupbox *b = boxnew(50);
    if (!b)
        return nullptr;
    boxline(b, " OS/2 PALVEX - IMPORTANT KEYS");
    boxline(b, "");
    bool telnet = netconn && ttnproto == PROTO_TELNET;
    mustline(b, HK_EXIT, "Return to the Palvex prompt", '?');
    mustline(b, HK_HANGUP, "Hang up and return to the prompt", 'H');
    mustline(b, HK_OS2, "Enter OS/2 command processor", '!');
    mustline(b, HK_BREAK, telnet ? "Send TELNET BREAK" : "Send a BREAK signal", 'B');
    if (!netconn)
        mustline(b, HK_LBREAK, "Send a Long BREAK signal", 'L');
    mustline(b, HK_DUMP, "Print the current screen", 'F');
    // For the switches the text names what the key will do next, not the present state: OFF is
    // shown while control printing is on.
    boundline(b, HK_PRTCTRL, "Turn Ctrl print ", ctrlprint ? "OFF" : "ON");
    boundline(b, HK_PRTAUTO, "Turn Auto print ", autoprint ? "OFF" : "ON");
    boundline(b, HK_PRINTFF, "Print formeed / page eject");
    boundline(b, HK_UPSCN, "Roll backward one screen");
    boundline(b, HK_DNSCN, "Roll forward one screen");
    boundline(b, HK_FLIPSCN, revscreen ? "Normal" : "Reverse", " screen video");
    boundline(b, HK_DEBUG, "Turn terminal debugging ", termdebug ? "OFF" : "ON");
    boundline(b, HK_RESET, "Reset the terminal emulator");
    boundline(b, HK_COMPOSE, "Compose a special character");
    boundline(b, HK_MARKSTART, "Enter mark mode");
    boundline(b, HK_HELP, "Mouse help");
    boxline(b, "");
    char line[HELPLINE];
    snprintf(line, sizeof line, " or the CONNECT-mode escape character Ctrl-%c", escletter());
    boxline(b, line);
    boxline(b, " followed by ? for additional commands.");
    return b;
}

static popupbox *scrollkeys()
{
    popupbox *b = boxnew(60);
    if (!b)
        return nullptr;
    boxline(b, " OS/2 PALVEX - SCREEN ROLLBACK KEYS");
    boxline(b, "");
    boundline(b, HK_UPSCN, "Roll backward one screen");
    boundline(b, HK_UPONE, "Backward one line");
    boundline(b, HK_DNSCN, "Roll forward one screen");
    boundline(b, HK_DNONE, "Forward one line");
    boundline(b, HK_HOMSCN, "Back to beginning");
    boundline(b, HK_ENDSCN, "Forward to end");
    boundline(b, HK_DUMP, "Print the current screen");
    boundline(b, HK_EXIT, "Exit connect mode");
    boundline(b, HK_MARKSTART, "Enter mark mode");
    boxline(b, "");
    boxline(b, tt_roll == 1 ? " ROLL-MODE is INSERT: New data appears at end of buffer."
                            : " ROLL-MODE is OVERWRITE: New data appears on current screen.");
    char line[HELPLINE];
    snprintf(line, sizeof line, " Rollback buffer size: %d lines.", tt_scrollback);
    boxline(b, line);
    boxline(b, " Use SET TERMINAL SCROLLBACK to change it.");
    return b;
}

static popupbox *markkeys()
{
    popupbox *b = boxnew(50);
    if (!b)
        return nullptr;
    boxline(b, " OS/2 PALVEX - MARK MODE KEYS");
    boxline(b, "");
    boundline(b, HK_DNSCN, "Move cursor down one screen");
    boundline(b, HK_DNONE, "Move cursor down one line");
    boundline(b, HK_UPSCN, "Move cursor up one screen");
    boundline(b, HK_UPONE, "Move cursor up one line");
    boundline(b, HK_HOMSCN, "Move cursor to beginning");
    boundline(b, HK_ENDSCN, "Move cursor to end");
    boundline(b, HK_EXIT, "Exit connect mode");
    boundline(b, HK_MARKSTART,
              markstate == 2 ? "Reset anchor to current position" : "Start marking text");
    boundline(b, HK_MARKCANCEL, "Cancel mark mode");
    // The rows that act on marked text appear only in state 2, the same state in which the mark
    // key is described as resetting the anchor.
    if (markstate == 2) {
        boundline(b, HK_MARKCOPYCLIP, "Copy marked text to PM Clipboard");
        boundline(b, HK_MARKCOPYHOST, "Copy marked text direct to Host");
        boundline(b, HK_DUMP, "Print the current screen");
    }
    boxline(b, "");
    boxline(b, " Arrow keys are also valid.");
    return b;
}

static const char *const composetext[] = {
    " COMPOSE SEQUENCES FOR MULTINATIONAL CHARACTERS",
    "",
    " Press two keys to compose the desired character:",
    "",
    " First  Second  Result",
    "   '     Vowel   Vowel with acute accent",
    "   `     Vowel   Vowel with grave accent",
    "   \"     Vowel   Vowel with diaeresis/trema/umlaut",
    "   ^     Vowel   Vowel with circumflex",
    "   *       A     A ring",
    "   ,       C     C cedilla",
    "   ~     N,A,O   Letter with tilde",
    "   A       E     AE digraph",
    "   O       /     O with stroke",
    "   s       s     German sharp s",
    "",
    " And others; see the documentation.",
};

// "%c" in a line stands for the escape character's letter.
static const char *const escapetext[] = {
    "",
    " Command:   (SPACE to cancel)",
    "",
    "    C    to return to the Palvex prompt",
    "    U    to hangUp and return to the prompt",
    "    Q    to hangup and Quit Palvex",
    "    !    to enter the OS/2 command processor",
    "    F    to print or File the current screen",
    "",
    "    0    (zero) to send a null",
    "   ^%c    to send the escape character",
    "    B    to send a BREAK signal",
    "    L    to send a Long BREAK",
    "",
    "    I    to Interrupt process (TELNET)",
    "    A    to send \"Are you there?\" (TELNET)",
    "",
    "    \\    backslash escape (end with ENTER):",
    "         \\nnn   decimal code, like \\199",
    "         \\Onnn  octal code, like \\o307",
    "         \\Xhh   hexadecimal code, like \\xC7",
    "",
};

// N is deduced from the array, so rows can be added to a table without keeping a count.
template <size_t N>
static popupbox *fixedbox(int width, const char *const (&text)[N])
{
    popupbox *b = boxnew(width);
    if (!b)
        return nullptr;
    for (const char *t : text) {
        // The row is searched for "%c" and never used as a format itself, so other percent signs
        // or backslashes in it would be shown as they stand. Only the first "%c" is replaced: with
        // escape character 29, "^%c" is shown as "^]".
        const char *at = strstr(t, "%c");
        if (!at) {
            boxline(b, t);
            continue;
        }
        char line[HELPLINE];
        snprintf(line, sizeof line, "%.*s%c%s", (int)(at - t), t, escletter(), at + 2);
        boxline(b, line);
    }
    return b;
}

static popupbox *mouseactions()
{
    static const struct { int slot; const char *what; } actions[] = {
        {HM_MOUSECURPOS, "Move cursor to new position"},
        {HM_MARKCOPYHOST, "Copy marked text direct to host"},
        {HM_MARKCOPYCLIP, "Copy marked text to PM clipboard"},
        {HM_DUMP, "Copy marked text to printer (or file)"},
        {HM_MOUSEMARK, "Mark text - no Copy action"},
        {HM_PASTE, "Paste text from PM Clipboard to host"},
    };
    popupbox *b = boxnew(70);
    if (!b)
        return nullptr;
    boxline(b, " OS/2 PALVEX - MOUSE ACTIONS");
    boxline(b, "");
    for (const auto &a : actions) {
        // A map value packs two numbers, split by 32: 70 gives 2 and 6 for mouseevtname. Zero
        // means nothing is bound, and the row is skipped.
        int v = helpmouse[a.slot];
        if (!v)
            continue;
        const char *name = mouseevtname(v / 32, v % 32);
        char line[HELPLINE];
        // Same scheme as in keyline, with 30 characters for the name. A bound event without a name
        // keeps its row, with the name column blank.
        snprintf(line, sizeof line, "  %-31.30s%s", name ? name : "", a.what);
        boxline(b, line);
    }
    boundline(b, HK_HELP, "Keyboard help");
    boxline(b, "");
    return b;
}

// An unknown kind gives NULL just as lack of memory does; boxend and boxclip both accept it.
popupbox *helpbox(int kind)
{
    popupbox *b = nullptr;
    switch (kind) {
    case 0: b = importantkeys(); break;
    case 1: b = scrollkeys(); break;
    case 2: b = markkeys(); break;
    case 3: b = fixedbox(52, composetext); break;
    case 4: b = fixedbox(47, escapetext); break;
    case 5: b = mouseactions(); break;
    default: break;
    }
    // The bottom frame must be in place before clipping, because boxclip takes the last row of the
    // box to be that frame.
    boxend(b);
    boxclip(b, vscrn_rows, vscrn_cols);
    return b;
}

int conhelpbox(int kind)
{
    // Saved before the status fields are overwritten below; popstatus restores them on both ways
    // out, a key or the end of the session.
    pushstatus();
    // The compose and escape-command boxes leave the status line as the caller set it, since the
    // key typed there is part of a sequence and not just a dismissal.
    if (kind != 3 && kind != 4) {
        snprintf(sttitle, sizeof sttitle, " Press (almost) any key to restore the screen");
        sthost[0] = sthelp[0] = stexit[0] = '\0';
    }
    popupbox *b = helpbox(kind);
    // Without a box the function still waits for a key, so the caller gets a result in either
    // case.
    if (b)
        VscrnSetPopup(b);
    VscrnIsDirty();
    int k = connextkey();
    VscrnResetPopup();
    popstatus();
    // Tested before the lookup, since a negative value must not index keymap. Without a key map
    // the key itself is returned.
    if (k < 0)
        return -1;
    return keymap ? keymap[k] : k;
}
