// The screens of SHOW: communications, protocol, file, character sets,
// modem and dialer, network and terminal.
#include <cstdio>
#include <cstring>

#include "charset/charset.h"
#include "charset/csdesc.h"
#include "cmd/cmdline.h"
#include "cmd/exit.h"
#include "cmd/log.h"
#include "cmd/logcmd.h"
#include "cmd/set.h"
#include "cmd/settings.h"
#include "cmd/show.h"
#include "dial/dial.h"
#include "dial/modem.h"
#include "net/binding.h"
#include "net/netbios.h"
#include "net/netline.h"
#include "net/tcp.h"
#include "net/telnet.h"
#include "sys/line.h"
#include "sys/startup.h"
#include "xfer/buffers.h"

// Prints the SHOW screens for line, protocol, files, character sets, modem, dialer, network and
// terminal straight from the program's shared settings. SHOW PARAMETERS chains showcomm,
// showprotocol and showfile, and showfile adds showfilecs in text mode. showfilecs and showmodem
// leave their last line open for the caller to finish, so a change to their newlines shifts each
// screen that uses them. Small helpers turn setting numbers into words; the modem name, for one,
// comes from the first table entry of that kind without flags, which passes over flagged synonyms.
const char *modemname()
{
    if (modemtype < 1)
        return "none";
    for (int i = 0; i < nmdmnames; i++)
        if (mdmnames[i].value == modemtype && mdmnames[i].flags == 0)
            return mdmnames[i].keyword;
    return "none";
}

// Returns either a fixed text or the caller's buf, so the result lasts only as long as that
// buffer. A negative speed is unknown, and 8880 denotes the split rate 75/1200.
static const char *speedtext(long sp, char *buf, int len)
{
    if (sp < 0)
        return "unknown";
    if (sp == 8880)
        return "75/1200";
    std::snprintf(buf, len, "%ld", sp);
    return buf;
}

// Codes 2, 8 and 3 name modem control lines, which a network connection does not have, so they
// read none there. A code outside the list is printed as a number into a static buffer, which the
// next such call overwrites.
static const char *flowname(int f)
{
    static char buf[16];
    switch (f) {
    case 9: return "keep";
    case 1: return "xon/xoff";
    case 0: return "none";
    case 2: return netconn ? "none" : "rts/cts";
    case 8: return netconn ? "none" : "dtr/cts";
    case 3: return netconn ? "none" : "dtr/cd";
    }
    std::snprintf(buf, sizeof buf, "%d", f);
    return buf;
}

// Covers the same three values as the carrier names in doshow, so the two have to change together.
static const char *carriername(int c)
{
    switch (c) {
    case 0: return "off";
    case 1: return "on";
    case 2: return "auto";
    }
    return "unknown";
}

