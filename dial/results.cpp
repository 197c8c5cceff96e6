// The modem's answers to the dial command: reply words by kind, V.25bis
// indications, numeric result codes, single characters and carrier polling.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "cmd/exit.h"
#include "cmd/log.h"
#include "cmd/settings.h"
#include "dial/dial.h"
#include "dial/dialer.h"
#include "dial/replies.h"
#include "sys/line.h"

// Waits for the modem's verdict on a dial and leaves it in mdmstat, with the cause of many
// failures in dialstatus. readreplies picks a reader by augmdmtyp: text lines, numeric codes,
// single characters or carrier polling. The first three loop while mdmstat is MS_WAIT, so it must
// hold that value on entry, and they look up what they read in the tables below or test it
// directly. Input comes through ddinc, mostly into the shared buffer lbuf. ddinc may jump out to
// dialjmp when the dial is abandoned, so results belong in globals, not in locals of these
// functions.
enum { RW_WAIT, RW_CONNECT, RW_FAIL };

// Rows are tried in order by wordreply and the first one whose word occurs anywhere in the line
// decides. A word that contains another must therefore stand above it. The match is
// case-sensitive, which is why some tables list two spellings.
struct replyword {
    const char *word;        // the reply contains it
    int act;                 // RW_
    // With -1 the dialstatus set earlier stays as it is; wordreply tests for >= 0.
    int status;              // dialstatus it sets, -1 none
    // Compared with dialmdmtyp, whereas the choice of the table itself goes by augmdmtyp. A row
    // for another kind is passed over, so a later, more general row can still match the same line.
    int onlykind;            // the one kind the row is for, 0 any
    const char *say;         // shown unless quiet
    const char *send;        // sent to the modem
};

// ttslow pauses after each character, the last included: the four characters of "U 1\r" take about
// 800 ms.
#define REPLYSENDMS 200      // between the characters of a row's send text

