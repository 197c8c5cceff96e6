// The status line: its five fields, how they are laid out, and the stack that temporary
// states save them on.
#include "term/status.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cmd/settings.h"
#include "net/netline.h"
#include "net/telnet.h"
#include "term/connect.h"
#include "term/emulator.h"
#include "term/keys.h"
#include "term/markmode.h"
#include "term/print.h"
#include "term/scrollback.h"
#include "term/vscrn.h"

// Builds the status row from text fields that several writers change and mkstatus later lays out
// in statusbuf. statusline fills them from the settings and the connection, while escstatus and
// scrollstatus overwrite them for a passing state. pushstatus before such a change and popstatus
// after it bring the old text back, and have to be paired. The buffer mkstatus returns is shared,
// so its text holds good only until the next call or popstatus.
char sttitle[STFIELD + 1];
char sthelp[STFIELD + 1];
char stexit[STFIELD + 1];
char sthost[STHOST + 1];
char stmode[STFIELD + 1];
char stmodesave[STFIELD + 1];
char statusbuf[STATUSLEN + 1];

#define STLEVELS 9
#define STSAVED 7
#define STBLOCK 256

// The seven items a level keeps, each a heap block of STBLOCK bytes; NULL not saved.
static char *stsaved[STLEVELS][STSAVED];
// -1 is an empty stack. The depth keeps counting past the last level so that pushes and pops still
// pair up.
static int stdepth = -1;

struct stitem {
    char *field;
    size_t size;              // bytes of the field, its NUL included
};

static const stitem stitems[STSAVED] = {
    {sttitle, sizeof sttitle}, {sthelp, sizeof sthelp},       {stexit, sizeof stexit},
    {sthost, sizeof sthost},   {stmode, sizeof stmode},       {stmodesave, sizeof stmodesave},
    {statusbuf, sizeof statusbuf},
};

// The name of the key bound to a help slot, NULL when it has none.
static const char *boundname(int slot)
{
    return keyname(helpkeys[slot]);
}

static const char *typename_()
{
    if (termdebug)
        return "DEBUG";
    return tt_type >= 0 && tt_type < ntermtypes ? termtypes[tt_type].name : "";
}

static const char *netmode()
{
    switch (nettypesel) {
    case NT_TCPIP:
        return ttnproto == PROTO_TELNET ? "TELNET" : "TCP/IP";
    case NT_DECNET:
        return ttnproto == PROTO_CTERM ? "DECnet CTERM" : ttnproto == PROTO_LAT ? "DECnet LAT"
                                                                               : "DECnet";
    case NT_PIPE:
        return "Named Pipe";
    case NT_NETBIOS:
        return "NetBIOS";
    default:
        return "";
    }
}

void statusline()
{
    snprintf(sttitle, sizeof sttitle, " Palvex %s%s", typename_(),
             kbmode == 1 ? "-H" : kbmode == 2 ? "-R" : "");
    // Turns the control code into its caret letter: 29 gives 93, shown as ^], and 127 wraps to 63,
    // shown as ^?.
    int esc = (escchar + 0x40) & 0x7F;
    if (const char *k = boundname(HK_HELP))
        snprintf(sthelp, sizeof sthelp, "Help: %s", k);
    else
        snprintf(sthelp, sizeof sthelp, "Help: ^%c?", esc);
    const char *label = conexitlabel ? conexitlabel : "Prompt:";
    if (const char *k = boundname(HK_EXIT))
        snprintf(stexit, sizeof stexit, "%s %s", label, k);
    else
        snprintf(stexit, sizeof stexit, "%s ^%c?", label, esc);
    if (netconn && nettypesel == NT_NETBIOS && strcmp(ttname, "*") == 0) {
        memset(sthost, ' ', 16);
        sthost[16] = '\0';
    } else {
        snprintf(sthost, sizeof sthost, "%.*s", STHOST, ttname);
        // Only a device name is put in capitals; a host name keeps its case.
        if (!netconn)
            for (char *p = sthost; *p; p++)
                *p = (char)toupper((unsigned char)*p);
    }
    if (printon)
        snprintf(stmode, sizeof stmode, "%s", printmodetext() ? printmodetext() : "PRINTER ON");
    else if (netconn)
        snprintf(stmode, sizeof stmode, "%s", netmode());
    else
        snprintf(stmode, sizeof stmode, "Serial %ld", speed);
    VscrnIsDirty();
}

// Clips at both edges and writes no NUL, so a later field covers an earlier one where they overlap
// and the row keeps its length.
static void place(const char *s, int col, int width)
{
    for (int i = 0; s[i] && col + i < width; i++)
        if (col + i >= 0)
            statusbuf[col + i] = s[i];
}

