#pragma once
// Black-box harness: runs the real palvex binary under a pseudo-terminal
// (as a person at a terminal would see it) or with standard input piped.
//
//   ptyproc p; p.start({"-Y"});      fork palvex on a new 80x24 pty (TERM=xterm)
//   p.type("help\r");                write keys as typed (xkey:: below names the special keys)
//   p.esc();                         a lone Esc: typed, then a pause longer than the
//                                    program's wait for the rest of a key sequence
//   p.expect("Palvex>", 5000);       read until the text shows after the previous match;
//                                    false on time-out (or when the program's side closed)
//   p.absent("?", 300)               true when the text does not show within 300 ms
//   p.shows("text", 5000)            true once the text is anywhere in the output, matched
//                                    before or not (reading for at most 5000 ms)
//   p.output()                       everything read so far; p.fresh() what follows the
//                                    last match
//   p.pause(ms)                      read whatever arrives within ms
//   p.interrupt(), p.quit()          Ctrl-C and Ctrl-\ as typed
//   p.signal(SIGTERM)                send a signal to the program
//   p.modes(t)                       the pty's current terminal modes (as the program left them)
//   p.wait_exit(5000)                exit status (128 + signal when killed), -1 on time-out
//                                    (the program is then killed)
//   runpiped({"-Y"}, "exit\n", out)  run with stdin and stdout piped, no controlling terminal;
//                                    exit status as above
//   fdcapture c; c.start(1); ...; c.stop()   what the code under test wrote to descriptor 1
#include <string>
#include <vector>
#include <sys/types.h>
#include <termios.h>

// Keys as an xterm sends them (normal cursor-key mode).
namespace xkey {
inline constexpr const char *up = "\033[A", *down = "\033[B", *right = "\033[C", *left = "\033[D";
inline constexpr const char *home = "\033[H", *end = "\033[F";
inline constexpr const char *ins = "\033[2~", *del = "\033[3~", *pgup = "\033[5~", *pgdn = "\033[6~";
inline constexpr const char *f1 = "\033OP", *f2 = "\033OQ", *f3 = "\033OR", *f4 = "\033OS";
inline constexpr const char *f5 = "\033[15~", *f6 = "\033[17~", *f7 = "\033[18~", *f8 = "\033[19~";
inline constexpr const char *f9 = "\033[20~", *f10 = "\033[21~", *f11 = "\033[23~", *f12 = "\033[24~";
inline constexpr const char *esc = "\033", *tab = "\t", *backtab = "\033[Z";
inline constexpr const char *enter = "\r", *backspace = "\177";
inline std::string ctrl(char c) { return std::string(1, (char)(c & 0x1F)); }   // ctrl('u')
inline std::string alt(char c) { return std::string("\033") + c; }             // alt('x')
inline std::string shift_up() { return "\033[1;2A"; }
inline std::string ctrl_left() { return "\033[1;5D"; }
}

struct ptyproc {
    int master = -1;
    pid_t pid = -1;
    std::string out;
    size_t seen = 0;                // output before this offset has been matched already
    std::vector<std::string> env;   // extra NAME=value pairs for the child
    std::string cwd;                // working directory of the child, if set

    ptyproc() = default;
    ptyproc(const ptyproc &) = delete;
    ptyproc &operator=(const ptyproc &) = delete;

    bool start(const std::vector<std::string> &args, const char *prog = PALVEX_BIN);
    void type(const std::string &keys);
    void esc();
    bool expect(const std::string &text, int ms = 5000);
    bool absent(const std::string &text, int ms);
    bool shows(const std::string &text, int ms = 5000);
    void drain(int ms);             // read whatever arrives within ms
    void pause(int ms) { drain(ms); }
    const std::string &output() const { return out; }
    std::string fresh() const { return out.substr(seen); }
    int wait_exit(int ms = 5000);
    void interrupt();               // Ctrl-C as typed
    void quit();                    // Ctrl-\ as typed
    bool signal(int sig);
    bool modes(termios &t) const;
    ~ptyproc();
};

int runpiped(const std::vector<std::string> &args, const std::string &input, std::string &output,
             int ms = 10000, const std::vector<std::string> &env = {}, const std::string &cwd = "",
             const char *prog = PALVEX_BIN);

std::string scratch_dir();          // a fresh empty directory for one test

// Sends what the code under test writes to a descriptor into a file, to read it back.
struct fdcapture {
    int fd = -1, saved = -1, file = -1;
    bool start(int which = 1);
    std::string stop();
    ~fdcapture();
};
