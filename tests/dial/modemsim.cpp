// The tests' modem: a thread on the master side of a pseudo-terminal pair.
#include "modemsim.h"

#include <cctype>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <termios.h>
#include <unistd.h>

modemsim::modemsim() : t0(mono_ms()) {}

modemsim::~modemsim()
{
    // A test may have called drop() already; a second call finds the thread joined and master at
    // -1, so it does nothing more.
    drop();
}

void modemsim::drop()
{
    {
        std::lock_guard<std::mutex> g(mtx);
        stopping = true;
    }
    // The join comes before the close because run() polls and reads master without the lock. The
    // thread is not joinable when start() was never called or failed.
    if (th.joinable())
        th.join();
    if (master >= 0)
        close(master);
    master = pty.master = -1;
}

long modemsim::now() const
{
    return mono_ms() - t0;
}

bool modemsim::start()
{
    // Raw from the start, so nothing the program sends comes back before it sets the line up.
    if (!pty.open())
        return false;
    master = pty.master;
    slave = pty.slave;
    lastrx = now();
    th = std::thread([this] {
        // Signals belong to the program's main thread.
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, nullptr);
        run();
    });
    return true;
}

void modemsim::run()
{
    // The lock is given up around poll and read, so that send(), hayes() and the other calls can
    // get in. The 5 ms limit on the poll keeps timers() and the stop flag looked at while the line
    // is quiet.
    for (;;) {
        {
            std::lock_guard<std::mutex> g(mtx);
            if (stopping)
                return;
            long t = now();
            watchline(t);
            timers(t);
        }
        pollfd p = {master, POLLIN, 0};
        int r = poll(&p, 1, 5);
        if (r <= 0 || !(p.revents & POLLIN))
            continue;
        unsigned char buf[512];
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0)
            continue;
        std::lock_guard<std::mutex> g(mtx);
        // Bytes from one read share one time, so times() shows no gap between them.
        long t = now();
        for (ssize_t i = 0; i < n; i++)
            take(buf[i], t);
        cv.notify_all();
    }
}

// A hang-up is the line at speed 0 for a while (DTR dropped), then back.
void modemsim::watchline(long t)
{
    termios tio;
    if (tcgetattr(master, &tio) != 0)
        return;
    bool zero = cfgetospeed(&tio) == B0;
    // Only the return from speed 0 counts, so a drop seen on many passes adds one, and a line left
    // at 0 adds none.
    if (zero && !lineatzero) {
        lineatzero = true;
    } else if (!zero && lineatzero) {
        lineatzero = false;
        hupcount++;
        data = false;
        dialing = false;
        // run() calls timers() straight after this, so the reply goes out in the same pass.
        if (!hupreply.empty())
            later(hupreply, t);
        cv.notify_all();
    }
}

void modemsim::timers(long t)
{
    // The second silence has to be timed here, since no byte arrives to mark its end. With guardms
    // 1000 and the last plus at 5000, OK is queued at 6000 or later. A fourth plus makes the count
    // 4 and the escape fails.
    if (hayesmode && data && plusses == 3 && t - pluslast >= hcfg.guardms) {
        plusses = 0;
        data = false;
        result("OK", 0);
    }
    // Replies that are due go out in the order queued, not by due time. Erasing moves the next
    // entry to i, so i advances only past an entry that stays.
    for (size_t i = 0; i < pending.size();) {
        if (pending[i].first <= t) {
            const std::string &s = pending[i].second;
            if (write(master, s.data(), s.size()) < 0) {
                // The program closed the line; nothing to answer.
            }
            pending.erase(pending.begin() + (long)i);
        } else {
            i++;
        }
    }
}

void modemsim::later(const std::string &text, long at)
{
    pending.emplace_back(at, text);
}

void modemsim::take(unsigned char c, long t)
{
    got.push_back({c, t});
    if (hayesmode) {
        hayesbyte(c, t);
    } else {
        since += (char)c;
        for (const simrule &r : rulelist) {
            // The first rule in the list that matches wins, and clearing since keeps its bytes
            // from counting towards another match. An empty when would match at every byte.
            if (since.size() >= r.when.size() && since.compare(since.size() - r.when.size(), r.when.size(), r.when) == 0) {
                later(r.reply, t + r.delayms);
                since.clear();
                break;
            }
        }
    }
    // Set last, because hayesbyte() needs the time of the byte before this one to measure the
    // silence.
    lastrx = t;
}

void modemsim::result(const std::string &word, int code)
{
    // OK with code 0 goes out as "\r\nOK\r\n", or as "0\r" in digit form.
    if (hcfg.words)
        later("\r\n" + word + "\r\n", now());
    else
        later(std::to_string(code) + "\r", now());
}

void modemsim::hayesbyte(unsigned char c, long t)
{
    if (data) {
        // The escape: silence, three plusses, silence.
        if (c == '+' && (plusses > 0 || t - lastrx >= hcfg.guardms)) {
            // Only the first plus needs silence before it: with guardms 1000 and the last byte at
            // 2000, a plus at 3000 counts and one at 2500 does not.
            plusses++;
            pluslast = t;
        } else {
            plusses = 0;
        }
        return;
    }
    if (dialing) {
        // Any character abandons a call in progress.
        dialing = false;
        // The byte that ends the call is used up: it is neither echoed nor added to a command.
        pending.clear();
        return;
    }
    // Echo goes through the same queue as the results, and ahead of them, so the program sees its
    // command before the answer.
    if (hcfg.echo)
        later(std::string(1, (char)c), t);
    if (c != '\r') {
        if (cmdline.size() < 256)
            cmdline += (char)c;
        return;
    }
    std::string line;
    line.swap(cmdline);
    command(line, t);
}

