// Commands on the line and the screen: CONNECT, CLEAR, HANGUP, TELNET, BEEP,
// the INPUT family, OUTPUT, APC, TRANSMIT and SCRIPT.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cmd/cmdini.h"
#include "cmd/cmdstack.h"
#include "cmd/commands.h"
#include "cmd/dispatch.h"
#include "cmd/exit.h"
#include "cmd/inout.h"
#include "cmd/log.h"
#include "cmd/parser.h"
#include "cmd/script.h"
#include "cmd/set.h"
#include "cmd/settings.h"
#include "cmd/vars.h"
#include "cmd/xlate.h"
#include "cmd/xxstring.h"
#include "dial/dial.h"
#include "net/netline.h"
#include "sys/line.h"
#include "term/connect.h"
#include "term/ringbell.h"
#include "term/vscrn.h"

// Takes the commands that act on the line or the terminal screen from the typed keyword or text to
// the routine that does the work. A failed action is generally told through success with a return
// of 0, while negative returns stand for parse errors and errors already reported. INPUT, MINPUT
// and REINPUT share one handler and the instrings list, which lives until the next of them runs.
// OUTPUT builds its text in the shared line buffer and, like APC in local mode, sends it through
// dooutput.
#define NINSTR 16          // MINPUT search strings

// The extra slot keeps the list NULL-ended for doinput even when all NINSTR strings are given.
static char *instrings[NINSTR + 1];

static const kwentry conntab[] = {
    {"/quietly", 1, 0},
};

int doconnectcmd(int)
{
    int x = cmkey(conntab, 1, "Carriage return to confirm, or option", "", xxstring);
    // CM_EMPTY means that the command ended without an option, so it is already confirmed; only
    // after /quietly is cmcfm still needed.
    if (x == CM_EMPTY) {
        x = 0;
    } else if (x < 0) {
        return x;
    } else {
        int y = cmcfm();
        if (y < 0)
            return y;
    }
    success = doconnect(x);
    return 0;
}

// Values 1 and 2 are bits, so 3 clears both the device buffer and the INPUT buffer. 4, 8 and 16
// each select one case in doclearcmd.
static const kwentry clrtab[] = {
    {"both", 3, 1},          {"command-screen", 8, 0}, {"device-and-input", 3, 0},
    {"device-buffer", 1, 0}, {"input-buffer", 2, 0},   {"scrollback", 4, 0},
    {"terminal-screen", 16, 0},
};

int doclearcmd(int)
{
    int x = cmkey(clrtab, sizeof clrtab / sizeof clrtab[0], "buffer(s) to clear",
                  "device-and-input", xxstring);
    if (x < 0)
        return x;
    int y = cmcfm();
    if (y < 0)
        return y;
    int ok = 1;
    // A failed flush makes the command fail, yet with 3 the INPUT buffer below is still emptied.
    if ((x & 1) && ttflui() < 0)
        ok = 0;
    if (x & 2) {
        memset(inpbuf, 0, INPBUFSIZ);
        inpbufp = 0;
    }
    switch (x) {
    case 4:
        resetvscrn();
        break;
    case 8:
        getcmdattr();
        clearcmdscreen();
        break;
    case 16:
        // Without rows there is nothing to scroll, and the bottom row vscrn_rows - 1 would be -1.
        if (vscrn_rows > 0) {
            VscrnScroll(VSCRN_UP, 0, vscrn_rows - 1, vscrn_rows, 1);
            clearvscrn();
        }
        break;
    }
    success = ok;
    return 0;
}

int dohangupcmd(int)
{
    int x = cmcfm();
    if (x < 0)
        return x;
    x = mdmhup();
    // The modem hang-up is tried first; the line itself is dropped by tthangup only when mdmhup
    // gives less than 1.
    success = x >= 1 ? 1 : tthangup() >= 0;
    return 0;
}

int dotelnetcmd(int)
{
    if (!tcpip_avail) {
        printf("?Sorry, either TCP/IP is not available on this system or\n"
               "necessary DLLs did not load.  Use SHOW NETWORK to check network status.\n");
        success = 0;
        return CM_REPORTED;
    }
    int saved = nettypesel;
    // The network type is switched before setline runs, and put back if setline returns a negative
    // code.
    nettypesel = NT_TCPIP;
    int x = setline(XYHOST, 0);
    if (x < 0) {
        nettypesel = saved;
        success = 0;
        return x;
    }
    // Only a positive result starts the session; 0 fails the command without connecting.
    success = x > 0 ? doconnect(0) : 0;
    return 0;
}

static const kwentry beeptab[] = {
    {"error", 3, 0}, {"information", 1, 0}, {"warning", 2, 0},
};

int dobeepcmd(int)
{
    int x = cmkey(beeptab, sizeof beeptab / sizeof beeptab[0], "which kind of beep",
                  "information", xxstring);
    if (x < 0)
        return x;
    int y = cmcfm();
    if (y < 0)
        return y;
    ringbell(x);
    return 0;
}

static void freeinstrings()
{
    // Slots that were not filled are null, which free accepts. Nulling each one also restores the
    // list's end mark.
    for (char *&s : instrings) {
        free(s);
        s = nullptr;
    }
}

