/*
 * Runs a program in a child process and collects what it writes, on a pseudo-terminal or through
 * pipes. ptyproc::start forks onto the terminal, type sends keys through the master, and the
 * reading methods gather output in out by way of readuntil. expect moves seen past its match;
 * absent looks only beyond that point, while shows searches everything. runpiped does a whole
 * exchange in one call, and fdcapture redirects a descriptor of the calling process itself.
 */
#include "harness/pty.h"

#include "harness/clock.h"
#include "harness/child.h"
#include "harness/ptypair.h"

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


// Runs in the forked child and does not return: it ends in execv, or in _exit with 126 when cwd
// cannot be entered and 127 when execv fails. _exit leaves alone the stdio buffers and exit
// handlers copied from the test process.
static void exec_child(const std::vector<std::string> &args, const char *prog,
                       const std::vector<std::string> &env, const std::string &cwd)
{
    // The program starts as from a shell, whatever the test process ignores or blocks.
    for (int s = 1; s < NSIG; s++)
        if (s != SIGKILL && s != SIGSTOP)
            ::signal(s, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // putenv keeps the pointer it is given, hence the copy. These go in before the PALVEX_COM1
    // default, which does not overwrite, so a test's own line wins.
    for (const auto &e : env)
        putenv(strdup(e.c_str()));
    // The default line "com1" would be the machine's own serial console, and
    // parallel tests would race for its lock: unless a test names a line, there is none.
    setenv("PALVEX_COM1", "/nonexistent/com1", 0);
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

void ptyproc::esc()
{
    type(xkey::esc);
    drain(150);
}

// The search restarts at seen after every read, so text split between two reads is still found.
// With seen at 10 and a 7-character text found at 25, seen becomes 32; on failure it stays put.
bool ptyproc::expect(const std::string &text, int ms)
{
    size_t at = std::string::npos;
    if (readuntil(master, out, [&](const std::string &s) {
            at = s.find(text, seen);
            return at != std::string::npos;
        }, ms) <= 0)
        return false;
    seen = at + text.size();
    return true;
}

bool ptyproc::absent(const std::string &text, int ms)
{
    drain(ms);
    return out.find(text, seen) == std::string::npos;
}

bool ptyproc::shows(const std::string &text, int ms)
{
    return readuntil(master, out, [&](const std::string &s) {
        return s.find(text) != std::string::npos;
    }, ms) > 0;
}

void ptyproc::drain(int ms)
{
    readuntil(master, out, [](const std::string &) { return false; }, ms);
}

void ptyproc::interrupt()
{
    type("\003");
}

void ptyproc::quit()
{
    type("\034");
}

bool ptyproc::signal(int sig)
{
    // The guard matters: kill with pid -1, the value before start and after wait_exit, would
    // signal every process it may reach.
    return pid > 0 && kill(pid, sig) == 0;
}

bool ptyproc::modes(termios &t) const
{
    // On Linux the master reports the settings of its slave.
    return master >= 0 && tcgetattr(master, &t) == 0;
}

static int exit_code(int st)
{
    // Exit status 3 gives 3; death by SIGTERM, signal 15, gives 143.
    return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

int ptyproc::wait_exit(int ms)
{
    if (pid <= 0)
        return -1;
    // Its output is read meanwhile, so a program that writes a lot is not stuck.
    long end = mono_ms() + ms;
    // Reads for up to 20 ms between looks at the child. Once the pty has closed, readuntil returns
    // at once, and the sleep keeps the loop from spinning.
    for (;;) {
        int st;
        pid_t r = waitpid(pid, &st, WNOHANG);
        if (r == pid) {
            // The child is reaped and its number may be reused, so pid is cleared to keep signal
            // and the destructor off it. The drain then collects output still waiting in the
            // terminal.
            pid = -1;
            drain(50);
            return exit_code(st);
        }
        if (mono_ms() >= end) {
            endchild(pid);
            pid = -1;
            return -1;
        }
        // the pty may close before the process is reaped
        if (readuntil(master, out, [](const std::string &) { return false; }, 20) < 0)
            usleep(10000);
    }
}

ptyproc::~ptyproc()
{
    if (pid > 0)
        endchild(pid);
    if (master >= 0)
        close(master);
}

int runpiped(const std::vector<std::string> &args, const std::string &input, std::string &output,
             int ms, const std::vector<std::string> &env, const std::string &cwd, const char *prog)
{
    int in[2], outp[2];
    // Close-on-exec drops the child's spare pipe ends; if it kept a write end of its own input, it
    // would never see the end of that input.
    if (pipe2(in, O_CLOEXEC) != 0)
        return -1;
    if (pipe2(outp, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return -1;
    }
    pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(outp[1], 1);
        dup2(outp[1], 2);
        setsid();   // no controlling terminal: stdin really is not a terminal
        exec_child(args, prog, env, cwd);
    }
    close(in[0]);
    close(outp[1]);
    ::signal(SIGPIPE, SIG_IGN);
    // poll reports room even when less than the whole input fits, and a blocking write could then
    // wait while the program waits for its output to be read.
    fcntl(in[1], F_SETFL, O_NONBLOCK);
    // Write and read together: a program that answers before it has read
    // everything must not stall on a full pipe.
    size_t off = 0;
    int wfd = in[1];
    if (input.empty()) {
        close(wfd);
        wfd = -1;
    }
    long end = mono_ms() + ms;
    output.clear();
    bool open_out = true;
    while (open_out) {
        long left = end - mono_ms();
        if (left <= 0)
            break;
        pollfd p[2] = {{outp[0], POLLIN, 0}, {wfd, POLLOUT, 0}};
        int r = poll(p, wfd >= 0 ? 2 : 1, (int)left);
        if (r < 0 && errno != EINTR)
            break;
        if (r <= 0)
            continue;
        if (p[0].revents) {
            char buf[4096];
            ssize_t n = read(outp[0], buf, sizeof buf);
            if (n > 0)
                output.append(buf, (size_t)n);
            else if (n == 0 || errno != EINTR)
                open_out = false;
        }
        if (wfd >= 0 && p[1].revents) {
            ssize_t n = write(wfd, input.data() + off, input.size() - off);
            if (n > 0)
                off += (size_t)n;
            // Closing the pipe is how the program sees the end of its input. A full pipe is tried
            // again later; an error such as EPIPE drops the rest.
            if ((n < 0 && errno != EAGAIN && errno != EINTR) || off == input.size()) {
                close(wfd);
                wfd = -1;
            }
        }
    }
    if (wfd >= 0)
        close(wfd);
    close(outp[0]);
    long left = end - mono_ms();
    return waitchild(pid, left > 0 ? left : 0);
}

std::string scratch_dir()
{
    char tmpl[] = "/tmp/palvex-test-XXXXXX";
    char *d = mkdtemp(tmpl);
    return d ? std::string(d) : std::string("/tmp");
}

bool fdcapture::start(int which)
{
    char tmpl[] = "/tmp/palvex-capture-XXXXXX";
    file = mkstemp(tmpl);
    if (file < 0)
        return false;
    unlink(tmpl);
    // Text buffered before the capture must go to the old target; stop flushes before it restores
    // the descriptor, so that captured text reaches the file.
    fflush(nullptr);
    fd = which;
    saved = dup(fd);
    return saved >= 0 && dup2(file, fd) >= 0;
}

std::string fdcapture::stop()
{
    std::string text;
    if (saved < 0)
        return text;
    fflush(nullptr);
    dup2(saved, fd);
    close(saved);
    saved = -1;
    char buf[4096];
    ssize_t n;
    off_t at = 0;
    // The duplicated descriptors share one file offset, which the writes have moved; pread takes
    // its own position and ignores it.
    while ((n = pread(file, buf, sizeof buf, at)) > 0) {
        text.append(buf, (size_t)n);
        at += n;
    }
    close(file);
    file = -1;
    return text;
}

fdcapture::~fdcapture()
{
    stop();
    if (file >= 0)
        close(file);
}
