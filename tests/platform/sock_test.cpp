#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/sock.h"

static int nodelay(int fd)
{
    int v = -1;
    socklen_t len = sizeof v;
    if (getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &v, &len) < 0)
        return -1;
    return v != 0;
}

// A short write held back until the segment before is acknowledged stalls a
// window of packets on its short answers: both ends send at once.
TEST(Sockets, BothEndsOfAConnectionSendAtOnce)
{
    int l = sk_socket();
    ASSERT_GE(l, 0);
    uint32_t lo = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(sk_bind(l, lo, 0), 0);
    ASSERT_EQ(sk_listen(l, 1), 0);
    sockaddr_in at{};
    socklen_t len = sizeof at;
    ASSERT_EQ(getsockname(l, (sockaddr *)&at, &len), 0);

    int c = sk_socket();
    ASSERT_GE(c, 0);
    ASSERT_EQ(sk_connect(c, lo, at.sin_port), 0);
    uint32_t addr;
    uint16_t port;
    int a = sk_accept(l, &addr, &port);
    ASSERT_GE(a, 0);
    EXPECT_EQ(nodelay(c), 1);
    EXPECT_EQ(nodelay(a), 1);
    EXPECT_EQ(addr, lo);

    const char msg[] = "#";
    EXPECT_EQ(sk_send(c, msg, 1), 1);
    ASSERT_EQ(sk_wait(a, 1, 0, 5000), 1);
    char got = 0;
    EXPECT_EQ(sk_recv(a, &got, 1), 1);
    EXPECT_EQ(got, '#');
    close(a);
    close(c);
    close(l);
}
