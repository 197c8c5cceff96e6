// The three socket interface libraries as the program loads them: each
// exports the sixteen calls, refuses codes outside the interface, and
// carries a real connection on loopback through every call.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstring>
#include <dlfcn.h>
#include <netinet/in.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "harness/clock.h"
#include "net/binding.h"
#include "sockif/qxoaddr.h"
#include "sockif/qxotcp.h"

namespace {


std::string libdir()
{
    std::string d = PALVEX_BIN;
    return d.substr(0, d.rfind('/') + 1);
}

struct sockif : testing::TestWithParam<const char *> {
    sockentries q{};   // bound by name in the program's order, as the binding does
    void SetUp() override
    {
        std::string path = libdir() + GetParam();
        void *h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(h, nullptr) << dlerror();
        const char *names[] = {"qx_sockinit", "qx_connect", "qx_bind", "qx_listen", "qx_accept", "qx_ioctl",
                               "qx_recv", "qx_select", "qx_send", "qx_setsockopt", "qx_socket", "qx_soclose",
                               "qx_gethostbyname", "qx_getservbyname", "qx_inet_addr", "qx_inet_ntoa"};
        void **slot = (void **)&q;
        for (const char *n : names) {
            *slot = dlsym(h, n);
            ASSERT_NE(*slot, nullptr) << n;
            slot++;
        }
        ASSERT_EQ(q.sockinit(), 0);
    }
    uint32_t loopback() { return q.inet_addr("127.0.0.1"); }

    // A listening socket on loopback and its port (host order).
    int listening(int *port)
    {
        int s = q.socket(SI_AF_INET, SI_SOCK_STREAM, 0);
        for (int p = 20000 + getpid() % 20000, tries = 0; s >= 0 && tries < 200; p++, tries++) {
            qx_sockaddr sa;
            qx_fill(&sa, SI_AF_INET, htons((uint16_t)p), loopback());
            if (q.bind(s, &sa, 16) == 0 && q.listen(s, 1) == 0) {
                *port = p;
                return s;
            }
        }
        return -1;
    }
    // A connected pair: the caller's socket and the accepted one.
    bool pair(int *client, int *served, qx_sockaddr *peer = nullptr, int *peerlen = nullptr)
    {
        int port;
        int l = listening(&port);
        if (l < 0)
            return false;
        *client = q.socket(SI_AF_INET, SI_SOCK_STREAM, 0);
        qx_sockaddr sa;
        qx_fill(&sa, SI_AF_INET, htons((uint16_t)port), loopback());
        if (q.connect(*client, &sa, 16) != 0)
            return false;
        qx_sockaddr from;
        int len = 16;
        *served = q.accept(l, &from, &len);
        q.soclose(l);
        if (peer)
            *peer = from;
        if (peerlen)
            *peerlen = len;
        return *served >= 0;
    }
};

}

// Codes outside the interface never reach the stack.
TEST_P(sockif, RefusesOtherCodes)
{
    EXPECT_EQ(q.socket(2, 2, 0), -1);
    EXPECT_EQ(q.socket(1, 1, 0), -1);
    EXPECT_EQ(q.socket(2, 1, 6), -1);
    int c, s;
    ASSERT_TRUE(pair(&c, &s));
    int one = 1;
    char buf[4];
    EXPECT_EQ(q.setsockopt(c, 1, 2, (const char *)&one, 4), -1);
    EXPECT_EQ(q.setsockopt(c, 0xFFFF, 0x100, (const char *)&one, 4), -1);
    EXPECT_EQ(q.setsockopt(c, 1, 1, (const char *)&one, 4), 0);
    EXPECT_EQ(q.ioctl(c, 3, (char *)&one, 4), -1);
    EXPECT_EQ(q.ioctl(c, 0x667F, (char *)&one, 4), -1);
    EXPECT_EQ(q.recv(s, buf, 4, 1), -1);
    EXPECT_EQ(q.send(c, "x", 1, 1), -1);
    EXPECT_EQ(q.send(c, "x", -1, 0), -1);
    q.soclose(c);
    q.soclose(s);
}

// A connection through every call: the caller's address on accept, data
// both ways, the readable count, non-blocking reads, the end of stream.
TEST_P(sockif, CarriesAConnection)
{
    int c, s, len;
    qx_sockaddr peer;
    ASSERT_TRUE(pair(&c, &s, &peer, &len));
    EXPECT_EQ(len, 16);
    EXPECT_EQ(qx_family(&peer), SI_AF_INET);
    EXPECT_EQ(qx_addr(&peer), loopback());
    EXPECT_NE(qx_port(&peer), 0);

    EXPECT_EQ(q.send(c, "hello", 5, 0), 5);
    EXPECT_EQ(q.select(&s, 1, 0, 0, 2000), 1);
    int n = 0;
    for (int i = 0; i < 100 && n < 5; i++) {
        ASSERT_EQ(q.ioctl(s, SI_FIONREAD, (char *)&n, 4), 0);
        if (n < 5)
            usleep(1000);
    }
    EXPECT_EQ(n, 5);
    char buf[16] = {};
    EXPECT_EQ(q.recv(s, buf, sizeof buf, 0), 5);
    EXPECT_STREQ(buf, "hello");

    int on = 1, off = 0;
    ASSERT_EQ(q.ioctl(s, SI_FIONBIO, (char *)&on, 4), 0);
    EXPECT_EQ(q.recv(s, buf, sizeof buf, 0), -1);
    EXPECT_EQ(errno, EAGAIN);
    ASSERT_EQ(q.ioctl(s, SI_FIONBIO, (char *)&off, 4), 0);
    EXPECT_EQ(q.select(&s, 0, 1, 0, 1000), 1);     // room to write

    EXPECT_EQ(q.soclose(c), 0);
    EXPECT_EQ(q.select(&s, 1, 0, 0, 2000), 1);
    EXPECT_EQ(q.recv(s, buf, sizeof buf, 0), 0);
    // A peer that has gone is an error result, never a signal.
    auto old = signal(SIGPIPE, SIG_DFL);
    int r = 0;
    for (int i = 0; i < 100 && r >= 0; i++)
        r = q.send(s, "x", 1, 0);
    EXPECT_EQ(r, -1);
    signal(SIGPIPE, old);
    q.soclose(s);
}

