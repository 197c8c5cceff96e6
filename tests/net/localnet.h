#pragma once
// Tests of the local network types (named pipes, DECnet LAT, NetBIOS):
// each test has a runtime directory of its own, so pipes, services and
// names never meet another test's.
//
//   rundirfixture            XDG_RUNTIME_DIR is a fresh directory (rundir) for the test; no
//                            line is open before or after
//   localpeer(path, type)    a socket of the test's own connected to the local socket at path;
//                            -1 when nobody listens there
//   localserver(path, type)  a socket of the test's own listening at path
//   waitfor(p, text, ms)     until the peer's output shows text
//   netcommands(lines)       the lines as a palvex's standard input, each ended by a newline
//   paramname(what)          a test-case description as a parameter's name
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "cmd/settings.h"
#include "harness/clock.h"
#include "harness/pty.h"
#include "net/netline.h"
#include "sys/line.h"
#include "nettest.h"
#include "transfer_harness.h"

inline sockaddr_un unixaddr(const std::string &path)
{
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
    return a;
}

inline int localpeer(const std::string &path, int type = SOCK_STREAM)
{
    int fd = socket(AF_UNIX, type, 0);
    sockaddr_un a = unixaddr(path);
    if (fd >= 0 && connect(fd, (sockaddr *)&a, sizeof a) == 0)
        return fd;
    if (fd >= 0)
        close(fd);
    return -1;
}

inline int localserver(const std::string &path, int type = SOCK_STREAM)
{
    int fd = socket(AF_UNIX, type, 0);
    sockaddr_un a = unixaddr(path);
    if (fd >= 0 && bind(fd, (sockaddr *)&a, sizeof a) == 0 && listen(fd, 4) == 0)
        return fd;
    if (fd >= 0)
        close(fd);
    return -1;
}

inline bool waitfor(const peer &p, const std::string &text, int ms = 10000)
{
    return waitfor([&] { return p.output().find(text) != std::string::npos; }, ms);
}

inline std::string netcommands(const std::vector<std::string> &lines)
{
    std::string s;
    for (const std::string &l : lines)
        s += l + "\n";
    return s;
}

inline std::string paramname(std::string what)
{
    for (char &ch : what)
        if (!isalnum((unsigned char)ch))
            ch = '_';
    return what;
}

struct rundirfixture : testing::Test {
    std::string rundir;
    void SetUp() override
    {
        rundir = scratch_dir();
        setenv("XDG_RUNTIME_DIR", rundir.c_str(), 1);
        ttclose();
        quiet = 1;
    }
    void TearDown() override
    {
        ttclose();
        ttopenmdm = 0;
        quiet = 0;
        nettypesel = NT_TCPIP;
        unsetenv("XDG_RUNTIME_DIR");
    }
    // Opens name as a line of network type t, the way SET HOST does.
    int open(const std::string &name, int t)
    {
        nettypesel = t;
        int lcl = 1;
        return ttopen(name.c_str(), &lcl, -t, 0);
    }
};
