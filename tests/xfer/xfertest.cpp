#include "xfertest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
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
    char name[128];
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0)
        return false;
    termios t;
    if (tcgetattr(master, &t) == 0) {
        cfmakeraw(&t);
        tcsetattr(master, TCSANOW, &t);
    }
    if (tcgetattr(slave, &t) == 0) {
        cfmakeraw(&t);
        tcsetattr(slave, TCSANOW, &t);
    }
    int lcl = 1;
    if (ttopen(name, &lcl, 0, 0) < 0)
        return false;
    return ttsetpkt(-1, 0, parity) == 0;
}

void ptyline::put(const std::string &bytes)
{
    size_t off = 0;
    while (off < bytes.size()) {
        ssize_t n = write(master, bytes.data() + off, bytes.size() - off);
        if (n <= 0)
            return;
        off += (size_t)n;
    }
}

static long now_ms()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

std::string ptyline::get(int ms)
{
    std::string out;
    long end = now_ms() + ms;
    for (;;) {
        long left = end - now_ms();
        if (left < 0)
            left = 0;
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, (int)left) <= 0)
            return out;
        char buf[4096];
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0)
            return out;
        out.append(buf, (size_t)n);
    }
}

std::string ptyline::getpkt(int ms)
{
    std::string out;
    long end = now_ms() + ms;
    while (out.empty() || (out.back() & 0x7F) != '\r') {
        long left = end - now_ms();
        if (left <= 0)
            break;
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, (int)left) <= 0)
            break;
        char c;
        if (read(master, &c, 1) != 1)
            break;
        out += c;
    }
    return out;
}

ptyline::~ptyline()
{
    ttclose();
    if (master >= 0)
        close(master);
    if (slave >= 0)
        close(slave);
}

std::string frame(int type, int seq, const std::string &data, int bct)
{
    int clen = chklen(bct);
    std::string p(1, '\1');
    int len = (int)data.size();
    if (len + clen + 2 > 94) {
        int total = len + clen;
        p += ' ';
        p += (char)tochar(seq);
        p += (char)type;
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
