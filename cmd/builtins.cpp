// The built-in variables \v(name) and functions \fname(args).
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cmd/cmdini.h"
#include "cmd/cmdline.h"
#include "cmd/cmdstack.h"
#include "cmd/dispatch.h"
#include "cmd/exit.h"
#include "cmd/expr.h"
#include "cmd/inout.h"
#include "cmd/macros.h"
#include "cmd/remote.h"
#include "cmd/rexx.h"
#include "cmd/settings.h"
#include "cmd/xxstring.h"
#include "dial/dial.h"
#include "dial/modem.h"
#include "net/netline.h"
#include "net/telnet.h"
#include "sys/console.h"
#include "sys/files/files.h"
#include "sys/startup.h"
#include "term/connect.h"
#include "term/emulator.h"
#include "xfer/encode.h"
#include "xfer/protocol.h"
#include "xfer/send.h"

// Turns the name of a built-in variable or function into text. Both kinds work alike: the name is
// looked up in a keyword table, and the code found there picks a case of a switch. A variable's
// case returns existing storage or formats into the shared vvbuf; a function's arguments are, with
// two exceptions, expanded first, and its result is mostly built in the shared fnval. A later call
// can overwrite either buffer, so text that must last has to be copied. An unknown variable gives
// null, an unknown function an empty string.
enum {
    VN_ARGC, VN_ARGS, VN_CSET, VN_CMDF, VN_CMDL, VN_CMDS, VN_COLS, VN_CONN, VN_COUN, VN_CPS,
    VN_CPU, VN_DATE, VN_DAY, VN_DIRE, VN_DIAL, VN_EVAL, VN_EXIT, VN_FILE, VN_FSIZ, VN_FTYP,
    VN_HOME, VN_HOST, VN_IBUF, VN_ICHR, VN_ICNT, VN_KEYB, VN_LINE, VN_LCL, VN_MAC, VN_MINP,
    VN_MDM, VN_NDAT, VN_NDAY, VN_NEWL, VN_NTIM, VN_PRTY, VN_PLAT, VN_PROG, VN_QUER, VN_RET,
    VN_REXX, VN_ROWS, VN_SPEE, VN_SPAC, VN_STAR, VN_SUCC, VN_SYSI, VN_SYST, VN_TTYP, VN_TFSZ,
    VN_TIME, VN_TFD, VN_VERS
};

// Not strictly alphabetical: "input" stands before "inchar" and "incount",
// "speed" before "space", so "in" and "inc" are ambiguous.
const kwentry vnametab[] = {
    {"argc", VN_ARGC, 0},       {"args", VN_ARGS, 0},         {"charset", VN_CSET, 0},
    {"cmdfile", VN_CMDF, 0},    {"cmdlevel", VN_CMDL, 0},     {"cmdsource", VN_CMDS, 0},
    {"cols", VN_COLS, 0},       {"connection", VN_CONN, 0},   {"count", VN_COUN, 0},
    {"cps", VN_CPS, 0},         {"cpu", VN_CPU, 0},           {"date", VN_DATE, 0},
    {"day", VN_DAY, 0},         {"directory", VN_DIRE, 0},    {"dialstatus", VN_DIAL, 0},
    {"evaluate", VN_EVAL, 0},   {"exitstatus", VN_EXIT, 0},   {"filespec", VN_FILE, 0},
    {"fsize", VN_FSIZ, 0},      {"ftype", VN_FTYP, 0},        {"home", VN_HOME, 0},
    {"host", VN_HOST, 0},       {"input", VN_IBUF, 0},        {"inchar", VN_ICHR, 0},
    {"incount", VN_ICNT, 0},    {"keyboard", VN_KEYB, 0},     {"line", VN_LINE, 0},
    {"local", VN_LCL, 0},       {"macro", VN_MAC, 0},         {"minput", VN_MINP, 0},
    {"modem", VN_MDM, 0},       {"ndate", VN_NDAT, 0},        {"nday", VN_NDAY, 0},
    {"newline", VN_NEWL, 0},    {"ntime", VN_NTIM, 0},        {"parity", VN_PRTY, 0},
    {"platform", VN_PLAT, 0},   {"program", VN_PROG, 0},      {"query", VN_QUER, 0},
    {"return", VN_RET, 0},      {"rexx", VN_REXX, 0},         {"rows", VN_ROWS, 0},
    {"speed", VN_SPEE, 0},      {"space", VN_SPAC, 0},        {"startup", VN_STAR, 0},
    {"status", VN_SUCC, 0},     {"sysid", VN_SYSI, 0},        {"system", VN_SYST, 0},
    {"terminal", VN_TTYP, 0},   {"tfsize", VN_TFSZ, 0},       {"time", VN_TIME, 0},
    {"ttyfd", VN_TFD, 0},       {"version", VN_VERS, 0},
};
const int nvnametab = sizeof vnametab / sizeof vnametab[0];
// Stops the build when an entry is added or dropped without a matching change here; each code
// above has one name.
static_assert(sizeof vnametab / sizeof vnametab[0] == 53, "53 built-in variables");

