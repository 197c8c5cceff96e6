#pragma once
// Shared pieces of the protocol tests: settings back to their initial values,
// a real pseudo-terminal pair as the line, and packets framed as a peer would.
#include <string>

#include "harness/ptypair.h"

// Every setting the protocol engine reads, back to its initial value, the
// pools made as at start-up and the transaction state reset (tinit).
void xfer_reset();

// The line is the slave side of a fresh pty pair, opened by the line layer
// and conditioned for packets; the test plays the peer on the master side.
struct ptyline : ptypair {
    bool open();
    std::string getpkt(int ms = 2000) { return upto('\r', ms); }   // one packet through its end
    ~ptyline();
};

// A packet as the peer sends it: normal or long form by its length, check
// type bct (1, 2, 3, 4), end character CR.
std::string frame(int type, int seq, const std::string &data, int bct = 1);

// The fields of a packet read back: type, sequence, data (check stripped).
struct pktfields {
    int type = 0;
    int seq = -1;
    std::string data;
    bool ok = false;   // its framing and check were right
};
pktfields parse(const std::string &pkt, int bct = 1);
