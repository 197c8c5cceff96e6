/*
 * Starts palvex processes, connects them over pty lines and gathers their output, files and exit
 * status. peer::start forks and execs either the palvex binary or, when settings are given, this
 * test program again, which the listener turns into palvex. duo joins two peers directly, one on
 * the slave and one on the inherited master, while relay copies bytes between two masters, spoils
 * some and shows each to pktwatch, which counts packets, resends and NAKs. A line must be open and
 * its flush watched before a peer starts, and nothing may be sent to that peer until the flush is
 * seen.
 */
#include "transfer_harness.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <random>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "harness/clock.h"
#include "harness/child.h"
#include "harness/peerset.h"
#include "harness/pty.h"
#include "cmd/cmdline.h"
#include "cmd/settings.h"

// --- the test program as a peer ---
//
// A peer that needs settings no command-line option makes runs this test
// program again with PALVEX_PEER_ARGS set: before any test runs it makes the
// settings of PALVEX_PEER_SET and becomes palvex.

namespace {

struct peerhook : testing::EmptyTestEventListener {
    void OnTestProgramStart(const testing::UnitTest &) override
    {
        const char *args = getenv("PALVEX_PEER_ARGS");
        if (!args)
            return;
        static std::vector<std::string> words;
        static std::vector<char *> argv;
        std::string a = args;
        size_t pos = 0;
        words.push_back("palvex");
        // Empty pieces are skipped, so the separator peer::start puts after the last argument adds
        // no word: "-Y\x1f-r\x1f" gives -Y and -r. An empty argument cannot be passed this way.
        while (pos <= a.size()) {
            size_t end = a.find('\x1f', pos);
            if (end == std::string::npos)
                end = a.size();
            if (end > pos)
                words.push_back(a.substr(pos, end - pos));
            pos = end + 1;
        }
        // Pointers are taken only once words is complete, since a later push_back could move the
        // strings.
        for (auto &w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        const char *set = getenv("PALVEX_PEER_SET");
        std::string bad;
        if (set && !peersettings(set, &bad)) {
            fprintf(stderr, "unknown peer setting %s\n", bad.c_str());
            _exit(125);
        }
        fflush(stdout);
        exit(palvex_main((int)words.size(), argv.data()));
    }
};

// Its initializer runs before main, so the listener is in place when the tests start; the listener
// list owns it.
const bool hooked = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new peerhook);
    return true;
}();

}

// --- peers ---

bool peer::start(const peerspec &spec)
{
    char tmpl[] = "/tmp/palvex-peer-XXXXXX";
    int out = mkstemp(tmpl);
    if (out < 0)
        return false;
    outfile = tmpl;
    int in = -1;
    if (!spec.input.empty()) {
        char itmpl[] = "/tmp/palvex-peerin-XXXXXX";
        in = mkstemp(itmpl);
        if (in < 0 || write(in, spec.input.data(), spec.input.size()) != (ssize_t)spec.input.size())
            return false;
        // The child shares this file offset, so without the rewind it would read end of file at
        // once. The open descriptor keeps the unlinked file alive.
        lseek(in, 0, SEEK_SET);
        unlink(itmpl);
    } else {
        in = ::open("/dev/null", O_RDONLY);
    }
    std::string joined;
    for (const auto &a : spec.args)
        joined += a + '\x1f';
    const bool self = !spec.settings.empty();
    std::vector<std::string> env = spec.env;
    if (self) {
        env.push_back("PALVEX_PEER_ARGS=" + joined);
        env.push_back("PALVEX_PEER_SET=" + spec.settings);
    }
    pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        // Ignored signals and the blocked mask survive exec, so both are reset for the new
        // program.
        for (int s = 1; s < NSIG; s++)
            if (s != SIGKILL && s != SIGSTOP)
                signal(s, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        setsid();   // no controlling terminal: the line is only a line
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        if (spec.linefd >= 0)
            dup2(spec.linefd, PEERLINEFD);
        // Descriptors inherited from the test are closed, as a copy of a pty master left open here
        // would keep its line from hanging up.
        for (int fd = 3; fd < 1024; fd++)
            if (fd != PEERLINEFD || spec.linefd < 0)
                ::close(fd);
        for (const auto &e : env)
            putenv(strdup(e.c_str()));
        if (!spec.cwd.empty() && chdir(spec.cwd.c_str()) != 0)
            _exit(126);
        std::vector<char *> argv;
        if (self) {
            argv.push_back(const_cast<char *>("test"));
            // This filter excludes every test, but the listener is still called, and it exits as
            // palvex.
            argv.push_back(const_cast<char *>("--gtest_filter=-*"));
        } else {
            argv.push_back(const_cast<char *>("palvex"));
            for (const auto &a : spec.args)
                argv.push_back(const_cast<char *>(a.c_str()));
        }
        argv.push_back(nullptr);
        execv(self ? "/proc/self/exe" : PALVEX_BIN, argv.data());
        _exit(127);
    }
    ::close(in);
    ::close(out);
    return true;
}

