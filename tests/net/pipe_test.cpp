// Named pipes as network lines: this program as a pipe's server (which
// stays in place across clients) and as its client, the open failures in
// the system's words, and transfers between two palvex processes over a
// pipe, byte for byte.
#include "localnet.h"

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>

#include "platform/npipe.h"

namespace {

struct pipes : rundirfixture {
    std::string sock(const std::string &name) { return rundir + "/" + name; }
    // Opens name, with what the open printed.
    int openpipe(const std::string &name, std::string *said = nullptr)
    {
        fdcapture c;
        c.start(1);
        int r = open(name, NT_PIPE);
        std::string out = c.stop();
        if (said)
            *said = out;
        return r;
    }
    std::string readline(int n, int timo = 2)
    {
        std::string got;
        for (int i = 0; i < n; i++) {
            int c = os2_netinc(timo);
            if (c < 0)
                break;
            got += (char)c;
        }
        return got;
    }
};

}

// Catches a server socket others could reach, a client that is never taken,
// bytes lost either way, a caller not shown, and a lost client that leaves
// the server unable to take the next one without a new SET HOST.
TEST_F(pipes, ServerTakesOneClientAfterAnother)
{
    std::string said;
    ASSERT_EQ(openpipe("\\pipe\\tp", &said), 0);
    EXPECT_NE(said.find("\nNamed Pipe \\pipe\\tp created.\nWaiting for client connection ...\n\n"), std::string::npos)
        << said;
    struct stat st;
    ASSERT_EQ(stat(sock("tp").c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(os2_nettchk(), 0) << "a listening server has nothing to read";

    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round ? "second client" : "first client");
        int c = localpeer(sock("tp"));
        ASSERT_GE(c, 0);
        ASSERT_TRUE(sendall(c, "hello"));
        fdcapture cap;
        cap.start(1);
        std::string got = readline(5);
        std::string shown = cap.stop();
        EXPECT_EQ(got, "hello");
        EXPECT_NE(shown.find("Connection from process " + std::to_string(getpid()) + ", user "), std::string::npos)
            << shown;
        EXPECT_EQ(os2_nettol("abc", 3), 3);
        EXPECT_EQ(os2_nettoc('d'), 0);
        EXPECT_EQ(readn(c, 4, 2000), "abcd");
        close(c);
        EXPECT_EQ(os2_netinc(2), -2) << "the client's leaving is told once";
        EXPECT_GE(ttyfd, 0) << "the server stays open";
        EXPECT_EQ(os2_nettchk(), 0);
    }
}

// Catches a client whose server has gone left open, or bytes lost on the way.
TEST_F(pipes, ClientOfALocalPipe)
{
    int l = localserver(sock("cp"));
    ASSERT_GE(l, 0);
    std::string said;
    ASSERT_EQ(openpipe("\\\\.\\pipe\\cp", &said), 0);
    EXPECT_NE(said.find("\nNamed Pipe \\pipe\\cp open.\nConnection to server complete.\n"), std::string::npos) << said;
    int s = accept(l, nullptr, nullptr);
    ASSERT_GE(s, 0);
    std::string data = randombytes(30000, 4);
    ASSERT_TRUE(sendall(s, data));
    std::string got;
    for (size_t i = 0; i < data.size(); i++) {
        int c = os2_netinc(5);
        ASSERT_GE(c, 0) << "at byte " << i;
        got += (char)c;
    }
    EXPECT_TRUE(got == data);
    EXPECT_EQ(os2_nettol(data.data(), (int)data.size()) > 0, true);
    close(s);
    close(l);
    EXPECT_EQ(os2_netinc(2), -2);
    EXPECT_EQ(ttyfd, -1) << "a client's line closes with its server";
}