// Builds its lines from pieces, with the comma at the front of each later piece, so a piece can be
// left out without disturbing its neighbours.
void showcomm()
{
    char buf[24];
    std::printf("Communications Parameters:\n");
    if (netconn)
        std::printf(" Host: %s", ttname);
    else
        std::printf(" Line: %s, speed: %s", ttname, speedtext(ttgetspeed(), buf, sizeof buf));
    std::printf(", mode: %s", local ? "local" : "remote");
    if (netconn) {
        switch (nettypesel) {
        case NT_TCPIP: std::printf(", TCP/IP"); break;
        case NT_DECNET:
            // These texts contain no percent sign, so they can serve as the format itself.
            std::printf(ttnproto == PROTO_LAT ? ", DECnet LAT" : ttnproto == PROTO_CTERM ? ", DECnet CTERM"
                                                                                           : ", DECnet");
            break;
        case NT_PIPE: std::printf(", Named Pipes"); break;
        default: break;
        }
        if (ttnproto == PROTO_TELNET)
            std::printf(", telnet protocol");
    } else {
        std::printf(", modem: %s", modemname());
    }
    // Either branch prints the first letter of parity, small after the bit count or capital at the
    // start of a line, and the next printf completes the word. Parity takes one of the 8 bits, so
    // with parity set the count is 7 even when the mask is 0xFF.
    if (local)
        std::printf("\n Terminal bits: %d, p", parity ? 7 : tt_bytemask == 0x7F ? 7 : 8);
    else
        std::printf("\n P");
    std::printf("arity: %s", parnam(parity));
    std::printf(", duplex: %s", duplex ? "half, " : "full, ");
    std::printf("flow: %s", flowname(flow));
    if (handshake)
        std::printf(", handshake: %d\n", handshakech);
    else
        std::printf(", handshake: none\n");
    // Carrier watch and the escape character are shown here only for a serial line in local mode.
    if (!netconn && local) {
        std::printf(" Carrier: %s", carriername(carrierwatch));
        if (carrierwatch == 1) {
            if (carriertimeout > 0)
                std::printf(", timeout: %d sec", carriertimeout);
            else
                std::printf(", timeout: none");
        }
        // Exclusive or with 64 names the key: 29 becomes ^] and 127 becomes ^?.
        std::printf("\n Escape character: %d (^%c)\n", escchar, escchar ^ 64);
    }
}

// Each row has a send and a receive value on the left and another setting on the right. The column
// widths are written into each format, so a changed width has to be carried through all rows.
void showprotocol()
{
    std::printf("\nProtocol Parameters:   Send    Receive");
    // The star shows that stimo_user is set. The receive field gives up one column for it, so both
    // forms are 17 wide.
    if (stimo_user)
        std::printf("\n Timeout (used=%2d):%7d*%8d ", timint, rtimo, rcvtimeout);
    else
        std::printf("\n Timeout (used=%2d):%7d%9d ", timint, rtimo, rcvtimeout);
    std::printf("       Server Timeout:%4d", srvtimeout);
    std::printf("\n Padding:          %7d%9d", npad, mypadn);
    // Check type 4 is shown by a name and not a number, so its cell has its own spacing.
    if (bctr == 4)
        std::printf(" Block Check: blank-free-2\n");
    else
        std::printf("        Block Check: %6d\n", bctr);
    std::printf(" Pad Character:    %7d%9d", padch, mypadc);
    std::printf("        Delay:       %6d\n", senddelay);
    std::printf(" Packet Start:     %7d%9d", sstart, rstart);
    std::printf("        Max Retries: %6d\n", retrylimit);
    std::printf(" Packet End:       %7d%9d", seol, eol);
    // This cell and the repeat prefix below may be absent, so neither prints a newline; the row
    // after each starts with one.
    if (ebqflg)
        std::printf("        8th-Bit Prefix: '%c'", ebq);
    std::printf("\n Packet Length:    %7d%9d", spmax, urpsiz);
    if (rptflg)
        std::printf("   Repeat Prefix:  '%c'", rptq);
    // Both maximums are constants in this line, so they do not follow the packet length settings
    // above.
    std::printf("\n Maximum Length:   %7d%9d", 9024, 9024);
    std::printf("        Window Size:%7d set, %d used\n", wslotr, maxslotsused);
    std::printf(" Buffer Size:      %7d%9d", bigsbsiz, bigrbsiz);
    std::printf("        Locking-Shift:    ");
    // The value 2 is shown as forced whatever lscapr says. Otherwise the use is added only to an
    // enabled shift, which reads "enabled, used" or "enabled, not used".
    if (lscapu == 2)
        std::printf("forced\n");
    else {
        std::printf("%s", lscapr ? "enabled" : "disabled");
        if (lscapr)
            std::printf(",%s%s", lscapu ? " " : " not ", "used");
        std::printf("\n");
    }
}

// The flag alone decides, so a name that remains while the log is off is not shown.
static const char *logname(int on, const char *name)
{
    return on ? name : "none";
}