enum {
    FN_CHR, FN_COD, FN_CON, FN_DAT, FN_DEF, FN_EVA, FN_EXE, FN_FC, FN_IND, FN_LEN, FN_LIT,
    FN_LOW, FN_LPA, FN_MAX, FN_MIN, FN_FIL, FN_REP, FN_RPL, FN_REV, FN_RIG, FN_RPA, FN_SIZ,
    FN_SUB, FN_UPP
};

// "minimim" is the keyword's own spelling: "min" selects it, "minimum" does not.
const kwentry fnametab[] = {
    {"character", FN_CHR, 0}, {"code", FN_COD, 0},      {"contents", FN_CON, 0},
    {"date", FN_DAT, 0},      {"definition", FN_DEF, 0}, {"evaluate", FN_EVA, 0},
    {"execute", FN_EXE, 0},   {"files", FN_FC, 0},      {"index", FN_IND, 0},
    {"length", FN_LEN, 0},    {"literal", FN_LIT, 0},   {"lower", FN_LOW, 0},
    {"lpad", FN_LPA, 0},      {"maximum", FN_MAX, 0},   {"minimim", FN_MIN, 0},
    {"nextfile", FN_FIL, 0},  {"rep", FN_REP, KW_HIDDEN}, {"repeat", FN_REP, 0},
    {"replace", FN_RPL, 0},   {"reverse", FN_REV, 0},   {"right", FN_RIG, 0},
    {"rpad", FN_RPA, 0},      {"size", FN_SIZ, 0},      {"substring", FN_SUB, 0},
    {"upper", FN_UPP, 0},
};
const int nfnametab = sizeof fnametab / sizeof fnametab[0];
// There are 25 names for 24 codes, since "rep" and "repeat" share one. Without its own hidden
// entry, "rep" would be a prefix of both "repeat" and "replace".
static_assert(sizeof fnametab / sizeof fnametab[0] == 25, "25 built-in functions");

// The platform's own texts stay as the system has always shown them.
static const char platformtext[] = " OS/2";
static const char systemtext[] = "OS/2";
static const char cputext[] = "i386";
static const char programtext[] = "Palvex";
static const char sysidtext[] = "UO";

// Transfer modes by the value of binary; 4 is the one no SET command sets.
static const char *const ftypenames[] = {"text", "binary", "image", "labeled", "binary", "macbinary"};

// The spelling must match the month in the time text exactly; the position plus one is the month's
// number.
static const char *const monthnames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// The position is the value of \v(nday), so Sunday is 0 and Saturday is 6.
static const char *const daynames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

#define VVBUFLEN 300
static char vvbuf[VVBUFLEN];     // a variable's value when it is not the variable itself

