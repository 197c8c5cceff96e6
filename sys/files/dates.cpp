// File dates as "yyyymmdd hh:mm:ss" local time, and the outgoing attributes.
#include <cstdio>
#include <cstring>
#include <ctime>
#include "cmd/log.h"
#include "platform/fs.h"
#include "sys/files/attrs.h"
#include "sys/files/filenum.h"
#include "sys/files/names.h"

// Turns file times into the 17-character date text and back, and fills in the attributes sent with
// a file. zfcdat formats a modification time; datetime checks and parses a received date, which
// zstime then sets on a file or compares with it. zfillattr depends on zchki having run first,
// since it takes the size from zinsize and the path from zlastname. Results sit in static buffers
// that the next call overwrites.
enum { FDATELEN = 17 };

char *zfcdat(const char *path)
{
    static char buf[32];
    buf[0] = 0;
    fsinfo st;
    if (!path || zstatpath(path, &st) != 0) {
        debug(F111, "zfcdat stat failed", path, 0);
        return buf;
    }
    time_t t = (time_t)st.mtime;
    struct tm tm;
    if (!localtime_r(&t, &tm))
        return buf;
    // A year outside 0-9999 would not fit the four-digit field and would shift everything after
    // it.
    int y = tm.tm_year + 1900;
    if (y < 0 || y > 9999) {
        debug(F101, "zfcdat date failed", "", y);
        return buf;
    }
    if (tm.tm_mon < 0 || tm.tm_mon > 11 || tm.tm_mday < 0 || tm.tm_mday > 31 || tm.tm_hour < 0 ||
        tm.tm_hour > 23 || tm.tm_min < 0 || tm.tm_min > 59)
        return buf;
    // A leap second, 60, is written as 00, which keeps the text within the range datetime accepts.
    int sec = (tm.tm_sec < 0 || tm.tm_sec > 59) ? 0 : tm.tm_sec;
    snprintf(buf, sizeof buf, "%04d%02d%02d %02d:%02d:%02d", y, tm.tm_mon + 1, tm.tm_mday,
             tm.tm_hour, tm.tm_min, sec);
    buf[FDATELEN] = 0;
    debug(F110, "zfcdat", buf, 0);
    return buf;
}

// Does no checking of its own: datetime has made sure that these positions hold digits.
static int num(const char *s, int n)
{
    int v = 0;
    for (int i = 0; i < n; i++)
        v = v * 10 + (s[i] - '0');
    return v;
}

// The moment a filedate names, or -1 with the reason logged.
static int datetime(const char *d, int len, time_t *out)
{
    // Zeros mark the separators at 8, 11 and 14, which the test below compares by value.
    static const unsigned char isdigitpos[FDATELEN] = {1, 1, 1, 1, 1, 1, 1, 1, 0,
                                                        1, 1, 0, 1, 1, 0, 1, 1};
    int ok = d && len == FDATELEN && d[8] == ' ' && d[11] == ':' && d[14] == ':';
    for (int i = 0; ok && i < FDATELEN; i++)
        if (isdigitpos[i] && (d[i] < '0' || d[i] > '9'))
            ok = 0;
    if (!ok) {
        debug(F111, "Bad creation date ", d ? d : "", len);
        return -1;
    }
    struct tm tm;
    memset(&tm, 0, sizeof tm);
    // "20240315 10:20:30" gives month 3, day 15, hour 10, minute 20 and second 30. Only upper
    // limits are tested for the time, as digits cannot make a negative number.
    int mon = num(d + 4, 2), day = num(d + 6, 2), hour = num(d + 9, 2), min = num(d + 12, 2),
        sec = num(d + 15, 2);
    const char *bad = nullptr;
    if (mon < 1 || mon > 12)
        bad = "zstime 4 bad date ";
    else if (day < 1 || day > 31)
        bad = "zstime 6 bad date ";
    else if (hour > 23)
        bad = "zstime 9 bad date ";
    else if (min > 59)
        bad = "zstime 12 bad date ";
    else if (sec > 59)
        bad = "zstime 15 bad date ";
    if (bad) {
        debug(F110, bad, d, 0);
        return -1;
    }
    // A day past the month's end runs into the next month, as the day
    // count of the date would.
    tm.tm_year = num(d, 4) - 1900;
    tm.tm_mon = mon - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = min;
    tm.tm_sec = sec;
    // -1 lets mktime work out whether summer time applied on that date.
    tm.tm_isdst = -1;
    *out = mktime(&tm);
    debug(F110, "A-pkt date ok ", d, 0);
    return 0;
}

int zstime(const char *path, const xfattr *a, int mode)
{
    time_t t;
    if (!a || datetime(a->date.val, a->date.len, &t) < 0)
        return -1;
    fsinfo st;
    if (!path || fs_stat(path, &st) != 0) {
        debug(F110, "Can't stat file:", path, 0);
        return -1;
    }
    if (mode == 0) {
        if (fs_settime(path, (int64_t)t) == 0) {
            debug(F110, "Modification time is set for file: ", path, 0);
            return 0;
        }
        debug(F110, "Can't set modification time for file: ", path, 0);
        return -1;
    }
    if (mode == 1) {
        // two-second steps of FAT times: an even time one second short is the same moment
        if (st.mtime % 2 == 0 && (int64_t)t == st.mtime + 1)
            t -= 1;
        // Equal times count as not older: a file at 1000 against a date of 1001 compares as 1000
        // with 1000 and gives 1.
        return st.mtime >= (int64_t)t ? 1 : 0;
    }
    return -1;
}

// Stores the pointer, not a copy, so s must outlive the attribute record.
static void settext(xfstr *f, char *s)
{
    f->val = s;
    f->len = (int)strlen(s);
}

int zfillattr(xfattr *a)
{
    static char date[32];
    static char sysid[] = "UO";
    static char empty[] = "";
    xfstr *texts[] = {&a->type,        &a->creator,     &a->account,     &a->area,
                      &a->password,    &a->access,      &a->encoding,    &a->disposition,
                      &a->lprotection, &a->gprotection, &a->recfm,       &a->sysparam,
                      &a->longname,    &a->reply};
    // These fields all point at the same one-byte empty text, so nothing may be written through
    // them.
    for (xfstr *f : texts)
        settext(f, empty);
    int64_t size = zinsize;
    // Rounds up to whole kilobytes: 1 and 1024 bytes give 1, 1025 gives 2, and an empty file gives
    // 0.
    a->lengthk = size < 0 ? -1 : (size + 1023) / 1024;
    a->length = size;
    date[0] = 0;
    if (zlastname[0])
        snprintf(date, sizeof date, "%s", zfcdat(zlastname));
    settext(&a->date, date);
    settext(&a->systemid, sysid);
    a->blksize = -1;
    return 0;
}
