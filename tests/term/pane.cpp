#include "pane.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "harness/fileio.h"
#include "harness/pty.h"

long now_ms()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

std::string shquote(const std::string &s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// --- the host's end of the line ---

bool hostline::open()
{
    char name[128];
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0)
        return false;
    // The tmux server is forked from this process: it must not keep the host's end open.
    if (fcntl(master, F_SETFD, FD_CLOEXEC) != 0 || fcntl(slave, F_SETFD, FD_CLOEXEC) != 0)
        return false;
    termios t;
    if (tcgetattr(slave, &t) != 0)
        return false;
    cfmakeraw(&t);
    if (tcsetattr(slave, TCSANOW, &t) != 0)
        return false;
    path = name;
    return true;
}

bool hostline::send(const std::string &bytes)
{
    size_t off = 0;
    while (off < bytes.size()) {
        ssize_t n = write(master, bytes.data() + off, bytes.size() - off);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        off += (size_t)n;
    }
    return true;
}

// Reads what the host receives for up to ms, while more is wanted.
template <typename F>
static std::string readwhile(int fd, int ms, F wanted)
{
    std::string got;
    long end = now_ms() + ms;
    while (wanted(got)) {
        long left = end - now_ms();
        if (left <= 0)
            break;
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, (int)left) <= 0)
            break;
        char b[4096];
        ssize_t r = read(fd, b, sizeof b);
        if (r <= 0)
            break;
        got.append(b, (size_t)r);
    }
    return got;
}

std::string hostline::take(int ms, size_t n)
{
    return readwhile(master, ms, [n](const std::string &g) { return !n || g.size() < n; });
}

std::string takeuntil(int fd, const std::string &text, int ms)
{
    return readwhile(fd, ms,
                     [&text](const std::string &g) { return g.find(text) == std::string::npos; });
}

std::string hostline::takeuntil(const std::string &text, int ms)
{
    return ::takeuntil(master, text, ms);
}

void hostline::hangup()
{
    if (master >= 0)
        close(master);
    if (slave >= 0)
        close(slave);
    master = slave = -1;
}

hostline::~hostline()
{
    hangup();
}

// --- the pane ---

// Runs tmux with argv on this pane's server; its output into *out.
int pane::tmux(const std::vector<std::string> &args, std::string *out)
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
        int null = ::open("/dev/null", O_RDWR);
        if (null >= 0)
            dup2(null, 0);
        setenv("LC_ALL", "C.UTF-8", 1);
        setenv("SHELL", "/bin/sh", 1);
        unsetenv("TMUX");
        std::string conf = dir + "/tmux.conf";
        std::vector<const char *> argv = {"tmux", "-u", "-S", sock.c_str(), "-f", conf.c_str()};
        for (const auto &a : args)
            argv.push_back(a.c_str());
        argv.push_back(nullptr);
        execvp("tmux", const_cast<char **>(argv.data()));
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
    int st;
    while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
    if (out)
        *out = got;
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

bool pane::startcmd(const std::string &command, int rows, int cols)
{
    dir = scratch_dir();
    sock = dir + "/tmux.sock";
    // No status bar, so the pane is the whole window; a pane whose program ended stays
    // for its exit status.
    if (!writefile(dir + "/tmux.conf", "set -g status off\nset -g remain-on-exit on\n"
                                       "set -g history-limit 0\n"))
        return false;
    return tmux({"new-session", "-d", "-s", "t", "-x", std::to_string(cols), "-y",
                 std::to_string(rows), command}) == 0;
}

bool pane::start(const hostline &h, const std::vector<std::string> &args, int rows, int cols)
{
    std::string cmd = "exec env LC_ALL=C.UTF-8 TERM=xterm PALVEX_COM1=/nonexistent/com1 ";
    for (const auto &e : env)
        cmd += shquote(e) + " ";
    cmd += shquote(PALVEX_BIN) + " -Y -l " + shquote(h.path);
    for (const auto &a : args)
        cmd += " " + shquote(a);
    return startcmd(cmd, rows, cols);
}

std::vector<std::string> pane::rows()
{
    std::string out;
    tmux({"capture-pane", "-p", "-t", "t"}, &out);
    std::vector<std::string> r;
    size_t pos = 0;
    while (pos < out.size()) {
        size_t nl = out.find('\n', pos);
        if (nl == std::string::npos)
            nl = out.size();
        r.push_back(out.substr(pos, nl - pos));
        pos = nl + 1;
    }
    return r;
}

std::string pane::row(int n)
{
    auto r = rows();
    return n >= 1 && n <= (int)r.size() ? r[(size_t)n - 1] : std::string();
}

bool pane::waitrow(int n, const std::string &text, int ms)
{
    long end = now_ms() + ms;
    do {
        if (row(n).find(text) != std::string::npos)
            return true;
        usleep(10000);
    } while (now_ms() < end);
    return false;
}

bool pane::waitscreen(const std::string &text, int ms)
{
    long end = now_ms() + ms;
    do {
        for (const auto &r : rows())
            if (r.find(text) != std::string::npos)
                return true;
        usleep(10000);
    } while (now_ms() < end);
    return false;
}

void pane::keys(const std::string &text)
{
    tmux({"send-keys", "-t", "t", "-l", text});
}

void pane::hexkeys(const std::string &bytes)
{
    std::vector<std::string> args = {"send-keys", "-t", "t", "-H"};
    char b[4];
    for (unsigned char c : bytes) {
        snprintf(b, sizeof b, "%02x", c);
        args.push_back(b);
    }
    tmux(args);
}

void pane::escape(char letter)
{
    hexkeys(std::string("\x1d") + letter);
}

int pane::exitstatus(int ms)
{
    long end = now_ms() + ms;
    do {
        std::string out;
        tmux({"display-message", "-p", "-t", "t", "#{pane_dead} #{pane_dead_status}"}, &out);
        if (out.compare(0, 2, "1 ") == 0)
            return atoi(out.c_str() + 2);
        usleep(10000);
    } while (now_ms() < end);
    return -1;
}

int pane::pid()
{
    std::string out;
    tmux({"display-message", "-p", "-t", "t", "#{pane_pid}"}, &out);
    return atoi(out.c_str());
}

void pane::resize(int rows, int cols)
{
    tmux({"resize-window", "-t", "t", "-x", std::to_string(cols), "-y", std::to_string(rows)});
}

pane::~pane()
{
    if (!sock.empty()) {
        int p = exitstatus(0) < 0 ? pid() : 0;
        tmux({"kill-server"});
        // The program may outlive its pane for a moment; it must not outlive the test.
        if (p > 0)
            kill(p, SIGKILL);
    }
}
