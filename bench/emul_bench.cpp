// How fast CONNECT shows a host's stream: 20 MB of text and escape sequences sent on a
// pty line to palvex in a tmux pane, against a tmux pane running cat on the same bytes.
// Prints both rates and their ratio; the goal is palvex at least twice as fast.
#include <cstdio>
#include <string>
#include <time.h>
#include <unistd.h>

#include "harness/fileio.h"
#include "harness/pty.h"
#include "pane.h"

namespace {

const char *const marker = "END-OF-THE-STREAM";
const size_t streamsize = 20u << 20;

double now()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

// Lines of words with renditions, erases and cursor moves among them, the same every run.
std::string makestream()
{
    static const char *const words[] = {"alpha", "beta", "gamma", "delta", "epsilon", "the",
                                        "quick", "brown", "fox", "jumps", "over", "lazy"};
    unsigned long seed = 12345;
    auto next = [&seed](unsigned n) {
        seed = seed * 6364136223846793005UL + 1442695040888963407UL;
        return (unsigned)(seed >> 33) % n;
    };
    std::string s;
    s.reserve(streamsize + 4096);
    char b[32];
    while (s.size() < streamsize) {
        for (unsigned k = 3 + next(8); k > 0; k--) {
            unsigned r = next(100);
            if (r < 15) {
                snprintf(b, sizeof b, "\x1b[%u;%um", next(2) ? 1u : 0u, 30 + next(8));
                s += b;
            } else if (r < 20) {
                s += "\x1b[K";
            }
            s += words[next(12)];
            s += ' ';
        }
        if (next(100) < 5) {
            snprintf(b, sizeof b, "\x1b[%u;%uH", 1 + next(24), 1 + next(80));
            s += b;
        }
        s += "\r\n";
    }
    s += "\x1b[m";
    s += marker;
    return s;
}

// A tmux pane runs cat on the stream's file once told to start.
double panecat(const std::string &file)
{
    pane c;
    if (!c.startcmd("sh -c 'read go; cat " + shquote(file) + "; exec sleep 600'", 24, 80))
        return -1;
    double t0 = now();
    c.keys("go");
    c.hexkeys("\r");
    return c.waitscreen(marker, 600000) ? now() - t0 : -1;
}

// palvex in CONNECT on a pty line; the stream is the host's output on the other end.
double palvexconnect(const std::string &stream)
{
    hostline h;
    pane p;
    if (!h.open() || !p.start(h, {"-c"}) || !p.waitrow(25, " Palvex ", 30000))
        return -1;
    double t0 = now();
    if (!h.send(stream) || !p.waitscreen(marker, 600000))
        return -1;
    return now() - t0;
}

}  // namespace

int main()
{
    std::string stream = makestream();
    std::string file = scratch_dir() + "/stream";
    if (!writefile(file, stream)) {
        perror("emul_bench: the stream's file");
        return 1;
    }
    double mb = (double)stream.size() / 1e6;
    double tcat = panecat(file);
    double tpv = palvexconnect(stream);
    unlink(file.c_str());
    if (tcat <= 0 || tpv <= 0) {
        fprintf(stderr, "emul_bench: a run did not finish (tmux %.2f s, palvex %.2f s)\n", tcat, tpv);
        return 1;
    }
    printf("emulator: %.1f MB of text and escape sequences\n", mb);
    printf("  tmux pane running cat:  %6.2f s  %7.1f MB/s\n", tcat, mb / tcat);
    printf("  palvex CONNECT:         %6.2f s  %7.1f MB/s\n", tpv, mb / tpv);
    printf("  ratio %.2f (goal: at least 2.00) %s\n", tcat / tpv, tcat / tpv >= 2 ? "met" : "NOT MET");
    return 0;
}
