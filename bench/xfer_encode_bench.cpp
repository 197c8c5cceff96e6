// Throughput of the data-field encoder and decoder over packets of the
// longest length, with 8th-bit prefixing and repeat counts on.
#include <chrono>
#include <cstdio>
#include <string>
#include "cmd/settings.h"
#include "xfer/buffers.h"
#include "xfer/encode.h"
#include "xfer/params.h"

static std::string decoded;
static int keep(int c)
{
    decoded += (char)c;
    return 0;
}

int main()
{
    if (inibufs(90500, 90500) < 0 || tinit() < 0)
        return 1;
    spsiz = 9024;
    lpcapu = 1;
    ebqflg = 1;
    rptflg = 1;
    binary = 1;
    std::string text;
    unsigned x = 1;
    while (text.size() < (8u << 20)) {
        x = x * 1103515245u + 12345u;
        int c = (int)((x >> 16) & 0xFF);
        text.append(c % 7 == 0 ? 5 : 1, (char)(c ? c : 'a'));
    }
    std::string packets;
    auto t0 = std::chrono::steady_clock::now();
    memsrc = 1;
    memptr = text.c_str();
    getstate = 1;
    int n, count = 0;
    while ((n = getpkt(spsiz, 1)) > 0) {
        packets.append(encdata, (size_t)n);
        packets += '\0';
        count++;
    }
    auto t1 = std::chrono::steady_clock::now();
    decoded.reserve(text.size());
    for (size_t at = 0; at < packets.size(); at = packets.find('\0', at) + 1)
        pktdecode(packets.c_str() + at, keep, 1);
    auto t2 = std::chrono::steady_clock::now();
    double mb = text.size() / 1048576.0;
    double enc = std::chrono::duration<double>(t1 - t0).count();
    double dec = std::chrono::duration<double>(t2 - t1).count();
    printf("encode: %.1f MB/s (%d packets)\ndecode: %.1f MB/s (%s)\n", mb / enc, count, mb / dec,
           decoded == text ? "same bytes" : "DIFFERENT");
    return decoded == text ? 0 : 1;
}
