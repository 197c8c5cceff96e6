// TELNET negotiation against a recorder of the test's own on loopback: the
// exact bytes answered to each command, what is offered at start, the
// subnegotiations, the loop guard and the input that must not break it.
#include "nettest.h"

#include "cmd/logcmd.h"
#include "harness/fileio.h"
#include "harness/pty.h"
#include "platform/video.h"

#include <cstdlib>
#include <fcntl.h>
#include <thread>

namespace {

enum { IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, GA = 249, SE = 240, NOP = 241 };

int rd(int)
{
    return ttinc(-5);
}

struct telnet : netfixture {
    listener host;
    int peer = -1;
    int sentinel = 100;

    void connect()
    {
        ASSERT_GE(host.fd, 0);
        ASSERT_EQ(open("127.0.0.1:" + std::to_string(host.port)), 0);
        peer = host.take();
        ASSERT_GE(peer, 0);
    }
    void TearDown() override
    {
        if (peer >= 0)
            close(peer);
        netfixture::TearDown();
    }
    // The host sends cmd; tn_doop handles it. Then a request only we can
    // answer marks the end of our answer, so no step waits for silence.
    int step(const std::string &cmd, int dpx, std::string *answer)
    {
        int mark = sentinel++;
        if (sentinel > 199)
            sentinel = 100;
        EXPECT_TRUE(sendall(peer, cmd + bytes({IAC, DO, mark})));
        int c = ttinc(5);
        EXPECT_EQ(c, IAC);
        int r = tn_doop(c, dpx, rd);
        c = ttinc(5);
        EXPECT_EQ(c, IAC);
        EXPECT_EQ(tn_doop(c, dpx, rd), 0);
        std::string end = bytes({IAC, WONT, mark});
        std::string got;
        while (got.size() < end.size() || got.compare(got.size() - end.size(), end.size(), end) != 0) {
            std::string more = readn(peer, 1, 5000);
            if (more.empty())
                break;
            got += more;
        }
        EXPECT_GE(got.size(), end.size()) << "no answer to the marker";
        *answer = got.size() >= end.size() ? got.substr(0, got.size() - end.size()) : got;
        return r;
    }
};

struct tnstep {
    std::string cmd;
    std::string answer;
    int result;
};

struct tncase {
    const char *name;
    int binmode;
    int dpx;
    int rows, cols;
    std::vector<tnstep> steps;
};

std::string sbttype(const std::string &name)
{
    return bytes({IAC, SB, 24, 0}) + name + bytes({IAC, SE});
}

}