// The first call reaps the child and clears pid; later calls return the kept status, and the
// destructor has no process left to end.
int peer::wait(int ms)
{
    if (pid < 0)
        return status;
    status = waitchild(pid, ms);
    pid = -1;
    return status;
}

std::string peer::output() const
{
    return readfile(outfile);
}

peer::~peer()
{
    if (pid > 0)
        endchild(pid);
    if (!outfile.empty())
        unlink(outfile.c_str());
}

// --- lines ---

bool duo::open()
{
    dirs[0] = scratch_dir();
    dirs[1] = scratch_dir();
    return line.open();
}

static void online(peerspec &spec, const std::string &line, const std::string &dir)
{
    spec.cwd = dir;
    spec.args.insert(spec.args.begin(), {"-Y", "-l", line});
}

// A failed ASSERT leaves only this function, so the caller goes on unless it checks for the
// failure itself.
void duo::start(peerspec onslave, peerspec onmaster)
{
    if (com1) {
        onslave.cwd = dirs[0];
        onslave.args.insert(onslave.args.begin(), "-Y");
        onslave.env.push_back("PALVEX_COM1=" + line.name);
    } else {
        online(onslave, line.name, dirs[0]);
    }
    ASSERT_TRUE(line.watchflush());
    ASSERT_TRUE(p[0].start(onslave));
    ASSERT_TRUE(line.flushed(10000)) << "peer 0 never opened its line";
    ASSERT_TRUE(again(p[1], onmaster));
}

bool duo::again(peer &q, peerspec onmaster)
{
    online(onmaster, "_" + std::to_string(PEERLINEFD), dirs[1]);
    onmaster.linefd = line.master;
    return q.start(onmaster);
}

std::string duo::file(int side, const std::string &name, bool *ok)
{
    return readfile(dirs[side] + "/" + name, ok);
}

bool duo::put(int side, const std::string &name, const std::string &data)
{
    return writefile(dirs[side] + "/" + name, data);
}

bool relay::open()
{
    // the peers open their sides after this; each drops what waits there
    return side[0].open() && side[1].open() && side[0].watchflush() && side[1].watchflush();
}

// A packet runs from \1 to CR; another \1 starts afresh and bytes outside are ignored. A hit on
// one byte marks the whole packet.
void pktwatch::feed(int dir, char c, bool hit)
{
    std::string &p = cur[dir];
    if (c == '\1') {
        p.assign(1, c);
        curhit[dir] = hit;
        return;
    }
    if (p.empty())
        return;
    p += c;
    curhit[dir] = curhit[dir] || hit;
    if (c == '\r') {
        // The check keeps the sequence number within 0 to 63 for the arrays: '#' is 35, so 3. It
        // also ensures that the type at p[3] exists.
        if (p.size() > 3 && (unsigned char)p[2] >= 32 && (unsigned char)p[2] < 96)
            done(dir);
        p.clear();
    }
}

