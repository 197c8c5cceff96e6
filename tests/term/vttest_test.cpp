// vttest as the host: its 80-column screens through palvex's CONNECT read the same as
// through a terminal pane running vttest itself, screen by screen. Where they differ on
// purpose, or where the pane is not the DEC terminal vttest describes, the table says so.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "harness/child.h"
#include "harness/clock.h"
#include "harness/fileio.h"
#include "harness/ptypair.h"
#include "pane.h"

namespace {

// DEC special graphics as the code page glyphs palvex draws them, for the pane's cells
// that tmux keeps in its line-drawing set.
const char *const decglyphs[32] = {
    " ",      "\u2666", "\u2591", "\u2192", "\u21a8", "\u2190", "\u2193", "\u00b0",
    "\u00b1", "\u00a7", "\u2195", "\u2518", "\u2510", "\u250c", "\u2514", "\u253c",
    "\u2500", "\u2500", "\u2500", "\u2500", "\u2500", "\u251c", "\u2524", "\u2534",
    "\u252c", "\u2502", "\u2264", "\u2265", "\u03c0", "\u00a5", "\u00a3", "\u00b7",
};

// A row of `capture-pane -e`: renditions dropped, the line-drawing cells (between SO
// and SI) as glyphs, trailing blanks cut.
std::string plainrow(const std::string &r)
{
    std::string s;
    bool graphics = false;
    for (size_t i = 0; i < r.size(); i++) {
        unsigned char c = (unsigned char)r[i];
        if (c == 0x1b) {
            if (i + 1 < r.size() && r[i + 1] == '[') {
                i += 2;
                while (i < r.size() && ((unsigned char)r[i] < 0x40 || (unsigned char)r[i] > 0x7e))
                    i++;
            } else {
                i++;
            }
        } else if (c == 0x0e) {
            graphics = true;
        } else if (c == 0x0f) {
            graphics = false;
        } else if (graphics && c >= 0x5f && c <= 0x7e) {
            s += decglyphs[c - 0x5f];
        } else {
            s += (char)c;
        }
    }
    size_t e = s.find_last_not_of(' ');
    return e == std::string::npos ? "" : s.substr(0, e + 1);
}

// Each character followed by a blank: a double-width row as palvex shows it.
std::string spaced(const std::string &r)
{
    std::string s;
    for (char c : r)
        s += std::string(1, c) + " ";
    size_t e = s.find_last_not_of(' ');
    return e == std::string::npos ? "" : s.substr(0, e + 1);
}

enum kind { SAME, SKIP, ROWS, DOUBLE, OWN };


struct screen {
    kind k;
    std::vector<int> rows;                // ROWS: rows that differ on purpose
    std::vector<std::string> own;         // OWN: what palvex shows (rows 1..n, then blank)
    const char *why;
};

struct menu {
    const char *name;
    const char *type;                     // palvex's terminal type: what vttest is told by DA
    const char *choice;
    std::vector<screen> screens;
};

const screen same = {SAME, {}, {}, nullptr};
const screen skip132 = {SKIP, {}, {}, "132 columns"};

std::vector<std::string> letters(char from, char to, int top)
{
    std::vector<std::string> v((size_t)top - 1);
    for (char c = from; c <= to; c++)
        v.push_back(std::string(1, c) + std::string(78, ' ') + (char)(c + 32));
    return v;
}

const menu menus[] = {
    {"CursorMovements", "vt100", "1",
     {
         {ROWS, {9, 10, 11, 12, 13, 14, 15, 16}, {}, "EL 1 and ED 1 spare the cursor cell"},
         skip132,
         {OWN, {}, [] {
              auto v = letters('I', 'Z', 3);
              v[0] = "Test of autowrap, mixing control and print characters.";
              v[1] = "The left/right margins should have letters in order:";
              v.push_back("");
              v.push_back("Push <RETURN>");
              return v;
          }(),
          "the pane breaks the lines at a tab after a pending wrap; vttest's letters are in order"},
         skip132,
         {ROWS, {1, 2, 3, 6, 7, 9}, {}, "C0 controls inside a sequence are ignored"},
         same,
     }},
    {"ScreenFeatures", "vt100", "2",
     {
         same, same,
         skip132,
         same,
         skip132,
         same, same, same, same, same,
         {OWN, {}, [] {
              std::vector<std::string> v(22);
              v.push_back("This line should be the one above the bottom of the screen. Push <RETURN>");
              v.push_back("Origin mode test. This line should be at the bottom of the screen.");
              return v;
          }(),
          "the pane homes the cursor outside the region when margins are set in origin mode"},
         same, same, same,
         {ROWS, {12, 16}, {}, "DECSC saves no G sets"},
     }},
    {"CharacterSets", "vt100", "3",
     {
         {ROWS, {8}, {}, "the pane has no British set"},
     }},
    {"InsertDelete", "vt102", "8",
     {
         same, same, same, same, same,
         {DOUBLE, {}, {}, "double width shows as character + blank"},
         same,
         skip132, skip132, skip132, skip132, skip132, skip132,
         same,
     }},
};

void PrintTo(const menu &m, std::ostream *os)
{
    *os << m.name;
}

// vttest on a pseudo-terminal of its own; its side and palvex's line are joined here, so
// the test knows how many screens vttest has written.
struct vthost {
    ptypair line;                         // palvex's line; the test holds its master
    ptypair tty;                          // vttest's terminal
    pid_t pid = -1;
    std::mutex m;
    std::string out;                      // what vttest has written
    std::atomic<bool> stop{false};
    std::thread relay;

