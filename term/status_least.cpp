// Least status line until the status line is built: the terminal type, the way back to
// the prompt, the line and its speed, and the escape prompt.
#include "term/status.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "cmd/settings.h"
#include "term/connect.h"
#include "term/gset.h"
#include "term/vscrn.h"

// Keeps five text fields and lays them out at fixed columns in one padded row. statusline() and
// escstatus() fill the fields and post the screen-dirty event; mkstatus() reads them at each
// repaint, so a changed field shows with the next one. A temporary state calls pushstatus() before
// it overwrites the fields and popstatus() when it is done, one pop for each push.
char sttitle[STFIELD + 1];
char sthelp[STFIELD + 1];
char stexit[STFIELD + 1];
char sthost[STHOST + 1];
char stmode[STFIELD + 1];
char statusbuf[STATUSLEN + 1];

struct stsaved {
    char title[STFIELD + 1], help[STFIELD + 1], exit[STFIELD + 1], host[STHOST + 1],
        mode[STFIELD + 1];
};
static stsaved stack[9];
// Index of the last saved level. It goes on counting past 8, where nothing is stored, so pushes
// and pops stay paired.
static int depth = -1;

void statusline()
{
    snprintf(sttitle, sizeof sttitle, " Palvex %s",
             termdebug ? "DEBUG" : tt_type >= 0 && tt_type < ntermtypes ? termtypes[tt_type].name : "");
    sthelp[0] = '\0';
    // The escape character is shown in caret form: 28 + 0x40 is 92, a backslash, and the mask
    // turns 127 into '?'.
    snprintf(stexit, sizeof stexit, "%s ^%cc", conexitlabel ? conexitlabel : "Prompt:",
             (escchar + 0x40) & 0x7F);
    snprintf(sthost, sizeof sthost, "%.*s", STHOST, ttname);
    if (!netconn)
        for (char *p = sthost; *p; p++)
            *p = (char)toupper((unsigned char)*p);
    snprintf(stmode, sizeof stmode, netconn ? "Network" : "Serial %ld", speed);
    VscrnIsDirty();
}

static void place(const char *s, int col)
{
    // Stops at the screen's width and copies no terminator; a field placed later overwrites the
    // tail of a long earlier one.
    for (int i = 0; s[i] && col + i < vscrn_cols && col + i < STATUSLEN; i++)
        statusbuf[col + i] = s[i];
}

const char *mkstatus()
{
    int n = vscrn_cols > 0 && vscrn_cols <= STATUSLEN ? vscrn_cols : 80;
    memset(statusbuf, ' ', (size_t)n);
    statusbuf[n] = '\0';
    place(sttitle, 0);
    place(sthelp, 18);
    place(stexit, 32);
    char host[STHOST + 1];
    // A 7-letter mode leaves 23 columns for the host; a longer name is cut to 21 characters and
    // "..".
    int room = 30 - (int)strlen(stmode);
    snprintf(host, sizeof host, "%s", sthost);
    if (room > 2 && (int)strlen(host) > room) {
        host[room - 2] = '\0';
        strcat(host, "..");
    }
    place(host, 47);
    place(stmode, 79 - (int)strlen(stmode) + 1);
    return statusbuf;
}

void escstatus(int help)
{
    snprintf(sttitle, sizeof sttitle, " ESCAPE");
    snprintf(sthelp, sizeof sthelp, "Command:");
    snprintf(stexit, sizeof stexit, "%s", help ? "" : exitaftercon ? "Exit: c" : "Prompt: c");
    snprintf(sthost, sizeof sthost, "%s", help ? "" : "Help: h");
    stmode[0] = '\0';
    VscrnIsDirty();
}

void scrollstatus()
{
}

void pushstatus()
{
    depth++;
    if (depth >= 0 && depth <= 8) {
        stsaved &s = stack[depth];
        memcpy(s.title, sttitle, sizeof s.title);
        memcpy(s.help, sthelp, sizeof s.help);
        memcpy(s.exit, stexit, sizeof s.exit);
        memcpy(s.host, sthost, sizeof s.host);
        memcpy(s.mode, stmode, sizeof s.mode);
    }
}

void popstatus()
{
    if (depth >= 0 && depth <= 8) {
        const stsaved &s = stack[depth];
        memcpy(sttitle, s.title, sizeof s.title);
        memcpy(sthelp, s.help, sizeof s.help);
        memcpy(stexit, s.exit, sizeof s.exit);
        memcpy(sthost, s.host, sizeof s.host);
        memcpy(stmode, s.mode, sizeof s.mode);
    }
    if (depth >= 0)
        depth--;
    VscrnIsDirty();
}

int statusdepth()
{
    return depth;
}
