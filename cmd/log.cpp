// Debug-log and transaction-log record writers.
#include "cmd/log.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cmd/settings.h"
#include "sys/files/files.h"
#include "xfer/packet.h"
#include "xfer/params.h"

// Formats records from a code, two texts and a number and appends them to two logs, each switched
// by its own flag. debug() takes a lock and hands over to debugrecord, which formats into one
// shared heap buffer; tlog() formats on its own stack and takes no lock. A failed write clears the
// flag, so later calls return at once until it is set again. The two dump functions turn transfer
// parameters into runs of debug() records.
int debuglogon = 0;
int tralogon = 0;

// Longest texts a debug record takes before it is replaced by a notice.
#define DBTEXT1MAX 100
#define DBTEXT2MAX 2198
// The transaction log's line limit.
#define TLOGMAX 300
// A 64-bit number in decimal, with its sign.
#define NUMLEN 21

// Room for the longest record each writer can format: its texts at their
// limits, two numbers and the punctuation.
#define DEBUGBUFSIZ (DBTEXT1MAX + DBTEXT2MAX + 2 * NUMLEN + 16)
#define TLOGBUFSIZ (TLOGMAX + 2 * NUMLEN + 16)

// Allocated by the first record and then kept; its contents are guarded by the lock debug() takes.
static char *debugbuf = nullptr;

// Runs with the debug lock held, since it writes the shared buffer. If that buffer cannot be
// allocated, logging is switched off.
static void debugrecord(int code, const char *s1, const char *s2, int64_t n)
{
    if (!debugbuf && !(debugbuf = (char *)malloc(DEBUGBUFSIZ))) {
        debuglogon = 0;
        return;
    }
    if (!s1)
        s1 = "(NULL)";
    if (!s2)
        s2 = "(NULL)";
    if (strlen(s1) > DBTEXT1MAX)
        s1 = "(string too long)";
    if (strlen(s2) > DBTEXT2MAX)
        s2 = "(string too long)";

    char *b = debugbuf;
    const size_t sz = DEBUGBUFSIZ;
    int r;
    switch (code) {
    case F000:
        // Shows one character readably: 65 gives A, 10 gives ^J since (10 - 64) & 127 is 74, 133
        // gives ~^E and 193 gives ~A, the tilde marking codes from 128 up. Values outside 0 to 255
        // come out in decimal.
        if (n >= 32 && n <= 126)
            snprintf(b, sz, "%s%s:%c\n", s1, s2, (int)n);
        else if ((n >= 0 && n < 32) || n == 127)
            snprintf(b, sz, "%s%s:^%c\n", s1, s2, (int)((n - 64) & 127));
        else if (n >= 128 && n <= 159)
            snprintf(b, sz, "%s%s:~^%c\n", s1, s2, (int)((n - 64) & 127));
        else if (n >= 160 && n <= 255)
            snprintf(b, sz, "%s%s:~%c\n", s1, s2, (int)(n & 127));
        else
            snprintf(b, sz, "%s%s:%" PRId64 "\n", s1, s2, n);
        break;
    case F001: snprintf(b, sz, "=%" PRId64 "\n", n); break;
    case F010: snprintf(b, sz, "[%s]\n", s2); break;
    case F011: snprintf(b, sz, "[%s]=%" PRId64 "\n", s2, n); break;
    case F100:
        if (zputline(ZDEBUGFN, s1) < 0)
            debuglogon = 0;
        return;
    case F101: snprintf(b, sz, "%s=%" PRId64 "\n", s1, n); break;
    case F110: snprintf(b, sz, "%s[%s]\n", s1, s2); break;
    case F111: snprintf(b, sz, "%s[%s]=%" PRId64 "\n", s1, s2, n); break;
    default: snprintf(b, sz, "\n?Invalid format for debug() - %d\n", code); break;
    }
    r = zputstr(ZDEBUGFN, b);
    if (r < 0)
        debuglogon = 0;
}

// The keyboard thread logs too: one record at a time, into the one buffer.
void debug(int code, const char *s1, const char *s2, int64_t n)
{
    // A cheap exit without the lock; the flag is tested again under it, because another thread's
    // failed write may have cleared it meanwhile.
    if (!debuglogon)
        return;
    zdebuglock();
    if (debuglogon)
        debugrecord(code, s1, s2, n);
    zdebugunlock();
}

