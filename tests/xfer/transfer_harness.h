#pragma once
// Two real palvex processes transferring to each other, for the transfer
// tests and nothing else.
//
//   peerspec / peer     one palvex: its arguments, directory, standard input, and
//                       optionally settings made before it starts (as SET would make
//                       them); then its output and exit status
//   ptypair             (harness/ptypair.h) the slave's name for one peer, the master
//                       handed to the other as an inherited line
//   relay               two pty pairs and a thread between their masters that copies
//                       the bytes, dropping, damaging and delaying some when asked
//   duo                 two peers on one pty pair
//   files: writefile, readfile (harness/fileio.h), randombytes, textlines (harness/filedata.h)
#include <atomic>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <thread>
#include "harness/filedata.h"
#include "harness/fileio.h"
#include "harness/ptypair.h"
#include <vector>

struct peerspec {
    std::vector<std::string> args;      // palvex's arguments
    std::string cwd;                    // its directory
    std::string input;                  // its standard input; empty: none
    std::string settings;               // "bctr=3 rtimo=1": made before palvex starts
    std::vector<std::string> env;       // extra NAME=value pairs
    int linefd = -1;                    // inherited as handle PEERLINEFD ("-l _20")
};

enum { PEERLINEFD = 20 };

struct peer {
    pid_t pid = -1;
    std::string outfile;
    int status = -1;

    peer() = default;
    peer(const peer &) = delete;
    peer &operator=(const peer &) = delete;

    bool start(const peerspec &spec);
    int wait(int ms = 60000);           // exit status; -1 when it had to be killed
    std::string output() const;
    ~peer();
};


struct faults {
    int drop = 0;        // per 10000 bytes: dropped
    int damage = 0;      // per 10000 bytes: one bit changed
    int delay = 0;       // per 10000 chunks: held back delayms first
    int delayms = 0;
    unsigned seed = 1;
    long cutafter = -1;  // bytes passed before the line goes dead; -1 never
};

// The packets of both directions as their senders wrote them, before any
// fault. Side 0's packets that repeat byte for byte the last one under their
// sequence number are resends; a NAK from side 1 that passed intact and names
// a packet of side 0's window is answered by resending that packet, and a
// resend of another packet while such a NAK waits is misanswered.
struct pktwatch {
    long packets[2] = {}, resent = 0, naks = 0, misanswered = 0;
    void feed(int dir, char c, bool hit);   // one byte, and whether a fault changed or dropped it
private:
    std::string cur[2];         // the packets being collected, from their start characters
    bool curhit[2] = {};
    std::string last[64];       // side 0's last packet under each sequence number
    long sentat[64] = {};       // when it was first sent, in side 0's new packets
    long fresh = 0;
    bool asked[64] = {};        // NAKed to side 0, not answered yet
    int nasked = 0;
    void done(int dir);
};

struct relay {
    ptypair side[2];
    std::atomic<bool> stopping{false};
    std::atomic<long> dropped{0}, damaged{0}, delayed{0}, moved{0};
    pktwatch watch;             // what the peers sent (read after stop)
    std::thread th;

    bool open();
    // Copies between the masters once both peers opened their lines.
    void start(const faults &f);
    void stop();
    ~relay() { stop(); }
};


// Two peers on one pty pair, each in a scratch directory of its own: peer 0
// names the slave as its line, peer 1 inherits the master.
struct duo {
    ptypair line;
    std::string dirs[2];
    peer p[2];
    bool com1 = false;     // peer 0 finds its line as the default line com1, not by -l

    bool open();
    // Peer 0 opens its line first: opening drops what waits there.
    void start(peerspec onslave, peerspec onmaster);
    // Another peer on the master once the one before has ended.
    bool again(peer &p, peerspec onmaster);
    std::string file(int side, const std::string &name, bool *ok = nullptr);
    bool put(int side, const std::string &name, const std::string &data);
};