void pktwatch::done(int dir)
{
    const std::string &p = cur[dir];
    int seq = (unsigned char)p[2] - 32;
    packets[dir]++;
    if (dir == 1) {
        // A NAK for a packet of side 0's window (sent at most 32 new packets
        // ago); one for a packet not sent yet may be answered otherwise.
        if (p[3] == 'N' && !curhit[1] && !last[seq].empty() && fresh - sentat[seq] <= 32 &&
            !asked[seq]) {
            naks++;
            asked[seq] = true;
            nasked++;
        }
        return;
    }
    // Sequence numbers come round again after 64 packets, so only identical bytes count as a
    // resend.
    if (last[seq] != p) {
        last[seq] = p;
        sentat[seq] = ++fresh;
        asked[seq] = false;
        return;
    }
    // With a NAK for packet 5 waiting, a resend of 7 is misanswered; a resend of 5 settles it.
    resent++;
    if (asked[seq]) {
        asked[seq] = false;
        nasked--;
    } else if (nasked > 0) {
        misanswered++;
    }
}

void relay::start(const faults &f)
{
    int m0 = side[0].master, m1 = side[1].master;
    th = std::thread([this, f, m0, m1] {
        if (!side[0].flushed(10000) || !side[1].flushed(10000))
            ADD_FAILURE() << "a peer never opened its line";
        std::mt19937 rng(f.seed);
        // Rates are in 10000ths: a drop of 3 loses about 3 bytes in 10000. Delay is drawn once per
        // read, and its sleep holds up both directions.
        std::uniform_int_distribution<int> per(0, 9999);
        pollfd p[2] = {{m0, POLLIN, 0}, {m1, POLLIN, 0}};
        int to[2] = {m1, m0};
        char buf[65536];
        while (!stopping) {
            if (poll(p, 2, 50) <= 0)
                continue;
            for (int i = 0; i < 2; i++) {
                if (!(p[i].revents & POLLIN))
                    continue;
                ssize_t n = read(p[i].fd, buf, sizeof buf);
                if (n <= 0)
                    continue;
                if (f.delay && per(rng) < f.delay) {
                    delayed++;
                    usleep((useconds_t)f.delayms * 1000);
                }
                ssize_t o = 0;
                for (ssize_t k = 0; k < n; k++) {
                    char c = buf[k];
                    // The cut counts bytes passed in both directions together: at 20000, with
                    // 19990 moved, 10 more pass and the rest are dropped.
                    if ((f.cutafter >= 0 && moved + o >= f.cutafter) ||
                        (f.drop && per(rng) < f.drop)) {
                        dropped++;
                        // The watch gets dropped bytes too, and damaged ones before the change, so
                        // it compares packets as they were sent.
                        watch.feed(i, c, true);
                        continue;
                    }
                    bool hit = f.damage && per(rng) < f.damage;
                    watch.feed(i, c, hit);
                    if (hit) {
                        damaged++;
                        // Flips one of bits 0 to 6, never the eighth: 'A' (65) with bit 1 flipped
                        // becomes 'C' (67).
                        c ^= (char)(1 << (per(rng) % 7));
                    }
                    // Kept bytes close up in the same buffer; o never passes k, so no unread byte
                    // is overwritten.
                    buf[o++] = c;
                }
                moved += o;
                for (ssize_t w = 0; w < o;) {
                    ssize_t r = write(to[i], buf + w, (size_t)(o - w));
                    if (r < 0) {
                        if (errno == EINTR || errno == EAGAIN) {
                            usleep(1000);
                            continue;
                        }
                        break;
                    }
                    w += r;
                }
            }
        }
    });
}

// The thread sees the flag after its poll of at most 50 ms and any copying under way. Read the
// counts after this join; a second call does no harm.
void relay::stop()
{
    stopping = true;
    if (th.joinable())
        th.join();
}
