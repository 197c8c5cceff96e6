// The protocol's SET items: block check, buffers, window, retries, repeat
// counts, control prefixing, transfer character set, SEND and RECEIVE,
// attributes, files. Under REMOTE SET the items a server can change build
// the generic command instead of (or besides) the local setting.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "charset/charset.h"
#include "charset/csdesc.h"
#include "cmd/cmdstack.h"
#include "cmd/exit.h"
#include "cmd/log.h"
#include "cmd/remote.h"
#include "cmd/set.h"
#include "cmd/settings.h"
#include "net/telnet.h"
#include "sys/line.h"
#include "xfer/buffers.h"
#include "xfer/params.h"

// The values double as the stored setting, so SET paths, SET ATTRIBUTES and the like copy the
// keyword's value straight into a flag.
static const kwentry onoff[] = {{"off", 0, 0}, {"on", 1, 0}};

// The result points at one static buffer that the next call overwrites, so use it before
// converting another number. Sixteen bytes hold the longest int, "-2147483648", which takes 11
// characters and the terminator.
static char *decimal(int n)
{
    static char buf[16];
    std::snprintf(buf, sizeof buf, "%d", n);
    return buf;
}

// The receive packet length asked for must fit the window's slots of the pool.
static void fitreceive(int quietly)
{
    // adjpkl works from the length asked for, the slot count and the receive pool size, so this
    // has to be called again whenever the slots or the pool change. A length that already fits
    // comes back equal and nothing is printed.
    int fit = adjpkl(urpsiz, wslotr, bigrbsiz);
    if (fit != urpsiz) {
        urpsiz = fit;
        if (!quietly && showmsgs)
            std::printf(" Adjusting receive packet-length to %d for %d window slots\n", urpsiz, wslotr);
    }
    // rpsiz may be smaller than urpsiz, since setpktlen caps it at 94, but it must not exceed it.
    // It is therefore only ever lowered here.
    if (rpsiz > urpsiz)
        rpsiz = urpsiz;
}

// The convention of the SET functions here: a negative parser code is handed straight back, 1
// means the local setting was made, and a remote form returns whatever setgen returns.
int setblock(int remote)
{
    static const kwentry blktab[] = {{"1", 1, 0}, {"2", 2, 0}, {"3", 3, 0}, {"blank-free-2", 4, 0}};
    int v;
    int x = setkwd(blktab, NKW(blktab), "", "1", &v);
    if (x < 0)
        return x;
    // The local block check changes in the remote case too, so this end and the request to the
    // server name the same type.
    bctr = v;
    // The blank-free type is kept as 4 locally but goes out as "B"; the other three are sent as
    // their own digit.
    if (remote)
        return setgen('S', "400", v == 4 ? "B" : decimal(v), "");
    return 1;
}

// One buffer size: messages for a negative or too small one.
static int bufsize(const char *help, const char *def, int *n)
{
    int x = cmnum(help, def, 10, n, evalfn);
    if (x < 0)
        return x;
    // A negative value has two causes, told apart by the text typed: a leading minus sign in
    // atmbuf means a negative number was entered, otherwise the digits overflowed the int.
    if (*n < 0) {
        if (atmbuf[0] == '-')
            std::printf("?Negative numbers can't be used here\n");
        else
            std::printf("?Integer overflow, use a smaller number please\n");
        return CM_REPORTED;
    }
    if (*n < 80) {
        std::printf("?Too small\n");
        return CM_REPORTED;
    }
    return 0;
}

