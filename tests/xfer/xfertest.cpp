/*
 * Builds and takes apart protocol packets, and prepares the engine and a pty line for the tests.
 * xfer_reset belongs before ptyline::open, because open hands the current parity setting to the
 * line layer. frame and parse mirror each other when given the same bct: mkcheckn runs from the
 * character after the start mark through the last data character in each.
 */
#include "xfertest.h"

#include <gtest/gtest.h>

#include "cmd/logcmd.h"
#include "cmd/settings.h"
#include "net/telnet.h"
#include "sys/line.h"
#include "xfer/blockcheck.h"
#include "xfer/buffers.h"
#include "xfer/encode.h"
#include "xfer/packet.h"
#include "xfer/params.h"
#include "xfer/protostate.h"
#include "xfer/window.h"

void xfer_reset()
{
    setdefaults();
    server = 0;
    ttnproto = PROTO_NONE;
    pktlogon = 0;
    lasttype = 0;
    if (inibufs(startsbsiz, startrbsiz) < 0)
        ADD_FAILURE() << "no packet buffers";
    tinit();
    resetc();
}

bool ptyline::open()
{
    if (!ptypair::open())
        return false;
    int lcl = 1;
    if (ttopen(name.c_str(), &lcl, 0, 0) < 0)
        return false;
    return ttsetpkt(-1, 0, parity) == 0;
}

ptyline::~ptyline()
{
    // This body runs before the base destructor, so the line layer lets go while the pty pair
    // still exists.
    ttclose();
}

std::string frame(int type, int seq, const std::string &data, int bct)
{
    int clen = chklen(bct);
    std::string p(1, '\1');
    int len = (int)data.size();
    // One length character counts data, check, sequence and type, 94 at most. With a one-character
    // check, 91 data characters still fit and 92 take the long form.
    if (len + clen + 2 > 94) {
        int total = len + clen;
        p += ' ';
        p += (char)tochar(seq);
        p += (char)type;
        // A total of 101 goes out as 1 and 6, since 1 * 95 + 6 = 101.
        p += (char)tochar(total / 95);
        p += (char)tochar(total % 95);
        p += (char)tochar(fold6(sum12n(p.data() + 1, 5)));
    } else {
        p += (char)tochar(len + clen + 2);
        p += (char)tochar(seq);
        p += (char)type;
    }
    p += data;
    char chk[4];
    mkcheckn(chk, p.data() + 1, (int)p.size() - 1, bct);
    p += chk;
    p += '\r';
    return p;
}

pktfields parse(const std::string &pkt, int bct)
{
    pktfields f;
    size_t start = pkt.find('\1');
    if (start == std::string::npos || pkt.size() < start + 5)
        return f;
    std::string p = pkt.substr(start);
    int clen = chklen(bct);
    int len = unchar((unsigned char)p[1]);
    size_t dstart, dlen;
    if (len == 0) {
        if (p.size() < 7)
            return f;
        dstart = 7;
        dlen = (size_t)(unchar((unsigned char)p[4]) * 95 + unchar((unsigned char)p[5]) - clen);
    } else {
        dstart = 4;
        dlen = (size_t)(len - clen - 2);
    }
    if (p.size() < dstart + dlen + clen)
        return f;
    f.seq = unchar((unsigned char)p[2]);
    f.type = (unsigned char)p[3];
    f.data = p.substr(dstart, dlen);
    char chk[4];
    mkcheckn(chk, p.data() + 1, (int)(dstart + dlen - 1), bct);
    f.ok = p.compare(dstart + dlen, (size_t)clen, chk) == 0;
    return f;
}
