// Console output straight to handle 1, the date text, the elapsed timer and sleeps.
#include "sys/console.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "platform/thread.h"

// Wall-clock second set by timer_start. It is zero until then, so timer_elapsed called first gives
// the seconds since the epoch.
static time_t timer_t0;

// Bypasses the stream layer so nothing waits behind buffered output.
static int out(const char *s, size_t n)
{
    // Bytes already written; if write takes 6 of 10, the next pass sends the remaining 4 from s +
    // 6.
    size_t done = 0;
    while (done < n) {
        ssize_t w = write(1, s + done, n - done);
        if (w < 0 && errno == EINTR)
            continue;
        // A failure after partial output returns the short count; -1 means nothing went out.
        if (w <= 0)
            return done ? (int)done : -1;
        done += (size_t)w;
    }
    return (int)done;
}

int conputs(const char *s)
{
    return out(s, strlen(s));
}

const char **conputlist(const char **list)
{
    // An empty string ends the list just as a null pointer does.
    for (const char **p = list; *p && **p; p++)
        conputs(*p);
    return list;
}

int conputline(const char *s)
{
    conputs(s);
    // The result covers the line end alone, 2 when complete, whatever happened to the text.
    return out("\r\n", 2);
}

int conputn(int n, const char *s)
{
    return n > 0 ? out(s, (size_t)n) : 0;
}

int conputc(int c)
{
    char b = (char)c;
    return out(&b, 1);
}

char *os2_timetext(char **p)
{
    // Shared by all calls, so the next one overwrites the text; asctime_r needs at least 26 bytes.
    static char text[32];
    time_t now = time(nullptr);
    tm t;
    if (!localtime_r(&now, &t) || !asctime_r(&t, text))
        text[0] = '\0';
    if (p)
        *p = text;
    return text;
}

time_t timer_start()
{
    timer_t0 = time(nullptr);
    return timer_t0;
}

long timer_elapsed()
{
    long d = (long)(time(nullptr) - timer_t0);
    return d < 0 ? 0 : d;     // the clock was set back
}

void sleep_secs(int n)
{
    thread_sleep_ms(n * 1000L);
}

void sleep_msecs(long ms)
{
    if (ms < 0)
        return;
    thread_sleep_ms(ms);
}

long nop_ident(long x)
{
    return x;
}