// Both sizes are read and the command confirmed before the pools are touched. Packet lengths come
// last, because they must be fitted to the new pool sizes.
int setbuffers()
{
    int sb, rb;
    int x = bufsize("Send buffer size", "", &sb);
    // The send size has no default, so an empty field is an error here. The receive size below
    // does have one.
    if (x == CM_EMPTY) {
        std::printf("?Buffer size required\n");
        return CM_EMPTY;
    }
    if (x < 0)
        return x;
    // The send size serves as the receive default, so giving only 5000 asks for 5000 bytes each
    // way. The text has to stay alive until the second field is parsed.
    char dflt[16];
    std::snprintf(dflt, sizeof dflt, "%d", sb);
    if ((x = bufsize("Receive buffer size", dflt, &rb)) < 0)
        return x;
    if ((x = cmcfm()) < 0)
        return x;
    // On failure the function leaves before any packet length is refitted, so the lengths still
    // match the pools named in the message.
    if (inibufs(sb, rb) < 0) {
        std::printf("?Can't allocate packet buffers of %d and %d bytes, they stay %d and %d\n",
                    sb, rb, bigsbsiz, bigrbsiz);
        return 0;
    }
    // Quiet, because the user asked for buffers and not for a packet length.
    fitreceive(1);
    int fit = adjpkl(spsiz, wslotr, bigsbsiz);
    // The three send lengths move together, as they do in setpktlen. They are left alone when the
    // present length still fits the new pool.
    if (fit != spsiz)
        spsiz = spmax = spsizuser = fit;
    return 1;
}

int setwindow(int remote)
{
    int n, v;
    int x = cmnum("Number of sliding-window slots, 1 to 32", "1", 10, &n, evalfn);
    if ((x = setnum(&v, n, x, 32)) < 0)
        return x;
    // Zero is taken as one slot, so later code can rely on at least one.
    if (v < 1)
        v = 1;
    wslotr = v;
    if (remote)
        return setgen('S', "406", decimal(v), "");
    // A single slot is plain stop-and-wait, so the sliding-window capability is on only from two
    // slots up.
    swcapr = v > 1;
    // More slots leave less of the receive pool for each packet, so a length that fitted before
    // may have to shrink.
    fitreceive(0);
    return 1;
}

int setretry(int remote)
{
    int n, v;
    int x = cmnum("Maximum retries per packet", "10", 10, &n, evalfn);
    // A negative number becomes 0, which then fails the comparison with the window size below. A
    // parser failure in x passes through untouched.
    if (x >= 0 && n < 0)
        n = 0;
    // a server takes at most 94
    if ((x = setnum(&v, n, x, remote ? 94 : 999)) < 0)
        return x;
    // The limit must exceed the slot count: with 8 slots, 8 is refused and 9 is accepted. The old
    // limit survives a refusal.
    if (v <= wslotr) {
        std::printf("?Retry limit must be greater than window size\n");
        return 0;
    }
    retrylimit = v;
    if (remote)
        return setgen('S', "403", decimal(v), "");
    return 1;
}

// A prefix character: confirmed, and printable without being a letter or digit.
static int setprefix(const char *help, int *out)
{
    int n;
    int x = cmnum(help, "", 10, &n, evalfn);
    if (x < 0)
        return x;
    if ((x = cmcfm()) < 0)
        return x;
    // Accepted are 33 to 62 and 96 to 126. So 35 ('#') and 126 ('~') pass, while 63 to 95, and
    // with them the capital letters, are refused. On refusal the caller's variable keeps its old
    // value.
    if (!((n >= 33 && n <= 62) || (n >= 96 && n <= 126))) {
        std::printf("?Illegal value for prefix character\n");
        return CM_REPORTED;
    }
    *out = n;
    return 1;
}

int setrepeat()
{
    static const kwentry rpttab[] = {{"counts", 0, 0}, {"prefix", 2, 0}};
    int y = cmkey(rpttab, NKW(rpttab), "", "", evalfn);
    if (y < 0)
        return y;
    if (y == 0)
        return setonoff(&rptenable);
    return setprefix("ASCII value", &myrptq);
}

// Bytes that may travel bare: 0..31, 127..159 and 255 are the ones in question.
static int ctlrange(int n, int low)
{
    // low is 0 or 1 and decides whether NUL counts. The upper range is wider than the lower by
    // DEL, 127, and 255 stands alone.
    return (n >= low && n <= 31) || (n >= 127 && n <= 159) || n == 255;
}

