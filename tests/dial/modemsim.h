#pragma once
// A modem of the tests' own on the far end of a pseudo-terminal pair: the
// program opens the slave as its line, the simulator answers on the master.
// It logs every byte it receives with the time it came, and answers either
// as a Hayes-style modem (command state with echo and result words or
// digits, a chosen result for each dial, data state left by the escape
// sequence with its guard times) or by rules (when what it received ends
// with a text, it sends a reply).
//
//   modemsim m; m.hayes(cfg) or m.rules({...}); m.start();
//   m.path()                     the line for the program
//   m.received()                 every byte received so far
//   m.waitfor(text, ms)          true once the bytes received contain text (from offset on)
//   m.times(text)                milliseconds at which each byte of the first text came
//   m.send(text)                 send at once, unasked
//   m.hayes(cfg), m.rules(r), m.onhangup(text) may also change a running modem
//   m.hangups()                  DTR drops seen (the line at speed 0 and back)
//   m.drop()                     the modem goes away: its end of the pair closes
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "harness/clock.h"
#include "harness/ptypair.h"

struct simbyte {
    unsigned char c;
    long ms;                 // since the simulator started
};

struct hayescfg {
    bool echo = true;        // E1: commands are echoed
    bool words = true;       // V1: result words, else digits
    std::string dialresult = "CONNECT";   // the answer to a dial ("" none: the call never ends)
    bool connects = true;    // the dial result puts the modem into data state
    long resultms = 0;       // how long the call takes before the result
    std::map<int, std::string> info;      // the answers to In
    std::string errorfor;    // a command containing this is answered ERROR
    long guardms = 1000;     // escape guard time
};

struct simrule {
    std::string when;        // what was received since the last rule ends with this
    std::string reply;
    long delayms = 0;
};

struct modemsim {
    modemsim();
    ~modemsim();
    modemsim(const modemsim &) = delete;
    modemsim &operator=(const modemsim &) = delete;

    void hayes(const hayescfg &c);
    void rules(const std::vector<simrule> &r);
    void onhangup(const std::string &reply);
    bool start();
    const char *path() const { return pty.name.c_str(); }

    std::string received();
    std::vector<simbyte> log();
    bool waitfor(const std::string &text, int ms, size_t from = 0);
    std::vector<long> times(const std::string &text, size_t from = 0);
    void send(const std::string &text);
    int hangups();
    bool datamode();
    void drop();

private:
    void run();
    void take(unsigned char c, long now);
    void hayesbyte(unsigned char c, long now);
    void command(const std::string &line, long now);
    void result(const std::string &word, int code);
    void later(const std::string &text, long at);
    void timers(long now);
    void watchline(long now);
    long now() const;

    ptypair pty;
    int master = -1, slave = -1;
    std::thread th;
    bool stopping = false;

    std::mutex mtx;
    std::condition_variable cv;
    std::vector<simbyte> got;
    int hupcount = 0;

    bool hayesmode = true;
    hayescfg hcfg;
    std::vector<simrule> rulelist;
    std::string hupreply;

    // Hayes state
    bool data = false;
    bool dialing = false;
    std::string cmdline;
    long lastrx = 0;
    int plusses = 0;
    long pluslast = 0;
    std::string since;       // rules: received since the last rule fired
    std::vector<std::pair<long, std::string>> pending;   // replies due at a time
    bool lineatzero = false;
    long t0;                 // mono_ms at construction
};
