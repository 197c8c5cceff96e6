// The state machine in this process on a real pseudo-terminal, with the
// test as the peer on the master side: each script sends one packet, waits
// for the engine's answer (or its silence) and checks it.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "cmd/cmdstack.h"
#include "cmd/settings.h"
#include "sys/console.h"
#include "xfer/buffers.h"
#include "xfer/packet.h"
#include "xfer/params.h"
#include "xfer/protocol.h"
#include "xfer/statetab.h"
#include "xfertest.h"
#include "transfer_harness.h"
#include "harness/pty.h"
#include "harness/sanitizer.h"

TEST(StateTable, CellsOfEveryState)
{
    // start letters keep their actions everywhere, the generic state included
    const char starts[] = "svrckgxa";
    for (int s = 0; s < NPSTATES; s++)
        for (int i = 0; i < 8; i++)
            EXPECT_EQ(statetab[s][starts[i] - 32], i + 1) << "state " << s << " " << starts[i];
    struct { int state; char ev; int action; } cells[] = {
        {0, 'q', 55}, {0, 'E', 54}, {0, 'Y', 56}, {0, ' ', PA_NONE},
        {1, 'Y', 10}, {1, 'E', 11}, {1, 'N', 56}, {1, 'q', 55},
        {2, 'F', 37}, {2, 'X', 38}, {2, 'B', 41}, {2, 'D', 56}, {2, 'E', 54},
        {3, 'A', 39}, {3, 'D', 40}, {3, 'Z', 43}, {3, 'F', 56},
        {4, 'D', 42}, {4, 'Z', 44}, {4, 'A', 56},
        {5, 'Y', 45}, {5, 'R', 46}, {5, 'G', 47}, {5, 'C', 48}, {5, 'N', 56},
        {6, 'Y', 49}, {7, 'Y', 50}, {8, 'Y', 51}, {9, 'Y', 52}, {10, 'Y', 53}, {10, 'E', 54},
        {11, 'I', 13}, {11, 'S', 9}, {11, 'R', 14}, {11, 'G', 15}, {11, 'C', 16}, {11, 'N', 18},
        {11, 'q', 17}, {11, 'E', 19}, {11, 'Y', 19}, {11, 'Z', 19}, {11, ' ', PA_NONE},
        {12, 'A', 21}, {12, 'C', 20}, {12, 'D', 22}, {12, 'E', 23}, {12, 'F', 24}, {12, 'H', 26},
        {12, 'K', 28}, {12, 'L', 25}, {12, 'R', 27}, {12, 'S', 29}, {12, 'T', 30}, {12, 'U', 31},
        {12, 'V', 33}, {12, 'W', 32}, {12, 'q', 34}, {12, 'B', 35}, {12, 'Y', 35},
        {13, 'I', 13}, {13, 'S', 9}, {13, 'Y', 12}, {13, 'E', 54}, {13, 'D', 56},
        {14, 'S', 9}, {14, 'Y', 36}, {14, 'X', 38}, {14, 'F', 37}, {14, 'E', 54}, {14, ' ', 0},
        {14, 'N', 56},
    };
    for (const auto &c : cells)
        EXPECT_EQ(statetab[c.state][c.ev - 32], c.action) << "state " << c.state << " " << c.ev;
    EXPECT_EQ(stateother[11], 19);
    EXPECT_EQ(stateother[12], 35);
    EXPECT_EQ(stateother[2], 56);
}

namespace {

// One exchange of the peer: a packet to send (empty: none), then the answer
// expected: its type and the start of its data, or "" for silence.
struct step {
    std::string send;
    std::string answer;
    void (*before)() = nullptr;   // run by the peer before it sends
};

std::string describe(const pktfields &f)
{
    if (!f.ok)
        return "";
    return std::string(1, (char)f.type) + f.data;
}

// Our parameters without capabilities: 94-byte packets, type 1 checks, no
// attributes, windows or repeat counts.
const std::string plainparams = "~(  @-#N1";

class Engine : public testing::Test {
protected:
    ptyline line;
    std::vector<std::string> got;
    std::thread peerth;

