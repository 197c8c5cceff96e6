// How fast CONNECT shows a host's stream: 20 MB of text and escape sequences sent on a
// pty line to palvex in a tmux pane, against a tmux pane running cat on the same bytes.
// Prints both rates and their ratio; the goal is palvex at least twice as fast.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <vector>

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

std::string dir;

int run(const std::vector<std::string> &args, std::string *out = nullptr)
{
    int p[2];
    if (pipe(p) != 0)
        return -1;
    pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        dup2(p[1], 1);
        close(p[0]);
        close(p[1]);
        std::vector<const char *> argv;
        for (const auto &a : args)
            argv.push_back(a.c_str());
        argv.push_back(nullptr);
        execvp(argv[0], const_cast<char **>(argv.data()));
        _exit(127);
    }
    close(p[1]);
    std::string got;
    char b[8192];
    ssize_t r;
    while ((r = read(p[0], b, sizeof b)) > 0 || (r < 0 && errno == EINTR))
        if (r > 0)
            got.append(b, (size_t)r);
    close(p[0]);
    int st = 0;
    while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
    if (out)
        *out = got;
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

int tmux(const std::string &sock, std::vector<std::string> args, std::string *out = nullptr)
{
    std::vector<std::string> a = {"tmux", "-u", "-S", sock, "-f", dir + "/tmux.conf"};
    a.insert(a.end(), args.begin(), args.end());
    return run(a, out);
}

bool shows(const std::string &sock, const std::string &text)
{
    std::string out;
    tmux(sock, {"capture-pane", "-p", "-t", "t"}, &out);
    return out.find(text) != std::string::npos;
}

// Until the pane shows text; false after the limit.
bool waitfor(const std::string &sock, const std::string &text, double limit)
{
    double end = now() + limit;
    while (!shows(sock, text)) {
        if (now() > end)
            return false;
        usleep(5000);
    }
    return true;
}

// A tmux pane runs cat on the stream's file once told to start.
double panecat(const std::string &file)
{
    std::string sock = dir + "/cat.sock";
    if (tmux(sock, {"new-session", "-d", "-s", "t", "-x", "80", "-y", "24",
                    "sh -c 'read go; cat " + file + "; exec sleep 600'"}) != 0)
        return -1;
    double t0 = now();
    tmux(sock, {"send-keys", "-t", "t", "go", "Enter"});
    bool ok = waitfor(sock, marker, 600);
    double t = now() - t0;
    tmux(sock, {"kill-server"});
    return ok ? t : -1;
}

// palvex in CONNECT on a pty line; the stream is the host's output on the other end.
double palvexconnect(const std::string &stream)
{
    int master, slave;
    char name[128];
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0)
        return -1;
    termios t;
    tcgetattr(slave, &t);
    cfmakeraw(&t);
    tcsetattr(slave, TCSANOW, &t);
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
    std::string sock = dir + "/palvex.sock";
    std::string cmd = std::string("exec env LC_ALL=C.UTF-8 TERM=xterm PALVEX_COM1=/nonexistent ") +
                      PALVEX_BIN + " -Y -l " + name + " -c";
    double result = -1;
    if (tmux(sock, {"new-session", "-d", "-s", "t", "-x", "80", "-y", "25", cmd}) == 0 &&
        waitfor(sock, " Palvex ", 30)) {
        double t0 = now();
        bool sent = true;
        for (size_t off = 0; off < stream.size();) {
            ssize_t n = write(master, stream.data() + off, stream.size() - off);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                sent = false;
                break;
            }
            off += (size_t)n;
        }
        if (sent && waitfor(sock, marker, 600))
            result = now() - t0;
    }
    tmux(sock, {"kill-server"});
    close(master);
    close(slave);
    return result;
}

}  // namespace

int main()
{
    char tmpl[] = "/tmp/palvex-emul-bench-XXXXXX";
    if (!mkdtemp(tmpl)) {
        perror("mkdtemp");
        return 1;
    }
    dir = tmpl;
    FILE *conf = fopen((dir + "/tmux.conf").c_str(), "w");
    if (!conf || fputs("set -g status off\nset -g history-limit 0\n", conf) < 0 || fclose(conf) != 0) {
        perror("tmux.conf");
        return 1;
    }
    std::string stream = makestream();
    std::string file = dir + "/stream";
    FILE *f = fopen(file.c_str(), "wb");
    if (!f || fwrite(stream.data(), 1, stream.size(), f) != stream.size() || fclose(f) != 0) {
        perror("stream");
        return 1;
    }
    double mb = (double)stream.size() / 1e6;
    double tcat = panecat(file);
    double tpv = palvexconnect(stream);
    run({"rm", "-rf", dir});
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
