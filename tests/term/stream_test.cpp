// A host that streams: how often the screen is drawn, and what a long flood costs.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "harness/fileio.h"
#include "session.h"

namespace {

// The host sends numbered lines, one every millisecond, until told to stop.
struct streamer {
    hostline &host;
    std::atomic<bool> stop{false};
    std::thread t;

    explicit streamer(hostline &h) : host(h)
    {
        t = std::thread([this] {
            char b[40];
            for (int n = 0; !stop; n++) {
                snprintf(b, sizeof b, "\r\nstream %06d", n);
                if (!host.send(b))
                    return;
                usleep(1000);
            }
        });
    }
    ~streamer()
    {
        stop = true;
        t.join();
    }
};

struct drawing {
    int changes = 0;             // times the last row showed a new line
    long maxgap = 0;             // longest time it kept one (ms)
};

// Samples the last terminal row for ms milliseconds.
drawing sample(pane &p, long ms)
{
    drawing d;
    std::string last = p.row(24);
    long t0 = mono_ms(), changed = t0;
    while (mono_ms() - t0 < ms) {
        std::string r = p.row(24);
        if (r != last) {
            long t = mono_ms();
            d.changes++;
            d.maxgap = std::max(d.maxgap, t - changed);
            changed = t;
            last = r;
        }
    }
    d.maxgap = std::max(d.maxgap, mono_ms() - changed);
    return d;
}

// In fast mode a stream is drawn at most once per interval (100 ms), and it keeps being
// drawn: no line stays much longer than the interval.
TEST_F(session, AStreamIsDrawnAtMostTenTimesASecond)
{
    connect();
    streamer s(host);
    ASSERT_TRUE(p.waitrow(24, "stream")) << screen();
    drawing d = sample(p, 3000);
    EXPECT_LE(d.changes, 33) << "drawn more often than once per interval";
    EXPECT_GE(d.changes, 10) << "the stream stopped being drawn";
    EXPECT_LE(d.maxgap, 500) << "a change waited longer than the interval";
}

// Smooth mode draws every change it wakes for: the same sampling sees far more of them,
// so the limit above is the updater's, not the sampling's.
TEST_F(session, SmoothModeDrawsEveryChange)
{
    prompt();
    typeconnect({"set terminal screen-update smooth"});
    streamer s(host);
    ASSERT_TRUE(p.waitrow(24, "stream")) << screen();
    drawing d = sample(p, 3000);
    EXPECT_GT(d.changes, 45) << screen();
}

long rsskb(int pid)
{
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(f, line))
        if (line.compare(0, 6, "VmRSS:") == 0)
            return atol(line.c_str() + 6);
    return -1;
}

// However much the host sends, the ring keeps its size: memory stays flat, and the
// flood is shown to its last line.
TEST_F(session, ALongFloodKeepsMemoryFlatAndShowsItsLastLine)
{
    connect();
    std::string block;
    char b[96];
    for (int i = 0; i < 1000; i++) {
        snprintf(b, sizeof b, "flood line %06d the quick brown fox jumps over the lazy dog\r\n", i);
        block += b;
    }
    // A first flood fills the whole ring, so every page of it is in memory.
    host.send(block + block + block + "warmed up");
    ASSERT_TRUE(p.waitrow(24, "warmed up")) << screen();
    int pid = p.pid();
    long before = rsskb(pid);
    ASSERT_GT(before, 0);
    const long total = 24L << 20;
    std::thread sender([&] {
        for (long sent = 0; sent < total; sent += (long)block.size())
            if (!host.send(block))
                return;
        host.send("LAST LINE");
    });
    bool shown = p.waitrow(24, "LAST LINE", 120000);
    sender.join();
    ASSERT_TRUE(shown) << screen();
    EXPECT_EQ(p.row(23), "flood line 000999 the quick brown fox jumps over the lazy dog");
    long after = rsskb(pid);
    EXPECT_LT(after - before, 1024) << "resident memory grew from " << before << " kB to "
                                    << after << " kB";
}

// What palvex wrote to the terminal, as text: its own control sequences taken out. Any
// other control byte (one the host sent, passed through) is counted in *controls.
std::string terminaltext(const std::string &raw, int *controls)
{
    std::string t;
    *controls = 0;
    for (size_t i = 0; i < raw.size(); i++) {
        unsigned char c = (unsigned char)raw[i];
        if (c == 0x1B && i + 1 < raw.size() && raw[i + 1] == '[') {
            i += 2;
            while (i < raw.size() && ((unsigned char)raw[i] < 0x40 || (unsigned char)raw[i] > 0x7E))
                i++;
            continue;
        }
        if (c < 0x20 || c == 0x7F) {
            ++*controls;
            continue;
        }
        // A byte of 0x80 and above stands only inside a whole UTF-8 character; a C1
        // control sent as one byte does not.
        int more = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : -1;
        if (more < 0 || i + (size_t)more >= raw.size()) {
            ++*controls;
            continue;
        }
        for (int k = 1; k <= more; k++)
            if (((unsigned char)raw[i + (size_t)k] & 0xC0) != 0x80)
                more = -1;
        if (more < 0) {
            ++*controls;
            continue;
        }
        t.append(raw, i, (size_t)more + 1);
        i += (size_t)more;
    }
    return t;
}

// Every byte the host can send reaches the user's terminal only as a glyph; and a
// screen with no changes is not drawn again.
TEST_F(session, TheTerminalGetsNoHostControlsAndNothingWhileIdle)
{
    prompt();
    typeconnect({"set terminal debug on"});
    std::string raw = p.dir + "/raw";
    ASSERT_EQ(p.tmux({"pipe-pane", "-o", "-t", "t", "cat >> " + shquote(raw)}), 0);
    std::string all;
    for (int b = 0; b < 256; b++)
        all += (char)b;
    host.send(all + "\x1b]2;T\x07\x1b[2J\x1b" "c<end>");
    ASSERT_TRUE(p.waitscreen("<end>")) << screen();
    // Settled: the file stops growing.
    std::string got, before;
    do {
        before = got;
        usleep(300000);
        got = readfile(raw);
    } while (got != before);
    int controls;
    terminaltext(got, &controls);
    EXPECT_EQ(controls, 0) << "control bytes reached the terminal";
    usleep(1000000);
    EXPECT_EQ(readfile(raw).size(), got.size()) << "an unchanged screen was drawn again";
}

}
