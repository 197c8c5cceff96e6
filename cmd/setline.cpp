// The connection's SET items: LINE, PORT and HOST (with the TELNET command),
// SPEED, NETWORK and TELNET.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cmd/cmdini.h"
#include "cmd/cmdline.h"
#include "cmd/cmdstack.h"
#include "cmd/exit.h"
#include "cmd/log.h"
#include "cmd/set.h"
#include "cmd/settings.h"
#include "net/binding.h"
#include "net/netbios.h"
#include "net/netline.h"
#include "net/tcp.h"
#include "net/telnet.h"
#include "sys/line.h"
#include "sys/startup.h"

// Opens and replaces the connection and sets its speed, network type and TELNET options.
// setnetwork chooses nettypesel and, for pipes, the netlocalname from which hostfield builds the
// pipe's path. setline reads a host or device, asks confirmclose, closes what is open and calls
// ttopen. A negative modemtype marks a network connection and holds the negated network type,
// while serialmdmtype and serialduplex keep the serial values for the way back. netconn and local
// follow from the open, and setspeed relies on both.
static int knowntype(int t)
{
    return t == NT_TCPIP || t == NT_DECNET || t == NT_PIPE || t == NT_NETBIOS || t == NT_SUNX25 ||
           t == NT_VOSX25;
}

// The host field of SET HOST for the selected network type, into name.
static int hostfield(int fromset, char *name, int *empty)
{
    const char *tail = fromset ? "close an open connection" : "resume an open connection";
    char help[160];
    char *s;
    int x;
    *empty = 0;
    name[0] = '\0';
    if (nettypesel == NT_TCPIP) {
        std::snprintf(help, sizeof help, "IP host name or number,\n or carriage return to %s", tail);
        x = cmfld(help, "", &s, evalfn);
        if (x == CM_EMPTY) {
            // An empty host can only mean closing or resuming, so it needs an open network
            // connection. The caller learns of it through empty, not through the return value.
            if (!netconn) {
                std::printf("?Host name or address required\n");
                return CM_REPORTED;
            }
            *empty = 1;
            return cmcfm();
        }
        if (x < 0)
            return x;
        if (std::strlen(s) >= TTNAMLEN)
            goto toolong;
        // The host is saved before the service is read, because the next cmfld sets s again.
        std::strcpy(name, s);
        // A name that already has a colon is taken as host and service together. "abc" with the
        // default service becomes "abc:23", while "abc:2000" is left as it is.
        if (!std::strchr(name, ':')) {
            x = cmfld("TCP service name or number,\n or carriage return for telnet (23)", "23", &s, evalfn);
            if (x < 0)
                return x;
            // The 1 counts the colon, and >= keeps a byte for the terminator.
            if (std::strlen(name) + 1 + std::strlen(s) >= TTNAMLEN)
                goto toolong;
            std::strcat(name, ":");
            std::strcat(name, s);
        }
        return cmcfm();
    }
    if (nettypesel == NT_DECNET)
        std::snprintf(help, sizeof help, "Network host name,\n or carriage return to %s", tail);
    else
        std::snprintf(help, sizeof help, "server name, *,\n or carriage return to %s", tail);
    if ((x = cmtxt(help, "", &s, evalfn)) < 0)
        return x;
    if (!*s) {
        *empty = 1;
        return 0;
    }
    if (nettypesel == NT_PIPE) {
        // An asterisk stands for this machine. With netlocalname "p", "*" gives \pipe\p and the
        // server "abc" gives \\abc\pipe\p.
        if (std::strcmp(s, "*") == 0)
            std::snprintf(line, LINBUFSIZ, "\\pipe\\%s", netlocalname);
        else
            std::snprintf(line, LINBUFSIZ, "\\\\%s\\pipe\\%s", s, netlocalname);
        s = line;
    }
    if (std::strlen(s) >= TTNAMLEN)
        goto toolong;
    std::strcpy(name, s);
    return 0;
toolong:
    std::printf("?Host name too long, %d characters at most\n", TTNAMLEN - 1);
    return CM_REPORTED;
}