// Starts with a newline and ends without one, so it can follow an open line and the caller has to
// end its last one.
void showfilecs()
{
    // An index out of range falls back to the first set, which keeps the reference valid.
    const csdesc &f = fcsinfo[fcharset >= 0 && fcharset < NFILECS ? fcharset : 0];
    std::printf("\n File Character-Set: %s (", f.title);
    // The size is the number of codes in the set; anything other than 128 or 256 reads as
    // multibyte.
    std::printf(f.size == 128 ? "7-bit)" : f.size == 256 ? "8-bit)" : "multibyte)");
    std::printf("\n Transfer Character-Set");
    // Transfer set 0, like any value out of range, reads as Transparent.
    if (tcharset > 0 && tcharset < NXFERCS)
        std::printf(": %s", tcsinfo[tcharset].title);
    else
        std::printf(": Transparent");
}

void showfile()
{
    // Indexed by binary: 0 is text, 1 binary and 3 labeled, while 2 has no name.
    static const char *const types[] = {"text", "binary", "?", "labeled"};
    static const char *const displays[] = {"none", "serial", "fullscreen", "crt"};
    const char *coll = "unknown";
    // Hidden entries are passed over, so a hidden synonym with the same value is not the name
    // printed.
    for (int i = 0; i < ncolxtab; i++)
        if (colxtab[i].value == fncact && !(colxtab[i].flags & KW_HIDDEN)) {
            coll = colxtab[i].keyword;
            break;
        }
    std::printf("\nFile parameters:       ");
    std::printf(" Attributes:       %s", onoffstr(atcapr));
    std::printf("\n Names:   %-12s", fnconv ? "converted" : "literal");
    std::printf("  Debugging Log:    %s", logname(debuglogon, debuglogname));
    std::printf("\n Type:    %-12s", binary >= 0 && binary <= 3 ? types[binary] : "?");
    std::printf("  Packet Log:       %s", logname(pktlogon, pktlogname));
    std::printf("\n Collide: %-12s", coll);
    std::printf("  Session Log:      %s", logname(seslogon, seslogname));
    // Both path flags read in reverse: nonzero prints off. The blank before on makes it as wide as
    // off, which keeps the next cell in place.
    std::printf("\n Send Pathnames: %s", fnspath ? "off" : " on");
    std::printf("    Receive Pathnames: %s\n", rcvpaths ? "off" : "on");
    std::printf(" Display: %-12s", dispstyle >= 0 && dispstyle <= 3 ? displays[dispstyle] : "?");
    std::printf("  Transaction Log:  %s", logname(tralogon, tralogname));
    // showfilecs begins with its own newline, so only the other branch has to end the display line
    // here.
    if (binary == 0)
        showfilecs();
    else
        std::printf("\n");
    std::printf("\nByte Size: %d", fmask == 0x7F ? 7 : 8);
    std::printf(", Incomplete: %s", keepincomplete ? "keep" : "discard");
    std::printf(", Init file: %s", palvrc ? palvrc : "");
    std::printf("\n");
}

// The keyword of a terminal slot's set.
static const char *tsetname(int cs)
{
    // The values 254 and 253 are tested first because they name special sets and not entries of
    // the character-set table.
    if (cs == 254)
        return "transparent";
    if (cs == 253)
        return "dec-special";
    if (cs >= 0 && cs < NFILECS)
        return fcsinfo[cs].keyword;
    return "unknown";
}

