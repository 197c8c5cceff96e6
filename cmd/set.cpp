// SET: the dispatcher over its keywords, the value readers every item
// shares, the items that write one setting each, and the keyword lister.
#include "cmd/set.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "charset/charset.h"
#include "cmd/cmdstack.h"
#include "cmd/exit.h"
#include "cmd/fieldreader.h"
#include "cmd/log.h"
#include "cmd/logcmd.h"
#include "cmd/remote.h"
#include "cmd/settings.h"
#include "cmd/vars.h"
#include "cmd/xxstring.h"
#include "dial/modem.h"
#include "sys/line.h"
#include "term/connect.h"

// Carries out SET by turning a keyword into an item number, which doset switches on to reach the
// handler for that item. The handlers below read their values with the command parser and store
// them only when every read has succeeded, so a mistyped command leaves the old setting in place.
// Negative parser results travel back unchanged through the value readers and doset to the caller.
// Positive means done, and zero means failed with the command already consumed. kwdcolumns is
// separate and lists any keyword table in columns.
const kwentry settab[] = {
    {"attributes", 34, 0}, {"b", 51, 3}, {"ba", 51, 3}, {"background", 51, 0},
    {"baud", 27, 1}, {"bell", 73, 0}, {"block-check", 1, 0}, {"buffers", 50, 0},
    {"carrier", 46, 0}, {"case", 55, 0}, {"cmd", 54, 1}, {"command", 54, 0},
    {"con", 24, 3}, {"console", 54, 1}, {"control-character", 24, 0}, {"count", 39, 0},
    {"d", 3, 3}, {"de", 3, 3}, {"debug", 2, 1}, {"default", 52, 1}, {"delay", 3, 0},
    {"dial", 48, 0}, {"duplex", 4, 0}, {"escape-character", 6, 0}, {"exit", 69, 0},
    {"file", 7, 0}, {"flow-control", 9, 0}, {"handshake", 10, 0}, {"host", 44, 0},
    {"i", 13, 3}, {"in", 13, 3}, {"incomplete", 11, 1}, {"input", 13, 0},
    {"key", 42, 0}, {"l", 15, 3}, {"language", 38, 0}, {"line", 15, 0},
    {"local-echo", 64, 1}, {"macro", 43, 0}, {"modem-dialer", 30, 0}, {"mouse", 72, 0},
    {"network", 45, 0}, {"output", 68, 0}, {"parity", 20, 0}, {"port", 15, 1},
    {"pr", 22, 3}, {"printer", 70, 0}, {"priority", 74, 0}, {"prompt", 22, 0},
    {"quiet", 63, 0}, {"receive", 32, 0}, {"repeat", 25, 0}, {"retry-limit", 26, 0},
    {"script", 65, 0}, {"send", 31, 0}, {"server", 35, 0}, {"speed", 27, 0},
    {"take", 40, 0}, {"telnet", 67, 0}, {"terminal", 33, 0}, {"transfer", 37, 0},
    {"transmit", 47, 0}, {"unknown-char-set", 41, 0}, {"window-size", 36, 0},
    {"xfer", 37, 1}, {"xmit", 47, 1},
};
// Short forms have entries of their own where an abbreviation would fit several keywords: in could
// be incomplete or input, and its entry settles it as 13, input.
const int nsettab = sizeof settab / sizeof settab[0];
// Stops the build when a keyword is added or removed without this count being changed too.
static_assert(sizeof settab / sizeof settab[0] == 66, "SET has 66 keywords");

