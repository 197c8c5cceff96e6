// A server and its clients, and transactions that fail: each failure must
// reach the exit status with the bit of its activity (2 send, 4 receive,
// 8 remote command) and show its message.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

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
