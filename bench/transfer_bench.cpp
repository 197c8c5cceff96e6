// Transfer rate between two palvex processes over one pseudo-terminal pair,
// for 20 MB of text, of random bytes and of zeros, at the default settings
// and at the best (32 window slots of the longest packets, with buffers that
// hold them), against a raw copy of the same bytes through the same kind of
// pair. Columns: raw copy and transfer in MB/s of file data; the transfer's
// share of the raw rate; line bytes per file byte; the raw rate divided by
// that, and the transfer's share of it (the goal is 90%); the rate of
// the same line bytes when every packet is answered (see ackedrate) and the
// transfer's share of that; the sender's and the receiver's processor use as
// a share of the transfer's time (start-up included).
//
//   bench_transfer [MB [KIND [SETTING]]]   the figures, one line per kind and setting
//                              (or only those of the kind and setting named)
//   bench_transfer big         one file past 2 GiB (sparse zeros and a tail) at the best
//                              settings: its time, and whether it arrived whole
//   bench_transfer --peer SETTINGS ARGS...   (internal) one palvex with settings made first
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "cmd/cmdline.h"
#include "harness/filedata.h"
#include "harness/fileio.h"
#include "harness/peerset.h"
#include "harness/ptypair.h"
#include "cmd/settings.h"
#include "sys/files/files.h"
#include "xfer/buffers.h"
#include "xfer/encode.h"
#include "xfer/packet.h"
#include "xfer/params.h"

