/*
 * Lets a test play both the host and the user of one program: the host writes and reads the master
 * of a pty pair, while the program runs on the slave inside a detached tmux session. Every pane
 * operation is a separate tmux client run against a private socket, so keys, screen text, size and
 * exit status all pass through pane::tmux. Waiting is done by polling that client until a
 * deadline. A hostline must be opened before start, which puts its path on the command line, and
 * startcmd must come before the other pane calls because it sets the socket and creates the
 * session.
 */
#include "pane.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "harness/clock.h"
#include "harness/fileio.h"
#include "harness/pty.h"

// Inside single quotes the shell takes everything literally except the quote itself, so each one
// closes the string, adds an escaped quote and reopens it: a'b becomes 'a'\''b'.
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
    if (!pty.open())
        return false;
    master = pty.master;
    slave = pty.slave;
    path = pty.name;
    // The tmux server is forked from this process: it must not keep the host's end open.
    return fcntl(master, F_SETFD, FD_CLOEXEC) == 0 && fcntl(slave, F_SETFD, FD_CLOEXEC) == 0;
}

bool hostline::send(const std::string &bytes)
{
    return pty.put(bytes);
}

std::string hostline::take(int ms, size_t n)
{
    std::string got;
    // With n 0 the condition never holds, so no number of bytes ends the wait early. Otherwise n
    // is a minimum, and the result may be longer.
    readuntil(master, got, [n](const std::string &g) { return n && g.size() >= n; }, ms);
    return got;
}

std::string takeuntil(int fd, const std::string &text, int ms)
{
    std::string got;
    readuntil(fd, got, [&text](const std::string &g) { return g.find(text) != std::string::npos; },
              ms);
    return got;
}

std::string hostline::takeuntil(const std::string &text, int ms)
{
    return ::takeuntil(master, text, ms);
}

void hostline::hangup()
{
    pty.close();
    // These are copies of the pair's descriptors, and a stale number could later name an unrelated
    // file.
    master = slave = -1;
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
        // _exit skips the exit handlers and stdio buffers inherited from the test process, which
        // would otherwise run or be flushed twice.
        _exit(127);
    }
    // While this process holds a write end, the read loop below would never see end of file.
    close(p[1]);
    std::string got;
    char b[8192];
    ssize_t r;
    // The output is drained before waitpid, since a client blocked on a full pipe would never
    // exit.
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
    // Because of exec, the shell and then env are replaced by palvex, so the pane's process id and
    // exit status are palvex's own.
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
    // Each newline ends a row, so "a\n\nb\n" gives three rows, the second empty, and no fourth
    // after the last newline.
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
    long end = mono_ms() + ms;
    do {
        if (row(n).find(text) != std::string::npos)
            return true;
        usleep(10000);
    } while (mono_ms() < end);
    return false;
}

bool pane::waitscreen(const std::string &text, int ms)
{
    long end = mono_ms() + ms;
    do {
        for (const auto &r : rows())
            if (r.find(text) != std::string::npos)
                return true;
        usleep(10000);
    } while (mono_ms() < end);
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
        // Two digits per byte, so a carriage return is sent as 0d.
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
    long end = mono_ms() + ms;
    do {
        std::string out;
        tmux({"display-message", "-p", "-t", "t", "#{pane_dead} #{pane_dead_status}"}, &out);
        // A live pane reports 0 first; "1 3" means it ended with status 3.
        if (out.compare(0, 2, "1 ") == 0)
            return atoi(out.c_str() + 2);
        usleep(10000);
    } while (mono_ms() < end);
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
        // The id must be asked for while the server still answers. It stays 0 for a program that
        // has ended, and kill with 0 would signal the test's own process group, hence the check
        // below.
        int p = exitstatus(0) < 0 ? pid() : 0;
        tmux({"kill-server"});
        // The program may outlive its pane for a moment; it must not outlive the test.
        if (p > 0)
            kill(p, SIGKILL);
    }
}