// Writes straight into the live table, in two steps: set every eligible byte to v, then put back
// the prefixes the current connection cannot do without. Entry 0 is not touched.
static void ctlall(int v)
{
    for (int i = 1; i < 256; i++)
        if (ctlrange(i, 1))
            ctlpfx[i] = (short)v;
    // Prefixing everything needs no exceptions; the rest matters only when prefixes are being
    // removed.
    if (v)
        return;
    // Software flow control would swallow these bytes if they went bare. 145 and 147 are 17 and 19
    // with the eighth bit set (17 + 128, 19 + 128).
    if (flow == 1) {
        ctlpfx[17] = ctlpfx[19] = ctlpfx[145] = ctlpfx[147] = 1;
        if (showmsgs)
            std::printf(" XON/XOFF characters 17, 19, 145, 147 not affected.\n"
                        " SET FLOW NONE or RTS/CTS to transmit these characters unprefixed.\n");
    }
    if (netconn && ttnproto == PROTO_TELNET) {
        // TELNET takes IAC and a bare CR itself; under even or mark parity DEL arrives as IAC
        ctlpfx[255] = ctlpfx[13] = 1;
        if (parity == 'e' || parity == 'm')
            ctlpfx[127] = 1;
        if (showmsgs)
            std::printf(" TELNET IAC = 255, CR = 13, not affected.\n");
    }
}

// Numbers are collected in a copy of the table, and only an empty field, the end of the list,
// commits it. One bad value discards the whole list, leaving ctlpfx as it was. Each way out must
// free the copy.
int setcontrol()
{
    static const kwentry pfxtab[] = {{"prefixed", 1, 0}, {"unprefixed", 0, 0}};
    static const char helpno[] =
        "\n Numeric ASCII value of control character that needs NO prefix,\n"
        " or the word \"all\", or carriage return to complete the list";
    static const char helpmust[] =
        "\n Numeric ASCII value of control character that MUST BE prefixed,\n"
        " or the word \"all\", or carriage return to complete the list";
    int z = cmkey(pfxtab, NKW(pfxtab), "", "", evalfn);
    if (z < 0)
        return z;
    short *copy = (short *)std::malloc(sizeof ctlpfx);
    if (!copy) {
        std::printf("?Internal error - malloc failure\n");
        return CM_REPORTED;
    }
    std::memcpy(copy, ctlpfx, sizeof ctlpfx);
    int low = z ? 0 : 1;    // NUL is never sent bare
    for (;;) {
        int n;
        int x = cmnum(z ? helpmust : helpno, "", 10, &n, evalfn);
        if (x == CM_EMPTY) {
            std::memcpy(ctlpfx, copy, sizeof ctlpfx);
            std::free(copy);
            return 1;
        }
        if (x == 0) {
            if (!ctlrange(n, low)) {
                std::printf("?Values allowed are: %d-31, 127-159, 255\n", low);
                std::free(copy);
                return CM_REPORTED;
            }
            // Masking with 0x7F catches the eighth-bit forms as well: 145 & 0x7F is 17. Prefixing
            // these bytes stays allowed, so only the unprefixed form is refused.
            if (!z && flow == 1 && ((n & 0x7F) == 17 || (n & 0x7F) == 19)) {
                if (showmsgs)
                    std::printf("Sorry, not while Xon/Xoff is in effect.\n");
                std::free(copy);
                return CM_REPORTED;
            }
            // The keyword value is the table entry itself: 1 for prefixed, 0 for unprefixed.
            copy[n] = (short)z;
            continue;
        }
        // From here the copy is no longer wanted: either the parser gave up, or the word ALL is
        // handled by ctlall on the live table.
        std::free(copy);
        if (x != CM_ERROR)
            return x;
        if (debuglogon)
            debug(F110, "SET CONTROL atmbuf", atmbuf, 0);
        // CM_ERROR may just mean the field was not a number, so its text is tested again as a
        // word. Comparing only the typed length lets "a" and "al" stand for "all"; the length
        // check keeps out an empty field and longer words.
        int len = (int)std::strlen(atmbuf);
        if (len < 1 || len > 3 || xxstrcmp(atmbuf, "all", len) != 0) {
            std::printf("?Please specify a number or the word ALL\n");
            return CM_REPORTED;
        }
        if ((x = cmcfm()) < 0)
            return x;
        ctlall(z);
        return 1;
    }
}