void showtcs()
{
    std::printf(" Terminal character-sets:\n");
    std::printf("    Local: %s\n", tsetname(termcslocal));
    // Each format takes the same three strings, so one printf serves all four rows.
    static const char *const fmts[4] = {
        "   Remote: %sG0: %s (%s)\n", "           %sG1: %s (%s)\n",
        "           %sG2: %s (%s)\n", "           %sG3: %s (%s)\n",
    };
    for (int i = 0; i < 4; i++) {
        const gset &g = gsets[i];
        // GL is tested first, so a set selected for both halves of the code table reads GL->. The
        // four blanks are as wide as the arrows and keep the names aligned.
        const char *ptr = gsetgl == i ? "GL->" : gsetgr == i ? "GR->" : "    ";
        const char *width = "";
        // The transparent set has no width to show. For the others the range test comes before the
        // table is read, and a set outside the table is described by is96 alone.
        if (g.set != 254) {
            if (g.set < NFILECS && fcsinfo[g.set].size > 256)
                width = "multi-byte";
            else
                width = g.is96 ? "96 chars" : "94 chars";
        }
        std::printf(fmts[i], ptr, tsetname(g.set), width);
    }
}

void showmdmsig()
{
    // One reading supplies all six lines, so they describe the same moment. Each signal is one
    // bit: the value 7 shows CD, DSR and CTS on and the other three off. A negative value means
    // that there is no reading to show.
    int m = ttmodemsigs();
    if (m < 0) {
        std::printf("Modem signals unavailable\r\n");
        return;
    }
    auto on = [m](int bit) { return m & bit ? "On" : "Off"; };
    std::printf(" Carrier Detect      (CD):  %s\r\n", on(4));
    std::printf(" Dataset Ready       (DSR): %s\r\n", on(2));
    std::printf(" Clear To Send       (CTS): %s\r\n", on(1));
    std::printf(" Ring Indicator      (RI):  %s\r\n", on(8));
    std::printf(" Data Terminal Ready (DTR): %s\r\n", on(16));
    std::printf(" Request to Send     (RTS): %s\r\n", on(32));
}

// The line stays open on return: SHOW DIAL adds the speed to it, and SHOW MODEM-SIGNALS ends it.
void showmodem()
{
    if (local)
        std::printf(" Line: %s, Modem: ", ttname);
    else
        std::printf(" Communication device not yet selected with SET LINE\n Modem: ");
    const char *name = modemname();
    // The keyword courier covers two modem families, so both are named.
    std::printf("%s", std::strcmp(name, "courier") == 0 ? "courier or sportster" : name);
    if (tbmodel)
        std::printf(" (%s)", tbmodelname());
}

// Unlike showstr in cmd/show.cpp, this writes bytes above 126 as codes too, has a text for a null
// or empty string, and ends the line itself.
static void showctlstr(const char *s)
{
    if (!s || !*s) {
        std::printf("(none)\n");
        return;
    }
    for (; *s; s++) {
        unsigned char c = (unsigned char)*s;
        if (c < 32 || c > 126)
            std::printf("\\{%d}", c);
        else
            std::putchar(c);
    }
    std::printf("\n");
}

void showdial()
{
    std::printf(" Dial directory: %s\n", dial_dirname ? dial_dirname : "(none)");
    std::printf(" Dial hangup: %s, dial modem-hangup: %s\n", onoffstr(dial_hangup), onoffstr(dial_mdmhangup));
    std::printf(" Dial palvex-spoof: %s", onoffstr(dial_spoof));
    std::printf(", dial display: %s\n", onoffstr(dial_display));
    std::printf(" Dial speed-matching: %s", onoffstr(dial_spdmatch));
    std::printf(", dial error-correction: %s\n", onoffstr(dial_errcorr));
    std::printf(" Dial init-string: ");
    // The mask reduces modemtype to the modem kind, by which both this string and the dial command
    // are looked up.
    showctlstr(dialinitstr(modemtype & MDM_KIND));
    std::printf(" Dial dial-command: ");
    showctlstr(dialcmdstr(modemtype & MDM_KIND));
    std::printf(" Dial prefix: ");
    showctlstr(dial_prefix);
    std::printf(" Dial timeout: ");
    // Zero means an automatic timeout, not the lack of one.
    if (dial_timeout == 0)
        std::printf("0 (auto)");
    else
        std::printf("%d sec", dial_timeout);
    std::printf(", Redial number: %s\n", dial_lastnum ? dial_lastnum : "(none)");
}