// These numbers are the second column of settab and the cases of doset; a new item needs all three
// to agree.
enum {
    XYBCHK = 1, XYDEBU = 2, XYDELA = 3, XYDUPL = 4, XYESC = 6, XYFILE = 7, XYFLOW = 9,
    XYHAND = 10, XYIFD = 11, XYINPU = 13, XYPARI = 20, XYPROM = 22, XYCTLP = 24,
    XYREPT = 25, XYRETR = 26, XYSPEE = 27, XYMODM = 30, XYTERM = 33, XYATTR = 34,
    XYSERV = 35, XYWIND = 36, XYXFER = 37, XYLANG = 38, XYCOUN = 39, XYTAKE = 40,
    XYUNCS = 41, XYKEY = 42, XYMACR = 43, XYNET = 45, XYCARR = 46, XYXMIT = 47,
    XYDIAL = 48, XYBUF = 50, XYBACK = 51, XYDFLT = 52, XYCMD = 54, XYCASE = 55,
    XYQUIE = 63, XYLCLE = 64, XYSCRI = 65, XYTEL = 67, XYOUTP = 68, XYEXIT = 69,
    XYPRTR = 70, XYMOUS = 72, XYBELL = 73, XYPRTY = 74
};

static const kwentry onoff[] = {{"off", 0, 0}, {"on", 1, 0}};

// --- value readers ---

int setonoff(int *out)
{
    // The default is on, so the item's keyword alone switches the setting on.
    int y = cmkey(onoff, 2, "", "on", evalfn);
    if (y < 0)
        return y;
    // The end of the command is confirmed before the value is stored; extra text on the line
    // leaves the setting as it was.
    int x = cmcfm();
    if (x < 0)
        return x;
    *out = y;
    return 1;
}

// The field as the user meant it, for the message that it is no number.
static const char *fieldtext()
{
    // Static because the pointer is used after the return; the next call overwrites the text.
    static char buf[ATMBL];
    char *p = buf;
    int room = sizeof buf;
    // Without an evaluator, or when evaluation fails, the field is shown as it was typed.
    if (evalfn && evalfn(atmbuf, &p, &room) >= 0)
        return buf;
    return atmbuf;
}

// Finishes a number that the caller has already read: parsed is the result of cmnum, and value has
// meaning only when that is not negative. A negative max means no upper limit. There is no lower
// limit, so callers that need one check it themselves.
int setnum(int *out, int value, int parsed, int max)
{
    if (debuglogon)
        debug(F101, "setnum", "", parsed);
    if (parsed == CM_EMPTY) {
        std::printf("\n?Value required\n");
        // The message is out already, so the result says that the error has been reported.
        return CM_REPORTED;
    }
    if (parsed == CM_ERROR) {
        std::printf("%s?Not a number: %s\n", cmflgs == GW_EOL ? "" : "\n", fieldtext());
        return CM_REPORTED;
    }
    if (parsed < 0)
        return parsed;
    if (max >= 0 && value > max) {
        std::printf("?Sorry, %d is the maximum\n", max);
        return CM_REPORTED;
    }
    int x = cmcfm();
    if (x < 0)
        return x;
    *out = value;
    return 1;
}

// Accepts control codes and 127: 29 passes, 65 is refused. Unlike setnum, it returns CM_EMPTY and
// CM_ERROR themselves after its messages.
int setctlchr(int *out, int value, int parsed)
{
    if (parsed == CM_EMPTY) {
        std::printf("\n?Value required\n");
        return CM_EMPTY;
    }
    if (parsed < 0)
        return parsed;
    if (value >= 32 && value != 127) {
        std::printf("\n?Not in ASCII control range - %d\n", value);
        return CM_ERROR;
    }
    int x = cmcfm();
    if (x < 0)
        return x;
    *out = value;
    return 1;
}


// The common shape for an item with one keyword value; out is written only after the confirmation,
// so it may point straight at the live setting.
int setkwd(const kwentry *tab, int n, const char *help, const char *def, int *out)
{
    int y = cmkey(tab, n, help, def, evalfn);
    if (y < 0)
        return y;
    int x = cmcfm();
    if (x < 0)
        return x;
    *out = y;
    return 1;
}

// Hands the parser's result on unexamined, because setnum turns an empty or bad field into its
// message.
int setnumber(const char *help, const char *def, int max, int *out)
{
    int n;
    int x = cmnum(help, def, 10, &n, evalfn);
    return setnum(out, n, x, max);
}

