// TELNET option negotiation: what we offer when a connection opens, the
// answer to every option command the host sends, and the subnegotiations
// for the terminal type and the window size.
#include "net/telnet.h"

#include "cmd/log.h"
#include "cmd/settings.h"
#include "net/netline.h"
#include "net/tcp.h"
#include "sys/console.h"
#include "sys/line.h"
#include "term/emulator.h"
#include "term/runconnect.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Runs TELNET for one TCP connection at a time from static flags that hold the state of its
// options. tn_ini comes first, once ttnet and ttnproto are set, because it clears those flags and
// records the opening offers. After that tn_doop takes each command that follows an IAC, finds the
// option's row in tnrows and lets its handler compare the request with the flags, so an answer
// goes out only for a change or a refusal. Option commands leave through tn_sopt, which limits
// repeats; tn_sttyp and tn_sendnaws build the longer replies. netclos clears tn_init so that the
// next open starts over.
int ttnproto = PROTO_NONE;
// 1 once tn_ini has finished for this connection; a failed write on the way leaves it 0.
int tn_init = 0;
// Binary agreed for what we send; tn_binhost is the same for what the host sends, and the two are
// negotiated separately.
int tn_binlocal = 0;
int tn_binhost = 0;
// Set when the host's DO NAWS is accepted; until then tn_sendnaws sends nothing.
int tn_nawsok = 0;

enum { WD_CONNECT = 16 };    // whatdoing during CONNECT
#define TTYPEMAX 40          // longest terminal-type name, sent or received
#define LOOPMAX 5            // the same answer for one option sent this often, then no more

// State of the options on this connection; all of it starts again with tn_ini.
static int offer_ttype;      // WILL TERMINAL TYPE said
static int offer_naws;       // WILL NAWS sent, the host's DO awaited
static int offer_bin;        // WILL BINARY sent at start, awaiting the answer
static int ask_bin;          // DO BINARY sent at start, awaiting the answer
static int ask_sga;          // DO SUPPRESS GO AHEAD sent at start, awaiting the answer
static int host_nosga;       // the host said WONT SUPPRESS GO AHEAD
static int sga_host;         // the host suppresses go-aheads
static int sga_local;        // we suppress go-aheads
static unsigned char loopcnt[256][4];   // per option: WILL, WONT, DO, DONT sent in a row

// Indexed by command minus TN_SE, so the order must follow the command codes: WILL is 251 - 240 =
// 11.
static const char *const cmdnames[16] = {
    "SE", "NOP", "DMARK", "BRK", "IP", "AO", "AYT", "EC", "EL", "GA", "SB", "WILL", "WONT", "DO", "DONT", "IAC",
};

// Indexed by option number, so no entry may be left out: NAWS, option 31, is the 32nd name.
static const char *const optnames[] = {
    "BINARY", "ECHO", "RCP", "SUPPRESS GO AHEAD", "NAME", "STATUS", "TIMING MARK", "RCTE", "NAOL", "NAOP",
    "NAOCRD", "NAOHTS", "NAOHTD", "NAOFFD", "NAOVTS", "NAOVTD", "NAOLFD", "EXTEND ASCII", "LOGOUT",
    "BYTE MACRO", "DATA ENTRY TERMINAL", "SUPDUP", "SUPDUP OUTPUT", "SEND LOCATION", "TERMINAL TYPE",
    "END OF RECORD", "TACACS UID", "OUTPUT MARKING", "TTYLOC", "3270 REGIME", "X.3 PAD", "NAWS", "TSPEED",
    "LFLOW", "LINEMODE", "UNKNOWN", "ENVIRONMENT",
};
static const int noptnames = sizeof optnames / sizeof optnames[0];

static const char *cmdname(int c)
{
    return c >= TN_SE && c <= TN_IAC ? cmdnames[c - TN_SE] : "UNKNOWN";
}

static const char *optname(int o)
{
    return o >= 0 && o < noptnames ? optnames[o] : "UNKNOWN";
}

// While this is false, tn_sopt, tn_doop, tn_sttyp, tn_sendnaws and tn_sbreak return 0 and write
// nothing.
static int active()
{
    return ttopenmdm < 0 && ttnet == NT_TCPIP && ttnproto == PROTO_TELNET;
}

static int tracing()
{
    return termdebug || debuglogon;
}