// Only the character set has a remote form. It is sent as the designator from tcsinfo, and the
// local tcharset then stays unchanged.
int settransfer(int remote)
{
    static const kwentry xfrtab[] = {{"character-set", 1, 0}, {"locking-shift", 2, 0}};
    static const kwentry lstab[] = {{"forced", 2, 0}, {"off", 0, 0}, {"on", 1, 0}};
    int y = cmkey(xfrtab, NKW(xfrtab), "", "character-set", evalfn);
    if (y < 0)
        return y;
    int v;
    int x;
    if (y == 1) {
        if ((x = setkwd(tcstab, ntcstab, "", "transparent", &v)) < 0)
            return x;
        if (remote)
            return setgen('S', "405", tcsinfo[v].designator, "");
        tcharset = v;
        return 1;
    }
    if ((x = setkwd(lstab, NKW(lstab), "", "on", &v)) < 0)
        return x;
    // One keyword drives two variables: "on" gives lscapr 1 and lscapu 0, "forced" gives 0 and 2,
    // "off" clears both.
    lscapr = v == 1;
    lscapu = v == 2 ? 2 : 0;
    return 1;
}

// Also reached through SET FILE INCOMPLETE. The remote form leaves the local setting alone.
int setincomplete(int remote)
{
    static const kwentry inctab[] = {{"discard", 0, 0}, {"keep", 1, 0}};
    int v;
    int x = setkwd(inctab, NKW(inctab), "", "discard", &v);
    if (x < 0)
        return x;
    if (remote)
        return setgen('S', "310", v ? "1" : "0", "");
    keepincomplete = v;
    return 1;
}

// --- SET SEND and SET RECEIVE ---

enum {
    // These values tie the keyword tables to the switch in setsndrcv. Both tables use them, so one
    // switch serves the local and the remote form.
    SR_CTLP = 24, SR_EOL = 5, SR_PKTL = 14, SR_PADC = 19, SR_NPAD = 18, SR_PATH = 71,
    SR_PAUSE = 21, SR_SOP = 17, SR_TIMO = 29
};

static const kwentry sndrcvtab[] = {
    {"control-prefix", SR_CTLP, 0}, {"end-of-packet", SR_EOL, 0}, {"packet-length", SR_PKTL, 0},
    {"pad-character", SR_PADC, 0},  {"padding", SR_NPAD, 0},      {"pathnames", SR_PATH, 0},
    {"pause", SR_PAUSE, 0},         {"quote", SR_CTLP, 1},        {"start-of-packet", SR_SOP, 0},
    {"timeout", SR_TIMO, 0},
};
static const kwentry rmtrcvtab[] = {{"packet-length", SR_PKTL, 0}, {"timeout", SR_TIMO, 0}};

// Handles both directions. The value must lie between 10 and 9024 and is then fitted to the window
// slots and to the pool of that direction.
static int setpktlen(int rcv, int remote)
{
    int n, v;
    int x = cmnum("Maximum number of characters in a packet", "90", 10, &n, evalfn);
    if ((x = setnum(&v, n, x, 9024)) < 0)
        return x;
    if (v < 10) {
        std::printf("Sorry, 10 is the minimum\n");
        return CM_REPORTED;
    }
    // Adjustments are reported only at the top command level, not from inside a command file or
    // macro.
    int tell = cmdlvl == 0 && showmsgs;
    if (rcv) {
        // The server gets the length as typed; fitting it to this end's pool would be meaningless
        // for it.
        if (remote)
            return setgen('S', "401", decimal(v), "");
        int fit = adjpkl(v, wslotr, bigrbsiz);
        if (fit != v && tell)
            std::printf(" Adjusting receive packet-length to %d for %d window slots\n", fit, wslotr);
        // The full length goes to urpsiz, while rpsiz stops at 94, the longest ordinary packet. A
        // fitted length of 1000 gives urpsiz 1000 and rpsiz 94; a fitted 80 gives 80 for both.
        urpsiz = fit;
        rpsiz = fit > 94 ? 94 : fit;
    } else {
        int fit = adjpkl(v, wslotr, bigsbsiz);
        if (fit != v && tell)
            std::printf("Adjusting packet size to %d for %d window slots\n", fit, wslotr);
        spsiz = spmax = spsizuser = fit;
        longpktreq = 1;
    }
    if (showprompt && cmdlvl == 0) {
        if (v > 94 && showmsgs) {
            std::printf("Extended-length packets requested.\n");
            // Only the one-character check is below 2, so the reminder shows for that type alone,
            // and only for requests above 200.
            if (bctr < 2 && v > 200)
                std::printf("Remember to SET BLOCK 2 or 3 for long packets.\n");
        }
        if (speed < 0)
            speed = ttgetspeed();
    }
    return 1;
}

