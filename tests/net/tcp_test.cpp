// TCP connections through the line layer, against peers on loopback: what
// names and services open, every refusal with its message, the buffered
// reads and the probe for a closed peer, writes to a peer that has gone,
// the TCP server with its next caller, and two threads on one connection.
#include "nettest.h"

#include "harness/pty.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <thread>

namespace {

struct tcp : netfixture {
    void TearDown() override
    {
        netfixture::TearDown();
        netcleanup();           // the server's listening socket too
    }
};

int dial(const char *addr, int port)
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons((uint16_t)port);
    inet_pton(AF_INET, addr, &sa.sin_addr);
    if (connect(s, (sockaddr *)&sa, sizeof sa) != 0) {
        close(s);
        return -1;
    }
    return s;
}

// A server is listening once a caller gets through.
int dialuntil(const char *addr, int port, int ms = 5000)
{
    for (int waited = 0; waited < ms; waited += 10) {
        int s = dial(addr, port);
        if (s >= 0)
            return s;
        usleep(10000);
    }
    return -1;
}

qx_gethostbyname_fn realhost;

// A name with three addresses, which this machine's name service cannot give.
qx_hostent *threeaddrs(const char *name)
{
    if (strcmp(name, "multi.test") != 0)
        return realhost(name);
    static uint32_t a[3];
    static char *list[4];
    static char hname[] = "multi.test";
    static qx_hostent h;
    const char *texts[] = {"127.0.0.1", "127.0.0.2", "127.0.0.3"};
    for (int i = 0; i < 3; i++) {
        inet_pton(AF_INET, texts[i], &a[i]);
        list[i] = (char *)&a[i];
    }
    list[3] = nullptr;
    h = {hname, nullptr, 2, 4, list};
    return &h;
}

}

// Every bad name or service ends with the message and leaves no line open.
TEST_F(tcp, RefusesWhatCannotBeOpened)
{
    int refused = freeport();
    struct {
        std::string name;
        std::string message;
    } cases[] = {
        {"127.0.0.1:" + std::to_string(refused), "Connection refused"},
        {"127.0.0.1:nosuchservice", "Cannot find port for service nosuchservice"},
        {"127.0.0.1:70000", "Cannot find port for service 70000"},
        {"127.0.0.1:65536", "Cannot find port for service 65536"},
        {"127.0.0.1:0", "Cannot find port for service 0"},
        {"127.0.0.1:12ab", "Cannot find port for service 12ab"},
        {"127.0.0.1:99999999999999999999", "Cannot find port for service 99999999999999999999"},
        {"no_such_host:1234", "Can't get address for no_such_host"},
        {"256.1.2.3:1234", "Can't get address for 256.1.2.3"},
        {":1234", "Can't get address for "},
        {std::string(120, 'a') + ":1234", "Can't get address for " + std::string(120, 'a')},
        {"*:nosuchservice", "Cannot find port for service nosuchservice"},
        {"*", "Cannot find port for service palvex"},
        {"*:100000", "Cannot find port for service 100000"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        fdcapture err;
        ASSERT_TRUE(err.start(2));
        EXPECT_EQ(open(c.name), -1);
        std::string said = err.stop();
        EXPECT_NE(said.find(c.message), std::string::npos) << said;
        EXPECT_EQ(ttyfd, -1);
        EXPECT_EQ(tcpsrv_fd, -1);
    }
}

// A dotted address keeps the line name; a known host name becomes its
// official name and the service. Bytes go both ways and TELNET answers.
TEST_F(tcp, OpensByAddressOrName)
{
    listener l;
    std::string port = std::to_string(l.port);
    struct {
        std::string name;
        std::string opened;
    } cases[] = {
        {"127.0.0.1:" + port, "127.0.0.1:" + port},
        {"localhost:" + port, "localhost:" + port},
    };
    quiet = 0;
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        fdcapture out;
        ASSERT_TRUE(out.start(1));
        ASSERT_EQ(open(c.name), 0);
        EXPECT_EQ(out.stop(), " Trying 127.0.0.1...\n");
        EXPECT_EQ(std::string(ttopenname), c.opened);
        EXPECT_STREQ(hostipaddr, "127.0.0.1");
        EXPECT_EQ(ttnproto, PROTO_TELNET);
        int peer = l.take();
        ASSERT_GE(peer, 0);
        EXPECT_EQ(ttwrite("ping", 4), 4);
        EXPECT_EQ(readn(peer, 4, 2000), "ping");
        ASSERT_TRUE(sendall(peer, "pong"));
        std::string got;
        for (int i = 0; i < 4; i++)
            got += (char)ttinc(5);
        EXPECT_EQ(got, "pong");
        close(peer);
        ttclose();
        EXPECT_EQ(ttyfd, -1);
        EXPECT_STREQ(hostipaddr, "");
    }
}