static const replyword att_dtdm[] = {
    {"ANSWERED", RW_CONNECT, -1, 0, nullptr, nullptr},
    {"BUSY", RW_FAIL, DIA_BUSY, 0, nullptr, nullptr},
    {"CHECK OPTIONS", RW_FAIL, DIA_MODEMERR, 0, nullptr, nullptr},
    {"DISCONNECTED", RW_FAIL, DIA_DISCONNECT, 0, nullptr, nullptr},
    {"DENIED", RW_FAIL, DIA_DENIED, 0, nullptr, nullptr},
};
static const replyword att_isn[] = {
    {"ANSWERED", RW_CONNECT, DIA_OK, 0, nullptr, nullptr},
    {"BUSY", RW_FAIL, DIA_BUSY, 0, nullptr, nullptr},
    {"DISCONNECT", RW_FAIL, DIA_DISCONNECT, 0, nullptr, nullptr},
    {"NO ANSWER", RW_FAIL, DIA_NOANSWER, 0, nullptr, nullptr},
    {"WRONG ADDRESS", RW_FAIL, DIA_DENIED, 0, nullptr, nullptr},
};
// "Not Connected" has to precede "Connected", which it contains; in the other order a failed call
// would be reported as a connection.
static const replyword att_modem[] = {
    {"Busy", RW_FAIL, DIA_BUSY, 0, nullptr, nullptr},
    {"Not connected", RW_FAIL, DIA_NOCARRIER, 0, nullptr, nullptr},
    {"Not Connected", RW_FAIL, DIA_NOCARRIER, 0, nullptr, nullptr},
    {"No dial tone", RW_FAIL, DIA_NODIALTONE, 0, nullptr, nullptr},
    {"No Dial Tone", RW_FAIL, DIA_NODIALTONE, 0, nullptr, nullptr},
    {"No answer", RW_FAIL, DIA_NOANSWER, 0, nullptr, nullptr},
    {"No Answer", RW_FAIL, DIA_NOANSWER, 0, nullptr, nullptr},
    {"Answered", RW_CONNECT, DIA_OK, 0, nullptr, nullptr},
    {"Connected", RW_CONNECT, DIA_OK, 0, nullptr, nullptr},
};
// The word is a single capital A, so any line with that letter in it counts as the connection,
// after which the text in the last column is sent.
static const replyword cermetek[] = {
    {"A", RW_CONNECT, -1, 0, nullptr, "U 1\r"},
};
static const replyword df_series[] = {
    {"Attached", RW_CONNECT, DIA_OK, 0, nullptr, nullptr},
    {"Busy", RW_FAIL, DIA_BUSY, 0, nullptr, nullptr},
    {"Disconnected", RW_FAIL, DIA_DISCONNECT, 0, nullptr, nullptr},
    {"Error", RW_FAIL, DIA_MODEMERR, 0, nullptr, nullptr},
    {"No answer", RW_FAIL, DIA_NOANSWER, 0, nullptr, nullptr},
    {"No dial tone", RW_FAIL, DIA_NODIALTONE, 0, nullptr, nullptr},
    {"Speed:)", RW_FAIL, DIA_MODEMERR, 0, nullptr, nullptr},
};
static const replyword gdc[] = {
    {"ON LINE", RW_CONNECT, -1, 0, nullptr, nullptr},
    {"NO CONNECT", RW_FAIL, -1, 0, nullptr, nullptr},
};
// The waiting words come before the ones they contain.
static const replyword hayes[] = {
    {"CONNECT FAST/PALV", RW_CONNECT, -1, MDM_TELEBIT, "FAST/PALV ", nullptr},
    {"RRING", RW_WAIT, -1, 0, nullptr, nullptr},
    {"RINGING", RW_WAIT, -1, 0, nullptr, nullptr},
    {"DIALING", RW_WAIT, -1, 0, nullptr, nullptr},
    {"CONNECT", RW_CONNECT, -1, 0, nullptr, nullptr},
    {"NO CARRIER", RW_FAIL, DIA_NOCARRIER, 0, nullptr, nullptr},
    {"NO DIALTONE", RW_FAIL, DIA_NODIALTONE, 0, nullptr, nullptr},
    {"NO DIAL TONE", RW_FAIL, DIA_NODIALTONE, 0, nullptr, nullptr},
    {"BUSY", RW_FAIL, DIA_BUSY, 0, nullptr, nullptr},
    {"NO ANSWER", RW_FAIL, DIA_NOANSWER, 0, nullptr, nullptr},
    {"VOICE", RW_FAIL, DIA_VOICE, 0, nullptr, nullptr},
    {"RING", RW_FAIL, DIA_RING, 0, nullptr, nullptr},
    {"ERROR", RW_FAIL, DIA_MODEMERR, 0, nullptr, nullptr},
};
static const replyword penril[] = {
    {"OK", RW_CONNECT, -1, 0, nullptr, nullptr},
    {"BUSY", RW_FAIL, DIA_BUSY, 0, nullptr, nullptr},
    {"NO RING", RW_FAIL, DIA_NOCARRIER, 0, nullptr, nullptr},
};
static const replyword racal[] = {
    {"ON LINE", RW_CONNECT, -1, 0, nullptr, nullptr},
    {"FAILED CALL", RW_FAIL, -1, 0, nullptr, nullptr},
};
static const replyword ventel[] = {
    {"ONLINE!", RW_CONNECT, -1, 0, nullptr, nullptr},
    {"Online!", RW_CONNECT, -1, 0, nullptr, nullptr},
    {"BUSY", RW_FAIL, DIA_BUSY, 0, nullptr, nullptr},
    {"Busy", RW_FAIL, DIA_BUSY, 0, nullptr, nullptr},
    {"DEAD PHONE", RW_FAIL, DIA_DISCONNECT, 0, nullptr, nullptr},
};
static const replyword concord[] = {
    {"INITIATING", RW_CONNECT, -1, 0, nullptr, nullptr},
    {"BUSY", RW_FAIL, DIA_BUSY, 0, nullptr, nullptr},
    {"CALL FAILED", RW_FAIL, DIA_NOCARRIER, 0, nullptr, nullptr},
};
static const replyword rolm[] = {
    {"CALLING", RW_WAIT, -1, 0, nullptr, nullptr},
    {"COMPLETE", RW_CONNECT, -1, 0, nullptr, nullptr},
    {"FAILED", RW_FAIL, DIA_NOCARRIER, 0, nullptr, nullptr},
    {"ABANDONDED", RW_FAIL, DIA_NOCARRIER, 0, nullptr, nullptr},
    {"NOT AVAILABLE", RW_FAIL, DIA_DENIED, 0, nullptr, nullptr},
    {"LACKS PERMISSION", RW_FAIL, DIA_DENIED, 0, nullptr, nullptr},
    {"NOT A DATALINE", RW_FAIL, DIA_DENIED, 0, nullptr, nullptr},
    {"INVALID DATA LINE NUMBER", RW_FAIL, DIA_DENIED, 0, nullptr, nullptr},
    {"INVALID GROUP NAME", RW_FAIL, DIA_DENIED, 0, nullptr, nullptr},
    {"BUSY", RW_FAIL, DIA_BUSY, 0, nullptr, nullptr},
    {"DOES NOT ANSWER", RW_FAIL, DIA_NOANSWER, 0, nullptr, nullptr},
};
// "NO CONNECT" must stay above "CONNECT": the search finds the shorter word inside the longer one,
// and the failure would turn into a success.
static const replyword microcom[] = {
    {"NO CONNECT", RW_FAIL, DIA_NOCARRIER, 0, nullptr, nullptr},
    {"BUSY", RW_FAIL, DIA_BUSY, 0, nullptr, nullptr},
    {"NO DIALTONE", RW_FAIL, DIA_NODIALTONE, 0, nullptr, nullptr},
    {"COMMAND ERROR", RW_FAIL, DIA_MODEMERR, 0, nullptr, nullptr},
    {"IN USE", RW_FAIL, DIA_DENIED, 0, nullptr, nullptr},
    {"CONNECT", RW_CONNECT, -1, 0, nullptr, nullptr},
};