// Reads digits from s at i and leaves i on the first character after them. Without digits it gives
// 0, so "ATE" works as "ATE0".
static int number(const std::string &s, size_t &i)
{
    int v = 0;
    while (i < s.size() && std::isdigit((unsigned char)s[i]))
        v = v * 10 + (s[i++] - '0');
    return v;
}

void modemsim::command(const std::string &raw, long t)
{
    // Anything before the first AT is line noise to a modem.
    size_t at = std::string::npos;
    // In "AAAAATQ0" the match is the fifth A, the first one with a T after it, and the command is
    // "Q0".
    for (size_t i = 0; i + 1 < raw.size(); i++)
        if (std::toupper((unsigned char)raw[i]) == 'A' && std::toupper((unsigned char)raw[i + 1]) == 'T') {
            at = i;
            break;
        }
    if (at == std::string::npos)
        return;
    std::string s = raw.substr(at + 2);
    // Tested before any letter is acted on, so a refused command changes no setting. The match is
    // case-sensitive.
    if (!hcfg.errorfor.empty() && s.find(hcfg.errorfor) != std::string::npos) {
        result("ERROR", 4);
        return;
    }
    std::string infos;
    for (size_t i = 0; i < s.size();) {
        char k = (char)std::toupper((unsigned char)s[i++]);
        switch (k) {
        case ' ': break;
        case 'E': hcfg.echo = number(s, i) != 0; break;
        case 'V': hcfg.words = number(s, i) != 0; break;
        case 'I': {
            int n = number(s, i);
            auto f = hcfg.info.find(n);
            // The form follows hcfg.words as it stands here, so a V earlier in the same command
            // already applies.
            if (f != hcfg.info.end())
                infos += hcfg.words ? "\r\n" + f->second + "\r\n" : f->second + "\r\n";
            break;
        }
        case 'S':
            number(s, i);
            // The register and its value are only stepped over; nothing is stored.
            if (i < s.size() && s[i] == '=') {
                i++;
                number(s, i);
            }
            break;
        case '&':
            if (i < s.size())
                i++;
            number(s, i);
            break;
        // The rest of the line is the number to dial, so a dial ends the command and gets no OK.
        // With an empty dialresult, dialing stays set until the next byte.
        case 'D': {
            dialing = true;
            std::string res = hcfg.dialresult;
            if (res.empty())
                return;
            std::string out = hcfg.words ? "\r\n" + res + "\r\n" : res + "\r";
            later(out, t + hcfg.resultms);
            // Data state starts now, even when resultms delays the result.
            if (hcfg.connects)
                data = true;
            dialing = false;
            return;
        }
        default: number(s, i); break;
        }
    }
    if (!infos.empty())
        later(infos, t);
    result("OK", 0);
}

std::string modemsim::received()
{
    std::lock_guard<std::mutex> g(mtx);
    std::string s;
    for (const simbyte &b : got)
        s += (char)b.c;
    return s;
}

std::vector<simbyte> modemsim::log()
{
    std::lock_guard<std::mutex> g(mtx);
    return got;
}

bool modemsim::waitfor(const std::string &text, int ms, size_t from)
{
    std::unique_lock<std::mutex> g(mtx);
    // The condition is tested before sleeping, so text that has already come returns true at once.
    return cv.wait_for(g, std::chrono::milliseconds(ms), [&] {
        std::string s;
        for (const simbyte &b : got)
            s += (char)b.c;
        return s.size() >= from && s.find(text, from) != std::string::npos;
    });
}

std::vector<long> modemsim::times(const std::string &text, size_t from)
{
    std::lock_guard<std::mutex> g(mtx);
    std::string s;
    for (const simbyte &b : got)
        s += (char)b.c;
    std::vector<long> v;
    size_t p = s.find(text, from);
    if (p == std::string::npos)
        return v;
    // got and s have one entry per byte, so a position in s is also an index into got.
    for (size_t i = 0; i < text.size(); i++)
        v.push_back(got[p + i].ms);
    return v;
}

void modemsim::send(const std::string &text)
{
    std::lock_guard<std::mutex> g(mtx);
    later(text, now());
}

void modemsim::hayes(const hayescfg &c)
{
    std::lock_guard<std::mutex> g(mtx);
    hayesmode = true;
    hcfg = c;
}

void modemsim::rules(const std::vector<simrule> &r)
{
    std::lock_guard<std::mutex> g(mtx);
    hayesmode = false;
    rulelist = r;
    // Bytes received under the old rules must not help complete a new one.
    since.clear();
}

void modemsim::onhangup(const std::string &reply)
{
    std::lock_guard<std::mutex> g(mtx);
    hupreply = reply;
}

int modemsim::hangups()
{
    std::lock_guard<std::mutex> g(mtx);
    return hupcount;
}

bool modemsim::datamode()
{
    std::lock_guard<std::mutex> g(mtx);
    return data;
}
