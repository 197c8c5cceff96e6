// Text transfer rate with character-set translation against the same
// transfer without it: two real palvex processes over a pseudo-terminal
// pair, set up by SET commands as a user would, sending 20 MB of text
// whose letters are one in ten 8-bit. Translation on means both sides
// translate (a CP850 file through Latin-1 into a CP437 one); off means the
// same file with transfer set TRANSPARENT. The goal: on is no less than 90%
// of off. Each figure is the best of three runs; the default settings send
// a twentieth of the file, as one packet at a time gives the same rate at
// any length.
//
//   bench_xlate_bench [MB [SETTING]]   SETTING: default (one slot of 90 bytes) or best
//                                      (32 slots of 9024 bytes); both when none is named
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "harness/child.h"
#include "harness/fileio.h"
#include "harness/ptypair.h"

namespace {

using clk = std::chrono::steady_clock;

struct mode {
    const char *name;
    const char *sets;   // both sides
    int share;          // of the file's megabytes: one packet at a time is slow at any size
};
const mode modes[] = {
    {"default", "", 20},
    {"best", "set buffers 289000 289000\nset window 32\nset receive packet-length 9024\n", 1},
};

struct way {
    const char *name;
    const char *sender, *receiver;
};
const way ways[] = {
    {"off", "set file character-set cp850\nset transfer character-set transparent\n",
     "set file character-set cp437\n"},
    {"on", "set file character-set cp850\nset transfer character-set latin1-iso\n",
     "set file character-set cp437\n"},
};

std::string text(size_t n)
{
    static const char plain[] = "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789.,";
    // CP850 letters with marks
    static const unsigned char marked[] = {0x81, 0x82, 0x83, 0x84, 0x85, 0x87, 0x88, 0x8A,
                                           0x93, 0x94, 0x96, 0x99, 0x9A, 0xA0, 0xA1, 0xA4};
    std::mt19937 rng(42);
    std::string s;
    s.reserve(n);
    while (s.size() < n) {
        int len = (int)(rng() % 72);
        for (int i = 0; i < len; i++)
            s += rng() % 10 == 0 ? (char)marked[rng() % sizeof marked]
                                 : plain[rng() % (sizeof plain - 1)];
        s += '\n';
    }
    s.resize(n);
    s.back() = '\n';
    return s;
}

pid_t spawn(const std::vector<std::string> &args, const std::string &cwd, const std::string &input,
            int linefd)
{
    std::string in = cwd + "/commands";
    if (!writefile(in, input))
        return -1;
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    int cmds = open(in.c_str(), O_RDONLY);
    int null = open("/dev/null", O_RDWR);
    if (cmds < 0 || null < 0)
        _exit(126);
    dup2(cmds, 0);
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
    std::vector<char *> argv = {(char *)"palvex", (char *)"-Y"};
    for (const auto &a : args)
        argv.push_back((char *)a.c_str());
    argv.push_back(nullptr);
    execv(PALVEX_BIN, argv.data());
    _exit(127);
}

// One SEND over a fresh pair: seconds, negative when it failed.
double transfer(const mode &m, const way &w, const std::string &sdir, const std::string &rdir)
{
    ptypair line;
    if (!line.open() || !line.watchflush())
        return -1;
    unlink((rdir + "/f.txt").c_str());
    pid_t r = spawn({"-l", line.name}, rdir, std::string(m.sets) + w.receiver + "receive\nexit\n", -1);
    // the receiver drops what waits on its line once it has opened it
    if (r < 0 || !line.flushed(10000))
        return -1;
    auto t0 = clk::now();
    pid_t s = spawn({"-l", "_20"}, sdir, std::string(m.sets) + w.sender + "send f.txt\nexit\n",
                    line.master);
    int ss = waitchild(s, 600000), rs = waitchild(r, 600000);
    double secs = std::chrono::duration<double>(clk::now() - t0).count();
    return ss == 0 && rs == 0 ? secs : -1;
}

}

int main(int argc, char **argv)
{
    size_t mb = argc > 1 ? (size_t)atoi(argv[1]) : 20;
    const char *only = argc > 2 ? argv[2] : nullptr;
    char st[] = "/tmp/palvex-xlbench-XXXXXX", rt[] = "/tmp/palvex-xlbench-XXXXXX";
    if (!mkdtemp(st) || !mkdtemp(rt))
        return 1;
    std::string sdir = st, rdir = rt;
    printf("text over a pty pair, MB/s of file data (best of 3)\n");
    printf("%-8s %5s %9s %9s %8s %6s\n", "settings", "MB", "off", "on", "on/off", "goal");
    int failed = 0;
    for (const mode &m : modes) {
        if (only && strcmp(only, m.name))
            continue;
        size_t n = mb * 1000 * 1000 / (size_t)m.share;
        std::string data = text(n > 0 ? n : 1);
        if (!writefile(sdir + "/f.txt", data))
            return 1;
        double rate[2] = {0, 0};
        for (int i = 0; i < 3; i++)
            for (int k = 0; k < 2; k++) {
                double secs = transfer(m, ways[k], sdir, rdir);
                if (secs < 0) {
                    printf("%-8s translation %s: transfer failed\n", m.name, ways[k].name);
                    failed = 1;
                    continue;
                }
                double r = data.size() / secs / 1e6;
                if (r > rate[k])
                    rate[k] = r;
            }
        double share = rate[0] > 0 ? rate[1] / rate[0] : 0;
        printf("%-8s %5.1f %9.2f %9.2f %7.0f%% %5s\n", m.name, data.size() / 1e6, rate[0], rate[1],
               100 * share, share >= 0.9 ? "met" : "MISSED");
        fflush(stdout);
    }
    for (const char *f : {"/f.txt", "/commands"}) {
        unlink((sdir + f).c_str());
        unlink((rdir + f).c_str());
    }
    rmdir(sdir.c_str());
    rmdir(rdir.c_str());
    return failed;
}