// The order of the names follows tt_type, which also indexes idtext in showterm. A new type needs
// an entry in both tables and a higher limit in the range tests.
static const char *termtypename()
{
    static const char *const names[] = {"NONE", "VT52", "ANSI", "VT100", "VT102", "VT220"};
    return tt_type >= 0 && tt_type < 6 ? names[tt_type] : "UNKNOWN";
}

// Serves both the NVT and the BINARY setting; any value outside 0 to 2 reads (lf).
static const char *nlmode(int m)
{
    switch (m) {
    case 0: return "off (cr)";
    case 1: return "raw (cr-nul)";
    case 2: return "on (cr-lf)";
    }
    return "(lf)";
}

// Goes from the general to the particular: which networks are available, the parameters of the
// selected type, then the connection that is open.
void shownet()
{
    std::printf("\nNetwork availability:\n");
    std::printf(decnet_avail ? " DECnet, LAT protocol\n" : " DECnet, LAT protocol - not available\n");
    std::printf(" Named Pipes\n");
    std::printf(netbios_avail ? " NETBIOS\n" : " NETBIOS - not available\n");
    if (tcpip_avail) {
        std::printf(" TCP/IP via %s\n", tcpdllstatus);
        // The TELNET settings depend on the selected network type, not on a connection, so they
        // can be looked at before one is opened.
        if (nettypesel == NT_TCPIP) {
            // Each text carries its own comma and blank, because the host and local modes follow
            // on the same line.
            static const char *const bin[] = {"refused, ", "accepted, ", "requested, "};
            std::printf("\nSET TELNET parameters:\n echo: %s\n NVT newline-mode: ", tn_duplex ? "local" : "remote");
            std::printf("%s\n", nlmode(tn_newline));
            std::printf(" BINARY newline-mode: %s\n", nlmode(tn_binnewline));
            std::printf(" binary-mode: %s", tn_binmode >= 0 && tn_binmode <= 2 ? bin[tn_binmode] : "");
            std::printf("host=%s, palvex=%s\n", "NVT", tn_binlocal ? "BINARY" : "NVT");
            std::printf(" terminal-type: ");
            // When no type has been set, the line names the current terminal emulation as the one
            // to be used.
            if (tn_termtype)
                std::printf("%s\n", tn_termtype);
            else
                std::printf("none (%s will be used)\n", termtypename());
        }
    } else {
        // tcpdllstatus follows without a blank, so any separator has to be part of it.
        std::printf(" TCP/IP - not available%s\n", tcpdllstatus);
    }
    if (netbios_avail && nettypesel == NT_NETBIOS) {
        std::printf("\nNETBIOS parameters:\n");
        std::printf(" API       : %s\n", nb_api == NBAPI_NETAPI
                                              ? "NETAPI.DLL - IBM Extended Services or Novell Netware Requester"
                                              : "ACSNETB.DLL - IBM Network Transport Services/2");
        std::printf(" Local Name: [%s]\n", nbname);
        std::printf(" Adapter   : %d\n", nb_adapter);
        // The session number is the open handle, so 0 is printed when there is no connection.
        std::printf(" Session   : %d\n", netconn ? ttyfd : 0);
    }
    std::printf("\nActive network connection:\n");
    if (netconn) {
        std::printf(" Host: %s", ttname);
        if (nettypesel == NT_TCPIP && hostipaddr[0])
            std::printf(" [%s]", hostipaddr);
    } else {
        std::printf(" Host: none");
    }
    std::printf(" via: ");
    // This names the selected network type, so it is printed even when the host above is none.
    switch (nettypesel) {
    case NT_TCPIP: std::printf("tcp/ip\n"); break;
    case NT_SUNX25: std::printf("SunLink X.25\n"); break;
    case NT_VOSX25: std::printf("Stratus VOS X.25\n"); break;
    case NT_DECNET:
        std::printf(ttnproto == PROTO_LAT ? "DECnet LAT\n" : ttnproto == PROTO_CTERM ? "DECnet CTERM\n" : "DECnet\n");
        break;
    case NT_PIPE: std::printf("Named Pipes\n"); break;
    case NT_NETBIOS: std::printf("NetBIOS\n"); break;
    default: std::printf("\n"); break;
    }
    if (netconn && ttnproto == PROTO_TELNET) {
        std::printf(" TELNET protocol\n");
        std::printf(" Echoing is currently %s\n", duplex ? "local" : "remote");
    }
    std::printf("\n");
}

