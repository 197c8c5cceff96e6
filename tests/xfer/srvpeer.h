#pragma once
// The test as the other end of a server or of a client, on the master side
// of a pty pair: packets with type 1 checks and the control prefix alone (no
// 8th-bit prefix, repeat counts, attributes, long packets or windows).
//
//   pktend e{&line}; e.put(type, seq, data)   data encoded (putdata: as it stands, for the
//                                           parameters); e.get(ms) the next packet
//   pktenc(raw), pktdec(data)               the data-field encoding both ways
//   plainpars                               our Send-Init parameters, as above
//   ask(e, type, data, encode)              one request to a server and all of its
//                                           answer: the ACK's text, the error's, or the
//                                           text or files of the transfer that answers it;
//                                           each after an I exchange, as a client does
//   sendfiles(e, files)                     a client's SEND of (name, data) pairs; the
//                                           server's answer to the last packet
//   waitout(p, text)                        until a peer's output shows text
#include <string>
#include <utility>
#include <vector>

#include "transfer_harness.h"
#include "xfertest.h"

extern const std::string plainpars;

std::string pktenc(const std::string &raw);
std::string pktdec(const std::string &data);

struct pktend {
    ptypair *line = nullptr;    // we are its master side
    bool put(int type, int seq, const std::string &raw);       // data encoded
    bool putdata(int type, int seq, const std::string &data);  // as it stands (parameters)
    pktfields get(int ms = 10000);
    std::string lastraw;    // the data of the packet get returned, not decoded (attributes)
};

// What a server answered.
struct answer {
    char kind = 0;          // 'Y' ACK, 'E' error, 'X' text transfer, 'F' files, 0 none
    std::string text;       // the ACK's or error's text; the transfer's text
    std::string title;      // the text transfer's header
    std::vector<std::pair<std::string, std::string>> files;   // (name, data)
};

answer ask(pktend &e, int type, const std::string &data, bool encode = true);
answer sendfiles(pktend &e, const std::vector<std::pair<std::string, std::string>> &files);
bool waitout(const peer &p, const std::string &text, int ms = 10000);

// A generic command's data: the letter, then each field with its length.
std::string gcmd(char letter, const std::vector<std::string> &fields = {});