// Each call overwrites vvbuf, so a second number destroys the text of the first.
static const char *num(int64_t n)
{
    std::snprintf(vvbuf, sizeof vvbuf, "%" PRId64, n);
    return vvbuf;
}

static const char *connection()
{
    if (!local)
        return "remote";
    if (!netconn)
        return "serial";
    // A negative modemtype is a network type with its sign turned and takes precedence; for zero
    // or more the type comes from nettypesel.
    switch (modemtype < 0 ? -modemtype : nettypesel) {
    case NT_TCPIP: return ttnproto == PROTO_TELNET ? "tcp/ip_telnet" : "tcp/ip";
    case NT_DECNET:
        return ttnproto == PROTO_LAT ? "decnet_lat" : ttnproto == PROTO_CTERM ? "decnet_cterm" : "decnet";
    case NT_PIPE: return "named_pipe";
    case NT_NETBIOS: return "netbios";
    }
    return "unknown";
}

// The name of a modem kind: the first keyword of that value.
static const char *modemname()
{
    for (int i = 0; i < nmdmnames; i++)
        if (mdmnames[i].value == modemtype)
            return mdmnames[i].keyword;
    return "(unknown)";
}

// Cut from the local time text: "Www Mmm dd hh:mm:ss yyyy".
static const char *timevalue(int which)
{
    const char *t = os2_timetext(nullptr);
    // The last field, the year, takes characters 20 to 23, so a shorter text cannot be cut up and
    // the variable has no value.
    if (!t || std::strlen(t) < 24)
        return nullptr;
    switch (which) {
    case VN_DATE:
        // The day keeps its leading blank: "Sun Mar  5 14:07:09 2000" gives " 5 Mar 2000".
        std::snprintf(vvbuf, sizeof vvbuf, "%.2s %.3s %.4s", t + 8, t + 4, t + 20);
        return vvbuf;
    case VN_DAY:
        std::snprintf(vvbuf, sizeof vvbuf, "%.3s", t);
        return vvbuf;
    case VN_TIME:
        std::snprintf(vvbuf, sizeof vvbuf, "%.8s", t + 11);
        return vvbuf;
    case VN_NTIM:
        // Seconds since midnight. atol stops at the colon or blank after each field, so 14:07:09
        // gives 14 * 3600 + 7 * 60 + 9 = 50829.
        return num(std::atol(t + 11) * 3600 + std::atol(t + 14) * 60 + std::atol(t + 17));
    case VN_NDAY:
        for (int i = 0; i < 7; i++)
            if (std::strncmp(t, daynames[i], 3) == 0)
                return num(i);
        return nullptr;
    case VN_NDAT: {
        // The question marks stay in the result when the month matches no name.
        char mm[3] = "??";
        for (int i = 0; i < 12; i++)
            if (std::strncmp(t + 4, monthnames[i], 3) == 0)
                std::snprintf(mm, sizeof mm, "%02d", i + 1);
        // A blank before a single-digit day becomes a zero, so 5 March 2000 gives 20000305 and
        // such dates sort as plain text.
        char dd[3] = {t[8] == ' ' ? '0' : t[8], t[9], '\0'};
        std::snprintf(vvbuf, sizeof vvbuf, "%.4s%s%s", t + 20, mm, dd);
        return vvbuf;
    }
    }
    return nullptr;
}

