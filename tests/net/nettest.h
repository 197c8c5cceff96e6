#pragma once
// Network tests in the test process: the socket library bound as the
// program binds it, a peer socket of the test's own on loopback, and the
// line opened through the line layer as a TCP/IP connection.
//
//   bindsockets()            socktab from the libraries beside the palvex binary; true when bound
//   freeport()               a TCP port nobody listens on now
//   listener l(addr, port)   a listening socket on addr:port (port 0: freeport)
//   l.take(ms)               the next caller's socket, -1 when none came
//   readfor(fd, ms)          all the bytes that arrive on fd within ms
//   readn(fd, n, ms)         until n bytes came or ms passed
//   sendall(fd, bytes)       write all of them
//   telnetdrun d; d.start(port, login, each)  the system's telnet daemon on 127.0.0.1:port
//                            through socat, the script login in place of the login program;
//                            each: a daemon for every caller, else for the first; stopped with d
//   netfixture               each test starts with no line open, TCP/IP selected and
//                            TELNET settings at their start values; the line is closed after
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <csignal>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "harness/clock.h"
#include "cmd/settings.h"
#include "net/binding.h"
#include "net/netline.h"
#include "net/tcp.h"
#include "net/telnet.h"
#include "sys/line.h"
#include "sys/startup.h"

inline bool bindsockets()
{
    static int bound = -2;
    if (bound == -2) {
        std::string dir = PALVEX_BIN;
        dir = dir.substr(0, dir.rfind('/') + 1);
        snprintf(startupdir, sizeof startupdir, "%s", dir.c_str());
        unsetenv("QXTCPIPDLL");
        bound = os2_tcpipinit();
    }
    return bound == 0 && tcpip_avail;
}

inline int freeport()
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    int port = 0;
    if (bind(s, (sockaddr *)&sa, sizeof sa) == 0 && getsockname(s, (sockaddr *)&sa, &len) == 0)
        port = ntohs(sa.sin_port);
    close(s);
    return port;
}

struct listener {
    int fd = -1;
    int port = 0;
    explicit listener(const char *addr = "127.0.0.1", int p = 0)
    {
        for (int tries = 0; tries < 20 && fd < 0; tries++) {
            port = p ? p : freeport();
            fd = socket(AF_INET, SOCK_STREAM, 0);
            int one = 1;
            setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
            sockaddr_in sa{};
            sa.sin_family = AF_INET;
            sa.sin_port = htons((uint16_t)port);
            inet_pton(AF_INET, addr, &sa.sin_addr);
            if (bind(fd, (sockaddr *)&sa, sizeof sa) != 0 || listen(fd, 4) != 0) {
                close(fd);
                fd = -1;
                if (p)
                    break;
            }
        }
    }
    int take(int ms = 5000) const
    {
        pollfd p = {fd, POLLIN, 0};
        if (fd < 0 || poll(&p, 1, ms) != 1)
            return -1;
        return accept(fd, nullptr, nullptr);
    }
    ~listener()
    {
        if (fd >= 0)
            close(fd);
    }
};

inline const char *const telnetd = "/usr/sbin/telnetd";

struct telnetdrun {
    pid_t pid = -1;
    bool start(int port, const std::string &login, bool each = false)
    {
        pid = fork();
        if (pid == 0) {
            setsid();
            std::string listen = "TCP-LISTEN:" + std::to_string(port) + ",bind=127.0.0.1,reuseaddr";
            std::string exec = std::string("EXEC:") + telnetd + " -h -E " + login;
            if (each)
                listen += ",fork";
            else
                exec += ",nofork";
            execlp("socat", "socat", listen.c_str(), exec.c_str(), (char *)nullptr);
            _exit(127);
        }
        return pid > 0;
    }
    // The daemons that socat started for callers go with it: its group.
    ~telnetdrun()
    {
        if (pid > 0) {
            kill(-pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

inline std::string readn(int fd, size_t n, int ms)
{
    std::string got;
    long end = mono_ms() + ms;
    while (got.size() < n) {
        int left = (int)(end - mono_ms());
        pollfd p = {fd, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, left) != 1)
            break;
        char buf[4096];
        ssize_t r = read(fd, buf, n - got.size() < sizeof buf ? n - got.size() : sizeof buf);
        if (r <= 0)
            break;
        got.append(buf, (size_t)r);
    }
    return got;
}

inline std::string readfor(int fd, int ms)
{
    return readn(fd, (size_t)-1, ms);
}

inline bool sendall(int fd, const std::string &bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t w = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (w <= 0)
            return false;
        done += (size_t)w;
    }
    return true;
}

// Bytes as the tests spell them: IAC and the rest as numbers.
inline std::string bytes(std::initializer_list<int> b)
{
    std::string s;
    for (int c : b)
        s += (char)c;
    return s;
}

struct netfixture : testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(bindsockets()) << tcpdllstatus;
        ttclose();
        setdefaults();
        tt_rows = tt_cols = -1;
        quiet = 1;
    }
    void TearDown() override
    {
        ttclose();
        ttopenmdm = 0;
        quiet = 0;
    }
    // Opens name as a TCP/IP line, the way SET HOST and -j do.
    int open(const std::string &name)
    {
        int lcl = 1;
        return ttopen(name.c_str(), &lcl, -NT_TCPIP, 0);
    }
};