// Under a second the wait is as asked; from a second on it is whole seconds.
TEST_P(sockif, SelectTimeOutRule)
{
    int c, s;
    ASSERT_TRUE(pair(&c, &s));
    struct {
        long ms, least, most;
    } cases[] = {{150, 145, 600}, {1500, 990, 1450}};
    for (auto &t : cases) {
        SCOPED_TRACE(t.ms);
        long start = mono_ms();
        EXPECT_EQ(q.select(&s, 1, 0, 0, t.ms), 0);
        long took = mono_ms() - start;
        EXPECT_GE(took, t.least);
        EXPECT_LE(took, t.most);
    }
    q.soclose(c);
    q.soclose(s);
}

// Sockets with high descriptor numbers can be waited for.
TEST_P(sockif, WaitsForHighDescriptors)
{
    int c, s;
    ASSERT_TRUE(pair(&c, &s));
    int high = 1500;
    rlimit rl;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &rl), 0);
    if (rl.rlim_cur <= (rlim_t)high) {
        rl.rlim_cur = rl.rlim_max;
        if (rl.rlim_cur <= (rlim_t)high || setrlimit(RLIMIT_NOFILE, &rl) != 0)
            GTEST_SKIP() << "no descriptor " << high << " here";
    }
    ASSERT_EQ(dup2(s, high), high);
    EXPECT_EQ(q.select(&high, 1, 0, 0, 50), 0);
    EXPECT_EQ(q.send(c, "z", 1, 0), 1);
    EXPECT_EQ(q.select(&high, 1, 0, 0, 2000), 1);
    close(high);
    q.soclose(c);
    q.soclose(s);
}

// Names and addresses: the host entry's list ends after what the last
// lookup found; dotted texts are addresses, not names.
TEST_P(sockif, NamesAndAddresses)
{
    qx_hostent *h = q.gethostbyname("localhost");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->h_addrtype, SI_AF_INET);
    EXPECT_EQ(h->h_length, 4);
    EXPECT_EQ(h->h_aliases, nullptr);
    ASSERT_NE(h->h_addr_list[0], nullptr);
    int count = 0;
    bool loop = false;
    for (char **a = h->h_addr_list; *a; a++, count++)
        loop = loop || memcmp(*a, "\x7f\0\0\1", 4) == 0;
    EXPECT_TRUE(loop);
    EXPECT_LT(count, 64);
    EXPECT_EQ(q.gethostbyname("127.0.0.1"), nullptr);
    EXPECT_EQ(q.gethostbyname("no_such_host"), nullptr);
    EXPECT_EQ(q.gethostbyname(""), nullptr);

    qx_servent *sv = q.getservbyname("telnet", "tcp");
    ASSERT_NE(sv, nullptr);
    EXPECT_EQ(ntohs((uint16_t)sv->s_port), 23);
    EXPECT_STREQ(sv->s_name, "telnet");
    EXPECT_STREQ(sv->s_proto, "tcp");
    EXPECT_EQ(sv->s_aliases, nullptr);
    EXPECT_EQ(q.getservbyname("nosuchservice", "tcp"), nullptr);

    uint32_t a = q.inet_addr("10.1.2.3");
    EXPECT_EQ(memcmp(&a, "\x0a\x01\x02\x03", 4), 0);
    EXPECT_EQ(q.inet_addr("10.1.2"), 0xFFFFFFFFu);
    EXPECT_EQ(q.inet_addr("junk"), 0xFFFFFFFFu);
    EXPECT_STREQ(q.inet_ntoa(qx_in_addr{a}), "10.1.2.3");
}

INSTANTIATE_TEST_SUITE_P(libraries, sockif, testing::Values("QXO32I20.DLL", "QXO32F13.DLL", "QXO32I12.DLL"),
                         [](const testing::TestParamInfo<const char *> &i) {
                             return std::string(i.param).substr(0, 8);
                         });

// The IBM libraries' address list holds 63 addresses and the null, and a
// later, shorter list ends right after its own last address.
TEST(addrlist, CopiesAtMostSixtyThree)
{
    static uint32_t addrs[70];
    char *many[71], *one[2];
    for (int i = 0; i < 70; i++)
        many[i] = (char *)&addrs[i];
    many[70] = nullptr;
    one[0] = (char *)&addrs[5];
    one[1] = nullptr;
    char *list[64];
    EXPECT_EQ(qx_copyaddrs(list, 64, many), 63);
    EXPECT_EQ(list[62], many[62]);
    EXPECT_EQ(list[63], nullptr);
    EXPECT_EQ(qx_copyaddrs(list, 64, one), 1);
    EXPECT_EQ(list[0], one[0]);
    EXPECT_EQ(list[1], nullptr);
}