// Sets one row of two cells. The widths are minimums: a longer text is not cut but pushes the rest
// of the row to the right.
static void twotext(const char *l, const char *lv, const char *r, const char *rv)
{
    std::printf(" %19s: %-13s  %13s: %-15s\n", l, lv, r, rv);
}

// Uses the same columns as twotext, with the numbers aligned left.
static void twonum(const char *l, int lv, const char *r, int rv)
{
    std::printf(" %19s: %-13d  %13s: %-15d\n", l, lv, r, rv);
}

void showterm()
{
    // Indexed by tt_type in the order of termtypename. The escape character is left out here and
    // printed as <ESC>; an empty entry leaves the ID cell off the row.
    static const char *const idtext[] = {"", "/Z", "", "[?1c", "[?6c", "[?62;1;2;6;9c"};
    static const char *const cursors[] = {"underline", "half", "full"};
    static const char *const apcs[] = {"off", "on", "unchecked"};
    static const char *const colornames[] = {
        "black", "blue",  "green",  "cyan",  "red",  "magenta",  "brown",  "lgray",
        "dgray", "lblue", "lgreen", "lcyan", "lred", "lmagenta", "yellow", "white",
    };
    // The font cell is a fixed text and reads no setting.
    const char *font = "(full screen only)";
    std::printf("Terminal parameters:\n");
    // The digit and the text padded to 12 fill the 13 columns that twotext gives a left value.
    std::printf(" %19s: %1d%-12s  %13s: %1d%-14s\n", "Bytesize: command", cmdmask == 0xFF ? 8 : 7, " bits",
                "terminal", tt_bytemask == 0xFF ? 8 : 7, " bits");
    std::printf(" %19s: %-13s", "Type", tt_type >= 0 && tt_type < 6 ? termtypename() : "unknown");
    if (tt_type >= 0 && tt_type < 6 && idtext[tt_type][0])
        std::printf("  %13s: <ESC>%s", "ID", idtext[tt_type]);
    std::printf("\n");
    twotext("Echo", duplex ? "local" : "remote", "Locking-shift", onoffstr(termlockshift));
    twotext("Newline-mode", onoffstr(termnlmode), "Cr-display", termcrdisp ? "crlf" : "normal");
    std::printf(" %19s: %s\n", "Cursor", cursortype >= 0 && cursortype <= 2 ? cursors[cursortype] : "?");
    twotext("Arrow-keys", arrowmode ? "application" : "cursor", "Keypad-mode",
            keypadmode ? "application" : "numeric");
    char abmsg[64];
    // The message brings its own newline, which ends the row, so the format that prints it has
    // none.
    std::snprintf(abmsg, sizeof abmsg, "OS/2 Palvex %ld %s\n", vernum, termtypename());
    std::printf(" %19s: %-13s  %13s: %-15s", "Answerback", onoffstr(answerback), "response", abmsg);
    const char *bell = tt_bell == 0 ? "none" : tt_bell == 1 ? "beep" : tt_bell == 2 ? "visible"
                                                                     : tt_bell == 5 ? "system sounds"
                                                                                    : "(unknown)";
    twotext("Bell", bell, "Wrap", onoffstr(tt_wrap));
    twonum("Transmit-timeout", tt_ctstmo, "Output-pacing", outpacing);
    std::printf(" %19s: %-13s  %13s: %-15d\n", "Roll-mode", tt_roll ? "insert" : "overwrite", "Scrollback",
                tt_scrollback);
    twotext("APC", apc_setting >= 0 && apc_setting <= 2 ? apcs[apc_setting] : "?", "Font", font);
    // The size handed over is in bytes, while the result is used below as a number of entries.
    int cps[4] = {0, 0, 0, 0};
    int got = os2_getcplist(cps, sizeof cps);
    (void)got;
    // the first entry is the code page in force, the rest are the prepared ones
    int avail[4] = {0, 0, 0, 0};
    // Both limits matter, since got may be smaller than the array. With got at 3 the list becomes
    // the second and third entries followed by two zeros.
    for (int i = 1; i < 4 && i < got; i++)
        avail[i - 1] = cps[i];
    std::printf(" %19s: %-13d  %13s: %3d,%3d,%3d,%3d\n", "Code-page: active", os2_getcp(), "available", avail[0],
                avail[1], avail[2], avail[3]);
    twonum("Height", tt_rows, "Width", tt_cols);
    // The first index is scrupdset, the second, shown in parentheses, is scrupdmode: 1 and 0 give
    // "smooth (fast)". The masks keep both within the table.
    static const char *const modes[2][2] = {{"fast (fast)", "fast (smooth)"}, {"smooth (fast)", "smooth (smooth)"}};
    std::printf(" %19s: %-13s  %13s: %-15d\n", "Screen-update: mode", modes[scrupdset & 1][scrupdmode & 1],
                "update freq", tt_updfreq);
    twotext("Debug mode", onoffstr(termdebug), "Session log", seslogon ? seslogname : "(inactive)");
    // the area names stand at the columns where the console shows them in their colours
    static const struct {
        const char *name;
        int col;
    } areas[] = {{"border", 9}, {"helptext", 18}, {"selection", 27}, {"statusline", 37},
                 {"terminal-screen", 48}, {"underlined-text", 64}};
    std::printf("\n Colors:");
    // The label before it fills 8 columns, so printing goes on at column 9, where border stands.
    // border ends at 14, and 3 blanks then lead to helptext at 18.
    int col = 9;
    for (const auto &a : areas) {
        while (col < a.col) {
            std::putchar(' ');
            col++;
        }
        col += std::printf("%s", a.name);
    }
    std::printf("\n");
    // The order has to match the area names above. The low four bits are the foreground and the
    // next four the background, so 0x1F is white on blue.
    int attrs[6] = {colorborder, colorhelp, colorselect, colorstatus, colorterm, colorunder};
    // The widths 9, 9, 10, 11 and 16 equal the distances between the area columns above, so moving
    // a name means changing both colour rows.
    std::printf("%7s: %-9s%-9s%-10s%-11s%-16s%-15s\n", "fore", colornames[attrs[0] & 15],
                colornames[attrs[1] & 15], colornames[attrs[2] & 15], colornames[attrs[3] & 15],
                colornames[attrs[4] & 15], colornames[attrs[5] & 15]);
    // The border has no background of its own, so its cell stays blank to hold the column.
    std::printf("%7s: %-9s%-9s%-10s%-11s%-16s%-15s\n", "back", "", colornames[(attrs[1] >> 4) & 15],
                colornames[(attrs[2] >> 4) & 15], colornames[(attrs[3] >> 4) & 15],
                colornames[(attrs[4] >> 4) & 15], colornames[(attrs[5] >> 4) & 15]);
    std::printf("\n");
    std::printf(" CONNECT-mode escape character: %d (Ctrl-%c, %s)\n", escchar, escchar + 64, ctlname(escchar));
    std::printf(" See SHOW CHARACTER-SETS for character-set info\n");
}