// Null means that there is no such variable or that its value could not be made; a known variable
// with nothing to show mostly gives an empty string or "unknown". The pointer often leads to live
// storage or vvbuf, so it is for immediate use.
const char *builtinvar(const char *name)
{
    char vname[31];
    char *p = vname;
    int room = sizeof vname;
    // The name is itself expanded before the lookup, with the size of vname as the limit; a failed
    // expansion counts as an unknown name.
    if (!name || xxstring(name, &p, &room) < 0)
        return nullptr;
    int x = kwlookup(vnametab, vname, nvnametab, nullptr);
    if (x < 0)
        return nullptr;
    switch (x) {
    // maclvl is negative when no macro is active, and must not index the array then.
    case VN_ARGC: return num(maclvl >= 0 ? macroargc[maclvl] : 0);
    case VN_ARGS: return num(origargc);
    case VN_CSET:
        std::snprintf(vvbuf, sizeof vvbuf, "cp%d", os2_getcp());
        return vvbuf;
    case VN_CMDF: return tlevel >= 0 && takename[tlevel] ? takename[tlevel] : "";
    case VN_CMDL: return num(cmdlvl);
    case VN_CMDS:
        // Before the command stack exists, the source is taken to be the keyboard.
        switch (cmdstk ? cmdstk[cmdlvl].kind : CS_KEYBOARD) {
        case CS_KEYBOARD: return "prompt";
        case CS_MACRO: return "macro";
        case CS_TAKE: return "file";
        }
        return "unknown";
    case VN_COLS:
        // The window size is asked for only while no positive width is known; the value is read
        // again after the call.
        if (cmd_cols <= 0)
            ttgcwsiz();
        return num(cmd_cols);
    case VN_CONN: return connection();
    case VN_COUN: return num(count ? count[cmdlvl] : 0);
    // With no elapsed seconds the rate is 0, which also avoids dividing by zero; num drops any
    // fraction.
    case VN_CPS: return num(xfersecs > 0 ? totchars / xfersecs : 0);
    case VN_CPU: return cputext;
    case VN_DATE:
    case VN_DAY:
    case VN_NDAT:
    case VN_NDAY:
    case VN_NTIM:
    case VN_TIME: return timevalue(x);
    case VN_DIRE: {
        const char *d = zgtdir();
        return d ? d : "";
    }
    case VN_DIAL: return num(dialstatus);
    case VN_EVAL: return evalresult;
    case VN_EXIT: return num(exitstatus);
    case VN_FILE: return fspec;
    case VN_FSIZ: return num(filechars);
    case VN_FTYP:
        // Both ends are checked, so a mode outside the table gives "unknown" instead of reading
        // past it.
        return binary >= 0 && binary < (int)(sizeof ftypenames / sizeof ftypenames[0]) ? ftypenames[binary]
                                                                                       : "unknown";
    case VN_HOME: return homedir ? homedir : "";
    case VN_HOST: return *myhost ? myhost : "unknown";
    case VN_IBUF: return inpbuf;
    case VN_ICHR: return inchar;
    case VN_ICNT: return num(incount);
    case VN_KEYB: return "";
    case VN_LINE: return ttname;
    case VN_LCL: return local ? "1" : "0";
    case VN_MAC: return maclvl >= 0 && m_arg[maclvl][0] ? m_arg[maclvl][0] : "";
    case VN_MINP: return num(inmatch);
    case VN_MDM: return modemname();
    case VN_NEWL: return "\r\n";
    case VN_PRTY: {
        const char *pn = parnam(parity);
        return std::strcmp(pn, "invalid") == 0 ? "unknown" : pn;
    }
    case VN_PLAT: {
        // Leading blanks are dropped and inner ones become underscores, so the value is a single
        // word: " OS/2" gives "OS/2". The loop limit keeps a byte for the terminator.
        const char *s = platformtext;
        while (*s == ' ')
            s++;
        int i = 0;
        for (; *s && i < VVBUFLEN - 1; s++)
            vvbuf[i++] = *s == ' ' ? '_' : *s;
        vvbuf[i] = '\0';
        return vvbuf;
    }
    case VN_PROG: return programtext;
    case VN_QUER: return querybuf;
    // A macro's return value is stored at its own level, one above the current level once it has
    // ended. At the top, where maclvl is -1, that is entry 0.
    case VN_RET: return macretval[maclvl + 1] ? macretval[maclvl + 1] : "";
    case VN_REXX: return rexxbuf;
    case VN_ROWS:
        if (cmd_rows <= 0)
            ttgcwsiz();
        return num(cmd_rows);
    case VN_SPEE:
        if (speed < 0)
            return "unknown";
        return num(speed);
    case VN_SPAC: return num(diskfree(0));
    case VN_STAR: return startupdir;
    // Turned round in the manner of an exit status: 0 stands for success and 1 for failure.
    case VN_SUCC: return success ? "0" : "1";
    case VN_SYSI: return sysidtext;
    case VN_SYST: return systemtext;
    case VN_TTYP: return tt_type >= 0 && tt_type < ntermtypes ? termtypes[tt_type].name : "unknown";
    case VN_TFSZ: return num(totchars);
    case VN_TFD: return num(ttyfd);
    case VN_VERS: return num(vernum);
    }
    return nullptr;
}