// The device field of SET LINE: a port name, an inherited handle or a path.
static int linefield(char *name, int *empty)
{
    char *s;
    // The default device counts as empty as well, so that setline reopens it with deflocal instead
    // of leaving local to the line layer.
    int x = cmtxt("Communication device name", defline, &s, evalfn);
    if (x < 0)
        return x;
    if (debuglogon)
        debug(F110, "OS2 SET PORT s", s, 0);
    *empty = !*s || std::strcmp(s, defline) == 0;
    if (std::strlen(s) >= TTNAMLEN) {
        std::printf("?Device name too long, %d characters at most\n", TTNAMLEN - 1);
        return CM_REPORTED;
    }
    char word[TTNAMLEN];
    std::strcpy(word, s);
    int i = -1;
    int v = kwlookup(porttab, word, nports, &i);
    if (debuglogon)
        debug(F111, "OS2 SET PORT x", word, v);
    // A porttab match is rewritten to the device name, so value 2 becomes "com2". The index, not
    // the value, decides slipshare: entries from PORT_SLIPCOM on share the port with the SLIP
    // driver.
    if (v >= 0) {
        std::snprintf(name, TTNAMLEN, "com%d", v);
        slipshare = i >= PORT_SLIPCOM;
        if (debuglogon)
            debug(F111, "OS2 SET PORT y", name, slipshare);
    } else if (s[0] == '_') {
        // An underscore introduces an inherited handle and must be followed by digits alone, as in
        // "_12".
        if (!s[1] || !isdigits(s + 1)) {
            std::printf("?Invalid format for file handle\n");
            return CM_REPORTED;
        }
        std::strcpy(name, s);
        slipshare = 0;
    } else {
        std::strcpy(name, s);
        slipshare = 0;
    }
    if (debuglogon)
        debug(F110, "OS2 SET PORT final s", name, 0);
    return 0;
}

// The caller passes errno as a value, so the printing here cannot change it before strerror uses
// it. Zero means that no system reason is known, and the message goes without one.
static void openfailed(int r, const char *name, int err)
{
    switch (r) {
    case -6: std::printf("Unable to access SLIP driver.\n"); break;
    case -2:
        std::printf("?Timed out, no carrier.\n");
        std::printf("Try SET CARRIER OFF and SET LINE again, or else\n");
        std::printf("SET MODEM, SET LINE, and then DIAL.\n");
        break;
    case -3: std::printf("Sorry, access to lock denied: %s\n", name); break;
    case -4: std::printf("Sorry, access to device denied: %s\n", name); break;
    case -5: std::printf("Sorry, device is in use: %s\n", name); break;
    default:
        if (err)
            std::printf("Sorry, can't open connection: %s: %s\n", name, std::strerror(err));
        else
            std::printf("Sorry, can't open connection: %s\n", name);
    }
}

