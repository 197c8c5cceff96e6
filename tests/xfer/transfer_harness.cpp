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

#include "harness/pty.h"
#include "cmd/cmdline.h"
#include "cmd/settings.h"

// --- the test program as a peer ---
//
// A peer that needs settings no command-line option makes runs this test
// program again with PALVEX_PEER_ARGS set: before any test runs it makes the
// settings of PALVEX_PEER_SET and becomes palvex.

namespace {

struct setting {
    const char *name;
    int *value;
};

const setting peersettings[] = {
    {"bctr", &bctr},           {"rtimo", &rtimo},         {"rcvtimeout", &rcvtimeout},
    {"stimo_user", &stimo_user}, {"retrylimit", &retrylimit}, {"wslotr", &wslotr},
    {"swcapr", &swcapr},       {"urpsiz", &urpsiz},       {"rpsiz", &rpsiz},
    {"spsizuser", &spsizuser}, {"longpktreq", &longpktreq}, {"binary", &binary},
    {"fncact", &fncact},       {"keepincomplete", &keepincomplete}, {"rptenable", &rptenable},
    {"lpcapr", &lpcapr},       {"atcapr", &atcapr},       {"lscapr", &lscapr},
    {"en_fin", &en_fin},       {"en_get", &en_get},       {"en_sen", &en_sen},
    {"fnconv", &fnconv},       {"rcvpaths", &rcvpaths},   {"fnspath", &fnspath},
    {"srvtimeout", &srvtimeout}, {"pktpause", &pktpause},
};

void makesettings(const char *list)
{
    std::string s = list;
    size_t pos = 0;
    while (pos < s.size()) {
        size_t end = s.find(' ', pos);
        if (end == std::string::npos)
            end = s.size();
        std::string item = s.substr(pos, end - pos);
        pos = end + 1;
        size_t eq = item.find('=');
        if (eq == std::string::npos)
            continue;
        std::string name = item.substr(0, eq);
        int v = atoi(item.c_str() + eq + 1);
        bool found = false;
        for (const setting &k : peersettings)
            if (name == k.name) {
                *k.value = v;
                found = true;
            }
        if (!found) {
            fprintf(stderr, "unknown peer setting %s\n", name.c_str());
            _exit(125);
        }
    }
}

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
        while (pos <= a.size()) {
            size_t end = a.find('\x1f', pos);
            if (end == std::string::npos)
                end = a.size();
            if (end > pos)
                words.push_back(a.substr(pos, end - pos));
            pos = end + 1;
        }
        for (auto &w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        const char *set = getenv("PALVEX_PEER_SET");
        if (set)
            makesettings(set);
        fflush(stdout);
        exit(palvex_main((int)words.size(), argv.data()));
    }
};

const bool hooked = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new peerhook);
    return true;
}();

long now_ms()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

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

int peer::wait(int ms)
{
    if (pid < 0)
        return status;
    long end = now_ms() + ms;
    for (;;) {
        int st;
        pid_t r = waitpid(pid, &st, WNOHANG);
        if (r == pid) {
            pid = -1;
            status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
            return status;
        }
        if (now_ms() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &st, 0);
            pid = -1;
            status = -1;
            return -1;
        }
        usleep(5000);
    }
}

std::string peer::output() const
{
    return readfile(outfile);
}

peer::~peer()
{
    if (pid > 0) {
        kill(pid, SIGKILL);
        int st;
        waitpid(pid, &st, 0);
    }
    if (!outfile.empty())
        unlink(outfile.c_str());
}

// --- lines ---

bool ptypair::open()
{
    char n[128];
    if (openpty(&master, &slave, n, nullptr, nullptr) != 0)
        return false;
    name = n;
    // The peers may start in either order: the line is raw before either writes.
    termios t;
    if (tcgetattr(slave, &t) != 0)
        return false;
    cfmakeraw(&t);
    return tcsetattr(slave, TCSANOW, &t) == 0;
}

void ptypair::close()
{
    if (master >= 0)
        ::close(master);
    if (slave >= 0)
        ::close(slave);
    master = slave = -1;
}

bool waitopen(pid_t pid, const std::string &path, int ms)
{
    long end = now_ms() + ms;
    std::string dir = "/proc/" + std::to_string(pid) + "/fd";
    while (now_ms() < end) {
        if (DIR *d = opendir(dir.c_str())) {
            bool found = false;
            while (dirent *e = readdir(d)) {
                char target[256];
                std::string link = dir + "/" + e->d_name;
                ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
                if (n > 0) {
                    target[n] = '\0';
                    if (path == target)
                        found = true;
                }
            }
            closedir(d);
            if (found) {
                // it flushes the line's input right after opening it
                usleep(50000);
                return true;
            }
        }
        usleep(2000);
    }
    return false;
}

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

void duo::start(peerspec onslave, peerspec onmaster)
{
    if (com1) {
        onslave.cwd = dirs[0];
        onslave.args.insert(onslave.args.begin(), "-Y");
        onslave.env.push_back("PALVEX_COM1=" + line.name);
    } else {
        online(onslave, line.name, dirs[0]);
    }
    ASSERT_TRUE(p[0].start(onslave));
    ASSERT_TRUE(waitopen(p[0].pid, line.name));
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
    return side[0].open() && side[1].open();
}

void relay::start(pid_t a, pid_t b, const faults &f)
{
    std::string na = side[0].name, nb = side[1].name;
    int m0 = side[0].master, m1 = side[1].master;
    th = std::thread([this, a, b, f, na, nb, m0, m1] {
        waitopen(a, na);
        waitopen(b, nb);
        std::mt19937 rng(f.seed);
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
                    if (f.cutafter >= 0 && moved + o >= f.cutafter) {
                        dropped++;
                        continue;
                    }
                    if (f.drop && per(rng) < f.drop) {
                        dropped++;
                        continue;
                    }
                    char c = buf[k];
                    if (f.damage && per(rng) < f.damage) {
                        damaged++;
                        c ^= (char)(1 << (per(rng) % 7));
                    }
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

void relay::stop()
{
    stopping = true;
    if (th.joinable())
        th.join();
}

// --- files ---

std::string randombytes(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto &c : s)
        c = (char)(rng() & 0xFF);
    return s;
}

std::string textlines(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    static const char words[] = "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789 .,;:-#~&";
    std::string s;
    s.reserve(n + 80);
    while (s.size() < n) {
        int len = (int)(rng() % 72);
        for (int i = 0; i < len; i++)
            s += words[rng() % (sizeof words - 1)];
        s += '\n';
    }
    s.resize(n);
    if (!s.empty())
        s.back() = '\n';
    return s;
}