// Fills two members of a replyset at once, rows and nrows. The argument must be an array whose
// size is known here; with a pointer the division would give a wrong count.
#define ROWS(t) t, (int)(sizeof t / sizeof t[0])

// Ties a modem type to its word table. Several types may share one table, as the four that use
// hayes do.
struct replyset {
    // Tested for equality with the whole of augmdmtyp, flag bits included, not with its kind
    // alone.
    int type;                // the dialer's modem type (augmdmtyp) the words are for
    const replyword *rows;
    int nrows;
    int speedcheck;          // a CONNECT line may carry the speed
};

static const replyset replysets[] = {
    {MDM_ATTDTDM, ROWS(att_dtdm), 0},
    {MDM_ATTISN, ROWS(att_isn), 0},
    {MDM_ATTMODEM, ROWS(att_modem), 0},
    {MDM_CERMETEK, ROWS(cermetek), 0},
    {MDM_DF100, ROWS(df_series), 0},
    {MDM_DF200, ROWS(df_series), 0},
    {MDM_GDC, ROWS(gdc), 0},
    {MDM_HAYES, ROWS(hayes), 1},
    {MDM_PENRIL, ROWS(penril), 0},
    {MDM_RACAL, ROWS(racal), 0},
    {MDM_USR212, ROWS(hayes), 1},
    {MDM_VENTEL, ROWS(ventel), 0},
    {MDM_CONCORD, ROWS(concord), 0},
    {MDM_ROLM, ROWS(rolm), 0},
    {MDM_MICROCOM, ROWS(microcom), 0},
    {MDM_COURIER, ROWS(hayes), 1},
    {MDM_TELEBIT, ROWS(hayes), 1},
};

// V.25bis call-failure indications, tested in this order.
struct cfireason {
    // Looked for anywhere in a line already known to contain "CFI", so a new code must not occur
    // inside that word or inside the text of another indication.
    const char *code;
    const char *message;
    int status;
};
static const cfireason cfireasons[] = {
    {"AB", "AB: Timed out", DIA_TIMEOUT},
    {"CB", "CB: Local DCE Busy", DIA_DCEBUSY},
    {"ET", "ET: Busy", DIA_BUSY},
    {"NS", "NS: Number not stored", DIA_MODEMERR},
    {"NT", "NT: No answer", DIA_NOANSWER},
    {"RT", "RT: Ring tone", DIA_RING},
    {"PV", "PV: Parameter value error", DIA_MODEMERR},
    {"PS", "PS: Parameter syntax error", DIA_MODEMERR},
    {"MS", "MS: Message syntax error", DIA_MODEMERR},
    {"CU", "CU: Command unknown", DIA_MODEMERR},
    {"FC", "FC: Forbidden call", DIA_DENIED},
};

// Numeric result codes.
enum { RC_CONNECT, RC_SPEED, RC_FAIL, RC_WAIT };

