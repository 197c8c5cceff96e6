#include "srvpeer.h"

#include "harness/clock.h"


// 94-byte packets, a 10 s time-out, no padding, CR ends them, # prefixes
// controls, no 8th-bit prefix, type 1 checks, no repeat counts, no capabilities.
const std::string plainpars = "~* @-#N1 ";

std::string pktenc(const std::string &raw)
{
    std::string o;
    for (unsigned char c : raw) {
        unsigned char a = c & 0x7F;
        if (a < 32 || a == 127) {
            o += '#';
            o += (char)(c ^ 64);
        } else if (c == '#') {
            o += "##";
        } else {
            o += (char)c;
        }
    }
    return o;
}

std::string pktdec(const std::string &data)
{
    std::string o;
    for (size_t i = 0; i < data.size(); i++) {
        unsigned char c = (unsigned char)data[i];
        if (c == '#' && i + 1 < data.size()) {
            unsigned char x = (unsigned char)data[++i];
            unsigned char a = x & 0x7F;
            o += (char)((a >= 0x40 && a < 0x60) || a == 0x3F ? x ^ 64 : x);
        } else {
            o += (char)c;
        }
    }
    return o;
}

bool pktend::put(int type, int seq, const std::string &raw)
{
    return putdata(type, seq, pktenc(raw));
}

bool pktend::putdata(int type, int seq, const std::string &data)
{
    return line->put(frame(type, seq, data));
}

pktfields pktend::get(int ms)
{
    long end = mono_ms() + ms;
    for (;;) {
        long left = end - mono_ms();
        if (left <= 0)
            return {};
        std::string p = line->upto('\r', left);
        if (p.empty())
            return {};
        // what came before the packet's start is no part of it
        size_t start = p.rfind('\1');
        if (start == std::string::npos)
            continue;
        pktfields f = parse(p.substr(start));
        if (f.ok) {
            lastraw = f.data;
            f.data = pktdec(f.data);
            return f;
        }
    }
}

// The receiving side of a transfer that the server began with its S packet.
static answer receive(pktend &e)
{
    answer a;
    e.putdata('Y', 0, plainpars);
    std::string *into = nullptr;
    for (;;) {
        pktfields f = e.get();
        if (!f.ok)
            return a;
        switch (f.type) {
        case 'X':
            a.kind = 'X';
            a.title = f.data;
            into = &a.text;
            break;
        case 'F':
            a.kind = 'F';
            a.files.push_back({f.data, ""});
            into = &a.files.back().second;
            break;
        case 'D':
            if (into)
                *into += f.data;
            break;
        case 'E':
            a.kind = 'E';
            a.text = f.data;
            return a;
        }
        e.put('Y', f.seq, "");
        if (f.type == 'B')
            return a;
    }
}

// A client begins each request with the I exchange, which changes nothing
// at the server and can be repeated: the server drops what waits on its line
// after each packet it reads, so an I sent right after our last ACK may be
// lost, and is sent again until its ACK comes. The parameters in that ACK
// tell a late second ACK of it from the answer.
static std::string initexchange(pktend &e)
{
    for (int tries = 0; tries < 100; tries++) {
        if (!e.putdata('I', 0, plainpars))
            return "";
        pktfields f = e.get(tries < 99 ? 50 : 5000);
        if (f.ok && f.type == 'Y')
            return f.data;
    }
    return "";
}

answer ask(pktend &e, int type, const std::string &data, bool encode)
{
    answer a;
    std::string pars = initexchange(e);
    if (pars.empty() || !(encode ? e.put(type, 0, data) : e.putdata(type, 0, data)))
        return a;
    // (the ACK of an S carries the same parameters, and is the answer)
    pktfields f;
    do
        f = e.get();
    while (f.ok && f.type == 'Y' && f.data == pars && type != 'S');
    if (!f.ok)
        return a;
    if (f.type == 'S')
        return receive(e);
    a.kind = (char)f.type;
    a.text = f.data;
    return a;
}

answer sendfiles(pktend &e, const std::vector<std::pair<std::string, std::string>> &files)
{
    answer a = ask(e, 'S', plainpars, false);
    int seq = 1;
    auto step = [&](int type, const std::string &data) {
        if (!e.put(type, seq % 64, data))
            return false;
        pktfields f = e.get();
        a.kind = f.ok ? (char)f.type : 0;
        a.text = f.data;
        seq++;
        return a.kind == 'Y';
    };
    if (a.kind != 'Y')
        return a;
    for (const auto &[name, data] : files) {
        if (!step('F', name))
            return a;
        for (size_t off = 0; off < data.size(); off += 40)
            if (!step('D', data.substr(off, 40)))
                return a;
        if (!step('Z', ""))
            return a;
    }
    step('B', "");
    return a;
}

bool waitout(const peer &p, const std::string &text, int ms)
{
    return waitfor([&] { return p.output().find(text) != std::string::npos; }, ms);
}

std::string gcmd(char letter, const std::vector<std::string> &fields)
{
    std::string s(1, letter);
    for (const auto &f : fields) {
        s += (char)(32 + f.size());
        s += f;
    }
    return s;
}