// --- functions ---

static char fnval[FNVALLEN + 1];

// The result text, cut at FNVALLEN characters.
static const char *result(const char *s, size_t n)
{
    if (n > FNVALLEN)
        n = FNVALLEN;
    // memmove lets the source lie inside fnval itself. The cut above leaves the last byte of the
    // buffer for the terminator.
    std::memmove(fnval, s, n);
    fnval[n] = '\0';
    return fnval;
}

// Null becomes an empty string, so callers can pass on a lookup that found nothing.
static const char *resultstr(const char *s)
{
    return result(s ? s : "", s ? std::strlen(s) : 0);
}

static const char *resultnum(int64_t n)
{
    // The longest value, the lowest 64-bit number, needs 20 characters and a terminator.
    char b[24];
    std::snprintf(b, sizeof b, "%" PRId64, n);
    return resultstr(b);
}

// A decimal argument; 0 when it is none.
static int numarg(const char *s, long *v)
{
    // The value is written only after the text has passed the check; on a refusal *v is left as it
    // was.
    if (!chknum(s))
        return 0;
    *v = std::strtol(s, nullptr, 10);
    return 1;
}

// Writes the reversed text at *out and moves *out to its terminator, so that a next piece can
// follow directly: "abc" becomes "cba" and *out moves by 3. The caller provides room for the text
// and its terminator, apart from the input, which is emptied at the end.
void revstring(char *text, char **out)
{
    size_t n = std::strlen(text);
    char *o = *out;
    for (size_t i = 0; i < n; i++)
        o[i] = text[n - 1 - i];
    o[n] = '\0';
    *out = o + n;
    text[0] = '\0';
}

// The setting belongs to the current command level; without the array, comparisons ignore case.
static int caseexact()
{
    return inpcas && inpcas[cmdlvl];
}

// Both texts must have at least n characters left, as the caseless loop does not stop at a
// terminator. The casts keep characters above 127 from reaching tolower as negative numbers.
static int sameat(const char *s, const char *t, size_t n)
{
    if (caseexact())
        return std::strncmp(s, t, n) == 0;
    for (size_t i = 0; i < n; i++)
        if (std::tolower((unsigned char)s[i]) != std::tolower((unsigned char)t[i]))
            return 0;
    return 1;
}

// s padded to n characters with c on the left or the right.
static const char *pad(char **a, int argc, int left)
{
    if (argc < 1)
        return "";
    // Without a width the text comes back unpadded, cut only at the size of the result buffer.
    if (argc < 2)
        return resultstr(a[0]);
    long n;
    if (!numarg(a[1], &n))
        return "";
    if (n > FNVALLEN)
        n = FNVALLEN - 1;
    if (n < 0)
        n = 0;
    // Only the first character of the third argument counts; a missing or empty one means a blank.
    char c = argc > 2 && *a[2] ? *a[2] : ' ';
    size_t len = std::strlen(a[0]);
    // Text longer than the width loses its right end in both directions of padding: "abcdef" to
    // width 4 gives "abcd".
    if (len >= (size_t)n)
        return result(a[0], (size_t)n);
    size_t fill = (size_t)n - len;
    if (left) {
        // For "42" padded to 5 with "0", fill is 3: three zeros go first and the text lands behind
        // them, giving "00042".
        std::memset(fnval, c, fill);
        std::memcpy(fnval + fill, a[0], len);
    } else {
        std::memcpy(fnval, a[0], len);
        std::memset(fnval + len, c, fill);
    }
    fnval[n] = '\0';
    return fnval;
}

