// CONNECT over a TCP connection: the host is a socket on loopback that the test serves.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "harness/fileio.h"
#include "harness/pty.h"
#include "session.h"
#include "typed.h"

namespace {

// A TCP host on loopback: one listening socket, then the connection palvex makes.
struct tcphost {
    int listener = -1, conn = -1;
    int port = 0;

    bool listen()
    {
        listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (listener < 0 || bind(listener, (sockaddr *)&a, sizeof a) != 0 ||
            ::listen(listener, 1) != 0 || getsockname(listener, (sockaddr *)&a, &len) != 0)
            return false;
        port = ntohs(a.sin_port);
        return true;
    }

    bool accept(int ms)
    {
        pollfd p = {listener, POLLIN, 0};
        if (poll(&p, 1, ms) != 1)
            return false;
        conn = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        return conn >= 0;
    }

    bool send(const std::string &s)
    {
        return write(conn, s.data(), s.size()) == (ssize_t)s.size();
    }

    std::string takeuntil(const std::string &text, int ms)
    {
        return ::takeuntil(conn, text, ms);
    }

    void hangup()
    {
        if (conn >= 0)
            close(conn);
        conn = -1;
    }

    ~tcphost()
    {
        hangup();
        if (listener >= 0)
            close(listener);
    }
};

// The session runs on a network line through the same line calls: host text is shown and
// logged (IAC IAC as one byte 255), typed keys reach the host (and, echoed locally, the
// log), and the host's close ends the session with its text.
TEST_F(session, ASessionOverTcp)
{
    tcphost tcp;
    ASSERT_TRUE(tcp.listen());
    std::string log = scratch_dir() + "/session.log";
    prompt();
    command("set command bytesize 8");
    // the byte as it came: no slot translates it into the screen's set
    command("set terminal character-set transparent");
    command("log session " + log);
    p.keys("set host 127.0.0.1 " + std::to_string(tcp.port));
    p.hexkeys("\r");
    ASSERT_TRUE(tcp.accept(5000)) << screen();
    ASSERT_TRUE(waitprompts(5)) << screen();
    typeconnect();
    EXPECT_NE(p.row(25).find("127.0.0.1"), std::string::npos) << screen();
    ASSERT_TRUE(tcp.send("over tcp \xff\xff<\r\n"));
    ASSERT_TRUE(p.waitrow(1, "over tcp")) << screen();
    p.keys("typed");
    EXPECT_NE(tcp.takeuntil("typed", 5000).find("typed"), std::string::npos);
    tcp.hangup();
    ASSERT_TRUE(p.waitscreen("Connection closed.")) << screen();
    ASSERT_TRUE(waitprompts(6)) << screen();
    command("close session");
    // The host does not echo, so the typed keys were echoed and logged here.
    EXPECT_EQ(readfile(log), "over tcp \xff<\r\ntyped");
}

// On a TELNET connection: Enter follows the newline mode (CR NUL, then the terminal's LF),
// a typed 255 is doubled, escape A and I send IAC AYT and IAC IP, and the help box offers
// the TELNET break and no long break.
TEST_F(session, TypedKeysOnATelnetConnection)
{
    tcphost tcp;
    ASSERT_TRUE(tcp.listen());
    prompt();
    command("set command bytesize 8");
    command("set terminal character-set transparent");
    command("set telnet newline-mode nvt cr-nul");
    command("set terminal newline-mode on");
    p.keys("set host 127.0.0.1 " + std::to_string(tcp.port));
    p.hexkeys("\r");
    ASSERT_TRUE(tcp.accept(5000)) << screen();
    ASSERT_TRUE(waitprompts(6)) << screen();
    typeconnect();
    p.hexkeys("a\r");
    p.keys("\xc3\xbf" "b");
    p.escape('a');
    p.escape('i');
    p.keys("end");
    EXPECT_EQ(tcp.takeuntil("end", 5000),
              std::string("a\r\0\n\xff\xff" "b\xff\xf6\xff\xf4" "end", 14));
    p.tmux({"send-keys", "-t", "t", "M-h"});
    ASSERT_TRUE(p.waitscreen(" OS/2 PALVEX - IMPORTANT KEYS")) << screen();
    EXPECT_TRUE(onscreen(p, "  Alt-b          Send TELNET BREAK")) << screen();
    EXPECT_FALSE(onscreen(p, "Long BREAK")) << screen();
}

}