static void trace(const char *text)
{
    if (debuglogon)
        debug(F100, text, "", 0);
    if (termdebug)
        tn_debug(text);
}

static void trace2(const char *fmt, const char *a, const char *b)
{
    if (!tracing())
        return;
    char text[120];
    std::snprintf(text, sizeof text, fmt, a, b);
    trace(text);
}

void tn_debug(const char *text)
{
    debug(F110, "tn_debug", text, 0);
    if (whatdoing != WD_CONNECT || !termdebug)
        return;
    // Only during CONNECT does the text also reach the screen, passed through the emulator like
    // host output with bold flipped around it.
    flipbold();
    for (const char *p = text; *p; p++)
        vtinput((unsigned char)*p);
    flipbold();
    termdebug = 0;
    vtinput('\r');
    vtinput('\n');
    termdebug = 1;
}

// The next byte of a command. A byte that is slow to come is waited for;
// only a connection that has gone ends the command.
static int getbyte(tn_reader rd)
{
    for (;;) {
        int b = rd(0);
        if (b >= 0)
            return b & 0xFF;
        if (b != -1 || ttyfd < 0)
            return -1;
    }
}

// Returns 1 when sent, 0 when not sent (TELNET inactive, a value out of range, or the loop guard),
// -1 when fewer than three bytes were written.
int tn_sopt(int cmd, int opt)
{
    if (!active() || cmd < TN_SE || cmd > TN_IAC || opt < 0 || opt > 255)
        return 0;
    if (cmd >= TN_WILL && cmd <= TN_DONT) {
        int k = cmd - TN_WILL;
        if (loopcnt[opt][k] >= LOOPMAX) {
            trace2("TELNET negotiation loop %s %s", cmdname(cmd), optname(opt));
            return 0;
        }
        loopcnt[opt][k]++;
        // Sending one of a pair zeroes the other's count, so only the same answer repeated adds
        // up: five WILL BINARY go out and the sixth is held back, but a WONT in between starts the
        // count again.
        loopcnt[opt][k ^ 1] = 0;     // WILL and WONT, DO and DONT are pairs
    }
    char b[3] = {(char)TN_IAC, (char)cmd, (char)opt};
    if (ttwrite(b, 3) < 3)
        return -1;
    if (cmd != TN_SB)
        trace2("TELNET SENT %s %s", cmdname(cmd), optname(opt));
    return 1;
}

// An answer inside the table: 0 sent or held back by the loop guard, -1 failed.
static int ans(int cmd, int opt)
{
    return tn_sopt(cmd, opt) < 0 ? -1 : 0;
}

// Returns 1 when the offers were sent, 0 when there was nothing to start or to offer, -1 when a
// write failed.
int tn_ini()
{
    debug(F101, "tn_ini ttnproto", "", ttnproto);
    debug(F101, "tn_ini tn_init", "", tn_init);
    // A second call on the same connection must not wipe the negotiated state.
    if (ttnet != NT_TCPIP || tn_init)
        return 0;
    std::memset(loopcnt, 0, sizeof loopcnt);
    offer_ttype = offer_naws = offer_bin = ask_bin = ask_sga = 0;
    host_nosga = sga_host = sga_local = 0;
    tn_nawsok = 0;
    tn_binlocal = tn_binhost = 0;
    duplex = tn_duplex;
    // netopen leaves PROTO_NONE for a port other than 23. The change to PROTO_TELNET below makes
    // active() true, without which tn_doop would ignore the host's requests.
    if (ttnproto == PROTO_NONE) {
        // Not the TELNET port: answer what the host asks, offer nothing.
        ttnproto = PROTO_TELNET;
        tn_init = 1;
        debug(F100, "tn_ini skipping telnet negotiations", "", 0);
        return 0;
    }
    debug(F100, "tn_ini about to send WILL TTYPE", "", 0);
    if (tn_sopt(TN_WILL, TOPT_TTYPE) < 0) {
        debug(F100, "tn_ini tn_sopt WILL TTYPE failed", "", 0);
        return -1;
    }
    // Unlike the other offer flags this one is not cleared by the host's DO: it stays 1 while the
    // offer stands, so a DO needs no second WILL.
    offer_ttype = 1;
    // A negative size is not known yet; NAWS is offered only if both dimensions are positive
    // afterwards.
    if (tt_rows < 0 || tt_cols < 0)
        ttgwsiz();
    if (tt_rows > 0 && tt_cols > 0) {
        if (tn_sopt(TN_WILL, TOPT_NAWS) < 0)
            return -1;
        offer_naws = 1;
    }
    // Only mode 2 proposes binary itself; another nonzero mode just accepts it when the host asks.
    if (tn_binmode == 2) {
        if (tn_sopt(TN_WILL, TOPT_BINARY) < 0)
            return -1;
        offer_bin = 1;
        if (tn_sopt(TN_DO, TOPT_BINARY) < 0)
            return -1;
        ask_bin = 1;
    }
    if (tn_sopt(TN_DO, TOPT_SGA) < 0)
        return -1;
    ask_sga = 1;
    tn_init = 1;
    debug(F101, "tn_ini done, tn_init", "", tn_init);
    return 1;
}