    // The two terminals; vttest starts later, once palvex listens on the line (the
    // session's start drops what waits on it, and vttest's first request must arrive).
    bool open()
    {
        if (!line.open() || !tty.open(false))
            return false;
        // The tmux servers are forked from this process: they must not keep these open.
        for (int fd : {line.master, line.slave, tty.master, tty.slave})
            if (fcntl(fd, F_SETFD, FD_CLOEXEC) != 0)
                return false;
        return true;
    }

    bool start()
    {
        pid = fork();
        if (pid < 0)
            return false;
        if (pid == 0) {
            setsid();
            ioctl(tty.slave, TIOCSCTTY, 0);
            dup2(tty.slave, 0);
            dup2(tty.slave, 1);
            dup2(tty.slave, 2);
            setenv("TERM", "vt100", 1);
            execlp("vttest", "vttest", (char *)nullptr);
            _exit(127);
        }
        relay = std::thread([this] { run(); });
        return true;
    }

    static bool writeall(int fd, const char *b, ssize_t n)
    {
        for (ssize_t off = 0; off < n;) {
            ssize_t w = write(fd, b + off, (size_t)(n - off));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return false;
            off += w;
        }
        return true;
    }

    void run()
    {
        char b[4096];
        while (!stop) {
            pollfd p[2] = {{line.master, POLLIN, 0}, {tty.master, POLLIN, 0}};
            if (poll(p, 2, 100) <= 0)
                continue;
            if (p[0].revents & POLLIN) {
                ssize_t n = read(line.master, b, sizeof b);
                if (n > 0 && !writeall(tty.master, b, n))
                    return;
            }
            if (p[1].revents & POLLIN) {
                ssize_t n = read(tty.master, b, sizeof b);
                if (n <= 0)
                    return;
                {
                    std::lock_guard<std::mutex> g(m);
                    out.append(b, (size_t)n);
                }
                if (!writeall(line.master, b, n))
                    return;
            } else if (p[1].revents & (POLLHUP | POLLERR)) {
                return;
            }
        }
    }

    size_t count(const std::string &text)
    {
        std::lock_guard<std::mutex> g(m);
        size_t n = 0;
        for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1))
            n++;
        return n;
    }

    ~vthost()
    {
        stop = true;
        if (relay.joinable())
            relay.join();
        if (pid > 0)
            endchild(pid);
    }
};

class vttest : public ::testing::TestWithParam<menu> {
protected:
    vthost host;
    pane pv, ref;
    std::string reflog;           // what the pane's vttest has written