// The stored value is a mask, not a size: 7 gives 0x7F, which drops the eighth bit, and 8 gives
// 0xFF, which keeps it.
int setbytesize(const char *help, const char *def, int *mask)
{
    int n;
    int x = cmnum(help, def, 10, &n, evalfn);
    if (x < 0)
        return x;
    if (n != 7 && n != 8) {
        std::printf("\n?The choices are 7 and 8\n");
        return 0;
    }
    if ((x = cmcfm()) < 0)
        return x;
    *mask = n == 7 ? 0x7F : 0xFF;
    return 1;
}

// --- items of one setting each ---

static int setbackground()
{
    int v;
    int x = setkwd(onoff, 2, "", "", &v);
    if (x < 0)
        return x;
    bgset = v;
    chkbg();
    success = 1;
    return success;
}

// Only on reads a timeout, with 0 when none is given; auto and off store 0, so an earlier timeout
// does not linger. carrierwatch takes what ttscarr returns rather than the keyword's value.
static int setcarrier()
{
    static const kwentry cartab[] = {{"auto", 2, 0}, {"off", 0, 0}, {"on", 1, 0}};
    int y = cmkey(cartab, NKW(cartab), "", "auto", evalfn);
    if (y < 0)
        return y;
    int tmo = 0;
    if (y == 1) {
        int x = cmnum("Carrier wait timeout, seconds", "0", 10, &tmo, evalfn);
        if (x < 0)
            return x;
    }
    int x = cmcfm();
    if (x < 0)
        return x;
    carrierwatch = ttscarr(y);
    carriertimeout = y == 1 ? tmo : 0;
    return 1;
}

// Reads a second keyword and confirms within the branch it selects, since the branches need
// different values.
static int setcommand()
{
    static const kwentry cmdtab2[] = {
        {"bytesize", 0, 0}, {"quoting", 3, 0}, {"recall-buffer-size", 1, 0}, {"retry", 2, 0},
    };
    int y = cmkey(cmdtab2, NKW(cmdtab2), "", "", evalfn);
    if (y < 0)
        return y;
    int n, x;
    switch (y) {
    case 0:
        return setbytesize("bytesize for command characters, 7 or 8", "7", &cmdmask);
    case 1:
        if ((x = cmnum("maximum number of commands in recall buffer", "10", 10, &n, evalfn)) < 0)
            return x;
        if ((x = cmcfm()) < 0)
            return x;
        // The result of cmrecallinit becomes the result of the command, so its failure is a
        // failure of SET.
        return cmrecallinit(n);
    case 2:
        return setonoff(&cmdretry);
    default: {
        int flag;
        if ((x = setonoff(&flag)) < 0)
            return x;
        // Quoting changes two things together: the parser's own flag, and evalfn, which the value
        // readers pass on. With evalfn null, later fields are taken without evaluation.
        cmsetquote(flag);
        evalfn = flag ? xxstring : nullptr;
        return 1;
    }
    }
}

static int setcount()
{
    int n;
    int x = cmnum("Positive number", "0", 10, &n, evalfn);
    // The sign is checked only when a number was read; an empty or bad field goes on to setnum for
    // its message.
    if (x >= 0 && n < 0) {
        std::printf("?A positive number, please\n");
        return 0;
    }
    if (debuglogon)
        debug(F101, "XYCOUN: z", "", n);
    // The counter belongs to the current command level, so a macro or command file does not
    // disturb its caller's count.
    return setnum(&count[cmdlvl], n, x, 10000);
}

// on opens the debug log and session sets only termdebug, so the two can be active together; off
// ends both.
static int setdebug()
{
    static const kwentry dbgtab[] = {{"off", 0, 0}, {"on", 1, 0}, {"session", 2, 0}};
    int v;
    int x = setkwd(dbgtab, NKW(dbgtab), "", "", &v);
    if (x < 0)
        return x;
    switch (v) {
    case 0:
        termdebug = 0;
        if (debuglogon)
            closelog(LOGD_DEBUG);
        return 1;
    case 1:
        return opendebuglog("debug.log", 0) != 0;
    default:
        termdebug = 1;
        return 1;
    }
}

