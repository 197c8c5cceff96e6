// INPUT, MINPUT, REINPUT and OUTPUT on a serial line: the real program with
// a pseudo-terminal as its line (-l), a scripted host on the far end that
// answers when the program speaks and compares what arrives byte for byte.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "farhost.h"
#include "harness/fileio.h"
#include "scriptcase.h"

namespace {

const std::string NUL(1, '\0');

struct hostrun {
    farhost host;
    spinerun r;
    int status = -1;
    long ms = 0;

    // The lines as commands on standard input, the line being the host's.
    void run(const std::vector<std::string> &lines, int limit = 20000)
    {
        host.start();
        long t = mono_ms();
        status = r.run({"-Y", "-H", "-l", host.path()}, joined(lines, "\n") + "\nexit\n", limit);
        ms = mono_ms() - t;
        host.stop();
        EXPECT_EQ(status, 0) << "the program did not end by itself:\n" << r.out;
    }
};

struct inputcase {
    const char *name;
    std::vector<farhost::rule> rules;   // the host's side; "go" is the program's cue
    std::vector<std::string> lines;
    std::vector<std::string> want;
};

// Catches a match position that does not fall back to the longest prefix
// still matched, a text lost across two bursts, matching that goes on past
// the text's end, case folding on the wrong side or with CASE ON, NULs
// stored or not taken for "any character", and MINPUT's number.
TEST(Input, MatchesAsTheHostSends)
{
    const inputcase cases[] = {
        {"falls back and spans bursts", {{"go", "xlolog"}, {"", "in:", 300}},
         {"input 5 login:", "if success echo [\\v(input)] \\v(incount) \\v(inchar)"},
         {"[xlologin:] 9 :"}},
        {"stops at the match", {{"go", "ababab"}},
         {"input 3 abab", "echo \\v(incount)", "input 1 ab", "echo \\v(incount) [\\v(input)]"},
         {"4", "2 [ababab]"}},
        {"shorter prefix", {{"go", "aaab"}}, {"input 3 aab", "if success echo \\v(incount)"}, {"4"}},
        {"any character, a NUL too", {{"go", NUL + "rest"}},
         {"input 3", "if success echo got [\\v(incount)][\\v(input)]"}, {"got [0][]"}},
        {"NULs not stored", {{"go", "a" + NUL + "b" + NUL + "c"}},
         {"input 3 c", "echo [\\v(input)] \\v(incount)"}, {"[abc] 3"}},
        {"case folded both ways", {{"go", "LOGIN:"}, {"go2", "LOGIN:"}},
         {"input 3 Login:", "if success echo folded", "set input case observe", "output go2\\13",
          "input 1 Login:", "if failure echo exact"},
         {"folded", "exact"}},
        {"piped commands are no keys", {{"go", "late", 1000}},
         {"input 5 late", "if success echo matched"}, {"matched"}},
        {"minput", {{"go", "xx bar yy"}},
         {"minput 3 foo {bar} yy", "echo \\v(minput)", "minput 1 zz yy", "echo \\v(minput)"},
         {"2", "2"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        hostrun h;
        h.host.rules = c.rules;
        std::vector<std::string> lines = {"set input echo off", "output go\\13"};
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        h.run(lines);
        EXPECT_EQ(outlines(h.r.out), c.want) << h.r.out;
    }
}

// Catches REINPUT finding a text that left the 256-character buffer, not
// finding one still in it, or \v(input) not the whole buffer once it wrapped.
TEST(Input, ReinputSearchesTheLast256)
{
    hostrun h;
    h.host.rules = {{"go", "MARK" + std::string(300, 'x') + "TAIL"}};
    h.run({"set input echo off", "output go\\13", "input 5 TAIL", "reinput 1 MARK",
           "if failure echo gone", "reinput 1 xxTAIL", "if success echo kept",
           "echo \\flength(\\v(input))"});
    EXPECT_EQ(outlines(h.r.out), (std::vector<std::string>{"gone", "kept", "256"})) << h.r.out;
}

// Catches an echo that leaves out what came, or that hands the host's
// control sequences to the user's terminal as they are.
TEST(Input, EchoShowsControlsPrintable)
{
    hostrun h;
    h.host.rules = {{"go", "hi\033[2Jthere\r\n"}};
    h.run({"set input echo on", "output go\\13", "input 3 there"});
    EXPECT_NE(h.r.out.find("hi^[[2Jthere"), std::string::npos) << h.r.out;
    EXPECT_EQ(h.r.out.find("\033[2J"), std::string::npos);
}

// Catches a time-out shorter than a second, one that characters arriving
// start again (a host that never stops talking would hold INPUT for ever),
// and INPUT SILENCE not ending the wait.
TEST(Input, TimeOuts)
{
    struct {
        const char *name;
        std::vector<std::string> lines;
        int dripms;
        long least, most;
    } cases[] = {
        {"zero waits a second", {"input 0 never"}, 0, 1000, 4000},
        {"arrivals do not renew it", {"input 2 never"}, 150, 2000, 5000},
        {"silence", {"set input silence 1", "input 30 never"}, 0, 1000, 5000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        hostrun h;
        h.host.drip = "z";
        h.host.dripms = c.dripms;
        std::vector<std::string> lines = {"set input echo off"};
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        lines.push_back("if failure echo timed out");
        h.run(lines);
        EXPECT_EQ(outlines(h.r.out), std::vector<std::string>{"timed out"}) << h.r.out;
        EXPECT_GE(h.ms, c.least);
        EXPECT_LT(h.ms, c.most);
    }
}

// Catches OUTPUT changing its text on the way: the notations for NUL and
// BREAK, a backslash before any other character, the line end with the
// newline mode, parity, and a text longer than the 80-byte buffer.
TEST(Output, SendsTheTextByteForByte)
{
    std::string longtext;
    for (int i = 0; i < 200; i++)
        longtext += (char)('a' + i % 26);
    struct {
        const char *name;
        std::vector<std::string> lines;
        std::string want;
    } cases[] = {
        {"NUL", {"output abc\\Nxyz"}, "abc" + NUL + "xyz"},
        {"other backslash", {"output a\\\\qb"}, "a\\qb"},
        {"BREAK between", {"output a\\Bb\\Lc"}, "abc"},
        {"carriage return", {"output x\\13y"}, "x\ry"},
        {"newline mode", {"set terminal newline-mode on", "output x\\13y"}, "x\r\ny"},
        {"braces", {"output {  two  }"}, "  two  "},
        {"even parity", {"set parity even", "output AC"}, "A\xC3"},
        {"longer than the buffer", {"output " + longtext}, longtext},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        hostrun h;
        h.run(c.lines);
        EXPECT_EQ(h.host.received(), c.want);
        EXPECT_EQ(outlines(h.r.out), std::vector<std::string>{}) << h.r.out;
    }
}

// Catches a failed send reported as success, or with no message.
TEST(Output, FailedSendIsAnError)
{
    hostrun h;
    h.host.rules = {{"go", "", 0, true}};
    h.run({"set input echo off", "output go\\13", "input 10 never", "output more",
           "if failure echo failed"});
    // INPUT ends with the hang-up, which may also come before it has its line.
    std::vector<std::string> lines = outlines(h.r.out);
    if (!lines.empty() && lines[0] == "?Can't condition line for INPUT")
        lines.erase(lines.begin());
    EXPECT_EQ(lines, (std::vector<std::string>{"OUTPUT error", "failed"})) << h.r.out;
    EXPECT_LT(h.ms, 8000) << "INPUT waited on a line that was hung up";
}

// Catches WAIT that does not end as soon as the signals named are on, or
// succeeds while one of them is off (the line is given modem signals: DSR
// and CTS on, carrier as the flag file says, never RI).
TEST(Wait, ModemSignals)
{
    struct {
        const char *name;
        const char *carrier;
        const char *command;
        bool ok;
        long most;
    } cases[] = {
        {"all on", "1", "wait 20 cd cts dsr", true, 4000},
        {"carrier off", "0", "wait 1 cd cts", false, 4000},
        {"ring never", "1", "wait 1 ri", false, 4000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        hostrun h;
        std::string flag = h.r.path("carrier");
        ASSERT_TRUE(writefile(flag, c.carrier));
        h.r.env.push_back(std::string("LD_PRELOAD=") + CARRIER_SHIM);
        h.r.env.push_back("PALVEX_TEST_CARRIER=" + flag);
        h.run({c.command, "if success echo on", "if failure echo off"});
        EXPECT_EQ(outlines(h.r.out), std::vector<std::string>{c.ok ? "on" : "off"}) << h.r.out;
        EXPECT_LT(h.ms, c.most);
    }
}

// A TCP peer on loopback that says "go" once the program has sent it
// something, and keeps all it receives.
struct tcppeer {
    int lfd = -1;
    int port = 0;
    std::string got;
    std::thread th;

    tcppeer()
    {
        lfd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (lfd < 0 || bind(lfd, (sockaddr *)&a, sizeof a) != 0 || listen(lfd, 1) != 0
            || getsockname(lfd, (sockaddr *)&a, &n) != 0) {
            ADD_FAILURE() << "no loopback listener";
            return;
        }
        port = ntohs(a.sin_port);
        th = std::thread([this] {
            int c = accept4(lfd, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0)
                return;
            timeval limit{20, 0};
            setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
            char b[4096];
            ssize_t r;
            while ((r = read(c, b, sizeof b)) > 0) {
                if (got.empty() && write(c, "go", 2) != 2)
                    break;
                got.append(b, (size_t)r);
            }
            close(c);
        });
    }
    ~tcppeer()
    {
        if (th.joinable())
            th.join();
        if (lfd >= 0)
            close(lfd);
    }
};

// Catches a carriage return on a TELNET connection without the NUL or line
// feed of its newline mode, in OUTPUT and in SCRIPT's sends.
TEST(Output, TelnetNewlineModes)
{
    tcppeer peer;
    ASSERT_GT(peer.port, 0);
    spinerun r;
    std::string host = "set host 127.0.0.1 " + std::to_string(peer.port);
    EXPECT_EQ(r.run({"-Y", "-H"}, host + "\n"
                                  "set telnet newline-mode nvt off\n"
                                  "script ~w1go--go x\n"
                                  "output a\\13b\n"
                                  "set telnet newline-mode nvt on\n"
                                  "output c\\13d\n"
                                  "set telnet newline-mode nvt raw\n"
                                  "output e\\13f\n"
                                  "exit\n"),
              0);
    peer.th.join();
    EXPECT_NE(r.out.find("Executing SCRIPT to host 127.0.0.1"), std::string::npos) << r.out;
    EXPECT_EQ(peer.got, std::string("\r\0x\r\0a\r\0bc\r\nde\rf", 16));
}

}  // namespace