// Looks for the first argument in the second and gives its position counted from 1, or 0 when it
// is not found. "lo" in "hello" matches at offset 3, so the result is 4.
static const char *fnindex(char **a, int argc)
{
    if (argc < 2)
        return "0";
    long start = 1;
    // An empty start means 1, but one that is not a number ends the search with 0.
    if (argc > 2 && *a[2] && !numarg(a[2], &start))
        return resultstr("0");
    if (start < 1)
        start = 1;
    size_t l1 = std::strlen(a[0]), l2 = std::strlen(a[1]);
    if (l1 == 0 || l1 > l2)
        return resultstr("0");
    // The bound keeps every comparison inside the text; a start beyond the last possible place
    // makes no comparison and falls through to 0.
    for (size_t i = (size_t)start - 1; i + l1 <= l2; i++)
        if (sameat(a[1] + i, a[0], l1))
            return resultnum((int64_t)i + 1);
    return resultstr("0");
}

static const char *fnreplace(char **a, int argc)
{
    if (argc < 1)
        return "";
    const char *s = a[0];
    const char *old = argc > 1 ? a[1] : "";
    const char *rep = argc > 2 ? a[2] : "";
    size_t ls = std::strlen(s), lo = std::strlen(old), lr = std::strlen(rep);
    // An empty search text would match everywhere without moving on, so the source is returned as
    // it is; a search text longer than the source cannot occur in it.
    if (lo == 0 || lo > ls)
        return resultstr(s);
    size_t o = 0;
    for (size_t i = 0; i < ls && o < FNVALLEN;) {
        if (i + lo <= ls && sameat(s + i, old, lo)) {
            for (size_t k = 0; k < lr && o < FNVALLEN; k++)
                fnval[o++] = rep[k];
            // The scan resumes behind the match and never looks at the replacement: "aa" to "b" in
            // "aaa" gives "ba".
            i += lo;
        } else {
            fnval[o++] = s[i++];
        }
    }
    fnval[o] = '\0';
    return fnval;
}

static const char *fnsubstring(char **a, int argc)
{
    if (argc < 1)
        return "";
    // The defaults take the text from its first character to its end, as far as the result buffer
    // allows.
    long start = 1, n = FNVALLEN;
    if (argc > 1 && *a[1]) {
        // Only digits are accepted, so a signed start or length gives an empty result.
        if (!isdigits(a[1]))
            return "";
        start = std::strtol(a[1], nullptr, 10);
    }
    if (argc > 2 && *a[2]) {
        if (!isdigits(a[2]))
            return "";
        n = std::strtol(a[2], nullptr, 10);
    }
    if (start < 1)
        start = 1;
    size_t len = std::strlen(a[0]);
    if ((size_t)start > len)
        return "";
    const char *s = a[0] + start - 1;
    size_t rest = std::strlen(s);
    // The length is limited to what is left: start 2 and length 3 in "hello" leave "ello" and give
    // "ell".
    return result(s, (size_t)n < rest ? (size_t)n : rest);
}

static const char *fnright(char **a, int argc)
{
    if (argc < 1)
        return "";
    size_t len = std::strlen(a[0]);
    if (argc < 2 || !*a[1])
        return resultstr(a[0]);
    long n;
    if (!numarg(a[1], &n) || n < 0)
        return "";
    // A count beyond the text means all of it, which keeps the offset below from going negative.
    // For 3 of "hello" the offset is 5 - 3 = 2, giving "llo".
    if ((size_t)n > len)
        n = (long)len;
    return resultstr(a[0] + len - (size_t)n);
}