// Each address of the host is tried in turn, each failure reported.
TEST_F(tcp, TriesEveryAddressOfTheHost)
{
    listener third("127.0.0.3");
    ASSERT_GE(third.fd, 0);
    realhost = socktab.gethostbyname;
    socktab.gethostbyname = threeaddrs;
    quiet = 0;
    fdcapture out, err;
    ASSERT_TRUE(out.start(1));
    ASSERT_TRUE(err.start(2));
    int r = open("multi.test:" + std::to_string(third.port));
    std::string said = err.stop(), shown = out.stop();
    socktab.gethostbyname = realhost;
    ASSERT_EQ(r, 0) << said;
    EXPECT_EQ(shown, " Trying 127.0.0.1...\n Trying 127.0.0.2...\n Trying 127.0.0.3...\n");
    EXPECT_EQ(said, "Connection refused\nConnection refused\n");
    EXPECT_EQ(std::string(ttopenname), "multi.test:" + std::to_string(third.port));
    EXPECT_STREQ(hostipaddr, "127.0.0.3");
    int peer = third.take();
    EXPECT_GE(peer, 0);
    close(peer);
}

// The check for waiting bytes consumes none of them; once they are read a
// closed peer shows as -2 from a read and -1 from the check, and the line
// is then closed.
TEST_F(tcp, ClosedPeerIsSeenWithoutLosingData)
{
    listener l;
    ASSERT_EQ(open("127.0.0.1:" + std::to_string(l.port)), 0);
    int peer = l.take();
    ASSERT_TRUE(sendall(peer, "xyz"));
    close(peer);
    for (int i = 0; i < 200 && ttchk() < 3; i++)
        usleep(5000);
    EXPECT_EQ(ttchk(), 3);
    EXPECT_EQ(ttinc(2), 'x');
    EXPECT_EQ(ttinc(2), 'y');
    EXPECT_EQ(ttinc(2), 'z');
    EXPECT_EQ(ttinc(2), -2);
    EXPECT_EQ(ttyfd, -1);
    EXPECT_EQ(ttchk(), -1);

    ASSERT_EQ(open("127.0.0.1:" + std::to_string(l.port)), 0);
    peer = l.take();
    close(peer);
    int seen = 0;
    for (int i = 0; i < 200 && (seen = ttchk()) >= 0; i++)
        usleep(5000);
    EXPECT_EQ(seen, -1);
    EXPECT_EQ(ttyfd, -1);
}

// A peer that has gone makes writes fail; the program is never stopped by
// a signal for it.
TEST_F(tcp, WriteToGonePeerIsAnError)
{
    auto old = signal(SIGPIPE, SIG_DFL);
    listener l;
    ASSERT_EQ(open("127.0.0.1:" + std::to_string(l.port)), 0);
    int peer = l.take();
    close(peer);
    int r = 0;
    for (int i = 0; i < 200 && r >= 0; i++) {
        r = ttwrite("data", 4);
        usleep(2000);
    }
    EXPECT_LT(r, 0);
    signal(SIGPIPE, old);
}

// A read with a time-out ends at it and leaves the line open.
TEST_F(tcp, TimedReadsLeaveTheLineOpen)
{
    listener l;
    ASSERT_EQ(open("127.0.0.1:" + std::to_string(l.port)), 0);
    int peer = l.take();
    EXPECT_EQ(ttinc(-10), -1);
    EXPECT_GE(ttyfd, 0);
    ASSERT_TRUE(sendall(peer, "a"));
    EXPECT_EQ(ttinc(2), 'a');
    close(peer);
}

// Flushing drops what is buffered and what waits on the socket, all of it,
// without waiting for more.
TEST_F(tcp, FlushDropsEverythingWaiting)
{
    listener l;
    ASSERT_EQ(open("127.0.0.1:" + std::to_string(l.port)), 0);
    int peer = l.take();
    ASSERT_TRUE(sendall(peer, "b" + std::string(20000, 'x')));
    EXPECT_EQ(ttinc(2), 'b');
    for (int i = 0; i < 200 && ttchk() < 20000; i++)
        usleep(5000);
    ASSERT_EQ(ttchk(), 20000);
    EXPECT_EQ(ttflui(), 0);
    EXPECT_EQ(ttchk(), 0);
    ASSERT_TRUE(sendall(peer, "c"));
    EXPECT_EQ(ttinc(2), 'c');
    EXPECT_EQ(ttflui(), 0);
    close(peer);
}