static int setdelay()
{
    int n;
    int x = cmnum("Number of seconds before starting to send", "5", 10, &n, evalfn);
    // A negative delay is taken as none: -3 becomes 0 before setnum applies the limit of 999.
    if (x >= 0 && n < 0)
        n = 0;
    return setnum(&senddelay, n, x, 999);
}

// Both items write duplex, where 1 is half: local-echo on and duplex half have the same effect,
// and the later command wins.
static int setduplex(int item)
{
    if (item == XYLCLE)
        return setonoff(&duplex);
    static const kwentry dpxtab[] = {{"full", 0, 0}, {"half", 1, 0}};
    return setkwd(dpxtab, NKW(dpxtab), "", "full", &duplex);
}

static int setescape()
{
    // The current character is offered as the default, so an empty field keeps it.
    char dflt[8];
    std::snprintf(dflt, sizeof dflt, "%d", escchar);
    int n;
    int x = cmnum("Decimal ASCII code for CONNECT-mode escape character", dflt, 10, &n, evalfn);
    return setctlchr(&escchar, n, x);
}

static int setexit()
{
    static const kwentry exittab[] = {{"status", 0, 0}, {"warning", 1, 0}};
    int y = cmkey(exittab, NKW(exittab), "", "", evalfn);
    if (y < 0)
        return y;
    if (y == 0) {
        int n;
        int x = cmnum("EXIT status code", "", 10, &n, evalfn);
        // The limit of -1 switches off the maximum check in setnum.
        return setnum(&exitstatus, n, x, -1);
    }
    return setkwd(onoff, 2, "", "", &exitwarning);
}

static int setflow()
{
    static const kwentry flotab[] = {
        {"keep", 9, 0}, {"none", 0, 0}, {"rts/cts", 2, 0}, {"xon/xoff", 1, 0},
    };
    int v;
    int x = setkwd(flotab, NKW(flotab), "", "xon/xoff", &v);
    if (x < 0)
        return x;
    // Only xon/xoff touches ctlpfx: 145 and 147 are 17 and 19 with the eighth bit set. Choosing
    // another method later does not clear these four entries.
    flow = v;
    // XON and XOFF would be taken by the flow control on the way
    if (v == 1)
        ctlpfx[17] = ctlpfx[19] = ctlpfx[145] = ctlpfx[147] = 1;
    if (debuglogon)
        debug(F101, "set flow", "", flow);
    return 1;
}

static int sethandshake()
{
    static const kwentry hshtab[] = {
        {"bell", 7, 0}, {"code", 998, 0}, {"cr", 13, 0}, {"esc", 27, 0},
        {"lf", 10, 0},  {"none", 999, 0}, {"xoff", 19, 0}, {"xon", 17, 0},
    };
    int v = cmkey(hshtab, NKW(hshtab), "", "none", evalfn);
    if (v < 0)
        return v;
    // 998 is a marker in the table, not a character: it asks for a code, which then replaces it in
    // v and must be 1 to 31 or 127. The named characters skip this step.
    if (v == 998) {
        int x = cmnum("ASCII value", "", 10, &v, evalfn);
        if (x < 0)
            return x;
        if ((v < 1 || v > 31) && v != 127) {
            std::printf("?Character must be in ASCII control range\n");
            return CM_REPORTED;
        }
    }
    int x = cmcfm();
    if (x < 0)
        return x;
    handshakech = v;
    handshake = v <= 87;
    return 1;
}

static int setlanguage()
{
    int v;
    int x = setkwd(lngtab, nlngtab, "", "none", &v);
    if (x < 0)
        return x;
    // The keyword gives a language id, while language holds an index into langs, so the id has to
    // be looked up. An id that is in lngtab but not in langs ends in the internal error.
    for (int i = 0; i < nlangs; i++)
        if (langs[i].id == v) {
            language = i;
            return 1;
        }
    std::printf("?internal error, sorry\n");
    return 0;
}