// Each answer of the table, including the requests for a state already in
// effect, which are not acknowledged.
TEST_F(telnet, AnswersEachCommandAsTheTableSays)
{
    const tncase cases[] = {
        {"WILL BINARY refused", 0, 1, -1, -1, {{bytes({IAC, WILL, 0}), bytes({IAC, DONT, 0}), 0}}},
        {"WILL BINARY accepted once", 1, 1, -1, -1,
         {{bytes({IAC, WILL, 0}), bytes({IAC, DO, 0}), 0}, {bytes({IAC, WILL, 0}), "", 0}}},
        {"DO and DONT BINARY", 1, 1, -1, -1,
         {{bytes({IAC, DO, 0}), bytes({IAC, WILL, 0}), 0},
          {bytes({IAC, DONT, 0}), bytes({IAC, WONT, 0}), 0},
          {bytes({IAC, DONT, 0}), "", 0}}},
        {"DO BINARY refused", 0, 1, -1, -1, {{bytes({IAC, DO, 0}), bytes({IAC, WONT, 0}), 0}}},
        {"DO ECHO refused, DONT ECHO already so", 0, 1, -1, -1,
         {{bytes({IAC, DO, 1}), bytes({IAC, WONT, 1}), 0}, {bytes({IAC, DONT, 1}), "", 0}}},
        {"WILL ECHO while echoing locally", 0, 1, -1, -1, {{bytes({IAC, WILL, 1}), bytes({IAC, DO, 1}), 2}}},
        {"WILL ECHO while the host echoes", 0, 0, -1, -1, {{bytes({IAC, WILL, 1}), "", 0}}},
        {"WONT ECHO while the host echoes", 0, 0, -1, -1, {{bytes({IAC, WONT, 1}), bytes({IAC, DONT, 1}), 1}}},
        {"WONT ECHO while echoing locally", 0, 1, -1, -1, {{bytes({IAC, WONT, 1}), "", 0}}},
        {"DO and DONT SUPPRESS GO AHEAD", 0, 1, -1, -1,
         {{bytes({IAC, DO, 3}), bytes({IAC, WILL, 3}), 0},
          {bytes({IAC, DO, 3}), "", 0},
          {bytes({IAC, DONT, 3}), bytes({IAC, WONT, 3}), 0},
          {bytes({IAC, DONT, 3}), "", 0}}},
        {"DONT SUPPRESS GO AHEAD is never answered WILL", 0, 1, -1, -1, {{bytes({IAC, DONT, 3}), "", 0}}},
        {"WILL SUPPRESS GO AHEAD offered by the host", 0, 1, -1, -1,
         {{bytes({IAC, WILL, 3}), bytes({IAC, DO, 3}), 0}, {bytes({IAC, WILL, 3}), "", 0}}},
        {"WONT SUPPRESS GO AHEAD asks for local echo", 0, 0, -1, -1, {{bytes({IAC, WONT, 3}), "", 1}}},
        {"an option we do not know", 0, 1, -1, -1,
         {{bytes({IAC, DO, 99}), bytes({IAC, WONT, 99}), 0},
          {bytes({IAC, WILL, 99}), bytes({IAC, DONT, 99}), 0},
          {bytes({IAC, DONT, 99}), "", 0},
          {bytes({IAC, WONT, 99}), "", 0}}},
        {"commands without an option", 0, 1, -1, -1,
         {{bytes({IAC, NOP}), "", 0}, {bytes({IAC, GA}), "", 0}, {bytes({IAC, 243}), "", 0}}},
        {"IAC IAC is one data byte", 0, 1, -1, -1, {{bytes({IAC, IAC}), "", 3}}},
        {"terminal type", 0, 1, -1, -1,
         {{bytes({IAC, DO, 24}), bytes({IAC, WILL, 24}), 0},
          {bytes({IAC, DO, 24}), "", 0},
          {bytes({IAC, SB, 24, 1, IAC, SE}), sbttype("VT220"), 0},
          {bytes({IAC, DONT, 24}), bytes({IAC, WONT, 24}), 0}}},
        {"window size", 0, 1, 24, 80,
         {{bytes({IAC, DO, 31}), bytes({IAC, WILL, 31, IAC, SB, 31, 0, 80, 0, 24, IAC, SE}), 0},
          {bytes({IAC, DO, 31}), "", 0},
          {bytes({IAC, DONT, 31}), bytes({IAC, WONT, 31}), 0},
          {bytes({IAC, DONT, 31}), "", 0}}},
        {"window of 255 columns", 0, 1, 24, 255,
         {{bytes({IAC, DO, 31}), bytes({IAC, WILL, 31, IAC, SB, 31, 0, 255, 255, 0, 24, IAC, SE}), 0}}},
        {"window size unknown", 0, 1, -1, -1, {{bytes({IAC, DO, 31}), bytes({IAC, WONT, 31}), 0}}},
        {"broken terminal-type subnegotiation is skipped", 0, 1, -1, -1,
         {{bytes({IAC, SB, 24, 1, IAC, 'x', 'y', IAC, SE}), "", 0}, {bytes({IAC, DO, 1}), bytes({IAC, WONT, 1}), 0}}},
        {"over-long terminal-type subnegotiation is skipped", 0, 1, -1, -1,
         {{bytes({IAC, SB, 24}) + std::string(50, 'a') + bytes({IAC, SE}), "", 0}}},
        {"IAC IAC inside a subnegotiation", 0, 1, -1, -1,
         {{bytes({IAC, SB, 24, 1, IAC, IAC, IAC, SE}), sbttype("VT220"), 0}}},
    };
    // With no terminal the screen's size is unknown, so each case's own size holds.
    int noterminal = ::open("/dev/null", O_WRONLY);
    video_setfd(noterminal);
    for (const tncase &c : cases) {
        SCOPED_TRACE(c.name);
        tn_binmode = c.binmode;
        tt_rows = c.rows;
        tt_cols = c.cols;
        connect();
        for (size_t i = 0; i < c.steps.size(); i++) {
            SCOPED_TRACE("step " + std::to_string(i + 1));
            std::string answer;
            EXPECT_EQ(step(c.steps[i].cmd, c.dpx, &answer), c.steps[i].result);
            EXPECT_EQ(answer, c.steps[i].answer);
        }
        close(peer);
        peer = -1;
        ttclose();
    }
    video_setfd(-1);
    close(noterminal);
}