// The server shows each caller, keeps its listening socket, and when its
// caller leaves the next read waits for the next one.
TEST_F(tcp, ServerTakesTheNextCallerWhenOneLeaves)
{
    int port = freeport();
    std::atomic<int> phase{0};
    std::thread callers([&] {
        int a = dialuntil("127.0.0.1", port);
        sendall(a, "one");
        while (phase.load() == 0)
            usleep(1000);
        close(a);
        usleep(100000);
        int b = dialuntil("127.0.0.1", port);
        sendall(b, "two");
        while (phase.load() == 1)
            usleep(1000);
        close(b);
    });
    fdcapture out;
    ASSERT_TRUE(out.start(1));
    int r = open("*:" + std::to_string(port));
    std::string shown = out.stop();
    ASSERT_EQ(r, 0);
    EXPECT_NE(shown.find("\nWaiting for a TCP/IP connection on port " + std::to_string(port) + " ...\n"),
              std::string::npos) << shown;
    EXPECT_NE(shown.find("Connection from 127.0.0.1 port "), std::string::npos) << shown;
    EXPECT_EQ(ttnproto, PROTO_TELNET);
    int listening = tcpsrv_fd;
    std::string got;
    for (int i = 0; i < 3; i++)
        got += (char)ttinc(5);
    EXPECT_EQ(got, "one");
    phase = 1;
    ASSERT_TRUE(out.start(1));
    EXPECT_EQ(ttinc(10), -1);    // the caller left: the server waited for the next
    shown = out.stop();
    EXPECT_NE(shown.find("Waiting for a TCP/IP connection on port " + std::to_string(port)), std::string::npos);
    got.clear();
    for (int i = 0; i < 3; i++)
        got += (char)ttinc(5);
    EXPECT_EQ(got, "two");
    EXPECT_EQ(tcpsrv_fd, listening);
    phase = 2;
    callers.join();
    netcleanup();
    EXPECT_EQ(tcpsrv_fd, -1);
}

// The server can be kept to one address.
TEST_F(tcp, ServerListensOnTheChosenAddress)
{
    int port = freeport();
    snprintf(tcpsrvaddr, sizeof tcpsrvaddr, "127.0.0.1");
    std::atomic<int> other{0}, mine{-1};
    std::thread caller([&] {
        mine = dialuntil("127.0.0.1", port);
        int s = dial("127.0.0.2", port);
        other = s >= 0;
        if (s >= 0)
            close(s);
    });
    fdcapture out;
    ASSERT_TRUE(out.start(1));
    int r = open("*:" + std::to_string(port));
    out.stop();
    caller.join();
    EXPECT_EQ(r, 0);
    EXPECT_GE(mine.load(), 0);
    EXPECT_EQ(other.load(), 0);
    if (mine >= 0)
        close(mine);
}

// While one thread reads and another writes, either may close the
// connection: the other's next call fails cleanly, and nothing it sends
// lands in a file opened after the close.
TEST_F(tcp, CloseWhileAnotherThreadUsesTheConnection)
{
    listener l;
    ASSERT_EQ(open("127.0.0.1:" + std::to_string(l.port)), 0);
    int peer = l.take();
    std::atomic<int> readres{0}, wrote{0};
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        int c;
        while ((c = ttinc(-5)) == -1 && !stop)
            ;
        readres = c;
    });
    std::thread writer([&] {
        while (!stop) {
            if (ttoci('w') != 0)
                break;
            wrote++;
        }
    });
    while (wrote.load() < 100)
        usleep(1000);
    ttclose();
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    usleep(50000);
    stop = true;
    reader.join();
    writer.join();
    EXPECT_EQ(readres.load(), -2);
    fcntl(p[0], F_SETFL, O_NONBLOCK);
    char b;
    EXPECT_EQ(read(p[0], &b, 1), -1) << "a byte went into the pipe";
    close(p[0]);
    close(p[1]);
    std::string arrived = readfor(peer, 200);
    EXPECT_EQ(arrived.find_first_not_of('w'), std::string::npos);
    close(peer);
}
