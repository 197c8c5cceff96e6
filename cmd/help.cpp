// HELP: choosing the text for a command, a SET parameter or a remote
// command, and printing it with paging. The texts are in cmd/helpcmds.cpp,
// cmd/helpset.cpp and cmd/helpintro.cpp.
#include "cmd/help.h"

#include <cstdio>
#include <cstring>

#include "cmd/cmdline.h"
#include "cmd/dispatch.h"
#include "cmd/exit.h"
#include "cmd/helptext.h"
#include "cmd/log.h"
#include "cmd/parser.h"
#include "cmd/remote.h"
#include "cmd/set.h"
#include "cmd/settings.h"
#include "cmd/show.h"
#include "cmd/xxstring.h"
#include "sys/startup.h"
#include "term/connect.h"

// The command as typed, without its line end, for the messages about it.
static const char *typed()
{
    // Static, so that the returned pointer stays valid after the return; the next call overwrites
    // the text, so use one result before asking for another.
    static char buf[CMDBL + 1];
    std::snprintf(buf, sizeof buf, "%s", cmdbuf ? cmdbuf : "");
    size_t n = std::strlen(buf);
    // The n > 0 test comes first, so a line of nothing but blanks ends as the empty string without
    // reading before buf.
    while (n > 0 && (buf[n - 1] == '\r' || buf[n - 1] == '\n' || buf[n - 1] == ' '))
        buf[--n] = '\0';
    return buf;
}

// Stopping at the question also returns 0, so a caller can't tell it from a list shown to its end;
// helpconnect prints its last line in both cases.
int showhelptext(const char *const *lines)
{
    int x = cmcfm();
    if (x < 0)
        return x;
    ttgcwsiz();
    std::printf("\n");
    // The blank line just printed is the first row of the screenful.
    int shown = 1;
    for (; **lines; lines++) {
        std::printf("%s\n", *lines);
        shown++;
        for (const char *p = *lines; *p; p++)
            shown += *p == '\n';
        // With cmd_rows 24 the question comes once 22 rows are used: the blank line and 21 rows of
        // text. Looking at lines[1] keeps it from being asked after the last line; that entry
        // exists, since the loop has found that lines[0] is not the end.
        if (shown > cmd_rows - 3 && *lines[1]) {
            if (!moreprompt())
                return 0;
            shown = 0;
        }
    }
    std::printf("\n");
    return 0;
}

int showhelpmsg(const char *text)
{
    int x = cmcfm();
    if (x < 0)
        return x;
    std::printf("\n%s\n\n", text);
    return 0;
}

static int showrow(const char *text, const char *const *lines)
{
    return text ? showhelpmsg(text) : showhelptext(lines);
}

static const cmdhelp *cmdhelpof(int cx)
{
    for (int i = 0; i < ncmdhelps; i++)
        if (cmdhelps[i].cx == cx)
            return &cmdhelps[i];
    return nullptr;
}

// The row whose keyword has the value that was parsed over the table, so
// that synonyms and abbreviations find their parameter's help.
static const kwhelp *kwhelpof(const kwhelp *rows, int nrows, const kwentry *tab, int ntab, int value)
{
    for (int i = 0; i < nrows; i++)
        if (kwexact(tab, rows[i].keyword, ntab) == value)
            return &rows[i];
    return nullptr;
}

int dohelp(int value)
{
    if (value < 0)
        return value;
    if (debuglogon)
        debug(F101, "DOHELP xx", "", value);
    const cmdhelp *h = cmdhelpof(value);
    if (!h) {
        int x = cmcfm();
        if (x < 0)
            return x;
        std::printf("Sorry, help not available for \"%s\"\n", typed());
        success = 0;
        return 0;
    }
    // No confirmation is read before this call, because the function may still have input to
    // parse: helpsetcmd and helpremcmd read a keyword first.
    if (h->own)
        return h->own(value);
    return showrow(h->text, h->lines);
}

int helphelp(int)
{
    int x = cmcfm();
    if (x < 0)
        return x;
    std::printf("\n%s, for%s\n %s", vertext, " OS/2", "A communications program for serial lines, modems and networks.\n");
    return showhelptext(helplines);
}

int helpconnect(int)
{
    int x = showhelptext(connectlines);
    if (x < 0)
        return x;
    // The XOR turns a control code into its printable partner: 29 ^ 64 is 93, shown as Ctrl-].
    std::printf("Your escape character is Ctrl-%c (ASCII %d, %s)\r\n", escchar ^ 64, escchar, ctlname(escchar));
    return 0;
}

int helpsetcmd(int)
{
    int y = cmkey(settab, nsettab, "Parameter", "", xxstring);
    if (debuglogon)
        debug(F101, "HELP SET y", "", y);
    return helpset(y);
}

int helpremcmd(int)
{
    return helpremote(cmkey(remtab, nremtab, "Remote command", "", xxstring));
}

int helpset(int value)
{
    // Tested before the sign, so that a missing keyword gets the general list whatever the sign of
    // CM_EMPTY.
    if (value == CM_EMPTY)
        return showhelptext(setlines);
    if (value < 0)
        return value;
    const kwhelp *h = kwhelpof(sethelps, nsethelps, settab, nsettab, value);
    if (h && h->own)
        return h->own(value);
    if (h)
        return showrow(h->text, h->lines);
    // A parameter without a row still returns 0 and leaves success as it was, where helpremote
    // returns CM_ERROR.
    int x = cmcfm();
    if (x < 0)
        return x;
    std::printf("Not available yet - %s\n", typed());
    return 0;
}

int helpsetline(int)
{
    int x = cmcfm();
    if (x < 0)
        return x;
    std::printf("\nSyntax: SET LINE devicename\nor:     SET PORT devicename\n\n"
                "Select communication device to use.  Normally %s.\n",
                defline);
    if (!deflocal)
        std::printf("\nIf you SET LINE to other than %s, Palvex runs in local mode: it\n"
                    "connects to another computer through that device, and you can CONNECT\n"
                    "to it, transfer files with it, or DIAL out first when it has a modem.\n",
                    defline);
    return 0;
}

int helpremote(int value)
{
    if (value == CM_EMPTY)
        return showhelptext(remlines);
    if (value < 0)
        return value;
    int x = cmcfm();
    if (x < 0)
        return x;
    const kwhelp *h = kwhelpof(remhelps, nremhelps, remtab, nremtab, value);
    if (!h) {
        std::printf("not working yet - %s\n", typed());
        return CM_ERROR;
    }
    // Only text is printed here, so a row of remhelps can't give its help as a list or a function.
    std::printf("\n%s\n\n", h->text);
    return 0;
}