static int setmacro()
{
    static const kwentry mactab[] = {{"echo", 0, 0}, {"error", 1, 0}};
    int y = cmkey(mactab, NKW(mactab), "", "", evalfn);
    if (y < 0)
        return y;
    // Echo is one setting for all macros; error is kept per command level and affects the current
    // one.
    return y == 0 ? setonoff(&macroecho) : setonoff(&merror[cmdlvl]);
}

static int setmodem()
{
    int v;
    int x = setkwd(mdmnames, nmdmnames, "type of modem", "none", &v);
    if (x < 0)
        return x;
    modemtype = v;
    // Cleared with each choice of modem, so that no model from the earlier type remains.
    tbmodel = 0;
    return 1;
}

static int setoutput()
{
    static const kwentry outtab[] = {{"pacing", 0, 0}};
    int y = cmkey(outtab, NKW(outtab), "", "pacing", evalfn);
    if (y < 0)
        return y;
    int n, v;
    // The number goes through a local variable because a negative one is turned into 0 before it
    // reaches outputpace; 16383 ms is the longest pause accepted.
    int x = cmnum("Milliseconds to pause between each OUTPUT character", "100", 10, &n, evalfn);
    if ((x = setnum(&v, n, x, 16383)) < 0)
        return x;
    outputpace = v < 0 ? 0 : v;
    return 1;
}

static int setparity()
{
    static const kwentry partab[] = {
        {"even", 'e', 0}, {"mark", 'm', 0}, {"none", 0, 0}, {"odd", 'o', 0}, {"space", 's', 0},
    };
    int v;
    int x = setkwd(partab, NKW(partab), "", "none", &v);
    if (x < 0)
        return x;
    parity = v;
    // Parity uses up the eighth bit of each character, so ebqflg follows it: none stores 0, and
    // the letter of any other choice makes it 1.
    ebqflg = v != 0;
    return 1;
}

static int setprompt()
{
    char *s;
    // left unevaluated: the notation in it is evaluated each time the prompt is shown
    int x = cmtxt("Program's command prompt", "Palvex>", &s, nullptr);
    if (x < 0)
        return x;
    cm_unbrace(s);
    cmsetprompt(s);
    return 1;
}

static int setprinter()
{
    char *s;
    int x = cmofi("printer file", "PRN", &s, evalfn);
    if (x < 0)
        return x;
    // Results above 1 mean that the name is a directory, which cannot take printer output.
    if (x > 1) {
        std::printf("?Directory names not allowed\n");
        return CM_REPORTED;
    }
    // The name is copied before cmcfm parses on, so further reading cannot change it.
    char name[ATMBL];
    std::snprintf(name, sizeof name, "%s", s);
    if ((x = cmcfm()) < 0)
        return x;
    std::free(printfile);
    // Set to null right after the free, so neither the PRN case nor a failed strdup leaves a
    // pointer to freed memory.
    printfile = nullptr;
    // The standard printer is represented by a null printfile rather than by its name.
    if (std::strlen(name) == 3 && xxstrcmp(name, "prn", 3) == 0) {
        if (debuglogon)
            debug(F100, "printfile is NULL", "", 0);
        return 1;
    }
    if (!(printfile = strdup(name))) {
        std::printf("?Memory allocation failure\n");
        return CM_REPORTED;
    }
    if (debuglogon)
        debug(F110, "printfile name", printfile, 0);
    return 1;
}

static int setscript()
{
    static const kwentry scrtab[] = {{"echo", 0, 0}};
    int y = cmkey(scrtab, NKW(scrtab), "", "echo", evalfn);
    if (y < 0)
        return y;
    return setonoff(&scriptecho);
}

