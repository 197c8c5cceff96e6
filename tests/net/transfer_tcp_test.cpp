// File transfers between two real palvex processes over TCP on loopback,
// one of them the TCP server, and through a pty-to-TCP bridge from a
// serial line; every file arrives byte for byte. A receiver that dies in
// the middle leaves its sender with the failure status.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "harness/pty.h"
#include "nettest.h"
#include "transfer_harness.h"
#include "harness/sanitizer.h"

namespace {

// Looks through the output p has gathered so far, so text printed before the call counts too. It
// looks every 10 ms and returns false when ms is used up: the default 10000 allows 1000 looks.
bool waitfor(const peer &p, const std::string &text, int ms = 10000)
{
    for (int waited = 0; waited < ms; waited += 10) {
        if (p.output().find(text) != std::string::npos)
            return true;
        usleep(10000);
    }
    return false;
}

// Data full of the TELNET command byte, which must arrive as it was.
std::string iacheavy(size_t n)
{
    std::string s = randombytes(n, 5);
    // Bytes 0, 3, 6 and so on become 255, so 300000 bytes hold at least 100000 of them. TELNET
    // sends a data byte 255 as a pair, so one left single or a pair not folded back would change
    // the file received.
    for (size_t i = 0; i < s.size(); i += 3)
        s[i] = '\xff';
    return s;
}

// One transfer: what also becomes the test's name, and opts go to both ends. make is a function,
// not a string, so the data is built only when its test runs.
struct tcpcase {
    const char *what;
    std::string (*make)();
    bool binary;
    bool serversends;
    std::vector<std::string> opts;
};

std::string binary300k() { return iacheavy(300000); }
std::string text200k() { return textlines(200000, 3); }
std::string binary1m() { return iacheavy(1000000); }

struct tcpxfer : testing::TestWithParam<tcpcase> {};

}