// One row per code, since numericreply stops at the first match. The members after act matter or
// not depending on act: bps for RC_SPEED, status for RC_FAIL, while message is shown for every
// act.
struct rescode {
    int code;
    int act;                 // RC_
    long bps;                // RC_SPEED: the connection's speed
    int status;              // RC_FAIL: dialstatus
    const char *message;     // shown (with DIAL DISPLAY only when display is set)
    // When 0, the message appears even with DIAL DISPLAY off, as for codes 47 and 54.
    int display;
    // For any other modem the code is dropped and the wait goes on.
    int telebit;             // acts only for a Telebit
};

static const rescode rescodes[] = {
    {1, RC_CONNECT, 0, 0, nullptr, 0, 0},
    {2, RC_FAIL, 0, DIA_RING, "\r\n Local phone is ringing!\r\n", 1, 0},
    {3, RC_FAIL, 0, DIA_NOCARRIER, "\r\n No Carrier.\r\n", 1, 0},
    {4, RC_FAIL, 0, DIA_MODEMERR, "\r\n Modem Command Error.\r\n", 1, 0},
    {5, RC_SPEED, 1200, 0, nullptr, 0, 0},
    {6, RC_FAIL, 0, DIA_NODIALTONE, "\r\n No Dialtone.\r\n", 1, 0},
    {7, RC_FAIL, 0, DIA_BUSY, "\r\n Busy.\r\n", 1, 0},
    {8, RC_FAIL, 0, DIA_NOANSWER, "\r\n No Answer.\r\n", 1, 0},
    {9, RC_SPEED, 2400, 0, nullptr, 0, 0},
    {10, RC_SPEED, 2400, 0, nullptr, 0, 0},
    {11, RC_SPEED, 4800, 0, nullptr, 0, 0},
    {12, RC_SPEED, 9600, 0, nullptr, 0, 0},
    {13, RC_SPEED, 14400, 0, nullptr, 0, 0},
    {14, RC_SPEED, 19200, 0, nullptr, 0, 0},
    {15, RC_SPEED, 38400, 0, nullptr, 0, 0},
    {16, RC_SPEED, 57600, 0, nullptr, 0, 0},
    {20, RC_SPEED, 300, 0, nullptr, 0, 0},
    {22, RC_SPEED, 1200, 0, nullptr, 0, 0},
    {23, RC_SPEED, 2400, 0, nullptr, 0, 0},
    {46, RC_SPEED, 8880, 0, nullptr, 0, 0},   // the split speed 75/1200
    {47, RC_CONNECT, 0, 0, "CONNECT 1200/75 - Not support by Palvex\r\n", 0, 0},
    {48, RC_SPEED, 7200, 0, nullptr, 0, 0},
    {49, RC_SPEED, 12000, 0, nullptr, 0, 0},
    {50, RC_CONNECT, 0, 0, nullptr, 0, 1},
    {52, RC_WAIT, 0, 0, " Ringing...\r\n", 1, 1},
    {53, RC_WAIT, 0, 0, " Dialing...\r\n", 1, 1},
    {54, RC_FAIL, 0, DIA_NODIALTONE, "\r\n No Prompttone.\r\n", 0, 1},
    {61, RC_CONNECT, 0, 0, nullptr, 0, 1},
    {62, RC_CONNECT, 0, 0, nullptr, 0, 1},
    {63, RC_CONNECT, 0, 0, nullptr, 0, 1},
    {70, RC_CONNECT, 0, 0, nullptr, 0, 1},
    {71, RC_CONNECT, 0, 0, nullptr, 0, 1},
    {72, RC_CONNECT, 0, 0, nullptr, 0, 1},
    {73, RC_CONNECT, 0, 0, nullptr, 0, 1},
};
// One above the highest code in the table; a row with a higher code needs this raised too, or
// readnumeric discards the code before the lookup.
#define RESCODELIMIT 74      // codes from here on are ignored

// Gates the progress messages. The failure to change speed is reported without asking it.
static int chatty()
{
    return !quiet && !backgrd;
}

