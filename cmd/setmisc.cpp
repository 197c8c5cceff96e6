// SET INPUT, TRANSMIT, PRIORITY, BELL and DIAL.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cmd/cmdstack.h"
#include "cmd/fieldreader.h"
#include "cmd/set.h"
#include "cmd/settings.h"

// Parses a group of small SET commands and stores the results in globals that other modules read.
// Keyword tables turn words into numbers, and a switch passes the matching global to a helper such
// as setonoff or setnumber. Negative parser results go back to the caller, and 1 reports success.
// Dialer texts are heap copies owned by their globals, null when unset. The dialing directory's
// name and its open handle are changed together, and dialcmdtext joins a dial command and a phone
// number.
int setinput()
{
    static const kwentry inptab[] = {
        {"case", 2, 0}, {"default-timeout", 0, 1}, {"echo", 3, 0}, {"silence", 4, 0},
        {"timeout-action", 1, 0},
    };
    static const kwentry casetab[] = {{"ignore", 0, 0}, {"observe", 1, 0}};
    static const kwentry acttab[] = {{"proceed", 0, 0}, {"quit", 1, 0}};
    int y = cmkey(inptab, NKW(inptab), "", "", evalfn);
    if (y < 0)
        return y;
    switch (y) {
    // inpcas and intime are indexed by cmdlvl, so CASE and TIMEOUT-ACTION belong to the current
    // command level, while the other INPUT settings are single globals.
    case 2: return setkwd(casetab, NKW(casetab), "", "", &inpcas[cmdlvl]);
    case 0: return setnumber("Positive number", "", 94, &inputdeftimeout);
    case 3: return setonoff(&inputecho);
    case 4: return setnumber("Seconds of inactivity before INPUT fails", "", -1, &inputsilence);
    default: return setkwd(acttab, NKW(acttab), "", "", &intime[cmdlvl]);
    }
}

int setxmit()
{
    static const kwentry xmitab[] = {
        {"echo", 4, 0}, {"eof", 3, 0}, {"fill", 0, 0}, {"linefeed", 1, 0},
        {"locking-shift", 5, 0}, {"pause", 6, 0}, {"prompt", 2, 0},
    };
    int y = cmkey(xmitab, NKW(xmitab), "", "", evalfn);
    if (y < 0)
        return y;
    switch (y) {
    case 4: return setonoff(&xmitecho);
    case 1: return setonoff(&xmitlf);
    case 5: return setonoff(&xmitlocking);
    case 3: {
        char *s;
        int x = cmtxt("Characters to send at end of file,\n Use backslash codes for control characters",
                      "", &s, evalfn);
        if (x < 0)
            return x;
        // XMITEOFLEN is 52, so 50 characters pass and 51 are refused. The test must precede
        // strcpy, which checks no length; a refused text leaves the old xmiteof in place.
        if (std::strlen(s) > XMITEOFLEN - 2) {
            std::printf("?Too many characters, %d maximum\n", XMITEOFLEN - 2);
            return CM_ERROR;
        }
        std::strcpy(xmiteof, s);
        return 1;
    }
    case 0: return setnumber("Numeric code for blank-line fill character", "0", 127, &xmitfill);
    case 6:
        return setnumber("Number of milliseconds to pause between binary characters\n"
                      "or text lines during transmission", "0", 1000, &xmitpause);
    default: return setnumber("Numeric code for host's prompt character, 0 for none", "10", 127, &xmitprompt);
    }
}

const kwentry prtytab[] = {
    {"foreground-server", 4, 0}, {"idle", 1, 1}, {"regular", 2, 0}, {"time-critical", 3, 0},
};
const int nprtytab = NKW(prtytab);

int setprio()
{
    return setkwd(prtytab, nprtytab, "priority level of terminal and communication threads",
                  "foreground-server", &prioclass);
}

int setbell()
{
    static const kwentry belltab[] = {{"audible", 1, 0}, {"none", 0, 0}, {"visible", 2, 0}};
    static const kwentry audtab[] = {{"beep", 0, 0}, {"system-sounds", 4, 0}};
    int y = cmkey(belltab, NKW(belltab), "how console and terminal bells should\nbe generated",
                  "audible", evalfn);
    if (y < 0)
        return y;
    int v, x;
    if (y == 1) {
        if ((x = setkwd(audtab, NKW(audtab), "how audible console and terminal\nbells should be generated",
                        "beep", &v)) < 0)
            return x;
        // v adds the kind of sound to the audible bit: beep gives 1 | 0 = 1, system-sounds gives 1
        // | 4 = 5.
        tt_bell = 1 | v;
        return 1;
    }
    if ((x = cmcfm()) < 0)
        return x;
    tt_bell = y;
    return 1;
}

// --- SET DIAL ---