    size_t refcount(const std::string &text)
    {
        std::string out = readfile(reflog);
        size_t n = 0;
        for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1))
            n++;
        return n;
    }

    void SetUp() override
    {
        ASSERT_EQ(system("command -v vttest >/dev/null"), 0) << "vttest is not installed (make deps)";
        ASSERT_TRUE(host.open());
        std::string cmd = "exec env LC_ALL=C.UTF-8 TERM=xterm PALVEX_COM1=/nonexistent " +
                          shquote(PALVEX_BIN) + " -Y -l " + shquote(host.line.name) + " -C " +
                          shquote(std::string("set terminal type ") + GetParam().type + ", connect");
        ASSERT_TRUE(pv.startcmd(cmd, 25, 80));
        ASSERT_TRUE(pv.waitrow(25, " Palvex ", 10000)) << "palvex did not reach CONNECT";
        ASSERT_TRUE(host.start());
        // The pane's vttest starts once its output is logged, so its screens can be counted.
        ASSERT_TRUE(ref.startcmd("exec env LC_ALL=C.UTF-8 TERM=vt100 sh -c 'read go; exec vttest'", 24, 80));
        reflog = ref.dir + "/vttest.out";
        ASSERT_EQ(ref.tmux({"pipe-pane", "-o", "-t", "t", "cat >> " + shquote(reflog)}), 0);
        ref.keys("go");
        ref.hexkeys("\r");
    }

    std::vector<std::string> refrows()
    {
        std::string out;
        ref.tmux({"capture-pane", "-p", "-e", "-t", "t"}, &out);
        std::vector<std::string> r;
        size_t pos = 0;
        while (pos < out.size() && r.size() < 24) {
            size_t nl = out.find('\n', pos);
            if (nl == std::string::npos)
                nl = out.size();
            r.push_back(plainrow(out.substr(pos, nl - pos)));
            pos = nl + 1;
        }
        r.resize(24);
        return r;
    }

    std::vector<std::string> pvrows()
    {
        auto r = pv.rows();
        r.resize(24);
        return r;
    }

    // Until both vttests have written n prompts: the pane's through its log, palvex's
    // through the line.
    ::testing::AssertionResult written(const std::string &text, size_t pane, size_t line)
    {
        waitfor([&] { return refcount(text) >= pane && host.count(text) >= line; }, 10000);
        if (refcount(text) < pane)
            return ::testing::AssertionFailure() << "the pane's vttest did not write \"" << text << "\"";
        if (host.count(text) < line)
            return ::testing::AssertionFailure() << "palvex's vttest did not write \"" << text << "\"";
        return ::testing::AssertionSuccess();
    }

    // What palvex must show for this screen, from the pane's.
    static std::vector<std::string> expected(const screen &s, const std::vector<std::string> &r)
    {
        std::vector<std::string> want = r;
        if (s.k == DOUBLE)
            for (auto &w : want)
                w = spaced(w);
        if (s.k == OWN) {
            want.assign(24, "");
            for (size_t i = 0; i < s.own.size() && i < 24; i++)
                want[i] = s.own[i];
        }
        return want;
    }

    static bool matches(const screen &s, const std::vector<std::string> &got,
                        const std::vector<std::string> &want)
    {
        for (int i = 0; i < 24; i++) {
            bool free = false;
            for (int r : s.rows)
                free |= r == i + 1;
            if (!free && got[(size_t)i] != want[(size_t)i])
                return false;
        }
        return true;
    }
};

TEST_P(vttest, ScreensReadAsInATerminalPane)
{
    const menu &m = GetParam();
    ASSERT_TRUE(written("Enter choice", 1, 1)) << "vttest's menu did not come up";
    size_t prompts = 0;
    for (pane *p : {&pv, &ref}) {
        p->keys(m.choice);
        p->hexkeys("\r");
    }
    for (size_t n = 0; n < m.screens.size(); n++) {
        const screen &s = m.screens[n];
        SCOPED_TRACE("screen " + std::to_string(n) + (s.why ? std::string(": ") + s.why : ""));
        prompts++;
        ASSERT_TRUE(written("RETURN", prompts, prompts));
        if (s.k != SKIP) {
            std::vector<std::string> got, want;
            waitfor([&] {
                want = expected(s, refrows());
                got = pvrows();
                return matches(s, got, want);
            }, 5000);
            std::string diff;
            for (int i = 0; i < 24; i++)
                if (got[(size_t)i] != want[(size_t)i])
                    diff += "\nrow " + std::to_string(i + 1) + " palvex |" + got[(size_t)i] +
                            "|\n        pane   |" + want[(size_t)i] + "|";
            EXPECT_TRUE(matches(s, got, want)) << diff;
        }
        for (pane *p : {&pv, &ref})
            p->hexkeys("\r");
    }
    // Back at the menu in both: no screen was missed or added.
    EXPECT_TRUE(written("Enter choice", 2, 2)) << "vttest has more screens than the table";
    EXPECT_EQ(refcount("RETURN"), prompts);
}

INSTANTIATE_TEST_SUITE_P(menus, vttest, ::testing::ValuesIn(menus),
                         [](const auto &i) { return std::string(i.param.name); });

}  // namespace
