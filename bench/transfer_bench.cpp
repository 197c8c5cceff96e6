// Transfer rate and processor time between two palvex processes over one
// pseudo-terminal pair, for 20 MB of text (in text mode, and as binary:
// textbin), of random bytes and of zeros, at the default settings and at the
// best (32 window slots of the longest packets, with buffers that hold
// them), beside a raw copy of the same bytes through the same kind of pair
// and beside sz -b -8 and rz (the yardstick, left out when they are not
// installed) moving the same file over a pair of their own in the same run.
//
// Columns: rate in MB/s of file data; the sender's and the receiver's
// processor time (user + system, start-up included) in ms per MB of file data
// and their sum; against the yardstick, the rate's ratio and the processor
// time's (the goal at the best settings: 1.00 or less). After them, for the
// palvex runs: the rate's share of the raw rate, line bytes per file byte,
// the transfer's share of what the raw rate allows for those line bytes, and
// its share of the rate of the same line bytes when every packet is answered
// (see ackedrate).
//
//   bench_transfer_bench [MB [KIND [SETTING [RUNS]]]]   the figures, one line per kind and
//                              program (only those of the kind and setting named; "all" for
//                              every one); with RUNS, the medians of that many runs
//   bench_transfer_bench big   one file past 2 GiB (sparse zeros and a tail) at the best
//                              settings: its time, and whether it arrived whole
//   bench_transfer_bench --peer SETTINGS ARGS...   (internal) one palvex with settings made first
#include <atomic>
#include <sys/stat.h>
#include <thread>

#include "harness/fileio.h"
#include "harness/ptypair.h"
#include "cmd/settings.h"
#include "sys/files/files.h"
#include "xfer/buffers.h"
#include "xfer/encode.h"
#include "xfer/packet.h"
#include "xfer/params.h"
#include "xferrun.h"

