#pragma once
// One pseudo-terminal pair: the slave is the line under test (opened by its
// name, or used as a descriptor), and the test plays the far end on the master.
//
//   ptypair p; p.open()       a fresh pair, both sides raw (open(false): as the system made
//                             it); false on failure
//   p.name                    the slave's path
//   p.put(bytes)              the far end sends them all; false when it could not
//   p.until(text, ms)         what arrives at the master up to and including text (empty
//                             when text did not come within ms)
//   p.upto(c, ms)             up to and including the first byte whose low 7 bits are c
//                             (a packet through its end character), empty when none came
//   p.take(n, ms)             n bytes, or fewer when no more came within ms
//   p.some(ms)                everything there as soon as there is something (empty when
//                             nothing came within ms)
//   p.get(ms)                 whatever arrives within ms (to see that nothing more comes)
//   p.farend()                the slave's modes as the master reports them
//   p.watchflush()            from now on the master notes when the slave drops its input
//   p.flushed(ms)             true once the slave dropped its input (its opener's flush)
//                             since watchflush; the master then carries only data again
//   p.close()                 both sides (also at destruction)
// Bytes read past what a call returns are kept for the next call.
//
//   readuntil(fd, out, done, ms)   the one read loop under all of these (and the program
//                             harness): appends what fd gives to out until done(out), the end
//                             of input, or ms; 1 when done(out) holds, 0 time-out, -1 the
//                             other side closed (or the read failed)
#include <functional>
#include <string>
#include <termios.h>

int readuntil(int fd, std::string &out, const std::function<bool(const std::string &)> &done,
              long ms);

struct ptypair {
    int master = -1, slave = -1;
    std::string name;

    ptypair() = default;
    ptypair(const ptypair &) = delete;
    ptypair &operator=(const ptypair &) = delete;
    ~ptypair() { close(); }

    bool open(bool raw = true);
    void close();
    bool put(const std::string &bytes);
    std::string until(const std::string &text, long ms);
    std::string upto(char c, long ms);
    std::string take(size_t n, long ms);
    std::string some(long ms);
    std::string get(long ms);
    termios farend() const;
    bool watchflush();
    bool flushed(long ms);

private:
    std::string kept;
    std::string cut(size_t n);
};