int setdialstr(char **setting, const char *help)
{
    char *s;
    int x = cmtxt(help, "", &s, evalfn);
    if (x < 0)
        return x;
    cm_unbrace(s);
    // The old text is freed here, so *setting must be null or come from malloc. A failed parse has
    // already returned and keeps the old text; an empty one leaves null.
    std::free(*setting);
    *setting = nullptr;
    if (*s)
        *setting = strdup(s);   // without memory the modem's own string applies
    success = 1;
    return 1;
}

// Checks the text before freeing anything, so a command refused for lack of %s leaves the former
// one in force.
static int setdialcmd()
{
    char *s;
    int x = cmtxt("Dialing command for modem,\n include \"%s\" to stand for phone number,\n"
                  " for example, \"set dial dial-command ATDT%s\\13\"", "", &s, evalfn);
    if (x < 0)
        return x;
    size_t n = std::strlen(s);
    if (n >= 2 && s[0] == '{' && s[n - 1] == '}') {
        s[n - 1] = '\0';
        s++;
    }
    if (*s && !std::strstr(s, "%s")) {
        std::printf("?Dial-command must contain \"%cs\" for phone number.\n", '%');
        return CM_REPORTED;
    }
    std::free(dial_usercmd);
    dial_usercmd = *s ? strdup(s) : nullptr;
    return 1;
}

// The user's text is never a format: a number holding % or a command with
// another directive must not make the dialer read what is not there.
int dialcmdtext(char *buf, int len, const char *cmd, const char *number)
{
    if (len < 1)
        return -1;
    // Just the first %s is replaced; what follows is copied as it stands. ATDT%s with 555 is built
    // from ATDT (at - cmd is 4), 555 and an empty tail, 7 characters.
    const char *at = std::strstr(cmd, "%s");
    int n;
    if (at)
        n = std::snprintf(buf, len, "%.*s%s%s", (int)(at - cmd), cmd, number, at + 2);
    else
        n = std::snprintf(buf, len, "%s", cmd);
    // snprintf returns the length the full text needs without its NUL, so n equal to len already
    // means it was cut. The 7 characters above need a len of 8.
    return n < len ? n : -1;
}

static void closedirfile()
{
    if (dial_dirfp) {
        std::fclose(dial_dirfp);
        dial_dirfp = nullptr;
    }
}

// An empty field removes the directory, both name and handle. A new name is opened at once, so a
// bad one is reported here and not when dialing.
static int setdialdir()
{
    char *s;
    int wild;
    int x = cmifi("Name of dialing directory file", "", &s, &wild, 0, evalfn);
    if (x == CM_EMPTY) {
        std::free(dial_dirname);
        dial_dirname = nullptr;
        closedirfile();
        return 1;
    }
    if (x < 0)
        return x;
    if (wild) {
        std::printf("?Wildcards not allowed\n");
        return CM_REPORTED;
    }
    char *name = strdup(s);
    // The old directory stays in use until the command is confirmed. Nothing else owns the copy
    // yet, so a failed confirmation must free it.
    if ((x = cmcfm()) < 0) {
        std::free(name);
        return x;
    }
    std::free(dial_dirname);
    dial_dirname = name;
    closedirfile();
    if (!name)
        return 0;
    // When the open fails, dial_dirname keeps the new name while dial_dirfp stays null.
    if (!(dial_dirfp = std::fopen(name, "r"))) {
        std::printf("?%s: %s\n", name, std::strerror(errno));
        success = 0;
        return CM_REPORTED;
    }
    return 1;
}

int setdial()
{
    // stored as the lookup wants it: "p" alone is palvex-spoof
    static const kwentry dialtab[] = {
        {"compression", 8, 0},    {"dial-command", 11, 0},  {"directory", 10, 0},
        {"display", 4, 0},        {"error-correction", 7, 0}, {"hangup", 0, 0},
        {"init-string", 1, 0},    {"palvex-spoof", 2, 0},   {"mnp-enable", 6, 0},
        {"modem-hangup", 12, 0},  {"prefix", 13, 0},        {"speed-matching", 5, 0},
        {"timeout", 3, 0},
    };
    int y = cmkey(dialtab, NKW(dialtab), "", "", evalfn);
    if (y < 0)
        return y;
    switch (y) {
    // Three keywords share one flag, so the last one given decides: COMPRESSION OFF after
    // ERROR-CORRECTION ON leaves dial_errcorr off.
    case 6:
    case 7:
    case 8: return setonoff(&dial_errcorr);
    case 4: return setonoff(&dial_display);
    case 0: return setonoff(&dial_hangup);
    case 2: return setonoff(&dial_spoof);
    case 12: return setonoff(&dial_mdmhangup);
    case 5: return setonoff(&dial_spdmatch);
    case 1: return setdialstr(&dial_userinit, "Modem dialer initialization string");
    case 13: return setdialstr(&dial_prefix, "Modem dialer telephone number prefix");
    case 11: return setdialcmd();
    case 10: return setdialdir();
    case 3: return setnumber("Seconds to wait for call completion", "0", 10000, &dial_timeout);
    default:
        std::printf("?Unexpected SET DIAL parameter\n");
        return CM_ERROR;
    }
}