TEST_P(tcpxfer, ReceivedFileIsIdentical)
{
    const tcpcase &c = GetParam();
    std::string dirs[2] = {scratch_dir(), scratch_dir()};   // 0 the server, 1 the client
    std::string data = c.make();
    // Indexes into dirs: with serversends true the file goes from 0 to 1, otherwise from 1 to 0.
    int from = c.serversends ? 0 : 1, to = 1 - from;
    ASSERT_TRUE(writefile(dirs[from] + "/f.dat", data));
    std::string port = std::to_string(freeport());
    peerspec srv, cli;
    srv.cwd = dirs[0];
    cli.cwd = dirs[1];
    srv.args = {"-Y", "-j", "*:" + port};
    cli.args = {"-Y", "-j", "127.0.0.1:" + port};
    for (peerspec *p : {&srv, &cli}) {
        p->args.insert(p->args.end(), c.opts.begin(), c.opts.end());
        if (c.binary)
            p->args.push_back("-i");
    }
    // These are references, so the options added through s and r land in srv and cli themselves.
    // That has to happen before either process is started.
    peerspec &s = c.serversends ? srv : cli, &r = c.serversends ? cli : srv;
    s.args.insert(s.args.end(), {"-s", "f.dat"});
    r.args.push_back("-r");
    peer ps, pc;
    ASSERT_TRUE(ps.start(srv));
    // The client starts only after the server has announced its wait; sooner, it could find nobody
    // listening on the port.
    ASSERT_TRUE(waitfor(ps, "Waiting for a TCP/IP connection on port " + port)) << ps.output();
    ASSERT_TRUE(pc.start(cli));
    EXPECT_EQ(pc.wait(), 0) << pc.output();
    EXPECT_EQ(ps.wait(), 0) << ps.output();
    EXPECT_NE(ps.output().find("Connection from 127.0.0.1 port "), std::string::npos);
    bool ok;
    std::string got = readfile(dirs[to] + "/f.dat", &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(got.size(), data.size());
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both files, up to a million bytes
    // each, on a mismatch.
    EXPECT_TRUE(got == data) << "received file differs";
}

INSTANTIATE_TEST_SUITE_P(
    overtcp, tcpxfer,
    testing::Values(tcpcase{"binary to the server", binary300k, true, false, {}},
                    tcpcase{"binary from the server", binary300k, true, true, {}},
                    tcpcase{"text to the server", text200k, false, false, {}},
                    tcpcase{"text from the server", text200k, false, true, {}},
                    tcpcase{"long packets and a window", binary1m, true, false, {"-e", "9024", "-v", "31"}}),
    [](const testing::TestParamInfo<tcpcase> &i) {
        // Test names may hold only letters, digits and underscores, so "text to the server"
        // becomes "text_to_the_server". Two cases whose names differ only in punctuation would
        // clash.
        std::string n = i.param.what;
        for (char &ch : n)
            if (!isalnum((unsigned char)ch))
                ch = '_';
        return n;
    });

// A serial line joined to a TCP server by a pty-to-TCP bridge.
TEST(tcpbridge, SerialLineToTcpServer)
{
    std::string dirs[2] = {scratch_dir(), scratch_dir()};
    std::string data = iacheavy(200000);
    ASSERT_TRUE(writefile(dirs[1] + "/f.dat", data));
    std::string port = std::to_string(freeport());
    peerspec srv;
    srv.cwd = dirs[0];
    srv.args = {"-Y", "-j", "*:" + port, "-i", "-r"};
    peer ps;
    ASSERT_TRUE(ps.start(srv));
    ASSERT_TRUE(waitfor(ps, "Waiting for a TCP/IP connection")) << ps.output();
    std::string link = dirs[1] + "/line";
    pid_t bridge = fork();
    if (bridge == 0) {
        // raw and echo=0 keep the terminal driver from altering bytes or sending them back. execlp
        // returns only on failure, and _exit then ends the child without running the test
        // program's exit handlers.
        execlp("socat", "socat", ("PTY,raw,echo=0,link=" + link).c_str(), ("TCP:127.0.0.1:" + port).c_str(),
               (char *)nullptr);
        _exit(127);
    }
    struct stat st;
    // The link shows that the pty is there to be opened. The wait is at most five seconds, and if
    // socat could not be run the assertion below reports it.
    for (int i = 0; i < 500 && lstat(link.c_str(), &st) != 0; i++)
        usleep(10000);
    ASSERT_EQ(lstat(link.c_str(), &st), 0) << "socat made no pty";
    peerspec ser;
    ser.cwd = dirs[1];
    ser.args = {"-Y", "-l", link, "-i", "-s", "f.dat"};
    peer pl;
    ASSERT_TRUE(pl.start(ser));
    EXPECT_EQ(pl.wait(), 0) << pl.output();
    EXPECT_EQ(ps.wait(), 0) << ps.output();
    kill(bridge, SIGTERM);
    // Until this call reaps the child its pid cannot be reused, so the kill above is harmless even
    // if socat has already ended.
    waitpid(bridge, nullptr, 0);
    bool ok;
    std::string got = readfile(dirs[0] + "/f.dat", &ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(got == data) << "received file differs";
}

// A receiver killed mid-transfer: the sender fails (status bit 2) in bounded
// time, also when it is the server, whose reads then wait for a next caller.
TEST(tcpbroken, SenderFailsWhenTheReceiverDies)
{
    SKIP_UNDER_THREAD_SANITIZER("the time-out's signal, held back in a must-complete section, never comes");
    for (bool serversends : {false, true}) {
        SCOPED_TRACE(serversends ? "server sends" : "client sends");
        std::string dirs[2] = {scratch_dir(), scratch_dir()};   // 0 the server, 1 the client
        int from = serversends ? 0 : 1;
        // Far more than the 100000 bytes awaited below, so that the kill comes while data is still
        // moving.
        ASSERT_TRUE(writefile(dirs[from] + "/big.dat", randombytes(20000000, 9)));
        std::string port = std::to_string(freeport());
        peerspec srv, cli;
        srv.cwd = dirs[0];
        srv.args = {"-Y", "-j", "*:" + port, "-i"};
        cli.cwd = dirs[1];
        cli.args = {"-Y", "-j", "127.0.0.1:" + port, "-i"};
        peerspec &s = serversends ? srv : cli, &r = serversends ? cli : srv;
        s.args.insert(s.args.end(), {"-s", "big.dat"});
        r.args.push_back("-r");
        peer ps, pc;
        ASSERT_TRUE(ps.start(srv));
        ASSERT_TRUE(waitfor(ps, "Waiting for a TCP/IP connection")) << ps.output();
        ASSERT_TRUE(pc.start(cli));
        peer &sender = serversends ? ps : pc, &receiver = serversends ? pc : ps;
        struct stat st;
        std::string part = dirs[1 - from] + "/big.dat";
        // Watches the receiver's partial file, for ten seconds at most, so the transfer is past
        // its opening exchange when the receiver is killed.
        for (int i = 0; i < 1000 && (stat(part.c_str(), &st) != 0 || st.st_size < 100000); i++)
            usleep(10000);
        ASSERT_EQ(stat(part.c_str(), &st), 0) << receiver.output();
        // SIGKILL cannot be caught, so the receiver gets no chance to tell the sender that it is
        // ending.
        kill(receiver.pid, SIGKILL);
        auto start = std::chrono::steady_clock::now();
        int status = sender.wait(90000);
        auto took = std::chrono::steady_clock::now() - start;
        // Must come before the bit test: a negative status such as -1 has bit 2 set and would pass
        // it. Of the real statuses 2 and 3 pass, 1 and 4 do not.
        ASSERT_GE(status, 0) << "the sender did not end";
        EXPECT_TRUE(status & 2) << status << "\n" << sender.output();
        EXPECT_LT(took, std::chrono::seconds(60));
    }
}
