#pragma once
// What the two transfer benchmarks share: the kinds of data and the settings,
// programs started on the two ends of a line (palvex as this benchmark re-run
// as a peer with its settings made first, or the yardstick sz and rz), and the
// processor time each one used.
//
//   peermain(argc, argv)      the --peer entry: settings, a process name for profilers
//                             (pv-send, pv-recv), then the program itself; -1 when argv is no peer's
//   spawn(argv, cwd, ends)    a child with its standard input, output and error and a line
//                             handle (number 20) as ends says; its pid, -1 when fork failed
//   reap(pid, ms, &cpu)       its exit status (-1 when it could not be reaped, 124 when it was
//                             ended after ms), and its processor time (user + system) in seconds
//   yardstick()               true when sz and rz are installed
//   perMB(cpu, bytes)         processor time in ms per MB of file data
//   freshfile(dir)            the received file's path, with any earlier one gone
//   copyrate(w, r, data)      data written into w and read back from r, in MB/s
//   benchstart(argc, argv, &a)  the program's own path, two scratch folders and the
//                             arguments MB KIND SETTING RUNS; false when that fails
//   benchend(a)               the scratch folders and their files gone
//   printtitle(over, a, yard) the first lines: what the figures are and over what line
//   taketurns(a, yard, y, pl) the yardstick's runs (y()) and each setting's (pl(mode)), RUNS
//                             of each in turn; [0] the yardstick's, then one per setting
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "cmd/cmdline.h"
#include "harness/filedata.h"
#include "harness/peerset.h"

using benchclock = std::chrono::steady_clock;

struct benchmode {
    const char *name;
    const char *settings;    // made in both peers before they start
    int slots, plen;         // what the two sides then agree on
};
inline const benchmode benchmodes[] = {
    {"default", "", 1, 90},
    // buffers that hold 32 slots of the longest packets
    {"best", "wslotr=32 swcapr=1 urpsiz=9024 rpsiz=94 bufs=289000", 32, 9024},
};

// textbin is the text sent as binary (-i), with no line-end conversion: as
// the yardstick sends every file.
struct benchkind {
    const char *name;
    bool lines;              // the data is lines of text
    bool text;               // sent in text mode (LF travels as CR LF)
};
inline const benchkind benchkinds[] = {
    {"text", true, true}, {"textbin", true, false}, {"random", false, false}, {"zeros", false, false}};

inline std::string makedata(const benchkind &k, size_t n)
{
    if (!strcmp(k.name, "zeros"))
        return std::string(n, '\0');
    return k.lines ? textlines(n, 42) : randombytes(n, 42);
}

inline int peermain(int argc, char **argv)
{
    if (argc <= 3 || strcmp(argv[1], "--peer"))
        return -1;
    std::string bad;
    if (!peersettings(argv[2], &bad)) {
        fprintf(stderr, "unknown peer setting %s\n", bad.c_str());
        return 125;
    }
    const char *name = "pv-send";
    for (int i = 3; i < argc; i++)
        if (!strcmp(argv[i], "-r"))
            name = "pv-recv";
    prctl(PR_SET_NAME, name, 0, 0, 0);
    return palvex_main(argc - 3, argv + 3);
}

// What a child's standard handles and line are: -1 is /dev/null (or, for the
// line, none); the environment setting is made in the child alone.
struct childends {
    int in = -1, out = -1, err = -1;
    int line = -1;           // becomes handle 20
    const char *env = nullptr;   // "NAME=value"
};

