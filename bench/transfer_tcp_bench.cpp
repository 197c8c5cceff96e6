// Transfer rate and processor time between two palvex processes over a TCP
// connection on 127.0.0.1 (the receiver the TCP server, the sender its
// client), for 20 MB of text (in text mode, and as binary: textbin), of
// random bytes and of zeros, at the best settings and at the defaults, beside a raw copy through a loopback
// connection and beside sz -b -8 and rz (the yardstick, left out when they
// are not installed) with the two ends of one loopback connection as their
// standard input and output. The goal: at the best settings a rate of at
// least the yardstick's (rate/yd 1.00 or more).
//
//   bench_transfer_tcp_bench [MB [KIND [SETTING [RUNS]]]]   the figures (only those named;
//                              "all" for every one); with RUNS, the medians of that many runs
//   bench_transfer_tcp_bench --peer SETTINGS ARGS...   (internal) one palvex with settings made first
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>

#include "harness/fileio.h"
#include "xferrun.h"

namespace {

// The socket library sits beside the program, one directory above this one.
char libenv[] = "QXTCPIPDLL=../QXO32I20.DLL";

// A listening socket on 127.0.0.1 and its port.
int listener(int *port)
{
    int l = socket(AF_INET, SOCK_STREAM, 0);
    if (l < 0)
        return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (bind(l, (sockaddr *)&a, sizeof a) != 0 || listen(l, 1) != 0 ||
        getsockname(l, (sockaddr *)&a, &len) != 0) {
        close(l);
        return -1;
    }
    *port = ntohs(a.sin_port);
    return l;
}

// The two ends of one loopback connection.
bool connection(int *a, int *b)
{
    int port;
    int l = listener(&port);
    if (l < 0)
        return false;
    *a = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons((uint16_t)port);
    bool ok = *a >= 0 && connect(*a, (sockaddr *)&to, sizeof to) == 0 && (*b = accept(l, nullptr, nullptr)) >= 0;
    close(l);
    if (!ok && *a >= 0)
        close(*a);
    return ok;
}

// A port nobody listens on now.
int freeport()
{
    int port;
    int l = listener(&port);
    if (l < 0)
        return -1;
    close(l);
    return port;
}

double rawrate(const std::string &data)
{
    int a, b;
    if (!connection(&a, &b))
        return 0;
    double rate = copyrate(a, b, data);
    close(a);
    close(b);
    return rate;
}

// Waits until what fd gives holds text (false at the end, or after ms).
bool waitfortext(int fd, const char *text, long ms)
{
    std::string seen;
    auto due = benchclock::now() + std::chrono::milliseconds(ms);
    while (seen.find(text) == std::string::npos) {
        long left = std::chrono::duration_cast<std::chrono::milliseconds>(due - benchclock::now()).count();
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, (int)left) <= 0)
            return false;
        char b[512];
        ssize_t n = read(fd, b, sizeof b);
        if (n <= 0)
            return false;
        seen.append(b, (size_t)n);
    }
    return true;
}

xferrun transfer(const char *self, const benchmode &m, const benchkind &k, const std::string &sdir,
                 const std::string &rdir, const std::string &data)
{
    xferrun run;
    int port = freeport();
    int out[2];
    if (port < 0 || pipe(out) != 0)
        return run;
    std::string got = freshfile(rdir);
    std::vector<std::string> peer = {self, "--peer", m.settings, "palvex", "-Y", "-q"};
    if (!k.text)
        peer.push_back("-i");
    std::vector<std::string> rargs = peer, sargs = peer;
    rargs.insert(rargs.end(), {"-j", "*:" + std::to_string(port), "-r"});
    sargs.insert(sargs.end(), {"-j", "127.0.0.1:" + std::to_string(port), "-s", "f.dat"});
    childends re;
    re.out = out[1];
    re.env = libenv;
    pid_t r = spawn(rargs, rdir, re);
    close(out[1]);
    if (r < 0 || !waitfortext(out[0], "Waiting for a TCP/IP connection", 10000)) {
        close(out[0]);
        if (r > 0)
            reap(r, 0, &run.rcpu);
        return run;
    }
    auto t0 = benchclock::now();
    childends se;
    se.env = libenv;
    pid_t s = spawn(sargs, sdir, se);
    // the receiver's few further lines fit the pipe, which stays open until it ends
    int ss = reap(s, 600000, &run.scpu), rs = reap(r, 60000, &run.rcpu);
    double secs = std::chrono::duration<double>(benchclock::now() - t0).count();
    close(out[0]);
    if (ss == 0 && rs == 0 && readfile(got) == data)
        run.secs = secs;
    return run;
}

xferrun yardrun(const std::string &sdir, const std::string &rdir, const std::string &data)
{
    xferrun run;
    int a, b;
    if (!connection(&a, &b))
        return run;
    std::string got = freshfile(rdir);
    childends re, se;
    re.in = re.out = b;
    se.in = se.out = a;
    auto t0 = benchclock::now();
    pid_t r = spawn({"rz"}, rdir, re);
    pid_t s = spawn({"sz", "-b", "-8", "f.dat"}, sdir, se);
    close(a);
    close(b);
    int ss = reap(s, 600000, &run.scpu), rs = reap(r, 60000, &run.rcpu);
    double secs = std::chrono::duration<double>(benchclock::now() - t0).count();
    if (ss == 0 && rs == 0 && readfile(got) == data)
        run.secs = secs;
    return run;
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
    size_t n = a.mb * 1000 * 1000;
    const char *onlykind = a.onlykind, *onlymode = a.onlymode;
    bool yard = yardstick();

    printtitle("TCP on 127.0.0.1", a, yard);
    printhead(a.runs);
    for (const benchkind &k : benchkinds) {
        if (onlykind && strcmp(onlykind, k.name))
            continue;
        std::string data = makedata(k, n);
        if (!writefile(sdir + "/f.dat", data))
            return 1;
        printf("%-7s %-9s %7.1f\n", k.name, "raw copy", rawrate(data));
        auto runs = taketurns(a, yard, [&] { return yardrun(sdir, rdir, data); },
                              [&](const benchmode &m) { return transfer(self, m, k, sdir, rdir, data); });
        const std::vector<xferrun> &y = runs[0];
        if (yard)
            printruns(k.name, "sz/rz", y, n, nullptr);
        // the best settings first
        for (int m = (int)std::size(benchmodes) - 1; m >= 0; m--)
            if (!onlymode || !strcmp(onlymode, benchmodes[m].name))
                printruns(k.name, benchmodes[m].name, runs[1 + m], n, yard ? &y : nullptr);
    }
    benchend(a);
    return 0;
}
