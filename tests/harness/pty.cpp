#include "harness/pty.h"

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

static long now_ms()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

static void exec_child(const std::vector<std::string> &args, const char *prog,
                       const std::vector<std::string> &env, const std::string &cwd)
{
    for (const auto &e : env)
        putenv(strdup(e.c_str()));
    if (!cwd.empty() && chdir(cwd.c_str()) != 0)
        _exit(126);
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>("palvex"));
    for (const auto &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    execv(prog, argv.data());
    _exit(127);
}

bool ptyproc::start(const std::vector<std::string> &args, const char *prog)
{
    winsize ws{};
    ws.ws_row = 24;
    ws.ws_col = 80;
    pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid < 0)
        return false;
    if (pid == 0) {
        setenv("TERM", "xterm", 1);
        exec_child(args, prog, env, cwd);
    }
    return true;
}

void ptyproc::type(const std::string &keys)
{
    size_t off = 0;
    while (off < keys.size()) {
        ssize_t n = write(master, keys.data() + off, keys.size() - off);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        off += (size_t)n;
    }
}

// Reads what is available within ms; false when the child's side closed.
static bool read_some(int fd, std::string &out, int ms)
{
    pollfd pfd{fd, POLLIN, 0};
    int r = poll(&pfd, 1, ms);
    if (r <= 0)
        return true;
    char buf[4096];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0)
        return false;
    out.append(buf, (size_t)n);
    return true;
}

bool ptyproc::expect(const std::string &text, int ms)
{
    long end = now_ms() + ms;
    size_t from = 0;
    for (;;) {
        if (out.find(text, from) != std::string::npos)
            return true;
        long left = end - now_ms();
        if (left <= 0)
            return false;
        if (!read_some(master, out, (int)left))
            return out.find(text) != std::string::npos;
    }
}

void ptyproc::drain(int ms)
{
    long end = now_ms() + ms;
    for (;;) {
        long left = end - now_ms();
        if (left <= 0)
            return;
        if (!read_some(master, out, (int)left))
            return;
    }
}

void ptyproc::interrupt()
{
    type("\003");
}

int ptyproc::wait_exit(int ms)
{
    if (pid <= 0)
        return -1;
    long end = now_ms() + ms;
    for (;;) {
        int st;
        pid_t r = waitpid(pid, &st, WNOHANG);
        if (r == pid) {
            pid = -1;
            drain(50);
            return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        }
        if (now_ms() >= end) {
            kill(pid, SIGKILL);
            waitpid(pid, &st, 0);
            pid = -1;
            return -1;
        }
        read_some(master, out, 20);
    }
}

ptyproc::~ptyproc()
{
    if (pid > 0) {
        kill(pid, SIGKILL);
        int st;
        waitpid(pid, &st, 0);
    }
    if (master >= 0)
        close(master);
}

int runpiped(const std::vector<std::string> &args, const std::string &input, std::string &output,
             int ms, const std::vector<std::string> &env, const std::string &cwd)
{
    int in[2], outp[2];
    if (pipe(in) != 0 || pipe(outp) != 0)
        return -1;
    pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(outp[1], 1);
        dup2(outp[1], 2);
        close(in[0]); close(in[1]); close(outp[0]); close(outp[1]);
        setsid();   // no controlling terminal: stdin really is not a terminal
        exec_child(args, PALVEX_BIN, env, cwd);
    }
    close(in[0]);
    close(outp[1]);
    signal(SIGPIPE, SIG_IGN);
    size_t off = 0;
    while (off < input.size()) {
        ssize_t n = write(in[1], input.data() + off, input.size() - off);
        if (n <= 0)
            break;
        off += (size_t)n;
    }
    close(in[1]);
    long end = now_ms() + ms;
    output.clear();
    for (;;) {
        long left = end - now_ms();
        if (left <= 0)
            break;
        if (!read_some(outp[0], output, (int)left))
            break;
    }
    close(outp[0]);
    int st = 0;
    for (;;) {
        pid_t r = waitpid(pid, &st, WNOHANG);
        if (r == pid)
            break;
        if (now_ms() >= end) {
            kill(pid, SIGKILL);
            waitpid(pid, &st, 0);
            return -1;
        }
        usleep(10000);
    }
    return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

std::string scratch_dir()
{
    char tmpl[] = "/tmp/palvex-test-XXXXXX";
    char *d = mkdtemp(tmpl);
    return d ? std::string(d) : std::string("/tmp");
}
