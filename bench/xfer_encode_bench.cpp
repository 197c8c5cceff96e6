// Throughput of the data-field encoder and decoder as a transfer uses them:
// packets of the longest length filled from a file (the bulk path) and
// decoded into a file (the raw path), for random bytes and text sent as they
// are, and text sent in text mode (lines: LF travels as CR LF), on an 8-bit
// line (control prefixes and repeat counts) and with 8th-bit prefixing.
//
//   bench_xfer_encode_bench [MB [DATA [PREFIXES]]]   8 MB by default; each figure the
//       fastest of five rounds; DATA random, text or lines and PREFIXES 8-bit or 8th-bit run
//       that case alone, one round (for an instruction count under callgrind)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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
    printf("%-7s %-8s %9s %9s  (MB/s of file data, packets of 9024)\n", "data", "prefixes", "encode", "decode");
    const char *onlydata = argc > 2 ? argv[2] : nullptr;
    const char *onlypfx = argc > 3 ? argv[3] : nullptr;
    int bad = 0;
    static const char *const kinds[] = {"random", "text", "lines"};
    for (int text = 0; text < 3; text++) {
        if (onlydata && std::string(onlydata) != kinds[text])
            continue;
        std::string data = text ? textlines(n, 7) : randombytes(n, 7);
        if (!writefile(in, data))
            return 1;
        for (int eb = 0; eb < 2; eb++) {
            if (onlypfx && std::string(onlypfx) != (eb ? "8th-bit" : "8-bit"))
                continue;
            setdefaults();
            if (tinit() < 0)
                return 1;
            binary = text == 2 ? 0 : 1;
            spsiz = 9024;
            lpcapu = 1;
            rptflg = 1;
            ebqflg = eb;
            // the fastest of five rounds: the machine's other work only ever slows one down
            std::vector<std::string> pkts;
            double enc = 1e9, dec = 1e9;
            for (int round = 0; round < (onlydata ? 1 : 5); round++) {
                auto t0 = clk::now();
                if (zopeni(ZXINFN, in.c_str()) != 1)
                    return 1;
                getstate = 1;
                int k;
                // the packets of the round before are overwritten in place, so
                // the timing holds the encoder and not the allocator's page faults
                size_t np = 0;
                while ((k = getpkt(spsiz, 1)) > 0) {
                    if (np == pkts.size())
                        pkts.emplace_back();
                    pkts[np++].assign(encdata, (size_t)k);
                }
                pkts.resize(np);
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
            printf("%-7s %-8s %9.1f %9.1f%s\n", kinds[text], eb ? "8th-bit" : "8-bit", n / enc / 1e6,
                   n / dec / 1e6, same ? "" : "  DIFFERENT");
        }
    }
    unlink(in.c_str());
    unlink(out.c_str());
    rmdir(dir);
    return bad;
}