// The host's name as it fits beside the mode: cut at a port's colon when there is one
// early enough, else shortened with "..".
static void fithost(const char *host, int modelen, char *out, size_t outsize)
{
    snprintf(out, outsize, "%s", host);
    // The host starts at column 47 and the mode ends at 78. With TELNET, 24 characters fit as they
    // are; a longer name without a colon is cut to 24 and its two dots end at column 72, just
    // before the mode at 73.
    int room = 30 - modelen;
    if ((int)strlen(out) <= room || room < 0)
        return;
    int from = 31 - modelen;
    if (from > (int)strlen(out))
        from = (int)strlen(out);
    // The search runs backwards, so the last colon in reach is the one cut at; a colon at the very
    // start is not used.
    for (int i = from; i > 0; i--)
        if (out[i] == ':') {
            out[i] = '\0';
            return;
        }
    if (room + 3 <= (int)outsize) {
        out[room] = '\0';
        strcat(out, "..");
    }
}

const char *mkstatus()
{
    // The title is worked out anew at each drawing, but not while an escape command is pending,
    // whose title has to stay.
    if (scrollbackon && !escpending) {
        const char *what = markstate == 2 ? "MARKING   " : markstate == 1 ? "MARK MODE " : "SCROLLBACK";
        long lc = VscrnGetLinecount();
        uint32_t shown = tt_roll == 1 ? VscrnGetScrolltop() : VscrnGetTop();
        // Line numbers wrap round the buffer: with 1000 lines beginning at 300, a top at 100 gives
        // (100 + 1000 - 300) % 1000 + 1 = 801. An empty buffer shows 0 and avoids dividing by
        // zero.
        long first = lc ? (long)((shown + lc - VscrnGetBeg()) % lc) + 1 : 0;
        long total = VscrnGetBeg() != 0 ? lc : (long)VscrnGetEnd();
        snprintf(sttitle, sizeof sttitle, "%s Top Line is %ld out of %ld ", what, first, total);
    }
    int width = vscrn_cols > 0 && vscrn_cols <= STATUSLEN ? vscrn_cols : 80;
    if (width < 80)
        width = 80;              // the fields are laid out for 80 columns; the row shows what fits
    memset(statusbuf, ' ', (size_t)width);
    statusbuf[width] = '\0';
    place(sttitle, 0, width);
    place(sthelp, 18, width);
    place(stexit, 32, width);
    int modelen = (int)strlen(stmode);
    char host[STHOST + 3];
    fithost(sthost, modelen, host, sizeof host);
    place(host, 47, width);
    if (modelen)
        place(stmode, 79 - modelen, width);
    return statusbuf;
}

void escstatus(int help)
{
    snprintf(sttitle, sizeof sttitle, " ESCAPE");
    snprintf(sthelp, sizeof sthelp, "Command:");
    snprintf(stexit, sizeof stexit, "%s", help == 1 ? "" : exitaftercon ? "Exit: c" : "Prompt: c");
    snprintf(sthost, sizeof sthost, "%s", help == 1 ? "" : "Help: h");
    stmode[0] = '\0';
    VscrnIsDirty();
}

void scrollstatus()
{
    const char *help = boundname(HK_HELP);
    if (help && strlen(help) < 35) {
        snprintf(sthost, sizeof sthost, "Help: %s", help);
    } else if (const char *home = boundname(HK_HOMSCN)) {
        const char *end = boundname(HK_ENDSCN);
        size_t h = strlen(home);
        // The slash counts too; the sum may equal STHOST because the field has one more byte for
        // the NUL.
        if (end && h + 1 + strlen(end) <= STHOST) {
            memcpy(sthost, home, h);
            sthost[h] = '/';
            memcpy(sthost + h + 1, end, strlen(end) + 1);
        } else
            snprintf(sthost, sizeof sthost, "%s", home);
    } else {
        snprintf(sthost, sizeof sthost, "\\KhomScn,\\KendScn");
    }
    // Emptied because the long scrollback title runs over columns 18 and 32, where these would
    // cover it.
    sthelp[0] = '\0';
    stexit[0] = '\0';
}

void pushstatus()
{
    stdepth++;
    if (stdepth < 0 || stdepth >= STLEVELS)
        return;
    for (int i = 0; i < STSAVED; i++) {
        char *b = (char *)malloc(STBLOCK);
        // Items not saved stay NULL, and popstatus leaves their fields as they are.
        if (!b)
            break;
        snprintf(b, STBLOCK, "%s", stitems[i].field);
        stsaved[stdepth][i] = b;
    }
}

void popstatus()
{
    if (stdepth >= 0 && stdepth < STLEVELS) {
        for (int i = 0; i < STSAVED; i++) {
            char *&b = stsaved[stdepth][i];
            if (!b)
                continue;
            snprintf(stitems[i].field, stitems[i].size, "%s", b);
            free(b);
            b = nullptr;
        }
    }
    // An unmatched pop leaves the depth at -1 and only asks for a redraw.
    if (stdepth >= 0)
        stdepth--;
    VscrnIsDirty();
}

int statusdepth()
{
    return stdepth;
}