int setline(int item, int fromset)
{
    char name[TTNAMLEN];
    int empty;
    int x;
    if (item == XYHOST) {
        if (!knowntype(nettypesel)) {
            std::printf("?Network type not supported\n");
            return CM_REPORTED;
        }
        if ((x = hostfield(fromset, name, &empty)) < 0)
            return x;
        if (empty && !fromset && netconn && nettypesel == NT_TCPIP)
            return 1;       // TELNET with no host resumes the open connection
    } else {
        if ((x = linefield(name, &empty)) < 0)
            return x;
    }
    // The question comes after the whole command has been read and before anything is closed, so a
    // typing error or a refusal leaves the present connection as it was.
    if (!confirmclose(1)) {
        success = 0;
        return 0;
    }
    // SET HOST closes whatever is open, while SET LINE closes only when local is set.
    if (item == XYHOST || local) {
        ttflui();
        ttclose();
    }
    int lcl = -1;           // the line layer decides, by what the name opens
    if (item == XYHOST && !empty) {
        // Only a serial modem type is saved. Going from one host to another finds modemtype
        // negative and keeps the earlier saved value.
        if (modemtype >= 0)
            serialmdmtype = modemtype;
        modemtype = -nettypesel;
        lcl = 1;
        if (nettypesel == NT_TCPIP) {
            serialduplex = duplex;
            duplex = 0;
        }
    } else {
        if (item == XYHOST && netconn && showmsgs)
            std::printf(" Closing connection\n");
        // Reached by SET HOST without a name too, which thus drops the network connection and
        // returns to the default line.
        if (empty) {
            std::strcpy(name, defline);
            lcl = deflocal;
        }
        // Takes back the modem type saved by SET HOST: type 3 becomes negative while on the
        // network and is 3 again here. With nothing saved it is 0. The -1 stored next marks the
        // saved value as used up.
        if (modemtype < 0)
            modemtype = serialmdmtype >= 0 ? serialmdmtype : 0;
        serialmdmtype = -1;
        if (serialduplex >= 0)
            duplex = serialduplex;
        serialduplex = -1;
        if (netconn) {
            netconn = 0;
            tn_init = 0;
        }
    }
    // Cleared first so that an old error is not reported as the reason for this failure.
    errno = 0;
    int r = ttopen(name, &lcl, modemtype, carriertimeout);
    if (r < 0) {
        openfailed(r, name, errno);
        // The old connection is already closed at this point, so a failed open falls back to the
        // default line's name and locality, with no network connection.
        local = deflocal;
        std::strcpy(ttname, defline);
        speed = ttgetspeed();
        netconn = 0;
        success = 0;
        return 0;
    }
    // Still -1 means that ttopen did not decide, and local keeps its value.
    if (lcl != -1)
        local = lcl;
    netconn = modemtype < 0;
    std::strcpy(ttname, name);
    char title[70];
    // The prefix is 7 characters and the name is cut to 60, so the 67 fit in title and n is a
    // valid bound for the loop. Starting at 7 puts only the name in capitals.
    int n = std::snprintf(title, sizeof title, "Palvex %.60s", name);
    for (int i = 7; i < n; i++)
        title[i] = (char)std::toupper((unsigned char)title[i]);
    os2_settitle(title);
    speed = ttgetspeed();
    if (debuglogon)
        debug(F111, "set line ", ttname, local);
    if (netconn && nettypesel == NT_TCPIP)
        ctlpfx[255] = 1;    // IAC is always prefixed
    success = 1;
    return 1;
}

// --- SET SPEED ---

static const kwentry spdtab[] = {
    {"0", 0, 1},        {"110", 11, 0},    {"115200", 11520, 0}, {"1200", 120, 0},
    {"14400", 1440, 0}, {"150", 15, 0},    {"19200", 1920, 0},   {"200", 20, 0},
    {"2400", 240, 0},   {"230400", 23040, 0}, {"300", 30, 0},    {"3600", 360, 0},
    {"38400", 3840, 0}, {"4800", 480, 0},  {"50", 5, 0},         {"57600", 5760, 0},
    {"600", 60, 0},     {"7200", 720, 0},  {"75", 7, 0},         {"76800", 7680, 0},
    {"9600", 960, 0},
};

int setspeed()
{
    if (netconn) {
        std::printf("\n?Speed cannot be set for network connections\n");
        success = 0;
        return 0;
    }
    char help[TTNAMLEN + 64];
    std::snprintf(help, sizeof help, "Transmission rate for %s in bits per second", ttname);
    // The keyword values are characters per second at ten bits each, so "9600" yields 960. Rates
    // outside the table are refused by the parser.
    int cps = cmkey(spdtab, NKW(spdtab), help, "", evalfn);
    if (cps == CM_EMPTY) {
        std::printf("?value required\n");
        return CM_EMPTY;
    }
    if (cps < 0)
        return cps;
    int x = cmcfm();
    if (x < 0)
        return x;
    if (!local) {
        std::printf("?Sorry, you must SET LINE first\n");
        success = 0;
        return 0;
    }
    // 75 bps would be 7.5 characters per second and is held as 7, so multiplying would give 70.
    // The other entries convert exactly, as 960 to 9600.
    long bps = cps == 7 ? 75 : cps * 10L;
    if (ttsetcps(cps) < 0) {
        std::printf("?Unsupported line speed - %ld\n", bps);
        success = 0;
        return 0;
    }
    // The speed is read back, so a device that accepts the call but runs at another rate is
    // reported as a failure.
    speed = ttgetspeed();
    if (speed != bps) {
        std::printf("?SET SPEED fails, speed is %ld\n", speed);
        success = 0;
        return 0;
    }
    if (showprompt && cmdlvl == 0) {
        if (speed == 8880)
            std::printf("%s, 75/1200 bps\n", ttname);
        else
            std::printf("%s, %ld bps\n", ttname, speed);
    }
    return 1;
}