// Catches an open that fails without the system's message, or leaves a
// descriptor behind.
TEST_F(pipes, OpenFailuresInTheSystemsWords)
{
    int held = 0, busy = 0, busyclient = -1;
    ASSERT_EQ(np_create("\\pipe\\held", &held), NP_OK);
    ASSERT_EQ(np_create("\\pipe\\busy", &busy), NP_OK);
    busyclient = localpeer(sock("busy"));
    ASSERT_GE(busyclient, 0);
    ASSERT_EQ(np_connect(busy), NP_OK);

    const struct {
        const char *name, *message;
    } cases[] = {
        {"\\\\.\\pipe\\none", "\nNonexistent Named Pipe: \\pipe\\none\n"},
        {"\\\\far\\pipe\\x", "\nInvalid Server specified in Pipe Name: \\\\far\\pipe\\x\n"},
        {"\\x", "\nInvalid Pipe Name: \\x\n"},
        {"\\pipe\\held", "\nNamed Pipe Already in Use: \\pipe\\held\n"},
        {"\\\\.\\pipe\\busy", "\nNamed Pipe Already in Use: \\pipe\\busy\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string said;
        EXPECT_EQ(openpipe(c.name, &said), -1);
        EXPECT_NE(said.find(c.message), std::string::npos) << said;
        EXPECT_EQ(ttyfd, -1);
        ttclose();
    }
    close(busyclient);
    np_close(busy);
    np_close(held);
}

// Catches a server pipe offered under another name when none is given.
TEST_F(pipes, EmptyNameIsTheDefaultPipe)
{
    ASSERT_EQ(openpipe(""), 0);
    struct stat st;
    EXPECT_EQ(stat(sock("Palvex for OS2").c_str(), &st), 0);
    ttclose();
    EXPECT_NE(stat(sock("Palvex for OS2").c_str(), &st), 0) << "closing withdraws the pipe";
}

// Catches a flush that leaves read-ahead behind, a break that sends bytes,
// a check that turns a pipe error into the codes of a closed connection, and
// read time-outs that do not follow the pipe's rule.
TEST_F(pipes, FlushBreakCheckAndTimeouts)
{
    ASSERT_EQ(openpipe("\\pipe\\fb"), 0);
    int c = localpeer(sock("fb"));
    ASSERT_GE(c, 0);
    ASSERT_TRUE(sendall(c, std::string(100, 'x')));
    ASSERT_TRUE(waitfor([] { return os2_nettchk() == 100; }, 10000)) << "all 100 bytes wait";
    EXPECT_EQ(os2_netinc(2), 'x');
    EXPECT_EQ(os2_nettchk(), 99);
    EXPECT_EQ(os2_netflui(), 0);
    EXPECT_EQ(os2_nettchk(), 0);
    EXPECT_EQ(os2_netbreak(), 0);
    EXPECT_EQ(readfor(c, 200), "");

    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(os2_netinc(-5), -1);
    auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_GE(took, std::chrono::milliseconds(950)) << "below -1 waits a second";
    EXPECT_LT(took, std::chrono::milliseconds(3000));

    np_close(ttyfd);   // the handle goes away under the line
    EXPECT_EQ(os2_nettchk(), -1);
    EXPECT_EQ(os2_netinc(1), -1);
    close(c);
}

// Catches a server that talks to a caller of another user (reachable when
// someone has opened the socket's mode).
TEST_F(pipes, CallerOfAnotherUserIsTurnedAway)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs a second user";
    ASSERT_EQ(openpipe("\\pipe\\ou"), 0);
    ASSERT_EQ(chmod(rundir.c_str(), 0755), 0);
    ASSERT_EQ(chmod(sock("ou").c_str(), 0666), 0);
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    pid_t kid = fork();
    if (kid == 0) {
        close(p[0]);
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        int c = localpeer(sock("ou"));
        if (c < 0)
            _exit(3);
        char b;
        // Turned away: the end of the stream, never data.
        _exit(read(c, &b, 1) == 0 ? 0 : 4);
    }
    close(p[1]);
    int status = -1;
    for (int i = 0; i < 200 && waitpid(kid, &status, WNOHANG) == 0; i++) {
        EXPECT_EQ(os2_nettchk(), 0);
        usleep(20000);
    }
    if (waitpid(kid, &status, WNOHANG) == 0) {
        kill(kid, SIGKILL);
        waitpid(kid, &status, 0);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    close(p[0]);
}

namespace {

struct pipecase {
    const char *what;
    bool serversends, binary;
    size_t size;
};

struct pipexfer : testing::TestWithParam<pipecase> {};

}

// Two palvex processes over one pipe: every file arrives as it was sent,
// whichever end is the server.
TEST_P(pipexfer, ReceivedFileIsIdentical)
{
    const pipecase &c = GetParam();
    std::string run = scratch_dir(), dirs[2] = {scratch_dir(), scratch_dir()};   // 0 the server
    std::string data = c.binary ? randombytes(c.size, 7) : textlines(c.size, 7);
    int from = c.serversends ? 0 : 1;
    ASSERT_TRUE(writefile(dirs[from] + "/f.dat", data));
    std::string type = c.binary ? "set file type binary" : "set file type text";
    std::string act[2] = {c.serversends ? "send f.dat" : "receive", c.serversends ? "receive" : "send f.dat"};
    peerspec srv, cli;
    srv.cwd = dirs[0];
    cli.cwd = dirs[1];
    srv.env = cli.env = {"XDG_RUNTIME_DIR=" + run};
    srv.args = cli.args = {"-Y"};
    srv.input = netcommands({"set network named-pipe xfer", "set host *", type, act[0], "exit"});
    cli.input = netcommands({"set network named-pipe xfer", "set host .", type, act[1], "exit"});
    peer ps, pc;
    ASSERT_TRUE(ps.start(srv));
    ASSERT_TRUE(waitfor(ps, "Waiting for client connection")) << ps.output();
    ASSERT_TRUE(pc.start(cli));
    EXPECT_EQ(pc.wait(), 0) << pc.output();
    EXPECT_EQ(ps.wait(), 0) << ps.output();
    EXPECT_NE(ps.output().find("Connection from process "), std::string::npos);
    bool ok;
    std::string got = readfile(dirs[1 - from] + "/f.dat", &ok);
    ASSERT_TRUE(ok) << ps.output() << pc.output();
    EXPECT_EQ(got.size(), data.size());
    EXPECT_TRUE(got == data) << "received file differs";
}

INSTANTIATE_TEST_SUITE_P(overpipe, pipexfer,
                         testing::Values(pipecase{"binary to the server", false, true, 300000},
                                         pipecase{"binary from the server", true, true, 300000},
                                         pipecase{"text to the server", false, false, 100000}),
                         [](const testing::TestParamInfo<pipecase> &i) { return paramname(i.param.what); });

// A server takes a second client after the first has gone, without a new
// SET HOST; a second server on the same pipe is refused in the system's words.
TEST(pipeserver, SecondClientAndSecondServer)
{
    std::string run = scratch_dir(), sdir = scratch_dir(), c1 = scratch_dir(), c2 = scratch_dir();
    std::string one = randombytes(50000, 1), two = randombytes(60000, 2);
    ASSERT_TRUE(writefile(c1 + "/one.dat", one));
    ASSERT_TRUE(writefile(c2 + "/two.dat", two));
    std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + run};
    peerspec srv{{"-Y"}, sdir, netcommands({"set network named-pipe again", "set host *", "set file type binary",
                                            "receive", "receive", "exit"}),
                 "", env};
    peer ps;
    ASSERT_TRUE(ps.start(srv));
    ASSERT_TRUE(waitfor(ps, "Waiting for client connection")) << ps.output();

    peerspec other{{"-Y"}, scratch_dir(), netcommands({"set network named-pipe again", "set host *", "exit"}), "", env};
    peer po;
    ASSERT_TRUE(po.start(other));
    po.wait();
    EXPECT_NE(po.output().find("Named Pipe Already in Use: \\pipe\\again"), std::string::npos) << po.output();

    for (auto [dir, file] : {std::pair{c1, "one.dat"}, std::pair{c2, "two.dat"}}) {
        peerspec cli{{"-Y"}, dir,
                     netcommands({"set network named-pipe again", "set host .", "set file type binary",
                                  std::string("send ") + file, "exit"}),
                     "", env};
        peer pc;
        ASSERT_TRUE(pc.start(cli));
        EXPECT_EQ(pc.wait(), 0) << pc.output();
    }
    EXPECT_EQ(ps.wait(), 0) << ps.output();
    EXPECT_TRUE(readfile(sdir + "/one.dat") == one);
    EXPECT_TRUE(readfile(sdir + "/two.dat") == two);
}

