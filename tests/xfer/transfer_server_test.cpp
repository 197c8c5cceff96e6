// A server and its clients, and transactions that fail: each failure must
// reach the exit status with the bit of its activity (2 send, 4 receive,
// 8 remote command) and show its message.
#include <gtest/gtest.h>

#include <csignal>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "harness/clock.h"
#include "harness/pty.h"
#include "srvpeer.h"
#include "transfer_harness.h"

namespace {

// One client transaction against a server that serves until FINISH.
struct clientcase {
    const char *what;
    const char *serversettings;          // "" the real program
    std::vector<std::string> client;     // the client's options
    int status;                          // its exit status
    const char *shows;                   // in its output
    std::vector<std::pair<std::string, std::string>> arrive;   // file made: at client (0) or server (1)
    bool serverfinishes;                 // the client's own request ends the server
    bool bye = false;                    // else the server is ended with BYE, not FINISH
};

class Client : public testing::TestWithParam<clientcase> {};

}

TEST_P(Client, AgainstServer)
{
    const clientcase &c = GetParam();
    duo d;
    ASSERT_TRUE(d.open());
    ASSERT_TRUE(d.put(0, "a.txt", textlines(40000, 5)));
    ASSERT_TRUE(d.put(0, "b.txt", textlines(3000, 6)));
    ASSERT_TRUE(d.put(1, "up.txt", textlines(20000, 7)));
    peerspec server, client;
    server.settings = c.serversettings;
    server.args = {"-x"};
    client.args = c.client;
    d.start(server, client);
    EXPECT_EQ(d.p[1].wait(), c.status) << d.p[1].output();
    EXPECT_NE(d.p[1].output().find(c.shows), std::string::npos) << d.p[1].output();
    for (const auto &[side, name] : c.arrive) {
        SCOPED_TRACE(name);
        bool ok;
        std::string got = readfile(d.dirs[side == "server" ? 0 : 1] + "/" + name, &ok);
        ASSERT_TRUE(ok);
        EXPECT_TRUE(got == readfile(d.dirs[side == "server" ? 1 : 0] + "/" + name));
    }
    if (!c.serverfinishes) {
        // the server is still serving, also after a failed request
        peer end;
        peerspec e;
        if (c.bye)
            e.input = "bye\n";
        else
            e.args = {"-f"};
        ASSERT_TRUE(d.again(end, e));
        EXPECT_EQ(end.wait(), 0) << end.output();
    }
    if (c.bye) {
        EXPECT_EQ(d.p[0].wait(20000), 3) << d.p[0].output();
    } else {
        EXPECT_EQ(d.p[0].wait(20000), 0) << d.p[0].output();
        EXPECT_NE(d.p[0].output().find("Palvex server done"), std::string::npos) << d.p[0].output();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Server, Client,
    testing::Values(
        clientcase{"get", "", {"-g", "a.txt"}, 0, "a.txt", {{"client", "a.txt"}}, false},
        clientcase{"getwildcard", "", {"-g", "*.txt"}, 0, "b.txt",
                   {{"client", "a.txt"}, {"client", "b.txt"}}, false},
        clientcase{"getmissing", "", {"-g", "none.txt"}, 4, "File not found", {}, false},
        clientcase{"getdisabled", "en_get=0", {"-g", "a.txt"}, 4, "GET disabled", {}, false},
        clientcase{"send", "", {"-s", "up.txt"}, 0, "up.txt", {{"server", "up.txt"}}, false},
        clientcase{"senddisabled", "en_sen=0", {"-s", "up.txt"}, 2, "SEND disabled", {}, false},
        clientcase{"finish", "", {"-f"}, 0, "", {}, true},
        clientcase{"finishdisabled", "en_fin=0", {"-f"}, 8, "FINISH disabled", {}, false, true}),
    [](const testing::TestParamInfo<clientcase> &i) { return std::string(i.param.what); });

// A send that finds nothing it may send fails before its first packet, with
// the message of the reason and the send bit in the exit status.
TEST(SendFails, NothingToSend)
{
    struct {
        std::vector<std::string> args;
        const char *shows;
    } cases[] = {
        {{"-s", "d*"}, "?File is not readable"},
        {{"-s", "e*", "d*"}, "?File is not readable"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.back());
        duo d;
        ASSERT_TRUE(d.open());
        ASSERT_EQ(mkdir((d.dirs[0] + "/dd").c_str(), 0700), 0);
        ASSERT_EQ(mkdir((d.dirs[0] + "/ee").c_str(), 0700), 0);
        peerspec s;
        s.args = c.args;
        s.cwd = d.dirs[0];
        s.args.insert(s.args.begin(), {"-Y", "-l", d.line.name});
        peer p;
        ASSERT_TRUE(p.start(s));
        EXPECT_EQ(p.wait(20000), 2) << p.output();
        EXPECT_NE(p.output().find(c.shows), std::string::npos) << p.output();
    }
}

namespace {

// A server whose line goes away, idle or in the middle of a file.
struct deadcase {
    const char *what;
    const char *serversettings;
    std::vector<std::string> client;   // empty: no client, the server is idle
    const char *clientsettings;
    int waitside;                      // the side whose file shows the transfer runs
    int status;                        // the server's exit status
};

void PrintTo(const deadcase &c, std::ostream *os) { *os << c.what; }

class DeadLine : public testing::TestWithParam<deadcase> {};

bool growing(const std::string &path, int ms)
{
    struct stat st;
    return waitfor([&] { return stat(path.c_str(), &st) == 0 && st.st_size > 0; }, ms);
}

}

// Catches a server that takes a closed line for a silent one and reads it
// again at once for ever, and a failed packet write that nobody sees.
TEST_P(DeadLine, ServerEndsWithItsLine)
{
    const deadcase &c = GetParam();
    duo d;
    ASSERT_TRUE(d.open());
    const std::string big = randombytes(4000000, 77);
    ASSERT_TRUE(d.put(c.waitside == 0 ? 1 : 0, "big.bin", big));
    peerspec server, client;
    server.args = {"-i", "-x"};
    server.settings = c.serversettings;
    server.input = "";
    if (c.client.empty()) {
        ASSERT_TRUE(d.p[0].start([&] {
            peerspec s = server;
            s.cwd = d.dirs[0];
            s.args.insert(s.args.begin(), {"-Y", "-l", d.line.name});
            return s;
        }()));
        // serving, not still opening its line, which the close would fail
        ASSERT_TRUE(waitout(d.p[0], "Entering server mode", 20000)) << d.p[0].output();
    } else {
        client.args = c.client;
        client.settings = c.clientsettings;
        d.start(server, client);
        ASSERT_TRUE(growing(d.dirs[c.waitside] + "/big.bin", 20000)) << d.p[0].output();
        kill(d.p[1].pid, SIGKILL);
        d.p[1].wait();
    }
    d.line.close();
    EXPECT_EQ(d.p[0].wait(10000), c.status) << d.p[0].output();
    EXPECT_NE(d.p[0].output().find("Palvex server done"), std::string::npos) << d.p[0].output();
}

INSTANTIATE_TEST_SUITE_P(
    Server, DeadLine,
    testing::Values(deadcase{"idle", "", {}, "", 0, 8},
                    deadcase{"receiving", "", {"-i", "-s", "big.bin"}, "pktpause=5", 0, 4},
                    deadcase{"sending", "pktpause=5", {"-i", "-g", "big.bin"}, "", 1, 2}),
    [](const testing::TestParamInfo<deadcase> &i) { return std::string(i.param.what); });

// Catches a server on standard input that spins once its input has ended:
// the command, then the line, then the commands all end there.
TEST(DeadStandardInput, ServerEndsWithIt)
{
    std::string out;
    int st = runpiped({"-Y", "-l", "con"}, "server\n", out, 10000);
    EXPECT_EQ(st, 8) << out;
    EXPECT_NE(out.find("Palvex server done"), std::string::npos) << out;
}