namespace {

// The same bytes written into the master and read back from the slave.
double rawrate(const std::string &data)
{
    ptypair p;
    if (!p.open())
        return 0;
    return copyrate(p.master, p.slave, data);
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
    auto t0 = benchclock::now();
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
    double secs = std::chrono::duration<double>(benchclock::now() - t0).count();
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

// One SEND between two palvex processes over a fresh pair (data, when given,
// is what must arrive).
xferrun transfer(const char *self, const benchmode &m, const benchkind &k, const std::string &sdir,
                 const std::string &rdir, const std::string *data)
{
    xferrun run;
    ptypair line;
    if (!line.open() || !line.watchflush())
        return run;
    std::string got = freshfile(rdir);
    std::vector<std::string> peer = {self, "--peer", m.settings, "palvex", "-Y", "-q"};
    std::vector<std::string> rargs = peer, sargs = peer;
    rargs.insert(rargs.end(), {"-l", line.name, "-r"});
    if (!k.text)
        sargs.push_back("-i");
    sargs.insert(sargs.end(), {"-l", "_20", "-s", "f.dat"});
    pid_t r = spawn(rargs, rdir, {});
    // the receiver drops what waits on its line once it has opened it
    if (r < 0 || !line.flushed(10000))
        return run;
    auto t0 = benchclock::now();
    childends se;
    se.line = line.master;
    pid_t s = spawn(sargs, sdir, se);
    int ss = reap(s, 600000, &run.scpu), rs = reap(r, 60000, &run.rcpu);
    double secs = std::chrono::duration<double>(benchclock::now() - t0).count();
    if (ss == 0 && rs == 0 && (!data || readfile(got) == *data))
        run.secs = secs;
    return run;
}

// The yardstick over a fresh pair: rz on the slave, then, once it has spoken,
// sz -b -8 on the master. The transfer ends when sz does (it waits for rz to
// have closed the file); rz's last exchange may be lost on a pty, so when it
// waits on after that it is ended, its file checked whole.
xferrun yardrun(const std::string &sdir, const std::string &rdir, const std::string &data)
{
    xferrun run;
    ptypair line;
    if (!line.open())
        return run;
    std::string got = freshfile(rdir);
    childends re;
    re.in = re.out = line.slave;
    pid_t r = spawn({"rz"}, rdir, re);
    if (r < 0)
        return run;
    // rz's first word is dropped: it says it again when sz asks
    if (line.some(10000).empty()) {
        reap(r, 0, &run.rcpu);
        return run;
    }
    auto t0 = benchclock::now();
    childends se;
    se.in = se.out = line.master;
    pid_t s = spawn({"sz", "-b", "-8", "f.dat"}, sdir, se);
    int ss = reap(s, 600000, &run.scpu);
    double secs = std::chrono::duration<double>(benchclock::now() - t0).count();
    int rs = reap(r, 3000, &run.rcpu);
    if (ss == 0 && (rs == 0 || rs == 124) && readfile(got) == data)
        run.secs = secs;
    return run;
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
    const benchkind zeros = {"zeros", false, false};
    xferrun run = transfer(self, benchmodes[1], zeros, sdir, rdir, nullptr);
    off_t got = 0;
    std::string tail;
    bool ok = run.secs > 0 && sizeandtail(rdir + "/f.dat", &got, &tail) && got == size && tail == "tail!";
    printf("%lld bytes (sparse zeros and a tail), best settings: %.1f s, %.1f MB/s, %s\n",
           (long long)size, run.secs, size / run.secs / 1e6, ok ? "arrived whole" : "FAILED");
    unlink(path.c_str());
    unlink((rdir + "/f.dat").c_str());
    rmdir(sdir.c_str());
    rmdir(rdir.c_str());
    return ok ? 0 : 1;
}

}

int main(int argc, char **argv)
{
    int pr = peermain(argc, argv);
    if (pr >= 0)
        return pr;
    benchargs a;
    if (!benchstart(argc, argv, &a))
        return 1;
    const char *self = a.self;
    const std::string &sdir = a.sdir, &rdir = a.rdir;
    if (argc > 1 && !strcmp(argv[1], "big"))
        return big(self, sdir, rdir);
    size_t n = a.mb * 1000 * 1000;
    const char *onlykind = a.onlykind, *onlymode = a.onlymode;
    bool yard = yardstick();

    printtitle("a pty pair", a, yard);
    printhead(a.runs, "  %raw  expand goal%  ack%");
    for (const benchkind &k : benchkinds) {
        if (onlykind && strcmp(onlykind, k.name))
            continue;
        std::string data = makedata(k, n);
        if (!writefile(sdir + "/f.dat", data))
            return 1;
        double raw = rawrate(data);
        printf("%-7s %-9s %7.1f\n", k.name, "raw copy", raw);
        auto runs = taketurns(a, yard, [&] { return yardrun(sdir, rdir, data); },
                              [&](const benchmode &m) { return transfer(self, m, k, sdir, rdir, &data); });
        const std::vector<xferrun> &y = runs[0];
        if (yard)
            printruns(k.name, "sz/rz", y, n, nullptr);
        for (size_t mi = 0; mi < std::size(benchmodes); mi++) {
            const benchmode &m = benchmodes[mi];
            if (onlymode && strcmp(onlymode, m.name))
                continue;
            std::vector<double> rates;
            for (const xferrun &r : runs[1 + mi])
                if (r.secs > 0)
                    rates.push_back(n / r.secs / 1e6);
            char extra[80] = "";
            if (!rates.empty()) {
                double rate = median(rates);
                double exp = expansion(sdir + "/f.dat", k.text, m.plen);
                double acked = ackedrate((size_t)(n * exp), m.plen) / exp;
                snprintf(extra, sizeof extra, "  %4.0f%% %6.3f %4.0f%% %4.0f%%", 100 * rate / raw, exp,
                         100 * rate / (raw / exp), 100 * rate / acked);
            }
            printruns(k.name, m.name, runs[1 + mi], n, yard ? &y : nullptr, extra);
        }
    }
    benchend(a);
    return 0;
}
