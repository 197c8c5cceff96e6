#pragma once
// CONNECT sessions as a user sees them: palvex runs in a tmux pane of its own server, its
// line is the slave of a pty pair, and the test plays the host on the master.
//
//   hostline h; h.open()          the pty pair; h.path is the line's name for -l
//   h.send(bytes)                 what the host sends
//   h.take(ms, n) / h.takeuntil(text, ms)   what the host has read (typed keys)
//   h.hangup()                    the host's end goes away
//
//   pane p; p.start(h, {"-c"})    palvex -Y -l <line> <args> in an 80 x 25 pane
//   p.env                         more NAME=value pairs for palvex's environment
//   p.rows()                      the pane's rows as text; p.row(n) row n (1-based)
//   p.waitrow(n, text, ms)        until row n contains text; false on time-out
//   p.waitscreen(text, ms)        until some row contains text
//   p.keys(text), p.hexkeys(bytes)   typed keys (text literally; bytes one by one)
//   p.escape(letter)              the escape character, then letter
//   p.exitstatus(ms)              the program's exit status once it ended, -1 still running
//   p.pid()                       the program's process id
//   p.resize(rows, cols)          the terminal window changes size
//   p.tmux(args, &out)            any tmux command on the pane's server; its exit status
#include <string>
#include <vector>

#include "harness/clock.h"
#include "harness/ptypair.h"

struct hostline {
    ptypair pty;
    int master = -1, slave = -1;
    std::string path;
    bool open();
    bool send(const std::string &bytes);
    std::string take(int ms, size_t n = 0);
    std::string takeuntil(const std::string &text, int ms);
    void hangup();
};

struct pane {
    std::string dir;              // scratch directory: socket, configuration, files
    std::string sock;
    std::vector<std::string> env; // NAME=value pairs for palvex
    pane() = default;
    pane(const pane &) = delete;
    pane &operator=(const pane &) = delete;

    bool start(const hostline &h, const std::vector<std::string> &args, int rows = 25,
               int cols = 80);
    bool startcmd(const std::string &command, int rows = 25, int cols = 80);
    std::vector<std::string> rows();
    std::string row(int n);
    bool waitrow(int n, const std::string &text, int ms = 5000);
    bool waitscreen(const std::string &text, int ms = 5000);
    void keys(const std::string &text);
    void hexkeys(const std::string &bytes);
    void escape(char letter);
    int exitstatus(int ms = 5000);
    int pid();
    void resize(int rows, int cols);
    int tmux(const std::vector<std::string> &args, std::string *out = nullptr);
    ~pane();
};

std::string shquote(const std::string &s);
std::string takeuntil(int fd, const std::string &text, int ms);   // what fd gives until text