// After five identical answers for one option no more are sent, for options
// past the named ones too.
TEST_F(telnet, LoopGuardStopsTheSixthAnswer)
{
    connect();
    for (int opt : {99, 200}) {
        SCOPED_TRACE(opt);
        std::string flood;
        for (int i = 0; i < 7; i++)
            flood += bytes({IAC, DO, opt});
        ASSERT_TRUE(sendall(peer, flood + "."));
        for (int i = 0; i < 7; i++) {
            int c = ttinc(5);
            ASSERT_EQ(c, IAC);
            EXPECT_EQ(tn_doop(c, 1, rd), 0);
        }
        EXPECT_EQ(ttinc(5), '.');
        std::string five;
        for (int i = 0; i < 5; i++)
            five += bytes({IAC, WONT, opt});
        EXPECT_EQ(readn(peer, 5 * 3 + 1, 300), five);
    }
    EXPECT_EQ(tn_sopt(300, 1), 0);
    EXPECT_EQ(tn_sopt(239, 1), 0);
    EXPECT_EQ(readfor(peer, 100), "");
}

// A host that floods us with requests meets the guard, and its data still
// comes through in bounded time.
TEST_F(telnet, FloodOfRequestsIsAbsorbed)
{
    connect();
    std::string flood;
    for (int i = 0; i < 2000; i++)
        flood += bytes({IAC, i % 2 ? WILL : DO, 40 + i % 7});
    std::thread feeder([&] { sendall(peer, flood + "hello"); });
    std::string data;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (data.size() < 5 && std::chrono::steady_clock::now() < end) {
        int c = ttinc(5);
        ASSERT_GE(c, 0);
        if (c == IAC) {
            ASSERT_EQ(tn_doop(c, 1, rd), 0);
        } else {
            data += (char)c;
        }
    }
    feeder.join();
    EXPECT_EQ(data, "hello");
    std::string answers = readfor(peer, 200);
    EXPECT_EQ(answers.size(), 7u * 10 * 3);   // five WONT and five DONT for each
}

// The byte after an IAC may come much later than one read's time-out.
TEST_F(telnet, CommandSplitAcrossReads)
{
    connect();
    ASSERT_TRUE(sendall(peer, bytes({IAC})));
    int c = ttinc(5);
    ASSERT_EQ(c, IAC);
    std::thread later([&] {
        usleep(300000);
        sendall(peer, bytes({DO}));
        usleep(200000);
        sendall(peer, bytes({1}));
    });
    EXPECT_EQ(tn_doop(c, 1, rd), 0);
    later.join();
    EXPECT_EQ(readn(peer, 3, 2000), bytes({IAC, WONT, 1}));
}

// A connection that goes away in the middle of a command ends it with -1.
TEST_F(telnet, ClosedInTheMiddleOfACommand)
{
    connect();
    ASSERT_TRUE(sendall(peer, bytes({IAC, DO})));
    int c = ttinc(5);
    ASSERT_EQ(c, IAC);
    close(peer);
    peer = -1;
    EXPECT_EQ(tn_doop(c, 1, rd), -1);
}

// On the TELNET port we offer TERMINAL TYPE, NAWS and (when requested)
// BINARY and ask for SUPPRESS GO AHEAD; the host's agreement is then not
// answered again.
TEST_F(telnet, OffersAtStartOnTheTelnetPort)
{
    connect();
    tt_rows = 24;
    tt_cols = 80;
    tn_binmode = 2;
    tn_init = 0;
    ttnproto = PROTO_TELNET;    // what connecting to port 23 sets
    EXPECT_EQ(tn_ini(), 1);
    EXPECT_EQ(readn(peer, 15, 2000),
              bytes({IAC, WILL, 24, IAC, WILL, 31, IAC, WILL, 0, IAC, DO, 0, IAC, DO, 3}));
    const tnstep agree[] = {
        {bytes({IAC, WILL, 0}), "", 0},
        {bytes({IAC, DO, 0}), "", 0},
        {bytes({IAC, WILL, 3}), "", 0},
        {bytes({IAC, DO, 24}), "", 0},
        {bytes({IAC, DO, 31}), bytes({IAC, SB, 31, 0, 80, 0, 24, IAC, SE}), 0},
    };
    for (const tnstep &s : agree) {
        std::string answer;
        EXPECT_EQ(step(s.cmd, 1, &answer), s.result);
        EXPECT_EQ(answer, s.answer);
    }
    EXPECT_EQ(tn_binlocal, 1);
    EXPECT_EQ(tn_binhost, 1);
    EXPECT_EQ(tn_nawsok, 1);
    EXPECT_EQ(tn_ini(), 0);     // once per connection
}