// Parses the parameter name, then its value. The direction picks which variable of a pair is
// written, so most cases serve SEND and RECEIVE alike.
int setsndrcv(int item, int remote)
{
    int rcv = item == XYRECV;
    int y;
    if (rcv && remote) {
        y = cmkey(rmtrcvtab, NKW(rmtrcvtab), "Parameter for inbound packets", "", evalfn);
        if (y == CM_EMPTY) {
            std::printf("?Remote receive parameter required\n");
            return CM_REPORTED;
        }
    } else {
        y = cmkey(sndrcvtab, NKW(sndrcvtab),
                  rcv ? "Parameter for inbound packets" : "Parameter for outbound packets", "", evalfn);
    }
    if (y < 0)
        return y;
    int n, v, x;
    switch (y) {
    case SR_CTLP:
        // The value is stored only after setprefix has confirmed and checked it. "quote" has the
        // same keyword value as "control-prefix" and lands here too.
        return setprefix("ASCII value of control prefix", rcv ? &ctlq : &myctlq);
    case SR_EOL:
        x = cmnum("Decimal ASCII code for packet terminator", "13", 10, &n, evalfn);
        if ((x = setctlchr(&v, n, x)) < 0)
            return x;
        // Parsed into v first, so that a value above 31 is rejected without disturbing the
        // terminator in use.
        if (v > 31) {
            std::printf("Sorry, the legal values are 0-31\n");
            return CM_REPORTED;
        }
        *(rcv ? &eol : &seol) = v;
        return 1;
    case SR_PKTL:
        return setpktlen(rcv, remote);
    case SR_PADC:
        x = cmnum("Decimal ASCII code for packet padding character", "0", 10, &n, evalfn);
        return setctlchr(rcv ? &mypadc : &padch, n, x);
    case SR_NPAD:
        x = cmnum("How many padding characters for inbound packets", "0", 10, &n, evalfn);
        return setnum(rcv ? &mypadn : &npad, n, x, 94);
    case SR_PATH:
        // The stored flag is the reverse of the keyword: "on" stores 0 and "off" stores 1.
        if ((x = setkwd(onoff, 2, "", "on", &v)) < 0)
            return x;
        *(rcv ? &rcvpaths : &fnspath) = v ? 0 : 1;
        return 1;
    // There is one pause setting, so SEND PAUSE and RECEIVE PAUSE overwrite each other.
    case SR_PAUSE:
        x = cmnum("Milliseconds to pause between packets", "0", 10, &n, evalfn);
        return setnum(&pktpause, n, x, 15000);
    case SR_SOP:
        x = cmnum("Code for packet-start character", "1", 10, &n, evalfn);
        return setnum(rcv ? &rstart : &sstart, n, x, 126);
    default:
        if (rcv) {
            x = cmnum("Packet timeout interval", "10", 10, &n, evalfn);
            if ((x = setnum(&v, n, x, 94)) < 0)
                return x;
            if (remote)
                return setgen('S', "402", decimal(v), "");
            rcvtimeout = v;
            return 1;
        }
        x = cmnum("Packet timeout interval", "", 10, &n, evalfn);
        // With no default, an empty field is a valid request to reset the send time-out and not an
        // error.
        if (x == CM_EMPTY) {
            // back to our own default, and the peer's time-out applies again
            if ((x = cmcfm()) < 0)
                return x;
            rtimo = timint = 7;
            stimo_user = 0;
            return 1;
        }
        if ((x = setnum(&v, n, x, 94)) < 0)
            return x;
        // stimo_user records that the user chose the time-out, which the reset above clears again.
        rtimo = timint = v;
        stimo_user = 1;
        return 1;
    }
}

// --- SET ATTRIBUTES ---

