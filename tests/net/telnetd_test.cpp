// Real TELNET peers on loopback: the system's telnet daemon (started by the
// test, without inetd, with a login-free script) with us as the client, and
// the system's telnet client against our TCP server.
#include "nettest.h"

#include "harness/fileio.h"
#include "harness/pty.h"
#include "transfer_harness.h"

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

int rd(int)
{
    return ttinc(1);
}

// What the host sends, with its commands answered as CONNECT's reader does,
// until text shows or ms pass.
bool readuntil(std::string &seen, const std::string &text, int ms)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (seen.find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        int c = ttinc(-10);
        if (c == -2)
            return false;
        if (c < 0)
            continue;
        if (c == 255) {
            int r = tn_doop(c, duplex, rd);
            if (r == 1)
                duplex = 1;
            else if (r == 2)
                duplex = 0;
            else if (r == 3)
                seen += (char)255;
            else if (r < 0)
                return false;
            continue;
        }
        seen += (char)c;
    }
    return true;
}

struct telnetdtest : netfixture {};

}

// The host learns our terminal type and window size, echoes for us, and
// runs what we type.
TEST_F(telnetdtest, CommandRunsOnTheHost)
{
    if (access(telnetd, X_OK) != 0)
        GTEST_SKIP() << "no telnet daemon (make deps installs it)";
    std::string dir = scratch_dir();
    std::string login = dir + "/login.sh";
    // The size comes in a subnegotiation that may follow the start of the
    // login program, so the script waits for it (at most five seconds).
    ASSERT_TRUE(writefile(login, "#!/bin/sh\n"
                                 "echo \"TERM=$TERM\"\n"
                                 "i=0; while [ \"$(stty size)\" = \"0 0\" ] && [ $i -lt 50 ]; do sleep 0.1; i=$((i+1)); done\n"
                                 "echo \"SIZE=$(stty size) END\"\n"
                                 "exec /bin/sh\n"));
    ASSERT_EQ(chmod(login.c_str(), 0755), 0);
    int port = freeport();
    telnetdrun d;
    ASSERT_TRUE(d.start(port, login));
    tt_rows = 24;
    tt_cols = 80;
    tt_type = 5;
    fdcapture err;
    ASSERT_TRUE(err.start(2));
    int r = -1;
    for (int i = 0; i < 500 && r != 0; i++) {
        r = open("127.0.0.1:" + std::to_string(port));
        if (r != 0)
            usleep(10000);
    }
    err.stop();
    ASSERT_EQ(r, 0) << "the daemon did not listen";
    std::string seen;
    ASSERT_TRUE(readuntil(seen, " END", 10000)) << seen;
    EXPECT_NE(seen.find("TERM=vt220"), std::string::npos) << seen;
    EXPECT_NE(seen.find("SIZE=24 80"), std::string::npos) << seen;
    EXPECT_EQ(tn_nawsok, 1);
    EXPECT_EQ(duplex, 0) << "the host echoes";

    ASSERT_EQ(ttwrite("echo ran-$((6*7))\r", 18), 18);
    ASSERT_TRUE(readuntil(seen, "ran-42", 5000)) << seen;
    // What we typed came back from the host, since it echoes.
    EXPECT_NE(seen.find("echo ran-$((6*7))"), std::string::npos) << seen;
}

// The system's telnet client, with option negotiation forced on our port,
// gets the data our server sends.
TEST_F(telnetdtest, TelnetClientAgainstOurServer)
{
    if (access("/usr/bin/telnet", X_OK) != 0)
        GTEST_SKIP() << "no telnet client (make deps installs it)";
    std::string dir = scratch_dir();
    std::string port = std::to_string(freeport());
    ASSERT_TRUE(writefile(dir + "/hello.txt", "hello from the server\n"));
    peerspec srv;
    srv.cwd = dir;
    srv.args = {"-Y", "-j", "*:" + port, "-s", "hello.txt"};
    peer ps;
    ASSERT_TRUE(ps.start(srv));
    for (int i = 0; i < 1000 && ps.output().find("Waiting for a TCP/IP") == std::string::npos; i++)
        usleep(10000);
    ptyproc t;
    ASSERT_TRUE(t.start({}, "/usr/bin/telnet"));
    ASSERT_TRUE(t.expect("> ", 5000)) << t.output();
    t.type("toggle options\r");
    ASSERT_TRUE(t.expect("> ", 5000));
    t.type("open 127.0.0.1 -" + port + "\r");
    ASSERT_TRUE(t.expect("Connected to 127.0.0.1", 5000)) << t.output();
    EXPECT_TRUE(t.expect("SENT DO SUPPRESS GO AHEAD", 5000)) << t.output();
    // The server's Send-Init packet reaches the client as data, its option
    // requests notwithstanding.
    EXPECT_TRUE(t.expect(" S", 15000)) << t.output();
    t.type("\035");
    t.expect("> ", 3000);
    t.type("quit\r");
    t.wait_exit(5000);
    kill(ps.pid, SIGTERM);
    ps.wait(5000);
}