// --- answers, one row per option we know; a request for a state already
// in effect is not acknowledged ---

static int bin_will(int, int)
{
    if (!tn_binmode)
        return ans(TN_DONT, TOPT_BINARY);
    if (tn_binhost)
        return 0;
    int r = 0;
    if (ask_bin)
        ask_bin = 0;         // the host agrees to our DO
    else
        r = ans(TN_DO, TOPT_BINARY);
    tn_binhost = 1;
    return r;
}

// A WONT that refuses our opening DO finds tn_binhost 0 and gets no reply; only leaving a mode in
// effect is confirmed with DONT.
static int bin_wont(int, int)
{
    ask_bin = 0;
    if (!tn_binhost)
        return 0;
    tn_binhost = 0;
    return ans(TN_DONT, TOPT_BINARY);
}

static int bin_do(int, int)
{
    if (!tn_binmode)
        return ans(TN_WONT, TOPT_BINARY);
    if (tn_binlocal)
        return 0;
    int r = 0;
    // This DO answers the WILL sent at start, so another WILL would acknowledge an
    // acknowledgement.
    if (offer_bin)
        offer_bin = 0;
    else
        r = ans(TN_WILL, TOPT_BINARY);
    tn_binlocal = 1;
    return r;
}

static int bin_dont(int, int)
{
    offer_bin = 0;
    if (!tn_binlocal)
        return 0;
    tn_binlocal = 0;
    return ans(TN_WONT, TOPT_BINARY);
}

// The echo state is the caller's dpx, not a flag here. Result 2 (and 1 from echo_wont) passes out
// through tn_doop to report the change; duplex itself is not touched.
static int echo_will(int, int dpx)
{
    if (dpx != 1)
        return 0;
    return ans(TN_DO, TOPT_ECHO) < 0 ? -1 : 2;
}

static int echo_wont(int, int dpx)
{
    if (dpx != 0)
        return 0;
    return ans(TN_DONT, TOPT_ECHO) < 0 ? -1 : 1;
}

// We never agree to echo, so there is no state to keep and a DONT ECHO needs no answer.
static int echo_do(int, int)
{
    return ans(TN_WONT, TOPT_ECHO);
}

static int sga_will(int, int)
{
    if (sga_host)
        return 0;
    // Copied before it is cleared, since it decides whether a DO is still owed.
    int asked = ask_sga;
    ask_sga = host_nosga = 0;
    sga_host = 1;
    return asked ? 0 : ans(TN_DO, TOPT_SGA);
}

static int sga_wont(int, int dpx)
{
    int r = 0;
    // Only the first WONT can be answered, and only if suppression was in effect; host_nosga stays
    // set until a WILL is accepted.
    if (!host_nosga) {
        host_nosga = 1;
        if (sga_host)
            r = ans(TN_DONT, TOPT_SGA);
    }
    sga_host = ask_sga = 0;
    if (r < 0)
        return -1;
    return dpx == 0 ? 1 : 0;
}

static int sga_do(int, int)
{
    if (sga_local)
        return 0;
    sga_local = 1;
    return ans(TN_WILL, TOPT_SGA);
}

static int sga_dont(int, int)
{
    if (!sga_local)
        return 0;
    sga_local = 0;
    return ans(TN_WONT, TOPT_SGA);
}

static int ttype_do(int, int)
{
    if (offer_ttype)
        return 0;
    offer_ttype = 1;
    return ans(TN_WILL, TOPT_TTYPE);
}

static int ttype_dont(int, int)
{
    if (!offer_ttype)
        return 0;
    offer_ttype = 0;
    return ans(TN_WONT, TOPT_TTYPE);
}