// One reply line into lbuf, its end included; its length, -1 when a read failed.
static int replyline()
{
    // These two kinds end a line with a pair, so a lone CR or LF is kept as part of the text.
    int v25 = augmdmtyp == MDM_V25BIS || augmdmtyp == MDM_DT22;
    int i = 0;
    for (;;) {
        // No time limit is passed: a silent modem is left to the dial's alarm, whose handler jumps
        // out of the read.
        int c = ddinc(0);
        if (c < 0) {
            lbuf[i] = '\0';
            return -1;
        }
        // Drops the eighth bit, which may be parity, so that the characters compare equal to the
        // table words.
        c &= 0x7F;
        // A NUL stored in lbuf would end the string early and hide the rest of the line from
        // didweget.
        if (c == 0)
            continue;
        lbuf[i++] = (char)c;
        dialecho(c);
        // Leaves room for the terminator. An overlong line is handed over as it stands, and its
        // remainder is read as the next line.
        if (i >= DIALBUFL - 1)
            break;
        if (c != '\r' && c != '\n')
            continue;
        if (!v25)
            break;
        // V.25bis lines end with a CR LF pair, either way round; kind 4 from its fourth character.
        int prev = i >= 2 ? lbuf[i - 2] : 0;
        // Example: for "\r\nCNX\r\n" on MDM_V25BIS the leading pair is complete at i = 2 and does
        // not end the line; the closing pair at i = 7 does. For MDM_DT22 the leading pair already
        // returns a line of its own.
        if ((augmdmtyp == MDM_DT22 || i >= 4) && ((c == '\r' && prev == '\n') || (c == '\n' && prev == '\r')))
            break;
    }
    lbuf[i] = '\0';
    debug(F110, "qxdial modem response", lbuf, 0);
    return i;
}

// Overwrites lbuf, which is also the line that readlines passes to v25reply. Call it after the
// last test of that line.
static void setmessage(const char *text)
{
    std::snprintf(lbuf, DIALBUFL, "%s", text);
}

// CONNECT and the speed after it: the line follows the modem.
static void connectspeed(const char *line)
{
    // Over a network connection there is no serial speed to follow.
    if (!dial_spdmatch || netconn)
        return;
    // Looks at the first capital C alone: "NO CARRIER" stops at "CARRIER" and is left for the word
    // table.
    const char *c = std::strchr(line, 'C');
    if (!c || std::strncmp(c, "CONNECT ", 8) != 0)
        return;
    // Example: "CONNECT 2400\r" has its digits at c[8]; atol stops at the CR and gives 2400, and
    // ttsetcps is called with 240, characters per second being a tenth of the bit rate. Text after
    // the number, as in "14400/ARQ", is ignored in the same way.
    long bps;
    if (std::strlen(c) < 9)
        bps = 300;
    else if (std::isdigit((unsigned char)c[8]))
        bps = std::atol(c + 8);
    else
        return;
    // Below 10 the division by ten would ask for a speed of zero.
    if (bps == speed || bps < 10)
        return;
    // speed changes only after the line has accepted the new rate, so that the variable and the
    // line agree. On failure mdmstat is left alone and the CONNECT row still completes the call.
    if (ttsetcps(bps / 10) >= 0) {
        speed = bps;
        mdmstat = MS_CONNECTED;
        if (chatty())
            dialmsg(" Speed changed to %ld\r\n", bps);
    } else {
        dialmsg(" Can't change speed to %ld\r\n", bps);
    }
}

// Sorts one V.25bis line by its indication. For MDM_V25BIS, a line with no known word, or "VAL",
// which just accepts the command, leaves mdmstat at MS_WAIT, and readlines fetches the next. For
// MDM_DT22 an unknown line counts as a connection.
static void v25reply(const char *line)
{
    if (didweget(line, "VAL")) {
        if (augmdmtyp != MDM_DT22)
            return;
        // This kind sends one more line after "VAL"; its arrival is the connection, whatever it
        // says. The read replaces the text that line points to, so line must not be tested
        // afterwards.
        if (replyline() < 0) {
            mdmstat = MS_FAILED;
            return;
        }
        mdmstat = MS_CONNECTED;
        if (dial_display && carrierwatch != 0) {
            dialsleep(1000);
            int sigs = ttmodemsigs();
            // Bit 4 is the carrier signal, and a negative result means the signals could not be
            // read, which gives no warning. The connection stands either way.
            if (sigs >= 0 && !(sigs & 4))
                dialmsg("Warning: No Carrier\n");
        }
        return;
    }
    if (didweget(line, "CNX")) {
        mdmstat = MS_CONNECTED;
    } else if (didweget(line, "INV")) {
        mdmstat = MS_FAILED;
        dialstatus = DIA_MODEMERR;
        setmessage("INV");
    } else if (didweget(line, "CFI")) {
        mdmstat = MS_FAILED;
        for (const cfireason &r : cfireasons) {
            if (didweget(line, r.code)) {
                setmessage(r.message);
                dialstatus = r.status;
                // Needed for more than speed: setmessage has just replaced the text being
                // searched, so another pass would test the message instead of the reply.
                break;
            }
        }
    } else if (didweget(line, "INC")) {
        mdmstat = MS_FAILED;
        dialstatus = DIA_RING;
        setmessage("INC: Incoming call");
    } else if (didweget(line, "DLC")) {
        mdmstat = MS_FAILED;
        dialstatus = DIA_NOANSWER;
        setmessage("DLC: Delayed call");
    } else if (augmdmtyp == MDM_DT22) {
        mdmstat = MS_CONNECTED;
    }
}