// --- SET NETWORK ---

static kwentry nettab[] = {
    {"decnet", NT_DECNET, 0}, {"named-pipe", NT_PIPE, 0}, {"netbios", NT_NETBIOS, 0},
    {"tcp/ip", NT_TCPIP, 0},
};

// An unassigned nbname is 16 blanks, not an empty string. Fewer than 16 leading blanks therefore
// means that a name is held.
static int nbassigned()
{
    return std::strspn(nbname, " ") < 16;
}

int setnetwork()
{
    static int hidden = 0;
    if (!hidden) {
        // what this run cannot use stays out of the lists for good
        for (kwentry &k : nettab)
            if ((k.value == NT_TCPIP && !tcpip_avail) || (k.value == NT_DECNET && !decnet_avail) ||
                (k.value == NT_NETBIOS && !netbios_avail))
                k.flags |= KW_HIDDEN;
        hidden = 1;
    }
    // Named pipes come last as the default because they have no availability flag and can always
    // be offered.
    const char *dflt = tcpip_avail ? "tcp/ip" : decnet_avail ? "decnet" : netbios_avail ? "netbios"
                                                                                        : "named-pipe";
    int t = cmkey(nettab, NKW(nettab), "", dflt, evalfn);
    if (t < 0)
        return t;
    // Hiding a keyword only sets a flag in the table, so an unusable type is tested for again
    // before it can be selected.
    if (t == NT_TCPIP && !tcpip_avail) {
        std::printf("?Sorry, either TCP/IP is not available on this system or\n"
                    "necessary DLLs did not load.  Use SHOW NETWORK to check network status.\n");
        return CM_REPORTED;
    }
    if (t == NT_NETBIOS && !netbios_avail) {
        std::printf("?Sorry, NETBIOS is not available on this system.\n");
        return CM_REPORTED;
    }
    if (t == NT_DECNET && !decnet_avail) {
        std::printf("?Sorry, DECnet is not available on this system.\n");
        return CM_REPORTED;
    }
    int x;
    if (t == NT_PIPE || t == NT_NETBIOS) {
        char dname[NBNAMELEN + 1];
        if (t == NT_PIPE) {
            std::strcpy(dname, "palvex");
        } else if (nbassigned()) {
            std::snprintf(dname, sizeof dname, "%s", nbname);
            // The stored name is padded with blanks, which are removed so that the default reads
            // as it was typed.
            for (int i = (int)std::strlen(dname) - 1; i >= 0 && dname[i] == ' '; i--)
                dname[i] = '\0';
        } else {
            std::snprintf(dname, sizeof dname, "%.16s", myhost[0] ? myhost : "palvex");
        }
        char *s;
        netlocalname[0] = '\0';
        x = cmtxt(t == NT_PIPE ? "pipe name" : "local NETBIOS name", dname, &s, evalfn);
        if (x < 0)
            return x;
        if (!*s) {
            std::printf("?You must also specify a %s name\n", t == NT_PIPE ? "pipe" : "local NETBIOS");
            return CM_REPORTED;
        }
        if (t == NT_PIPE) {
            if (std::strlen(s) >= NETLOCALNAMLEN) {
                std::printf("?Pipe name too long, %d characters at most\n", NETLOCALNAMLEN - 1);
                return CM_REPORTED;
            }
            std::strcpy(netlocalname, s);
        } else {
            if (std::strlen(s) > 16) {
                std::printf("?NETBIOS name too long, %ld maximum\n", 16L);
                return CM_REPORTED;
            }
            char padded[NBNAMELEN];
            // Padding to 16 gives the form nbname has, so the two compare directly: "abc" gets 13
            // blanks.
            std::snprintf(padded, sizeof padded, "%-16s", s);
            // Once registered, the name stays for the run. Giving the same one again passes
            // without another nb_addlocal, and a different one is refused.
            if (nbassigned()) {
                if (std::strcmp(padded, nbname) != 0) {
                    std::printf("?Local NETBIOS name already assigned to \"%s\"\n", nbname);
                    return CM_REPORTED;
                }
            } else {
                std::strcpy(nbname, padded);
                std::printf("Verifying \"%s\" is a unique NetBIOS node name ...\n", nbname);
                if (nb_addlocal(nbname) != 0) {
                    std::printf("?Sorry, \"%s\" is already in use by another NetBIOS node.\n", nbname);
                    // Back to 16 blanks, so that nbassigned is false again and another name can be
                    // tried.
                    std::snprintf(nbname, sizeof nbname, "%16s", "");
                    return CM_REPORTED;
                }
            }
            std::snprintf(netlocalname, NETLOCALNAMLEN, "%s", s);
        }
    } else if ((x = cmcfm()) < 0) {
        return x;
    }
    // Set last, so that a refused or mistyped command keeps the earlier network type.
    nettypesel = t;
    return 1;
}