static int naws_do(int, int)
{
    if (tn_nawsok)
        return 0;
    if (tt_rows < 0 || tt_cols < 0)
        ttgwsiz();
    // Without a usable size there is nothing to report, so even an offer already made is
    // withdrawn.
    if (tt_rows <= 0 || tt_cols <= 0) {
        offer_naws = 0;
        return ans(TN_WONT, TOPT_NAWS);
    }
    if (offer_naws)
        offer_naws = 0;
    else if (ans(TN_WILL, TOPT_NAWS) < 0)
        return -1;
    // Must be set before the call below, because tn_sendnaws returns without sending while it is
    // 0.
    tn_nawsok = 1;
    return tn_sendnaws() < 0 ? -1 : 0;
}

static int naws_dont(int, int)
{
    if (!tn_nawsok && !offer_naws)
        return 0;
    tn_nawsok = offer_naws = 0;
    return ans(TN_WONT, TOPT_NAWS);
}

static int other_will(int opt, int)
{
    return ans(TN_DONT, opt);
}

static int other_do(int opt, int)
{
    return ans(TN_WONT, opt);
}

static int nothing(int, int)
{
    return 0;
}

typedef int (*tnanswer)(int opt, int dpx);

// Handlers return 0, -1 for a failed write, or the echo results 1 and 2, and tn_doop passes these
// on unchanged.
struct tnrow {
    int opt;
    tnanswer will, wont, do_, dont;
};

static const tnrow tnrows[] = {
    {TOPT_BINARY, bin_will, bin_wont, bin_do, bin_dont},
    {TOPT_ECHO, echo_will, echo_wont, echo_do, nothing},
    {TOPT_SGA, sga_will, sga_wont, sga_do, sga_dont},
    {TOPT_TTYPE, nothing, nothing, ttype_do, ttype_dont},
    {TOPT_NAWS, nothing, nothing, naws_do, naws_dont},
};
// Refuses unknown options and ignores their WONT and DONT, which already describe the state we
// want. The -1 matches no option byte.
static const tnrow otherrow = {-1, other_will, nothing, other_do, nothing};

// A TERMINAL TYPE subnegotiation up to IAC SE. One that is broken or too
// long is skipped to its end and not answered.
static int ttypesub(tn_reader rd)
{
    unsigned char sb[TTYPEMAX + 1];
    int n = 0, broken = 0;
    for (;;) {
        int b = getbyte(rd);
        if (b < 0)
            return -1;
        if (b == TN_IAC) {
            b = getbyte(rd);
            if (b < 0)
                return -1;
            // Inside the data IAC IAC stands for one byte 255 and falls through to be stored; IAC
            // SE ends it, and IAC with another byte marks it broken while reading goes on to the
            // end.
            if (b == TN_SE)
                break;
            if (b != TN_IAC) {
                broken = 1;
                continue;
            }
        }
        if (n < TTYPEMAX)
            sb[n++] = (unsigned char)b;
        else
            broken = 1;
    }
    if (broken) {
        debug(F100, "TELNET Subnegotiation prematurely broken", "", 0);
        return 0;
    }
    if (tracing()) {
        // Each data byte takes two hex digits, so 40 bytes need 80 characters beside the fixed
        // text.
        char text[60 + 2 * TTYPEMAX];
        int k = std::snprintf(text, sizeof text, "TELNET RCVD SB %s ", optname(TOPT_TTYPE));
        for (int i = 0; i < n; i++)
            k += std::snprintf(text + k, sizeof text - k, "%02x", sb[i]);
        std::snprintf(text + k, sizeof text - k, " IAC SE");
        trace(text);
    }
    if (n > 0 && sb[0] == TTYPE_SEND && tn_sttyp() < 0)
        return -1;
    return 0;
}