// Leaves mdmstat at MS_WAIT when no row matches, as for the empty line left by the LF after a CR,
// or when the row is a waiting word; readlines then reads on.
static void wordreply(const char *line)
{
    for (const replyset &set : replysets) {
        if (set.type != augmdmtyp)
            continue;
        // Must come before the rows are searched, because the matching row returns from the
        // function.
        if (set.speedcheck)
            connectspeed(line);
        for (int i = 0; i < set.nrows; i++) {
            const replyword &w = set.rows[i];
            if (w.onlykind && w.onlykind != dialmdmtyp)
                continue;
            if (!didweget(line, w.word))
                continue;
            if (w.act == RW_WAIT)
                return;
            mdmstat = w.act == RW_CONNECT ? MS_CONNECTED : MS_FAILED;
            if (w.status >= 0)
                dialstatus = w.status;
            if (w.say && chatty())
                dialmsg("%s", w.say);
            if (w.send)
                ttslow(w.send, REPLYSENDMS);
            return;
        }
        return;
    }
}

static void readlines()
{
    while (mdmstat == MS_WAIT) {
        if (replyline() < 0) {
            mdmstat = MS_FAILED;
            return;
        }
        if (augmdmtyp == MDM_V25BIS || augmdmtyp == MDM_DT22)
            v25reply(lbuf);
        else
            wordreply(lbuf);
    }
}

// Example: "12RC" arrives as digits "12" and suffix "RC". The row gives 9600, dialspdchg sets the
// line to it if speed matching is on, mdmstat becomes MS_CONNECTED, and the display shows
// "RELIABLE COMPRESSED". A code without a row, such as 0, changes nothing.
static void numericreply(const char *digits, const char *suffix)
{
    int code = std::atoi(digits);
    for (const rescode &r : rescodes) {
        if (r.code != code)
            continue;
        if (r.telebit && dialmdmtyp != MDM_TELEBIT)
            return;
        if (r.message && (!r.display || dial_display))
            dialmsg("%s", r.message);
        switch (r.act) {
        case RC_WAIT: return;
        case RC_FAIL:
            mdmstat = MS_FAILED;
            dialstatus = r.status;
            return;
        case RC_SPEED: dialspdchg(r.bps); break;
        }
        mdmstat = MS_CONNECTED;
        if (*suffix && dial_display) {
            dialmsg("\r\n");
            if (suffix[0] == 'R')
                dialmsg("RELIABLE");
            else if (suffix[0] == 'L')
                dialmsg("LAPM");
            // Reading the second character is within bounds, since a suffix that is not empty has
            // at least its terminator there.
            if (suffix[1] == 'C')
                dialmsg(" COMPRESSED");
            dialmsg("\r\n");
        }
        return;
    }
}

#define RESCODELEN 8         // characters of one result code and its suffix