static const char *fnrepeat(char **a, int argc)
{
    long n;
    if (argc < 2 || !numarg(a[1], &n) || n < 1)
        return "";
    size_t len = std::strlen(a[0]), o = 0;
    // Empty text would never fill the buffer, so the loop below would run the full count for
    // nothing.
    if (len == 0)
        return "";
    // Both loops stop at a full buffer: a huge count ends early, and the last copy may be cut in
    // the middle.
    for (long i = 0; i < n && o < FNVALLEN; i++)
        for (size_t k = 0; k < len && o < FNVALLEN; k++)
            fnval[o++] = a[0][k];
    fnval[o] = '\0';
    return fnval;
}

static const char *fnminmax(char **a, int argc, int max)
{
    long x, y;
    if (argc < 2 || !numarg(a[0], &x) || !numarg(a[1], &y))
        return "";
    return resultnum(max ? (x > y ? x : y) : (x < y ? x : y));
}

// The variable that contents() names: \%x, %x, \&a[n] or &a[n].
static const char *fncontents(const char *name)
{
    const char *n = *name == '\\' ? name + 1 : name;
    // After an optional backslash, a % must be followed by exactly one character; anything that
    // begins with & goes on to varlookup, which gets the name with its backslash.
    if ((*n != '%' || !n[1] || n[2]) && *n != '&')
        return "";
    return resultstr(varlookup(name));
}

// Runs the macro with the rest of the argument as its arguments, to its
// end, inside the command that is being parsed.
static const char *fnexecute(char *arg)
{
    // The argument is split in place at its first blank: "mac one two" leaves the name "mac" and
    // the argument text "one two".
    char *rest = arg;
    while (*rest && *rest != ' ')
        rest++;
    if (*rest)
        *rest++ = '\0';
    if (!macrotable || !*arg)
        return "";
    int mx = mlook(macrotable, arg, nmacros);
    if (mx < 0)
        return "";
    // The parser state is saved before the level is pushed, so that a
    // refusal leaves neither a level nor the other saved states behind.
    if (cmpush() < 0) {
        std::printf("\n?\\fexec() too deeply nested\n");
        return "";
    }
    // The level is noted before dodo starts the macro, as the loop below needs it to tell when the
    // macro has ended. If dodo refuses, the saved parser state must still be popped.
    int lvl = maclvl;
    if (!dodo(mx, *rest ? rest : nullptr)) {
        cmpop();
        return "";
    }
    // Runs until the macro level is back where it was, so macros called by this one finish too. A
    // nonzero state from the parser is handled by proto before parsing goes on.
    while (maclvl > lvl) {
        char st = parser(1);
        if (st)
            proto();
    }
    cmpop();
    // The value is copied to fnval only now, because functions used inside the macro may have
    // overwritten that buffer.
    return resultstr(maclvl + 1 >= 0 ? macretval[maclvl + 1] : nullptr);
}

// Removes blanks and tabs at both ends, in place. The regions can overlap, hence memmove; text of
// blanks alone becomes empty.
static void trim(char *s)
{
    char *b = s;
    while (*b == ' ' || *b == '\t')
        b++;
    size_t n = std::strlen(b);
    while (n > 0 && (b[n - 1] == ' ' || b[n - 1] == '\t'))
        n--;
    std::memmove(s, b, n);
    s[n] = '\0';
}