// Any other port: nothing is offered, the host's commands are answered.
TEST_F(telnet, PassiveOnOtherPorts)
{
    connect();
    EXPECT_EQ(ttnproto, PROTO_TELNET);
    EXPECT_EQ(tn_init, 1);
    // Our answer to the host's first request is the first thing we send.
    ASSERT_TRUE(sendall(peer, bytes({IAC, DO, 99})));
    int c = ttinc(5);
    ASSERT_EQ(c, IAC);
    EXPECT_EQ(tn_doop(c, 1, rd), 0);
    EXPECT_EQ(readn(peer, 3, 2000), bytes({IAC, WONT, 99}));
}

// The name sent: an override as typed, the emulation's name in capitals,
// else TERM in capitals; nothing usable or too long is "UNKNOWN".
TEST_F(telnet, TerminalTypeNames)
{
    char lower[] = "vt100-lower";
    const char *term = getenv("TERM");
    std::string saved = term ? term : "";
    struct {
        const char *name;
        char *override;
        int type;
        const char *termenv;
        std::string sent;
    } cases[] = {
        {"emulation", nullptr, 3, "xterm", "VT100"},
        {"override kept in lower case", lower, 3, "xterm", "vt100-lower"},
        {"TERM when the type has no name", nullptr, 17, "xterm-color", "XTERM-COLOR"},
        {"no name at all", nullptr, 17, "", "UNKNOWN"},
        {"too long", nullptr, 17, "abcdefghijabcdefghijabcdefghijabcdefghijk", "UNKNOWN"},
    };
    connect();
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        tn_termtype = c.override;
        tt_type = c.type;
        setenv("TERM", c.termenv, 1);
        EXPECT_EQ(tn_sttyp(), 1);
        std::string want = sbttype(c.sent);
        EXPECT_EQ(readn(peer, want.size(), 2000), want);
    }
    setenv("TERM", saved.c_str(), 1);
    tn_termtype = nullptr;
}

TEST_F(telnet, BreakIsSentAsACommand)
{
    connect();
    EXPECT_EQ(ttbreak(), 1);
    EXPECT_EQ(readn(peer, 2, 2000), bytes({IAC, 243}));
}

// With the debug log open every command received and sent is traced.
TEST_F(telnet, TracesToTheDebugLog)
{
    std::string log = scratch_dir() + "/debug.log";
    ASSERT_EQ(opendebuglog(log.c_str(), 0), 1);
    tt_rows = 24;
    tt_cols = 80;
    connect();
    std::string answer;
    step(bytes({IAC, DO, 1}), 1, &answer);
    step(bytes({IAC, DO, 24}), 1, &answer);
    step(bytes({IAC, SB, 24, 1, IAC, SE}), 1, &answer);
    step(bytes({IAC, DO, 31}), 1, &answer);
    for (int i = 0; i < 6; i++)
        step(bytes({IAC, WILL, 77}), 1, &answer);
    closelog(LOGD_DEBUG);
    std::string text = readfile(log);
    for (const char *line : {"TELNET RCVD DO ECHO", "TELNET SENT WONT ECHO", "TELNET RCVD DO TERMINAL TYPE",
                             "TELNET SENT WILL TERMINAL TYPE", "TELNET RCVD SB TERMINAL TYPE 01 IAC SE",
                             "TELNET SENT SB TERMINAL TYPE 00 VT220 IAC SE", "TELNET SENT WILL NAWS",
                             "TELNET SENT SB NAWS 80 24 IAC SE", "TELNET RCVD WILL UNKNOWN",
                             "TELNET negotiation loop DONT UNKNOWN"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
}