// Returns 0 when the log is off, otherwise the result of the write; a negative one also switches
// the log off. Null texts count as empty here.
int tlog(int code, const char *s1, const char *s2, int64_t n)
{
    if (!tralogon)
        return 0;
    if (!s1)
        s1 = "";
    if (!s2)
        s2 = "";
    size_t l1 = strlen(s1), l2 = strlen(s2);
    // A name read from a file may still end in its line end.
    if (code == F010 || code == F011 || code == F110 || code == F111) {
        // Shortens only the length, which reaches snprintf as the precision, so the caller's text
        // stays as it is: "a.txt\r\n" goes from 7 to 6 to 5. The newline is tested first because
        // it comes last.
        if (l2 && s2[l2 - 1] == '\n')
            l2--;
        if (l2 && s2[l2 - 1] == '\r')
            l2--;
    }
    const int w2 = (int)l2;

    char b[TLOGBUFSIZ];
    const size_t sz = sizeof b;
    const char *tl = "?String too long";
    switch (code) {
    case F000:
        if (l1 + l2 + 15 > TLOGMAX)
            snprintf(b, sz, "?T-Log string too long");
        else
            snprintf(b, sz, "%s %" PRId64 " %s", s1, n, s2);
        break;
    case F001: snprintf(b, sz, " %" PRId64, n); break;
    case F010:
        if (l2 + 6 > TLOGMAX)
            snprintf(b, sz, "%s", tl);
        else
            snprintf(b, sz, "[%.*s]", w2, s2);
        break;
    case F011:
        if (l2 + 6 > TLOGMAX)
            snprintf(b, sz, "%s", tl);
        else
            snprintf(b, sz, "[%.*s] %" PRId64, w2, s2, n);
        break;
    case F100: {
        int r = zputline(ZTLOGFN, s1);
        if (r < 0)
            tralogon = 0;
        return r;
    }
    case F101:
        if (l1 + 15 > TLOGMAX)
            snprintf(b, sz, "%s", tl);
        else
            snprintf(b, sz, "%s: %" PRId64, s1, n);
        break;
    case F110:
        // An overlong record is replaced whole, not cut: texts of 10 and 286 characters add up to
        // exactly 300 and are written, one more gives the notice.
        if (l1 + l2 + 4 > TLOGMAX)
            snprintf(b, sz, "%s", tl);
        else
            snprintf(b, sz, "%s %.*s", s1, w2, s2);
        break;
    case F111:
        if (l1 + l2 + 15 > TLOGMAX)
            snprintf(b, sz, "%s", tl);
        else
            snprintf(b, sz, "%s %.*s: %" PRId64, s1, w2, s2, n);
        break;
    default: snprintf(b, sz, "?Invalid format for tlog() - %" PRId64, n); break;
    }
    int r = zputline(ZTLOGFN, b);
    if (r < 0)
        tralogon = 0;
    return r;
}

// data must be null-terminated as well as len long, because the first record logs it as a string.
// A single field that lies past len is logged as 0.
void rpardump(const char *data, int len)
{
    if (!debuglogon)
        return;
    // The capability field follows the repeat prefix.
    const int capas = 9;
    debug(F111, "rpar: data", data, len);
    // Undoes the offset of 32 that keeps packet fields printable: '~', code 126, is logged as 94.
    debug(F101, " rpsiz ", "", len > 0 ? (unsigned char)data[0] - 32 : 0);
    debug(F101, " rtimo ", "", rtimo);
    debug(F101, " mypadn", "", mypadn);
    debug(F101, " mypadc", "", mypadc);
    debug(F101, " eol   ", "", eol);
    debug(F101, " ctlq  ", "", ctlq);
    debug(F101, " sq    ", "", sq);
    debug(F101, " ebq   ", "", ebq);
    debug(F101, " ebqflg", "", ebqflg);
    debug(F101, " bctr  ", "", bctr);
    debug(F101, " rptq  ", "", len > 8 ? (unsigned char)data[8] : 0);
    debug(F101, " rptflg", "", rptflg);
    debug(F101, " capas ", "", capas);
    debug(F101, " bits  ", "", len > capas ? (unsigned char)data[capas] : 0);
    debug(F101, " lscapu", "", lscapu);
    debug(F101, " atcapu", "", atcapu);
    debug(F101, " lpcapu", "", lpcapu);
    debug(F101, " swcapu", "", swcapu);
    debug(F101, " wslotr", "", wslotr);
    debug(F101, " rpsiz(extended)", "", urpsiz);
}

// Apart from the text at rdatap and len, the values come from the globals as they stand at the
// time of the call.
void spardump(int len)
{
    if (!debuglogon)
        return;
    debug(F111, "spar: data", rdatap, len);
    debug(F101, " spsiz ", "", spsiz);
    debug(F101, " timint", "", timint);
    debug(F101, " npad  ", "", npad);
    debug(F101, " padch ", "", padch);
    debug(F101, " seol  ", "", seol);
    debug(F101, " ctlq  ", "", ctlq);
    debug(F101, " ebq   ", "", ebq);
    debug(F101, " ebqflg", "", ebqflg);
    debug(F101, " bctr  ", "", bctr);
    debug(F101, " rptq  ", "", rptq);
    debug(F101, " rptflg", "", rptflg);
    debug(F101, " lscapu", "", lscapu);
    debug(F101, " atcapu", "", atcapu);
    debug(F101, " lpcapu", "", lpcapu);
    debug(F101, " swcapu", "", swcapu);
    debug(F101, " wslotn", "", wslotn);
    debug(F101, " whatru", "", whatru);
}