    void SetUp() override
    {
        xfer_reset();
        ASSERT_TRUE(line.open());
        local = 1;
        exitstatus = 0;
        success = 1;
        cmarg = cmarg2 = "";
    }
    void TearDown() override
    {
        if (peerth.joinable())
            peerth.join();
        server = 0;
        sstate = 0;
        xfer_reset();
    }
    // The peer runs the script while the engine runs protosm here.
    int run(char start, std::vector<step> script)
    {
        peerth = std::thread([this, script] {
            for (const step &s : script) {
                if (s.before)
                    s.before();
                if (!s.send.empty())
                    line.put(s.send);
                std::string a = describe(parse(line.getpkt(s.answer.empty() ? 300 : 3000)));
                got.push_back(a);
            }
        });
        server = start == 'x';
        sstate = start;
        int r = protosm();
        peerth.join();
        return r;
    }
    void check(const std::vector<step> &script)
    {
        ASSERT_EQ(got.size(), script.size());
        for (size_t i = 0; i < script.size(); i++) {
            SCOPED_TRACE("step " + std::to_string(i));
            EXPECT_EQ(got[i].substr(0, script[i].answer.size()), script[i].answer) << got[i];
            if (script[i].answer.empty()) {
                EXPECT_EQ(got[i], "");
            }
        }
    }
};

}

// In server idle: Y and E are dropped silently; a packet whose type is a
// start letter is an unknown packet like any other, also q, which must not end the server; a
// generic command whose letter is a start letter is an unknown command.
TEST_F(Engine, ServerIdle)
{
    std::vector<step> script = {
        {frame('Y', 0, ""), ""},
        {frame('E', 0, "boo"), ""},
        {frame('Z', 0, ""), "EUnimplemented server function"},
        {frame('s', 0, ""), "EUnimplemented server function"},
        {frame('q', 0, ""), "EUnimplemented server function"},
        {frame('G', 0, "s"), "EUnimplemented REMOTE command"},
        {frame('G', 0, "x"), "EUnimplemented REMOTE command"},
        {frame('G', 0, "F"), "Y"},
    };
    EXPECT_EQ(run('x', script), 0);
    check(script);
    EXPECT_EQ(protostate, PS_GENERIC);
}

// A refused FINISH keeps the server serving; allowed again, it ends it.
TEST_F(Engine, ServerRefusesDisabledFinish)
{
    SKIP_UNDER_THREAD_SANITIZER("the peer turns FINISH on between two packets, in the order the line gives");
    en_fin = 0;
    std::vector<step> script = {
        {frame('G', 0, "F"), "EFINISH disabled"},
        {frame('G', 0, "Q"), "EUnimplemented REMOTE command"},
        {frame('G', 0, "F"), "Y", [] { en_fin = 1; }},
    };
    EXPECT_EQ(run('x', script), 0);
    check(script);
}

// The next transaction starts from its own start letter, whatever state the
// server session ended in.
TEST_F(Engine, ReceiveAfterServerSession)
{
    std::vector<step> served = {{frame('G', 0, "F"), "Y"}};
    EXPECT_EQ(run('x', served), 0);
    check(served);
    got.clear();
    server = 0;
    std::vector<step> script = {
        {frame('S', 0, plainparams), "Y"},
        {frame('B', 1, ""), "Y"},
    };
    EXPECT_EQ(run('v', script), 0);
    check(script);
    EXPECT_EQ(exitstatus, 0);
}

// Receiving: after the S exchange a packet typed with a start letter is an
// unexpected packet that fails the receive, never a new send.
TEST_F(Engine, LowerCasePacketWhileReceiving)
{
    std::vector<step> script = {
        {frame('S', 0, plainparams), "Y"},
        {frame('s', 1, ""), "EUnexpected packet type"},
    };
    EXPECT_EQ(run('v', script), 0);
    check(script);
    EXPECT_EQ(success, 0);
    EXPECT_EQ(exitstatus & 4, 4);
}

// A client whose I packet is answered with an error still sends its command.
TEST_F(Engine, InitRefusedStillSendsCommand)
{
    cmarg = "F";
    std::vector<step> script = {
        {"", "I"},
        {frame('E', 0, "unknown packet"), "GF"},
        {frame('Y', 0, ""), ""},
    };
    EXPECT_EQ(run('g', script), 0);
    check(script);
}

// A text file goes out in transfer form: every LF as CR LF, control-prefixed.
TEST_F(Engine, TextTravelsWithCrLf)
{
    std::string dir = scratch_dir();
    ASSERT_TRUE(writefile(dir + "/t.txt", "ab\ncd\n"));
    std::string path = dir + "/t.txt";
    static char *list[2];
    list[0] = path.data();
    list[1] = nullptr;
    sendlist = list;
    nfils = 1;
    binary = 0;
    std::vector<step> script = {
        {"", "S"},
        {frame('Y', 0, plainparams), "FT.TXT"},
        {frame('Y', 1, ""), "Dab#M#Jcd#M#J"},
        {frame('Y', 2, ""), "Z"},
        {frame('Y', 3, ""), "B"},
        {frame('Y', 4, ""), ""},
    };
    EXPECT_EQ(run('s', script), 0);
    check(script);
    EXPECT_EQ(success, 1);
    EXPECT_EQ(exitstatus, 0);
    nfils = 0;
    sendlist = nullptr;
}