// Only the timeout can go to a remote server; display is a local setting even when remote is set.
static int setserver(int remote)
{
    static const kwentry srvtab[] = {{"display", 1, 0}, {"timeout", 0, 0}};
    int y = cmkey(srvtab, NKW(srvtab), "", "", evalfn);
    if (y < 0)
        return y;
    if (y == 1)
        return setonoff(&srvdisplay);
    int n;
    int x = cmnum("interval for server NAKs, 0 = none", "0", 10, &n, evalfn);
    if (x < 0)
        return x;
    if (n < 0) {
        std::printf("\n?Specify a positive number, or 0 for no server NAKs\n");
        return 0;
    }
    if ((x = cmcfm()) < 0)
        return x;
    // The number travels as text in a request, 30 as "30", and the local srvtimeout is left alone.
    // The result of setgen is returned for doset to act on.
    if (remote) {
        char num[16];
        std::snprintf(num, sizeof num, "%d", n);
        return setgen('S', "404", num, "");
    }
    srvtimeout = n;
    return 1;
}

static int settake()
{
    static const kwentry taktab[] = {{"echo", 0, 0}, {"error", 1, 0}, {"off", 2, 1}, {"on", 3, 1}};
    int y = cmkey(taktab, NKW(taktab), "", "", evalfn);
    if (y < 0)
        return y;
    if (y == 0)
        return setonoff(&takeecho);
    if (y == 1)
        return setonoff(&takerr[cmdlvl]);
    // Only on and off get here; they are another way to write echo on and echo off, so value 3
    // stores 1 and value 2 stores 0.
    int x = cmcfm();
    if (x < 0)
        return x;
    takeecho = y == 3;
    return 1;
}

static int setunknowncs()
{
    static const kwentry unktab[] = {{"discard", 0, 0}, {"keep", 1, 0}};
    return setkwd(unktab, NKW(unktab), "", "discard", &unkcskeep);
}

// --- the dispatcher ---

int doset(int item, int remote)
{
    int y;
    switch (item) {
    case XYATTR: y = setattrib(remote); break;
    case XYBACK: y = setbackground(); break;
    case XYBELL: y = setbell(); break;
    case XYBCHK: y = setblock(remote); break;
    case XYBUF: y = setbuffers(); break;
    case XYSPEE: y = setspeed(); break;
    case XYCARR: y = setcarrier(); break;
    case XYCASE: y = setonoff(&inpcas[cmdlvl]); break;
    case XYCMD: y = setcommand(); break;
    case XYCTLP: y = setcontrol(); break;
    case XYCOUN: y = setcount(); break;
    case XYDEBU: y = setdebug(); break;
    case XYDFLT: y = dochdir(); break;
    case XYDELA: y = setdelay(); break;
    case XYDIAL: y = setdial(); break;
    case XYDUPL:
    case XYLCLE: y = setduplex(item); break;
    case XYESC: y = setescape(); break;
    case XYEXIT: y = setexit(); break;
    case XYFILE: y = setfile(remote); break;
    case XYFLOW: y = setflow(); break;
    case XYHAND: y = sethandshake(); break;
    case XYHOST:
    case XYLINE: y = setline(item, 1); break;
    case XYINPU: y = setinput(); break;
    case XYIFD: y = setincomplete(remote); break;
    case XYKEY: y = dosetkey(); break;
    case XYLANG: y = setlanguage(); break;
    case XYMACR: y = setmacro(); break;
    case XYMODM: y = setmodem(); break;
    case XYMOUS: y = setmouse(); break;
    case XYNET: y = setnetwork(); break;
    case XYOUTP: y = setoutput(); break;
    case XYPARI: y = setparity(); break;
    case XYPROM: y = setprompt(); break;
    case XYPRTR: y = setprinter(); break;
    case XYPRTY: y = setprio(); break;
    case XYQUIE: y = setonoff(&quiet); break;
    case XYRECV:
    case XYSEND: y = setsndrcv(item, remote); break;
    case XYREPT: y = setrepeat(); break;
    case XYRETR: y = setretry(remote); break;
    case XYSCRI: y = setscript(); break;
    case XYSERV: y = setserver(remote); break;
    case XYTAKE: y = settake(); break;
    case XYTEL: y = settelnet(); break;
    case XYTERM: y = setterm(); break;
    case XYXFER: y = settransfer(remote); break;
    case XYXMIT: y = setxmit(); break;
    case XYUNCS: y = setunknowncs(); break;
    case XYWIND: y = setwindow(remote); break;
    // An item number without a case still has its command confirmed; then it is reported with the
    // command text and fails.
    default:
        if ((y = cmcfm()) < 0)
            return y;
        std::printf("Not working yet - %s\n", cmdbuf);
        success = 0;
        return 0;
    }
    // For a remote setting, 'g' is not merely a positive result: it is handed to sstate as the
    // next protocol state. The same value from a local setting would only count as success.
    if (remote && y == 'g')
        sstate = (char)y;
    // Zero and negative results both clear success, but y is returned as it is, so the caller can
    // still tell a parser result from a plain failure.
    success = y > 0;
    return y;
}