namespace {

using clk = std::chrono::steady_clock;

struct mode {
    const char *name;
    const char *settings;    // made in both peers before they start
    int slots, plen;         // what the two sides then agree on
};
const mode modes[] = {
    {"default", "", 1, 90},
    // buffers that hold 32 slots of the longest packets
    {"best", "wslotr=32 swcapr=1 urpsiz=9024 rpsiz=94 bufs=289000", 32, 9024},
};

struct kind {
    const char *name;
    bool text;
};
const kind kinds[] = {{"text", true}, {"random", false}, {"zeros", false}};

std::string makedata(const kind &k, size_t n)
{
    if (!strcmp(k.name, "zeros"))
        return std::string(n, '\0');
    return k.text ? textlines(n, 42) : randombytes(n, 42);
}

// The same bytes written into the master and read back from the slave.
double rawrate(const std::string &data)
{
    ptypair p;
    if (!p.open())
        return 0;
    int m = p.master, s = p.slave;
    auto t0 = clk::now();
    std::thread w([&] {
        size_t o = 0;
        while (o < data.size()) {
            ssize_t n = write(m, data.data() + o, std::min<size_t>(9024, data.size() - o));
            if (n <= 0)
                break;
            o += (size_t)n;
        }
    });
    size_t got = 0;
    char buf[65536];
    while (got < data.size()) {
        ssize_t n = read(s, buf, sizeof buf);
        if (n <= 0)
            break;
        got += (size_t)n;
    }
    w.join();
    double secs = std::chrono::duration<double>(clk::now() - t0).count();
    return got / secs / 1e6;
}

// The ceiling of any protocol that answers every packet: the encoded bytes
// through the same kind of pair in writes of one packet's length, with a
// 6-byte answer going back for each packet and read on the far side, each
// side with a thread that only reads (so the pair, not a program, is what is
// measured). In MB/s of line bytes.
double ackedrate(size_t linebytes, int plen)
{
    ptypair p;
    if (!p.open())
        return 0;
    int m = p.master, s = p.slave;
    std::string data(linebytes, 'a');
    std::atomic<long> packets{0};
    std::atomic<bool> done{false};
    auto t0 = clk::now();
    std::thread w([&] {
        size_t o = 0;
        while (o < data.size()) {
            ssize_t n = write(m, data.data() + o, std::min<size_t>((size_t)plen, data.size() - o));
            if (n <= 0)
                break;
            o += (size_t)n;
        }
    });
    std::thread answers([&] {
        char b[4096];
        while (!done && read(m, b, sizeof b) > 0)
            ;
    });
    std::thread answerer([&] {
        long sent = 0;
        while (!done) {
            for (long p = packets.load(); sent < p && !done; sent++)
                if (write(s, "\1#AY_\r", 6) != 6)
                    break;
            std::this_thread::yield();
        }
    });
    size_t got = 0, since = 0;
    std::vector<char> buf(1 << 18);
    while (got < data.size()) {
        ssize_t n = read(s, buf.data(), buf.size());
        if (n <= 0)
            break;
        got += (size_t)n;
        for (since += (size_t)n; since >= (size_t)plen; since -= (size_t)plen)
            packets++;
    }
    double secs = std::chrono::duration<double>(clk::now() - t0).count();
    // The answers are read until the last one is written, then the reader is woken to see the end.
    done = true;
    answerer.join();
    if (write(s, "x", 1) != 1)
        got = 0;
    w.join();
    answers.join();
    return got / secs / 1e6;
}

// Line bytes per file byte: the data fields the encoder makes at this packet
// length plus each packet's header, check and end.
double expansion(const std::string &path, bool text, int plen)
{
    if (inibufs(289000, 289000) < 0 || tinit() < 0)
        return 0;
    binary = text ? 0 : 1;
    rptflg = 1;
    ebqflg = 0;
    lpcapu = 1;
    spsiz = plen;
    if (!zopeni(ZXINFN, path.c_str()))
        return 0;
    getstate = 1;
    double line = 0;
    int n;
    while ((n = getpkt(spsiz, 1)) > 0)
        line += n + (n + 3 > 94 ? 7 : 4) + 1 + 1;
    zclosefn(ZXINFN);
    return line / (double)filechars;
}

pid_t spawn(const char *self, const char *settings, const std::vector<std::string> &args,
            const std::string &cwd, int linefd)
{
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    if (linefd >= 0)
        dup2(linefd, 20);
    for (int fd = 3; fd < 1024; fd++)
        if (fd != 20)
            close(fd);
    setsid();
    if (chdir(cwd.c_str()) != 0)
        _exit(126);
    std::vector<char *> argv = {(char *)"bench", (char *)"--peer", (char *)settings,
                                (char *)"palvex", (char *)"-Y", (char *)"-q"};
    for (const auto &a : args)
        argv.push_back((char *)a.c_str());
    argv.push_back(nullptr);
    execv(self, argv.data());
    _exit(127);
}

// The exit status, and the processor time the process used.
int waitexit(pid_t pid, double *cpu)
{
    int st;
    struct rusage ru;
    if (wait4(pid, &st, 0, &ru) != pid)
        return -1;
    *cpu = ru.ru_utime.tv_sec + ru.ru_stime.tv_sec +
           (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
    return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

// One SEND over a fresh pair: seconds, or a negative value when it failed
// (data, when given, is what must arrive).
double transfer(const char *self, const mode &m, const kind &k, const std::string &sdir,
                const std::string &rdir, const std::string *data, double *scpu, double *rcpu)
{
    ptypair line;
    if (!line.open() || !line.watchflush())
        return -1;
    unlink((rdir + "/f.dat").c_str());
    std::vector<std::string> rargs = {"-l", line.name, "-r"};
    std::vector<std::string> sargs = {"-l", "_20", "-s", "f.dat"};
    if (!k.text)
        sargs.insert(sargs.begin(), "-i");
    pid_t r = spawn(self, m.settings, rargs, rdir, -1);
    // the receiver drops what waits on its line once it has opened it
    if (!line.flushed(10000))
        return -1;
    auto t0 = clk::now();
    pid_t s = spawn(self, m.settings, sargs, sdir, line.master);
    int ss = waitexit(s, scpu), rs = waitexit(r, rcpu);
    double secs = std::chrono::duration<double>(clk::now() - t0).count();
    if (ss != 0 || rs != 0 || (data && readfile(rdir + "/f.dat") != *data))
        return -1;
    return secs;
}

// The size and the last bytes of a file.
bool sizeandtail(const std::string &path, off_t *size, std::string *tail)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return false;
    *size = st.st_size;
    FILE *f = fopen(path.c_str(), "rb");
    if (!f)
        return false;
    char buf[5];
    bool ok = fseeko(f, st.st_size - 5, SEEK_SET) == 0 && fread(buf, 1, 5, f) == 5;
    fclose(f);
    tail->assign(buf, 5);
    return ok;
}

int big(const char *self, const std::string &sdir, const std::string &rdir)
{
    const off_t size = 2362232017LL;
    std::string path = sdir + "/f.dat";
    FILE *f = fopen(path.c_str(), "wb");
    if (!f || fseeko(f, size - 5, SEEK_SET) != 0 || fwrite("tail!", 1, 5, f) != 5 || fclose(f))
        return 1;
    const kind zeros = {"zeros", false};
    double scpu, rcpu;
    double secs = transfer(self, modes[1], zeros, sdir, rdir, nullptr, &scpu, &rcpu);
    off_t got = 0;
    std::string tail;
    bool ok = secs > 0 && sizeandtail(rdir + "/f.dat", &got, &tail) && got == size && tail == "tail!";
    printf("%lld bytes (sparse zeros and a tail), best settings: %.1f s, %.1f MB/s, %s\n",
           (long long)size, secs, size / secs / 1e6, ok ? "arrived whole" : "FAILED");
    unlink(path.c_str());
    unlink((rdir + "/f.dat").c_str());
    rmdir(sdir.c_str());
    rmdir(rdir.c_str());
    return ok ? 0 : 1;
}

}

int main(int argc, char **argv)
{
    if (argc > 3 && !strcmp(argv[1], "--peer")) {
        std::string bad;
        if (!peersettings(argv[2], &bad)) {
            fprintf(stderr, "unknown peer setting %s\n", bad.c_str());
            return 125;
        }
        return palvex_main(argc - 3, argv + 3);
    }
    char self[4096];
    ssize_t sl = readlink("/proc/self/exe", self, sizeof self - 1);
    if (sl <= 0)
        return 1;
    self[sl] = '\0';
    char st[] = "/tmp/palvex-bench-XXXXXX", rt[] = "/tmp/palvex-bench-XXXXXX";
    std::string sdir = mkdtemp(st), rdir = mkdtemp(rt);
    if (argc > 1 && !strcmp(argv[1], "big"))
        return big(self, sdir, rdir);
    size_t mb = argc > 1 ? (size_t)atoi(argv[1]) : 20;
    size_t n = mb * 1000 * 1000;

    printf("%zu MB over a pty pair; rates in MB/s of file data\n", mb);
    printf("%-7s %-8s %7s %7s %8s %7s %7s %6s %7s %6s %6s\n", "data", "settings", "raw", "rate",
           "rate/raw", "expand", "raw/exp", "goal%", "acked", "ack%", "cpu%");
    const char *onlykind = argc > 2 ? argv[2] : nullptr;
    const char *onlymode = argc > 3 ? argv[3] : nullptr;
    for (const kind &k : kinds) {
        if (onlykind && strcmp(onlykind, k.name))
            continue;
        std::string data = makedata(k, n);
        if (!writefile(sdir + "/f.dat", data))
            return 1;
        double raw = rawrate(data);
        for (const mode &m : modes) {
            if (onlymode && strcmp(onlymode, m.name))
                continue;
            double exp = expansion(sdir + "/f.dat", k.text, m.plen);
            double scpu, rcpu;
            double secs = transfer(self, m, k, sdir, rdir, &data, &scpu, &rcpu);
            if (secs < 0) {
                printf("%-7s %-8s %8.1f   failed\n", k.name, m.name, raw);
                continue;
            }
            double rate = n / secs / 1e6;
            double bound = raw / exp;
            double acked = ackedrate((size_t)(n * exp), m.plen) / exp;
            printf("%-7s %-8s %7.1f %7.1f %8.3f %7.3f %7.1f %5.0f%% %7.1f %5.0f%% %3.0f/%-3.0f\n",
                   k.name, m.name, raw, rate, rate / raw, exp, bound, 100 * rate / bound, acked,
                   100 * rate / acked, 100 * scpu / secs, 100 * rcpu / secs);
            fflush(stdout);
        }
    }
    unlink((sdir + "/f.dat").c_str());
    unlink((rdir + "/f.dat").c_str());
    rmdir(sdir.c_str());
    rmdir(rdir.c_str());
    return 0;
}
