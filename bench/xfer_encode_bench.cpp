// Throughput of the data-field encoder and decoder as a transfer uses them:
// packets of the longest length filled from a file (the bulk path) and
// decoded into a file (the raw path), for random bytes and text, on an 8-bit
// line (control prefixes and repeat counts) and with 8th-bit prefixing; text
// also in text mode, where the receiver turns CR LF back into LF.
//
//   bench_xfer_encode_bench [MB [random|text|textmode [8-bit|8th-bit]]]
//   8 MB of each kind by default, or of the one named (for a profiler's
//   counts); each figure the fastest of five rounds
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>
#include "cmd/settings.h"
#include "harness/filedata.h"
#include "harness/fileio.h"
#include "sys/files/files.h"
#include "xfer/buffers.h"
#include "xfer/encode.h"
#include "xfer/params.h"

using clk = std::chrono::steady_clock;

static double since(clk::time_point t)
{
    return std::chrono::duration<double>(clk::now() - t).count();
}

int main(int argc, char **argv)
{
    size_t n = (argc > 1 ? (size_t)atoi(argv[1]) : 8) * 1000 * 1000;
    char dir[] = "/tmp/palvex-encbench-XXXXXX";
    if (!mkdtemp(dir))
        return 1;
    std::string in = std::string(dir) + "/in", out = std::string(dir) + "/out";
    if (inibufs(289000, 289000) < 0 || tinit() < 0)
        return 1;
    printf("%-8s %-8s %9s %9s  (MB/s of file data, packets of 9024)\n", "data", "prefixes", "encode", "decode");
    int bad = 0;
    for (int text = 0; text < 3; text++) {
        const int textmode = text == 2;
        static const char *const kinds[] = {"random", "text", "textmode"};
        if (argc > 2 && strcmp(argv[2], kinds[text]) != 0)
            continue;
        std::string data = text ? textlines(n, 7) : randombytes(n, 7);
        if (!writefile(in, data))
            return 1;
        for (int eb = 0; eb < 2; eb++) {
            if (argc > 3 && strcmp(argv[3], eb ? "8th-bit" : "8-bit") != 0)
                continue;
            setdefaults();
            if (tinit() < 0)
                return 1;
            binary = textmode ? 0 : 1;
            spsiz = 9024;
            lpcapu = 1;
            rptflg = 1;
            ebqflg = eb;
            // the fastest of five rounds: the machine's other work only ever slows one down
            std::vector<std::string> pkts;
            double enc = 1e9, dec = 1e9;
            for (int round = 0; round < 5; round++) {
                pkts.clear();
                auto t0 = clk::now();
                if (zopeni(ZXINFN, in.c_str()) != 1)
                    return 1;
                getstate = 1;
                int k;
                while ((k = getpkt(spsiz, 1)) > 0)
                    pkts.emplace_back(encdata, (size_t)k);
                zclosefn(ZXINFN);
                enc = std::min(enc, since(t0));
                if (zopeno(ZXOUTFN, out.c_str(), nullptr, nullptr) != 1)
                    return 1;
                t0 = clk::now();
                for (const auto &p : pkts)
                    pktdecode(p.c_str(), putfil, 1);
                zclosefn(ZXOUTFN);
                dec = std::min(dec, since(t0));
            }
            bool same = readfile(out) == data;
            bad |= !same;
            printf("%-8s %-8s %9.1f %9.1f%s\n", kinds[text], eb ? "8th-bit" : "8-bit", n / enc / 1e6,
                   n / dec / 1e6, same ? "" : "  DIFFERENT");
        }
    }
    unlink(in.c_str());
    unlink(out.c_str());
    rmdir(dir);
    return bad;
}