// The steps go from least to most expansion: literal gets its argument untouched, contents a
// trimmed but unexpanded name, and the rest get trimmed and then expanded arguments. Failures
// found here give an empty string, not null.
const char *fneval(const char *name, char **args, int argc)
{
    char fname[VNAML + 1];
    std::snprintf(fname, sizeof fname, "%s", name ? name : "");
    int fn = kwlookup(fnametab, fname, nfnametab, nullptr);
    // The limit on argc protects the fixed argument arrays below.
    if (fn < 0 || argc < 0 || argc > FNARGS)
        return resultstr("");
    if (fn == FN_LIT)
        return resultstr(argc > 0 ? args[0] : "");
    if (fn == FN_CON) {
        if (argc < 1)
            return resultstr("");
        char nm[FNARGLEN];
        std::snprintf(nm, sizeof nm, "%s", args[0]);
        trim(nm);
        return fncontents(nm);
    }

    // The expanded arguments belong to this call alone, so a macro run by execute can use
    // functions without disturbing them.
    char abuf[FNARGS][FNARGLEN];
    char *a[FNARGS];
    for (int i = 0; i < argc; i++) {
        // An argument that does not fit is no argument, never a cut one.
        char raw[FNARGLEN];
        if (std::strlen(args[i]) >= sizeof raw)
            return resultstr("");
        std::snprintf(raw, sizeof raw, "%s", args[i]);
        // Trimming comes before expansion, so blanks that come out of a variable survive. The text
        // to repeat is not trimmed at all, which makes it possible to repeat blanks.
        if (!(fn == FN_REP && i == 0))
            trim(raw);
        a[i] = abuf[i];
        char *p = abuf[i];
        int room = FNARGLEN;
        if (xxstring(raw, &p, &room) < 0)
            return resultstr("");
    }
    const char *s = argc > 0 ? a[0] : "";
    long n;
    switch (fn) {
    case FN_CHR:
        // Code 0 passes the check, but its character is the terminator, so the result is empty.
        if (!numarg(s, &n) || n < 0 || n > 255)
            return resultstr("");
        fnval[0] = (char)n;
        fnval[1] = '\0';
        return fnval;
    // The cast gives characters above 127 their codes from 128 to 255 instead of negative ones.
    case FN_COD: return *s ? resultnum((unsigned char)*s) : resultstr("");
    case FN_DAT: return resultstr(*s ? zfcdat(s) : "");
    case FN_DEF: {
        if (!*s || !macrotable)
            return resultstr("");
        int x = mlook(macrotable, a[0], nmacros);
        return resultstr(x >= 0 ? macrotable[x].def : nullptr);
    }
    case FN_EVA: return resultstr(evalexpr(s));
    case FN_EXE: return fnexecute(a[0]);
    case FN_FC: return resultnum(*s ? zxpand(s) : 0);
    case FN_IND: return fnindex(a, argc);
    case FN_LEN: return resultnum((int64_t)std::strlen(s));
    case FN_LOW:
    case FN_UPP:
        // The text is copied and cut first, then changed in place, so the loop stays inside fnval.
        resultstr(s);
        for (char *c = fnval; *c; c++)
            *c = (char)(fn == FN_LOW ? std::tolower((unsigned char)*c) : std::toupper((unsigned char)*c));
        return fnval;
    case FN_LPA: return pad(a, argc, 1);
    case FN_RPA: return pad(a, argc, 0);
    case FN_MAX: return fnminmax(a, argc, 1);
    case FN_MIN: return fnminmax(a, argc, 0);
    case FN_FIL: {
        static char fnbuf[ZMAXPATH + 1];
        return resultstr(znext(fnbuf) > 0 ? fnbuf : "");
    }
    case FN_REP: return fnrepeat(a, argc);
    case FN_RPL: return fnreplace(a, argc);
    case FN_REV: {
        char tmp[FNARGLEN];
        // revstring empties its input, so it works on a copy, cut so that the reversed text fits
        // into fnval.
        std::snprintf(tmp, FNVALLEN + 1, "%s", s);
        char *o = fnval;
        revstring(tmp, &o);
        return fnval;
    }
    case FN_RIG: return fnright(a, argc);
    // A missing name gives -1, not an empty string.
    case FN_SIZ: return resultnum(*s ? zchki(s) : -1);
    case FN_SUB: return fnsubstring(a, argc);
    }
    return resultstr("");
}
