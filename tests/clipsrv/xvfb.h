#pragma once
// A private X server for the clipboard tests (Xvfb, on a display number of its own),
// and xclip as another program on that display's clipboard.
//
//   xserver x; x.start()   running; x.display is ":N"
//   xclipout(x, &text)     what the clipboard holds, as another program reads it; false on failure
//   xclipin(x, text)       another program puts text on the clipboard (and keeps serving it)
#include <csignal>
#include <fcntl.h>
#include <vector>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "harness/child.h"
#include "harness/clock.h"

struct xserver {
    pid_t pid = -1;
    std::string display;

    // Display numbers are spread by process, so that tests started together do not
    // reach for the same one; one taken all the same makes the server end, and
    // the next is tried.
    bool start()
    {
        for (int tries = 0; tries < 20; tries++) {
            if (startat(100 + (int)(getpid() % 4000) * 2 + tries))
                return true;
        }
        return false;
    }

    bool startat(int num)
    {
        int p[2];
        if (pipe(p) != 0)
            return false;
        pid = fork();
        if (pid == 0) {
            close(p[0]);
            std::string fd = std::to_string(p[1]), want = ":" + std::to_string(num);
            execlp("Xvfb", "Xvfb", want.c_str(), "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
                   "320x200x24", (char *)nullptr);
            _exit(127);
        }
        close(p[1]);
        std::string n;
        char c;
        while (read(p[0], &c, 1) == 1 && c != '\n')
            n += c;
        close(p[0]);
        if (n != std::to_string(num)) {
            endchild(pid);
            pid = -1;
            return false;
        }
        display = ":" + n;
        return true;
    }

    ~xserver()
    {
        if (pid > 0)
            endchild(pid);
    }
};

// xclip with the display, its output read; its exit status.
inline int runxclip(const xserver &x, const std::vector<std::string> &args, const std::string &in,
                    std::string *out)
{
    int pin[2], pout[2];
    if (pipe(pin) != 0 || pipe(pout) != 0)
        return -1;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(pin[0], 0);
        // Output that is not read goes nowhere: a program that stays behind must not hold
        // the pipe open.
        if (!out) {
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
        } else {
            dup2(pout[1], 1);
        }
        close(pout[1]);
        close(pin[1]);
        close(pout[0]);
        setenv("DISPLAY", x.display.c_str(), 1);
        std::vector<const char *> av = {"xclip"};
        for (const auto &a : args)
            av.push_back(a.c_str());
        av.push_back(nullptr);
        execvp("xclip", (char *const *)av.data());
        _exit(127);
    }
    close(pin[0]);
    close(pout[1]);
    size_t at = 0;
    while (at < in.size()) {
        ssize_t w = write(pin[1], in.data() + at, in.size() - at);
        if (w <= 0)
            break;
        at += (size_t)w;
    }
    close(pin[1]);
    std::string got;
    char b[8192];
    ssize_t n;
    while ((n = read(pout[0], b, sizeof b)) > 0)
        got.append(b, (size_t)n);
    close(pout[0]);
    if (out)
        *out = got;
    return waitchild(pid, 10000);
}

inline bool xclipout(const xserver &x, std::string *text)
{
    return runxclip(x, {"-o", "-selection", "clipboard"}, "", text) == 0;
}

inline bool xclipin(const xserver &x, const std::string &text)
{
    // xclip goes on in the background, serving the text until another program takes the
    // clipboard or the display ends.
    return runxclip(x, {"-i", "-selection", "clipboard"}, text, nullptr) == 0;
}