int setattrib(int remote)
{
    static const kwentry atttab[] = {
        {"all", 0, 0},      {"character-set", 12, 0}, {"date", 5, 0}, {"disposition", 13, 0},
        {"encoding", 12, 1}, {"length", 3, 0},        {"off", 2, 0},  {"on", 1, 0},
        {"system-id", 16, 0}, {"type", 4, 0},
    };
    // Joins a keyword value to its remote code and its in and out flags. A new attribute needs a
    // row here as well as a keyword, or the command would be accepted and change nothing.
    static const struct {
        int item;
        const char *code;
        int *in, *out;
    } pairs[] = {
        {12, "141", &attr_enc_in, &attr_enc_out},     {5, "135", &attr_date_in, &attr_date_out},
        {13, "142", &attr_disp_in, &attr_disp_out},   {3, "133", &attr_len_in, &attr_len_out},
        {16, "145", &attr_sysid_in, &attr_sysid_out}, {4, "134", &attr_type_in, &attr_type_out},
    };
    int y = cmkey(atttab, NKW(atttab), "File Attribute packets", "", evalfn);
    if (y < 0)
        return y;
    int v, x;
    if (y == 0) {
        if ((x = setkwd(onoff, 2, "", "on", &v)) < 0)
            return x;
        if (remote) {
            std::printf("Sorry, command not available\n");
            return CM_REPORTED;
        }
        // The list is wider than the keywords: the blk and sysinfo flags have no keyword of their
        // own and are set here only through ALL.
        int *all[] = {
            &attr_type_in, &attr_type_out, &attr_date_in,  &attr_date_out,
            &attr_len_in,  &attr_len_out,  &attr_blk_in,   &attr_blk_out,
            &attr_enc_in,  &attr_enc_out,  &attr_disp_in,  &attr_disp_out,
            &attr_sysid_in, &attr_sysid_out, &attr_sysinfo_in, &attr_sysinfo_out,
        };
        for (int *p : all)
            *p = v;
        return 1;
    }
    if (y == 1 || y == 2) {
        if ((x = cmcfm()) < 0)
            return x;
        // ON and OFF switch the attribute capability as a whole and leave the single flags as they
        // are, so turning it back on restores the earlier selection.
        atcapr = y == 1;
        if (remote)
            return setgen('S', "132", atcapr ? "1" : "0", "");
        return 1;
    }
    if ((x = setkwd(onoff, 2, "", "", &v)) < 0)
        return x;
    // The item numbers in pairs are distinct, so one row at most matches. The remote form returns
    // before the local flags are written.
    for (const auto &p : pairs)
        if (p.item == y) {
            if (remote)
                return setgen('S', p.code, v ? "1" : "0", "");
            *p.in = *p.out = v;
        }
    return 1;
}

// --- SET FILE ---

const kwentry colxtab[] = {
    {"append", 3, 0}, {"backup", 2, 0}, {"discard", 4, 0}, {"no-supersede", 4, 1},
    {"overwrite", 1, 0}, {"rename", 0, 0}, {"update", 6, 0},
};
const int ncolxtab = NKW(colxtab);

enum { SF_NAMES = 0, SF_TYPE = 1, SF_WARN = 2, SF_DISP = 3, SF_CSET = 4, SF_RECL = 6, SF_COLL = 9,
       SF_BSIZ = 12, SF_LABL = 13, SF_INCO = 14 };

