#pragma once
// Black-box harness: runs the real palvex binary under a pseudo-terminal
// (as a person at a terminal would see it) or with standard input piped.
//
//   ptyproc p; p.start({"-Y"});      fork palvex on a new pty
//   p.type("help\r");                write keys as typed
//   p.expect("Palvex>", 5000);       read until the text shows; false on time-out
//   p.output()                       everything read so far
//   p.wait_exit(5000)                exit status, -1 on time-out (then killed)
//   runpiped({"-Y"}, "exit\n", out)  run with stdin and stdout piped; exit status
#include <string>
#include <vector>
#include <sys/types.h>

struct ptyproc {
    int master = -1;
    pid_t pid = -1;
    std::string out;
    std::vector<std::string> env;   // extra NAME=value pairs for the child
    std::string cwd;                // working directory of the child, if set

    bool start(const std::vector<std::string> &args, const char *prog = PALVEX_BIN);
    void type(const std::string &keys);
    bool expect(const std::string &text, int ms = 5000);
    void drain(int ms);             // read whatever arrives within ms
    const std::string &output() const { return out; }
    int wait_exit(int ms = 5000);
    void interrupt();               // Ctrl-C as typed
    ~ptyproc();
};

int runpiped(const std::vector<std::string> &args, const std::string &input, std::string &output,
             int ms = 10000, const std::vector<std::string> &env = {}, const std::string &cwd = "");

std::string scratch_dir();          // a fresh empty directory for one test