// Catches bytes read ahead on one connection handed out on the next.
TEST_F(pipes, ReadAheadDoesNotOutliveItsConnection)
{
    ASSERT_EQ(openpipe("\\pipe\\old"), 0);
    int c = localpeer(sock("old"));
    ASSERT_GE(c, 0);
    ASSERT_TRUE(sendall(c, "stale bytes"));
    EXPECT_EQ(os2_netinc(2), 's');
    ttclose();
    close(c);
    ASSERT_EQ(openpipe("\\pipe\\new"), 0);
    EXPECT_EQ(os2_nettchk(), 0);
    int d = localpeer(sock("new"));
    ASSERT_GE(d, 0);
    ASSERT_TRUE(sendall(d, "N"));
    EXPECT_EQ(os2_netinc(2), 'N');
    close(d);
}

// A server that died without withdrawing its pipe leaves a socket and a lock
// file behind: catches a client told the dead pipe is in use, and a new
// server refused the name.
TEST_F(pipes, WhatADeadServerLeftBehind)
{
    int dead = localserver(sock("dead"));
    ASSERT_GE(dead, 0);
    close(dead);                          // the socket file stays, nobody listens
    ASSERT_TRUE(writefile(sock("dead.lock"), ""));
    std::string said;
    EXPECT_EQ(openpipe("\\\\.\\pipe\\dead", &said), -1);
    EXPECT_NE(said.find("\nNonexistent Named Pipe: \\pipe\\dead\n"), std::string::npos) << said;
    ASSERT_EQ(openpipe("\\pipe\\dead", &said), 0) << said;
    int c = localpeer(sock("dead"));
    ASSERT_GE(c, 0);
    ASSERT_TRUE(sendall(c, "alive"));
    EXPECT_EQ(os2_netinc(2), 'a');
    close(c);
}