// The local and remote forms read different keyword tables but share the case values. A remote
// command can therefore reach only collision, names, record-length and type.
int setfile(int remote)
{
    static const kwentry filtab[] = {
        {"bytesize", SF_BSIZ, 0}, {"character-set", SF_CSET, 0}, {"collision", SF_COLL, 0},
        {"display", SF_DISP, 0},  {"incomplete", SF_INCO, 0},    {"label", SF_LABL, 0},
        {"names", SF_NAMES, 0},   {"type", SF_TYPE, 0},          {"warning", SF_WARN, 1},
    };
    static const kwentry rfiltab[] = {
        {"collision", SF_COLL, 0}, {"names", SF_NAMES, 0}, {"record-length", SF_RECL, 0},
        {"type", SF_TYPE, 0},
    };
    static const kwentry disptab[] = {
        {"crt", 3, 0},   {"fullscreen", 2, 0}, {"none", 0, 0}, {"off", 0, 1},
        {"on", 1, 1},    {"quiet", 0, 1},      {"serial", 1, 0},
    };
    static const kwentry thermtab[] = {{"no-thermometer", 0, 0}, {"thermometer", 1, 0}};
    static const kwentry lbltab[] = {
        {"archive", 0x20, 0}, {"extended", 0x40, 0}, {"hidden", 2, 0}, {"read-only", 1, 0},
        {"system", 4, 0},
    };
    static const kwentry namtab[] = {{"converted", 1, 0}, {"literal", 0, 0}};
    static const kwentry typtab[] = {
        {"ascii", 1, 1}, {"binary", 1, 0}, {"labeled", 3, 0}, {"text", 0, 0},
    };
    int y;
    if (remote) {
        y = cmkey(rfiltab, NKW(rfiltab), "Remote file parameter", "", evalfn);
        if (y == CM_EMPTY) {
            std::printf("?Remote file parameter required\n");
            return CM_REPORTED;
        }
    } else {
        y = cmkey(filtab, NKW(filtab), "File parameter", "", evalfn);
    }
    if (y < 0)
        return y;
    int n, v, x;
    switch (y) {
    case SF_BSIZ:
        return setbytesize("file byte size (7 or 8)", "8", &fmask);
    case SF_CSET:
        if ((x = setkwd(fcstab, nfcstab, "local file code", "ascii", &v)) < 0)
            return x;
        fcharset = v;
        return 1;
    case SF_COLL:
        if ((x = setkwd(colxtab, ncolxtab, "Filename collision action", "backup", &v)) < 0)
            return x;
        // The collision action is stored locally even when the command also goes to a server.
        fncact = v;
        if (remote)
            return setgen('S', "302", decimal(v), "");
        // filewarning mirrors two of the actions: rename (0) turns it on and overwrite (1) turns
        // it off. The others leave it alone. SF_WARN keeps the same pairing from the other side.
        if (v == 0)
            filewarning = 1;
        else if (v == 1)
            filewarning = 0;
        return 1;
    case SF_DISP: {
        int d = cmkey(disptab, NKW(disptab), "file transfer display style", "", evalfn);
        if (d < 0)
            return d;
        // The thermometer word is optional and defaults to on. Both fields are parsed and
        // confirmed before either is stored, so a mistake in the second keeps the old display
        // style.
        int t = cmkey(thermtab, NKW(thermtab), "", "thermometer", evalfn);
        if (t < 0)
            return t;
        if ((x = cmcfm()) < 0)
            return x;
        xferthermo = t;
        dispstyle = d;
        return 1;
    }
    case SF_INCO:
        return setincomplete(remote);
    case SF_LABL: {
        int bit = cmkey(lbltab, NKW(lbltab), "Labeled file feature", "", evalfn);
        if (bit < 0)
            return bit;
        if ((x = setonoff(&v)) < 0)
            return x;
        // Each label keyword is a single bit, so one feature changes without touching the rest:
        // with 0x21 set, "hidden on" gives 0x23 and "hidden off" brings back 0x21.
        if (v)
            lblfeatures |= bit;
        else
            lblfeatures &= ~bit;
        return x;
    }
    case SF_NAMES:
        if ((x = setkwd(namtab, NKW(namtab), "how to handle filenames", "converted", &v)) < 0)
            return x;
        // The wire value is the reverse of the local one: "converted" is 1 here but is sent as
        // "0", and "literal" as "1".
        if (remote)
            return setgen('S', "301", v ? "0" : "1", "");
        fnconv = v;
        return 1;
    case SF_RECL:
        if ((x = cmnum("file record length", "0", 10, &n, evalfn)) < 0)
            return x;
        if ((x = cmcfm()) < 0)
            return x;
        if (remote)
            return setgen('S', "312", decimal(n), "");
        frecl = n;
        return 1;
    case SF_TYPE:
        if ((x = setkwd(typtab, NKW(typtab), "type of file transfer", "text", &v)) < 0)
            return x;
        // Set before the remote test, so this end and the server both get the new transfer type.
        binary = v;
        if (remote)
            return setgen('S', "300", decimal(v), "");
        return 1;
    case SF_WARN:
        if ((x = setonoff(&filewarning)) < 0)
            return x;
        // Keeps the collision action in step with the warning flag: on selects rename (0), off
        // selects overwrite (1), replacing whatever action was chosen before.
        fncact = filewarning ? 0 : 1;
        return 1;
    default:
        std::printf("?unexpected file parameter\n");
        return CM_ERROR;
    }
}