// --- SET TELNET ---

int settelnet()
{
    static const kwentry tnopts[] = {
        {"binary-mode", 3, 0}, {"echo", 0, 0}, {"newline-mode", 2, 0}, {"terminal-type", 1, 0},
    };
    static const kwentry echotab[] = {{"local", 1, 0}, {"off", 0, 1}, {"on", 1, 1}, {"remote", 0, 0}};
    static const kwentry nlmodes[] = {
        {"binary-mode", 3, 0}, {"nvt", 4, 0}, {"off", 1, 1}, {"on", 2, 1}, {"raw", 0, 1},
    };
    static const kwentry nltab[] = {
        {"cr", 0, 1}, {"cr-lf", 2, 1}, {"cr-nul", 1, 1}, {"lf", 3, 1},
        {"off", 1, 0}, {"on", 2, 0},   {"raw", 0, 0},
    };
    static const kwentry bintab[] = {{"accepted", 1, 0}, {"refused", 0, 0}, {"requested", 2, 0}};
    int y = cmkey(tnopts, NKW(tnopts), "parameter for TELNET negotiations", "", evalfn);
    if (y < 0)
        return y;
    int v, x;
    switch (y) {
    case 0:
        if ((v = cmkey(echotab, NKW(echotab), "initial TELNET echoing state", "local", evalfn)) < 0)
            return v;
        if ((x = cmcfm()) < 0)
            return x;
        tn_duplex = v;
        return 1;
    case 1: {
        char *s;
        if ((x = cmtxt("terminal type for TELNET connections", "", &s, evalfn)) < 0)
            return x;
        // The setting owns its string, so the old one is freed before the new copy is made. An
        // empty answer leaves it null, and so does a failed strdup, which returns 0.
        std::free(tn_termtype);
        tn_termtype = nullptr;
        if (*s && !(tn_termtype = strdup(s)))
            return 0;
        return 1;
    }
    case 2: {
        int m = cmkey(nlmodes, NKW(nlmodes), "", "nvt", evalfn);
        if (m < 0)
            return m;
        // binary-mode and nvt take a second keyword. The others are the short form for nvt, and
        // their values match nltab: "on" and "nvt on" both store 2 in tn_newline.
        if (m == 3 || m == 4) {
            if ((v = cmkey(nltab, NKW(nltab), "", m == 3 ? "raw" : "on", evalfn)) < 0)
                return v;
        } else {
            v = m;
        }
        if ((x = cmcfm()) < 0)
            return x;
        if (m == 3)
            tn_binnewline = v;
        else
            tn_newline = v;
        return 1;
    }
    default:
        if ((v = cmkey(bintab, NKW(bintab), "", "refused", evalfn)) < 0)
            return v;
        if ((x = cmcfm()) < 0)
            return x;
        // As with the echo and newline settings, the value is stored only after cmcfm accepts the
        // end of the command.
        tn_binmode = v;
        return 1;
    }
}