// Returns -1 when the connection is lost, a write fails or c is not IAC; 3 for a doubled IAC,
// which is one data byte 255; 1 or 2 for an echo change; else 0.
int tn_doop(int c, int dpx, tn_reader rd)
{
    if (!active())
        return 0;
    if (c != TN_IAC) {
        debug(F101, "tn_doop bad call", "", c);
        return -1;
    }
    int x = getbyte(rd);
    if (x < 0)
        return -1;
    if (x < TN_SE) {
        debug(F101, "tn_doop bad cmd", "", x);
        return 0;
    }
    if (x == TN_IAC)
        return 3;
    // Commands below SB carry no option byte, so reading another here would swallow data.
    if (x < TN_SB)
        return 0;
    int y = getbyte(rd);
    if (y < 0)
        return -1;
    if (x == TN_SB)
        return y == TOPT_TTYPE ? ttypesub(rd) : 0;
    trace2("TELNET RCVD %s %s", cmdname(x), optname(y));
    const tnrow *row = &otherrow;
    for (const tnrow &r : tnrows)
        if (r.opt == y)
            row = &r;
    tnanswer fn = x == TN_WILL ? row->will : x == TN_WONT ? row->wont : x == TN_DO ? row->do_ : row->dont;
    return fn(y, dpx);
}

// The name comes from tn_termtype if set, then the terminal table, then TERM, then UNKNOWN.
// Returns 1 sent, 0 inactive, -1 failed.
int tn_sttyp()
{
    if (!active())
        return 0;
    const char *name = tt_type >= 0 && tt_type < ntermtypes ? termtypes[tt_type].name : nullptr;
    int fromset = tn_termtype && *tn_termtype;
    if (fromset) {
        name = tn_termtype;
        debug(F110, "tn_sttyp", name, 0);
    } else {
        debug(F100, "tn_sttyp no term override", "", 0);
    }
    if (!name || !*name)
        name = std::getenv("TERM");
    // This limit also keeps shown and b within bounds.
    if (!name || !*name || std::strlen(name) > TTYPEMAX)
        name = "UNKNOWN";
    char shown[TTYPEMAX + 1];
    // Four bytes of header, two of trailer, and up to 40 characters that may each be doubled.
    char b[6 + 2 * TTYPEMAX];
    int n = 0, k = 0;
    b[n++] = (char)TN_IAC;
    b[n++] = (char)TN_SB;
    b[n++] = (char)TOPT_TTYPE;
    b[n++] = (char)TTYPE_IS;
    for (const char *p = name; *p; p++) {
        // A name from the setting is sent exactly as given; others go in upper case.
        char c = fromset ? *p : (char)std::toupper((unsigned char)*p);
        shown[k++] = c;
        b[n++] = c;
        if ((unsigned char)c == TN_IAC)
            b[n++] = c;
    }
    shown[k] = '\0';
    b[n++] = (char)TN_IAC;
    b[n++] = (char)TN_SE;
    if (ttwrite(b, n) < n)
        return -1;
    trace2("TELNET SENT SB %s 00 %s IAC SE", optname(TOPT_TTYPE), shown);
    return 1;
}

int tn_sendnaws()
{
    if (!active() || !tn_nawsok)
        return 0;
    // Each dimension travels as 16 bits, high byte first, so it is held to 0..65535.
    int w = tt_cols < 0 ? 0 : tt_cols > 0xFFFF ? 0xFFFF : tt_cols;
    int h = tt_rows < 0 ? 0 : tt_rows > 0xFFFF ? 0xFFFF : tt_rows;
    const int size[4] = {w >> 8, w & 0xFF, h >> 8, h & 0xFF};
    // Three bytes of header, four size bytes that may all be doubled, two of trailer: 3 + 8 + 2 =
    // 13.
    char b[13];
    int n = 0;
    b[n++] = (char)TN_IAC;
    b[n++] = (char)TN_SB;
    b[n++] = (char)TOPT_NAWS;
    for (int v : size) {
        b[n++] = (char)v;
        // A size byte of 255 would read as IAC, so it is doubled: 80 by 24 goes out as 0 80 0 24,
        // but width 255 as 0 255 255.
        if (v == TN_IAC)
            b[n++] = (char)v;
    }
    b[n++] = (char)TN_IAC;
    b[n++] = (char)TN_SE;
    if (ttwrite(b, n) < n)
        return -1;
    if (tracing()) {
        char text[60];
        std::snprintf(text, sizeof text, "TELNET SENT SB NAWS %d %d IAC SE", w, h);
        trace(text);
    }
    return 0;
}

// Returns 1 sent, 0 when TELNET is not active, -1 when the two bytes did not both go out.
int tn_sbreak()
{
    if (!active())
        return 0;
    const char b[2] = {(char)TN_IAC, (char)TN_BREAK};
    if (nettol(b, 2) < 2)
        return -1;
    debug(F100, "telnet BREAK ok", "", 0);
    return 1;
}