int doinputcmd(int cx)
{
    // Strings of an earlier MINPUT must go first, or a shorter list would be followed by old
    // entries.
    freeinstrings();
    char dflt[16];
    snprintf(dflt, sizeof dflt, "%d", inputdeftimeout);
    int secs;
    int x = cmnum("seconds to wait for input", dflt, 10, &secs, xxstring);
    if (x < 0)
        return x;
    // Zero and negative times are raised to one second.
    if (secs < 1)
        secs = 1;
    char *s;
    if (cx == XXMINP) {
        int n = 0;
        do {
            x = cmfld("List of input strings", "", &s, xxstring);
            // An empty field after at least one string ends the list; as the very first field it
            // is an error.
            if (x == CM_EMPTY && n > 0)
                break;
            if (x < 0)
                return x == CM_EMPTY ? CM_ERROR : x;
            size_t len = strlen(s);
            // Outer braces are dropped up to the last closing one: {login:} has length 8, then 7
            // past the brace, and the closing brace at index 6 leaves "login:". Without a closing
            // brace the rest is kept whole.
            if (*s == '{') {
                s++;
                len--;
                const char *rb = strrchr(s, '}');
                if (rb)
                    len = (size_t)(rb - s);
            }
            if (!(instrings[n] = (char *)malloc(len + 1))) {
                printf("?Memory allocation failure\n");
                return CM_REPORTED;
            }
            memcpy(instrings[n], s, len);
            instrings[n][len] = '\0';
            n++;
        } while (x != GW_EOL && n < NINSTR);
    } else {
        if ((x = bracedtext("Material to be input", &s)) < 0)
            return x;
        if (!(instrings[0] = strdup(s))) {
            printf("?Memory allocation failure\n");
            return CM_REPORTED;
        }
    }
    if (cx == XXREI)
        success = doreinput(secs, instrings[0]);
    else
        success = doinput(secs, instrings);
    // intime is indexed by cmdlvl, so it is tested before popclvl changes the level. The message
    // appears only if that pop leads back to the keyboard.
    if (intime[cmdlvl] && !success) {
        popclvl();
        if (showprompt && cmdlvl == 0)
            printf(cx == XXINP ? "?INPUT timed out\n"
                   : cx == XXMINP ? "?MINPUT timed out\n" : "?REINPUT failed\n");
    }
    return 0;
}

// OUTPUT: \B, \L and \N get a second backslash so that they survive the
// evaluation and reach dooutput as written.
int dooutputcmd(int)
{
    char *s;
    int x = cmtxt("Text to be output", "", &s, nullptr);
    if (x < 0)
        return x;
    debug(F110, "OUTPUT 1", s, 0);
    stripbraces(s);
    debug(F110, "OUTPUT 2", s, 0);
    // The copy and its evaluation share line: the copy with its NUL must
    // leave room for at least the evaluation's NUL.
    const int limit = LINBUFSIZ - 2;
    int o = 0;
    for (int i = 0; s[i]; i++) {
        // A single backslash before the letter is doubled: a\Nb becomes a\\Nb. Where two
        // backslashes already stand before the letter, nothing is added.
        if (strchr("BLNbln", s[i]) && i >= 1 && s[i - 1] == '\\'
            && (i == 1 || s[i - 2] != '\\')) {
            if (o >= limit)
                return cmdtoolong();
            line[o++] = '\\';
        }
        if (o >= limit)
            return cmdtoolong();
        line[o++] = s[i];
    }
    line[o] = '\0';
    debug(F110, "OUTPUT 3", line, 0);
    // The evaluation is written right behind the copy's NUL. With o = 5 the copy takes 6 bytes, so
    // room is LINBUFSIZ - 6.
    char *p = line + o + 1;
    int room = LINBUFSIZ - 1 - o;
    debug(F101, "OUTPUT size", "", room);
    // xxstring is given the address of p and may move it; res keeps the start of the result.
    char *res = p;
    if (xxstring(line, &p, &room) < 0) {
        success = 0;
        return 0;
    }
    success = dooutput(res);
    return 0;
}

int doapccmd(int)
{
    char *s;
    int x = bracedtext("Application Program Command text", &s);
    if (x < 0)
        return x;
    if (snprintf(tmpbuf, LINBUFSIZ, "%c_%s%c\\", 27, s, 27) >= LINBUFSIZ)
        return cmdtoolong();
    // In local mode the sequence goes out on the line through dooutput; otherwise standard output
    // carries it.
    if (local) {
        success = dooutput(tmpbuf);
        return 0;
    }
    printf("%s", tmpbuf);
    return 1;
}

int dotransmitcmd(int)
{
    char *s;
    int x = filefield("File to transmit", "?Name of an existing file\n", CM_REPORTED,
                      "?Only a single file may be transmitted\n", CM_ERROR, &s);
    if (x < 0)
        return x;
    // The name is copied before cmcfm parses on, since transmit needs it afterwards.
    snprintf(line, LINBUFSIZ, "%s", s);
    if ((x = cmcfm()) < 0)
        return x;
    success = transmit(line, xmitprompt);
    return 0;
}

int doscriptcmd(int)
{
    char *s;
    int x = cmtxt("expect-send expect-send ...", "", &s, xxstring);
    if (x < 0)
        return x;
    success = runscript(s);
    return 0;
}