inline pid_t spawn(const std::vector<std::string> &args, const std::string &cwd, const childends &e)
{
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    int null = open("/dev/null", O_RDWR);
    int std[3] = {e.in, e.out, e.err};
    for (int fd = 0; fd < 3; fd++)
        if (dup2(std[fd] >= 0 ? std[fd] : null, fd) < 0)
            _exit(126);
    if (e.line >= 0 && dup2(e.line, 20) < 0)
        _exit(126);
    for (int fd = 3; fd < 1024; fd++)
        if (fd != 20 || e.line < 0)
            close(fd);
    setsid();
    if (chdir(cwd.c_str()) != 0)
        _exit(126);
    if (e.env && putenv((char *)e.env) != 0)
        _exit(126);
    std::vector<char *> argv;
    for (const auto &a : args)
        argv.push_back((char *)a.c_str());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

inline int reap(pid_t pid, long ms, double *cpu)
{
    int st = 0;
    struct rusage ru;
    auto due = benchclock::now() + std::chrono::milliseconds(ms);
    bool ended = false;
    for (;;) {
        pid_t r = wait4(pid, &st, ms < 0 ? 0 : WNOHANG, &ru);
        if (r == pid)
            break;
        if (r < 0 && errno != EINTR)
            return -1;
        if (r == 0) {
            if (!ended && benchclock::now() >= due) {
                kill(pid, SIGTERM);
                ended = true;
            }
            poll(nullptr, 0, 5);
        }
    }
    *cpu = ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
    if (ended)
        return 124;
    return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

inline bool onpath(const char *prog)
{
    const char *path = getenv("PATH");
    std::string p = path ? path : "/usr/bin:/bin";
    size_t at = 0;
    while (at <= p.size()) {
        size_t end = p.find(':', at);
        if (end == std::string::npos)
            end = p.size();
        std::string f = p.substr(at, end - at) + "/" + prog;
        if (access(f.c_str(), X_OK) == 0)
            return true;
        at = end + 1;
    }
    return false;
}

inline bool yardstick()
{
    return onpath("sz") && onpath("rz");
}

inline double perMB(double cpu, size_t bytes)
{
    return cpu * 1000 / (bytes / 1e6);
}

inline std::string freshfile(const std::string &dir)
{
    std::string f = dir + "/f.dat";
    unlink(f.c_str());
    return f;
}

// One transfer's figures.
struct xferrun {
    double secs = -1;        // negative: it failed
    double scpu = 0, rcpu = 0;
};

inline double median(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    size_t h = v.size() / 2;
    return v.size() % 2 ? v[h] : (v[h - 1] + v[h]) / 2;
}

// A table line for the runs of one program at one setting: the median rate
// and processor time per MB (each column its own median), and against the
// yardstick's runs, run by run, the rate's and the processor time's ratios:
// their medians, and with several runs their lowest and highest.
inline void printruns(const char *kind, const char *what, const std::vector<xferrun> &runs, size_t n,
                      const std::vector<xferrun> *yard, const char *extra = "")
{
    std::vector<double> rate, s, c, rr, cr;
    for (size_t i = 0; i < runs.size(); i++) {
        const xferrun &r = runs[i];
        if (r.secs < 0)
            continue;
        rate.push_back(n / r.secs / 1e6);
        s.push_back(perMB(r.scpu, n));
        c.push_back(perMB(r.rcpu, n));
        if (yard && i < yard->size() && (*yard)[i].secs > 0) {
            const xferrun &y = (*yard)[i];
            rr.push_back(y.secs / r.secs);
            cr.push_back((r.scpu + r.rcpu) / (y.scpu + y.rcpu));
        }
    }
    if (rate.empty()) {
        printf("%-7s %-9s   failed\n", kind, what);
        return;
    }
    double ms = median(s), mc = median(c);
    printf("%-7s %-9s %7.1f %7.2f %7.2f %7.2f", kind, what, median(rate), ms, mc, ms + mc);
    if (!rr.empty())
        printf("  %6.2fx %6.2fx", median(rr), median(cr));
    else
        printf("  %7s %7s", "", "");
    if (runs.size() > 1 && !rr.empty())
        printf("  %4.2f-%4.2f %4.2f-%4.2f", *std::min_element(rr.begin(), rr.end()),
               *std::max_element(rr.begin(), rr.end()), *std::min_element(cr.begin(), cr.end()),
               *std::max_element(cr.begin(), cr.end()));
    if (runs.size() - rate.size())
        printf("  (%zu of %zu failed)", runs.size() - rate.size(), runs.size());
    printf("%s\n", extra);
    fflush(stdout);
}

inline void printhead(int runs, const char *extra = "")
{
    printf("%-7s %-9s %7s %7s %7s %7s  %7s %7s%s%s\n", "data", "run", "rate", "send", "recv", "both",
           "rate/yd", "cpu/yd", runs > 1 ? "  rate/yd   cpu/yd   " : "", extra);
}

inline double copyrate(int w, int r, const std::string &data)
{
    auto t0 = benchclock::now();
    std::thread writer([&] {
        size_t o = 0;
        while (o < data.size()) {
            ssize_t n = write(w, data.data() + o, std::min<size_t>(9024, data.size() - o));
            if (n <= 0)
                break;
            o += (size_t)n;
        }
    });
    size_t got = 0;
    char buf[65536];
    while (got < data.size()) {
        ssize_t n = read(r, buf, sizeof buf);
        if (n <= 0)
            break;
        got += (size_t)n;
    }
    writer.join();
    double secs = std::chrono::duration<double>(benchclock::now() - t0).count();
    return got / secs / 1e6;
}

struct benchargs {
    char self[4096];
    std::string sdir, rdir;
    size_t mb = 20;
    const char *onlykind = nullptr, *onlymode = nullptr;   // null: every one
    int runs = 1;
};

inline bool benchstart(int argc, char **argv, benchargs *a)
{
    ssize_t sl = readlink("/proc/self/exe", a->self, sizeof a->self - 1);
    if (sl <= 0)
        return false;
    a->self[sl] = '\0';
    char st[] = "/tmp/palvex-bench-XXXXXX", rt[] = "/tmp/palvex-bench-XXXXXX";
    if (!mkdtemp(st) || !mkdtemp(rt))
        return false;
    a->sdir = st;
    a->rdir = rt;
    if (argc > 1)
        a->mb = (size_t)atoi(argv[1]);
    a->onlykind = argc > 2 && strcmp(argv[2], "all") ? argv[2] : nullptr;
    a->onlymode = argc > 3 && strcmp(argv[3], "all") ? argv[3] : nullptr;
    a->runs = argc > 4 ? atoi(argv[4]) : 1;
    if (a->runs < 1)
        a->runs = 1;
    return true;
}

inline void benchend(const benchargs &a)
{
    unlink((a.sdir + "/f.dat").c_str());
    unlink((a.rdir + "/f.dat").c_str());
    rmdir(a.sdir.c_str());
    rmdir(a.rdir.c_str());
}

inline void printtitle(const char *over, const benchargs &a, bool yard)
{
    printf("%zu MB over %s; rate in MB/s of file data; send, recv, both: processor time "
           "in ms per MB of file data;\n/yd: against sz -b -8 and rz%s",
           a.mb, over, yard ? "" : " (not installed: left out)");
    if (a.runs > 1)
        printf("; medians of %d runs, the ratios' lowest and highest", a.runs);
    printf("\n");
}

// The programs take turns, so a change in the machine's load falls on all.
template <class Y, class P>
std::vector<std::vector<xferrun>> taketurns(const benchargs &a, bool yard, Y y, P pl)
{
    std::vector<std::vector<xferrun>> runs(1 + std::size(benchmodes));
    for (int i = 0; i < a.runs; i++) {
        if (yard)
            runs[0].push_back(y());
        for (size_t m = 0; m < std::size(benchmodes); m++)
            if (!a.onlymode || !strcmp(a.onlymode, benchmodes[m].name))
                runs[1 + m].push_back(pl(benchmodes[m]));
    }
    return runs;
}