static void readnumeric()
{
    // The flag was set by getok when it saw a command echoed. The echo is skipped up to its CR
    // because digits in it would pass for a result: "ATD12\r" would be read as code 12, a
    // connection at 9600.
    if (mdmecho) {
        // The modem's echo of the dial command.
        int c;
        do
            c = ddinc(0);
        while (c >= 0 && (c & 0x7F) != '\r');
        debug(F100, "SPONGE", "", 0);
        if (c < 0) {
            mdmstat = MS_FAILED;
            return;
        }
    }
    while (mdmstat == MS_WAIT) {
        int c = ddinc(0);
        if (c < 0) {
            mdmstat = MS_FAILED;
            return;
        }
        c &= 0x7F;
        dialecho(c);
        debug(F000, "RESPONSE-A", "", c);
        // Skips CR, LF and other text between codes; a code starts at the first digit.
        if (!std::isdigit(c))
            continue;
        int n = 0;
        lbuf[n++] = (char)c;
        // Collects up to the CR, or eight characters if none comes. A CR that follows a full
        // buffer is then skipped as a non-digit by the outer loop.
        while (n < RESCODELEN) {
            c = ddinc(0);
            if (c < 0) {
                mdmstat = MS_FAILED;
                return;
            }
            c &= 0x7F;
            dialecho(c);
            debug(F000, "RESPONSE-C", "", c);
            if (c == '\r')
                break;
            lbuf[n++] = (char)c;
        }
        lbuf[n] = '\0';
        debug(F110, "dial hayesnv lbuf", lbuf, 0);
        // Holds all eight characters as digits plus the terminator; the copying loop stops at the
        // terminator of lbuf at the latest.
        char digits[RESCODELEN + 1];
        int d = 0;
        while (std::isdigit((unsigned char)lbuf[d])) {
            digits[d] = lbuf[d];
            d++;
        }
        digits[d] = '\0';
        const char *suffix = lbuf + d;
        debug(F110, "dial hayesnv got", digits, 0);
        debug(F101, "dial hayesnv numeric", "", std::atoi(digits));
        debug(F110, "dial hayesnv suffix ", suffix, 0);
        // More than three digits cannot be a result code, and neither can a value beyond the
        // table; the wait continues.
        if (d > 3 || std::atoi(digits) >= RESCODELIMIT)
            continue;
        numericreply(digits, suffix);
    }
}

// This modem answers with one letter, A for a connection and B for a failure. Other characters are
// shown and skipped, and dialstatus is not touched.
static void readchars()
{
    while (mdmstat == MS_WAIT) {
        int c = ddinc(0);
        if (c < 0) {
            mdmstat = MS_FAILED;
            return;
        }
        c &= 0x7F;
        dialecho(c);
        debug(F000, "dial df03 got", "", c);
        if (c == 'A')
            mdmstat = MS_CONNECTED;
        else if (c == 'B')
            mdmstat = MS_FAILED;
    }
}

// For a modem whose answers are unknown: carrier decides, and whatever text arrives is just shown.
static void pollcarrier()
{
    // Failure is assumed first, so running out of turns or being unable to read the signals needs
    // no further assignment.
    mdmstat = MS_FAILED;
    // Makes waitct + 1 checks with a pause of a second after each, so even a waitct of 0 looks
    // once.
    for (int i = 0; i <= waitct; i++) {
        int n = ttchk();
        if (n > DIALBUFL - 1)
            n = DIALBUFL - 1;
        if (n > 0) {
            int got = 0;
            while (got < n) {
                // The limit of one second matters because ddinc swallows TELNET commands: fewer
                // characters than ttchk counted may come back, and an unlimited read would hold up
                // the carrier check.
                int c = ddinc(1);
                if (c < 0)
                    break;
                lbuf[got++] = (char)c;
            }
            lbuf[got] = '\0';
            if (dial_display)
                dialmsg("%s", lbuf);
        }
        int sigs = ttmodemsigs();
        if (sigs < 0)
            return;
        if (sigs & 4) {
            mdmstat = MS_CONNECTED;
            return;
        }
        // Also the point where an interrupt or time-out that came outside a line read takes
        // effect.
        dialsleep(1000);
    }
}

void readreplies()
{
    // The comparison is with the full value, so each Telebit mode flag combined with MDM_NUMERIC
    // needs its own case. getok sets that bit when the modem answers a command with a digit
    // instead of a word.
    switch (augmdmtyp) {
    case MDM_HAYES | MDM_NUMERIC:
    case MDM_TELEBIT | MDM_NUMERIC:
    case MDM_TELEBIT | MDM_NUMERIC | MDM_PEP:
    case MDM_TELEBIT | MDM_NUMERIC | MDM_V32:
    case MDM_TELEBIT | MDM_NUMERIC | MDM_V42:
    case MDM_TELEBIT | MDM_NUMERIC | MDM_SLOW:
        readnumeric();
        break;
    case MDM_DF03: readchars(); break;
    case MDM_UNKNOWN: pollcarrier(); break;
    default: readlines(); break;
    }
}