// --- keyword columns ---

static int pagedline(int *lines)
{
    // Three rows are kept free: on a 24-row screen, the 22nd line brings the prompt. Going on
    // restarts the count; 0 tells the caller to stop listing.
    if (++*lines > cmd_rows - 3) {
        if (!moreprompt())
            return 0;
        *lines = 0;
    }
    return 1;
}

// Lists the visible keywords in table order, running down each column before the next one starts.
// lines is the number of lines already on the screen, so that the first pause comes at the right
// place.
void kwdcolumns(const kwentry *tab, int n, const char *prefix, const char *suffix, int lines)
{
    if (!tab || n < 1)
        return;
    prefix = prefix ? prefix : "";
    suffix = suffix ? suffix : "";
    if (lines < 0)
        lines = 0;
    const kwentry **vis = (const kwentry **)std::malloc(n * sizeof *vis);
    int width = cmd_cols > 0 ? cmd_cols : 80;
    // The room beyond the screen width is for a keyword with prefix and suffix that is wider than
    // the screen by itself.
    char *out = (char *)std::malloc(width + ATMBL * 2 + 4);
    // Without memory for the columns, the list still appears, one keyword to a line. Freeing both
    // pointers is right whichever allocation failed, as free accepts null.
    if (!vis || !out) {
        std::free(vis);
        std::free(out);
        for (int i = 0; i < n; i++) {
            if (tab[i].flags & KW_HIDDEN)
                continue;
            std::printf("%s%s%s\n", prefix, tab[i].keyword, suffix);
            if (!pagedline(&lines))
                return;
        }
        std::printf("\n");
        return;
    }
    int count = 0;
    size_t longest = 0;
    for (int i = 0; i < n; i++)
        if (!(tab[i].flags & KW_HIDDEN)) {
            vis[count++] = &tab[i];
            if (std::strlen(tab[i].keyword) > longest)
                longest = std::strlen(tab[i].keyword);
        }
    // The 2 is for a blank on each side. A longest keyword of 17 with no prefix or suffix makes
    // cells of 19, and 80 columns hold four of them.
    int w = (int)(longest + std::strlen(prefix) + std::strlen(suffix) + 2);
    int cols = width / w;
    // A cell wider than the screen would give 0 columns and a division by zero in the next step.
    if (cols < 1)
        cols = 1;
    // Rounded up so that a part-filled column still gets its rows: 10 keywords in 4 columns need
    // (10 + 3) / 4 = 3 rows.
    int rows = (count + cols - 1) / cols;
    for (int r = 0; r < rows; r++) {
        int len = 0;
        for (int c = 0; c < cols; c++) {
            // With 3 rows, the first line shows entries 0, 3, 6 and 9. Indexes grow along the
            // line, so the first one past the end finishes it.
            int k = r + c * rows;
            if (k >= count)
                break;
            // Pads to the start of the cell, since the keyword before it may be shorter than the
            // longest.
            while (len < c * w)
                out[len++] = ' ';
            len += std::sprintf(out + len, " %s%s%s ", prefix, vis[k]->keyword, suffix);
        }
        // Trailing blanks are cut, so that a full-width line does not wrap onto the next row and
        // upset the page count.
        while (len > 0 && out[len - 1] == ' ')
            len--;
        out[len] = '\0';
        std::printf("%s\n", out);
        if (!pagedline(&lines))
            break;
    }
    std::printf("\n");
    std::free(vis);
    std::free(out);
}
