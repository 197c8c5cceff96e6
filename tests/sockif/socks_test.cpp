// The SOCKS 4 client of QXO32I20: the rule file and the decision it gives,
// and connections of the real palvex through a real SOCKS server (Debian's
// danted, started here on a loopback address of its own with a
// configuration of the test's): a transfer through it, a request it
// refuses, rules that go direct or deny, and replies that are no grant.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "harness/child.h"
#include "harness/clock.h"
#include "harness/filedata.h"
#include "harness/fileio.h"
#include "harness/pty.h"
#include "net/nettest.h"
#include "sockif/socks.h"

namespace {

uint32_t ip(const char *dotted)
{
    in_addr a;
    inet_pton(AF_INET, dotted, &a);
    return a.s_addr;
}

// The rule file text in a directory of its own as $ETC; what reading it printed.
std::string readrules(const std::string &text, const char *name = "socks.conf")
{
    std::string etc = scratch_dir();
    EXPECT_TRUE(writefile(etc + "/" + name, text));
    setenv("ETC", etc.c_str(), 1);
    SOCKS_freerules();
    fdcapture c;
    c.start(1);
    SOCKS_read_config();
    std::string out = c.stop();
    unsetenv("ETC");
    return out;
}

}

// Catches rules matched by more than their mask, port tests turned round,
// a first match that does not win, and no match that is not the server.
TEST(socksrules, TheFirstMatchingRuleDecides)
{
    EXPECT_EQ(readrules("# local ones\n"
                        "direct 10.0.0.0 255.0.0.0\n"
                        "deny 0.0.0.0 0.0.0.0 eq 25\n"
                        "direct\t192.168.7.0 255.255.255.0 lt 1024 : the command text\n"
                        "sockd @=gate *=ann,bob 192.168.0.0 255.255.0.0 ge 8000\n"
                        "deny 192.168.0.0 255.255.0.0\n"),
              "");
    ASSERT_EQ(Ntries, 5);
    EXPECT_STREQ(socks_rules[2]->cmdp, " the command text");
    EXPECT_STREQ(socks_rules[3]->serverlist, "gate");
    EXPECT_STREQ(socks_rules[3]->userlist, "ann,bob");
    const struct {
        const char *addr;
        int port, action;
    } cases[] = {
        {"10.1.2.3", 80, SOCKS_DIRECT},     {"192.168.1.1", 80, SOCKS_DENY},  {"11.1.2.3", 25, SOCKS_DENY},
        {"10.1.2.3", 25, SOCKS_DIRECT},     {"11.1.2.3", 26, SOCKS_SOCKD},    {"192.168.7.9", 23, SOCKS_DIRECT},
        {"192.168.7.9", 8080, SOCKS_SOCKD}, {"192.168.7.9", 1024, SOCKS_DENY}, {"192.168.9.9", 7999, SOCKS_DENY},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.addr) + ":" + std::to_string(c.port));
        EXPECT_EQ(SOCKS_validate(ip(c.addr), htons((uint16_t)c.port)), c.action);
    }
    SOCKS_freerules();
    EXPECT_EQ(SOCKS_validate(ip("10.1.2.3"), htons(80)), SOCKS_SOCKD) << "no rules: through the server";
}

// Catches a bad line taken as a rule, reported without its number or not in
// the system's words, reading stopped by one, and the rest of an over-long
// line read as a rule of its own.
TEST(socksrules, BadLinesAreReportedAndSkipped)
{
    std::string longline = "direct 11.0.0.0 255.0.0.0 " + std::string(1100, ' ') + "\n";
    std::string tail = std::string(1022 - 27, 'x') + "deny 0.0.0.0 0.0.0.0\n";   // past the first 1022
    std::string out = readrules("direct 10.0.0.0\n"
                                "proxy 10.0.0.0 255.0.0.0\n"
                                "direct nowhere.invalid 255.0.0.0\n"
                                "direct 10.0.0.0 255.0.0.x\n"
                                "direct 10.0.0.0 255.0.0.0 about 23\n"
                                "direct 10.0.0.0 255.0.0.0 eq notaport\n"
                                "direct 10.0.0.0 255.0.0.0 eq\n"
                                "direct 10.0.0.0 255.255.255.255 eq telnet\n" +
                                std::string("direct 10.0.0.0 255.0.0.0 ") + tail + longline);
    const char *expected[] = {
        "Invalid entry at line 1 in file ",
        "Invalid sockd/direct/deny field at line 2 in file ",
        "illegal destination field at line 3 in file ",
        "illegal destination mask at line 4 in file ",
        "Invalid comparison at line 5 in file ",
        "Invalid port number at line 6 in file ",
        "Invalid entry at line 7 in file ",
        "Invalid entry at line 9 in file ",
        "Invalid entry at line 10 in file ",
    };
    for (const char *e : expected) {
        SCOPED_TRACE(e);
        EXPECT_NE(out.find(e), std::string::npos) << out;
    }
    ASSERT_EQ(Ntries, 1) << out << "the one valid line";
    EXPECT_EQ(socks_rules[0]->tst, e_eq);
    EXPECT_EQ(socks_rules[0]->dport, htons(23));
    EXPECT_EQ(SOCKS_validate(ip("11.0.0.1"), htons(80)), SOCKS_SOCKD) << "no deny from the over-long line's rest";

    EXPECT_NE(readrules("# nothing\n\n", "socks.cnf").find("No valid entires in file "), std::string::npos);
}

namespace {

// danted on an address of its own: external connections leave from it too,
// so a server sees who came through it.
struct dante {
    std::string dir, addr;
    pid_t pid = -1;
    bool start(const std::string &rules)
    {
        dir = scratch_dir();
        for (int tries = 0; tries < 20; tries++) {
            unsigned r = (unsigned)getpid() * 7919u + (unsigned)tries * 104729u + (unsigned)time(nullptr);
            addr = "127." + std::to_string(1 + r % 250) + "." + std::to_string((r / 250) % 250) + "." +
                   std::to_string(2 + (r / 62500) % 250);
            std::string conf = "logoutput: " + dir + "/danted.log\n"
                               "internal: " + addr + " port = 1080\n"
                               "external: " + addr + "\n"
                               "socksmethod: none\nclientmethod: none\n"
                               "client pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }\n" + rules +
                               "socks pass { from: 0.0.0.0/0 to: 0.0.0.0/0 }\n";
            if (!writefile(dir + "/danted.conf", conf))
                return false;
            pid = fork();
            if (pid == 0) {
                execl("/usr/sbin/danted", "danted", "-f", (dir + "/danted.conf").c_str(), "-N", "1", "-p",
                      (dir + "/danted.pid").c_str(), (char *)nullptr);
                _exit(127);
            }
            for (int i = 0; i < 300; i++) {
                if (listening())
                    return true;
                if (waitpid(pid, nullptr, WNOHANG) == pid)
                    break;
                usleep(10000);
            }
            stop();
        }
        return false;
    }
    bool listening()
    {
        int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(1080);
        a.sin_addr.s_addr = ip(addr.c_str());
        bool ok = connect(s, (sockaddr *)&a, sizeof a) == 0;
        close(s);
        return ok;
    }
    void stop()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        pid = -1;
    }
    ~dante() { stop(); }
};

// A palvex that connects as a TCP client with these SOCKS settings and sends f.dat.
struct client {
    std::string dir = scratch_dir(), out;
    int rc = -1;
    void run(const std::string &host, const std::vector<std::string> &env, int ms = 60000)
    {
        rc = runpiped({"-Y", "-j", host, "-i", "-s", "f.dat"}, "", out, ms, env, dir);
    }
};

struct tcpserver {
    std::string dir = scratch_dir(), out;
    pid_t pid = -1;
    int port = freeport();
    int outfd = -1;
    bool start()
    {
        std::string log = dir + "/out.txt";
        pid = fork();
        if (pid == 0) {
            int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int nul = open("/dev/null", O_RDONLY);
            if (fd < 0 || nul < 0 || chdir(dir.c_str()) != 0)
                _exit(126);
            dup2(nul, 0);
            dup2(fd, 1);
            dup2(fd, 2);
            std::string where = "*:" + std::to_string(port);
            execl(PALVEX_BIN, "palvex", "-Y", "-j", where.c_str(), "-i", "-r", (char *)nullptr);
            _exit(127);
        }
        return waitfor([&] { return output().find("Waiting for a TCP/IP connection") != std::string::npos; },
                       5000);
    }
    std::string output() { return readfile(dir + "/out.txt"); }
    // The exit status; a server still running after ms is ended.
    int wait(int ms = 60000)
    {
        int rc = waitchild(pid, ms);
        pid = -1;
        return rc;
    }
    ~tcpserver()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

std::string etcwith(const std::string &rules)
{
    std::string etc = scratch_dir();
    EXPECT_TRUE(writefile(etc + "/socks.conf", rules));
    return etc;
}

}

// Through the server: the program says SOCKS is on, the far end sees the
// server's address, and the file arrives whole; a direct rule bypasses the
// server, whose address then never appears.
TEST(socksserver, TransferThroughTheServerAndADirectRule)
{
    ASSERT_EQ(access("/usr/sbin/danted", X_OK), 0) << "danted (Debian's dante-server) is needed";
    dante d;
    ASSERT_TRUE(d.start("")) << "danted did not start";
    for (bool direct : {false, true}) {
        SCOPED_TRACE(direct ? "direct rule" : "through the server");
        tcpserver srv;
        ASSERT_TRUE(srv.start()) << srv.output();
        client c;
        std::string data = randombytes(300000, direct ? 2 : 1);
        ASSERT_TRUE(writefile(c.dir + "/f.dat", data));
        std::string etc = etcwith(direct ? "direct 127.0.0.1 255.255.255.255\nsockd 0.0.0.0 0.0.0.0\n"
                                         : "direct 10.0.0.0 255.0.0.0\nsockd 0.0.0.0 0.0.0.0\n");
        c.run("127.0.0.1:" + std::to_string(srv.port), {"SOCKS_SERVER=" + d.addr, "ETC=" + etc});
        EXPECT_EQ(c.rc, 0) << c.out;
        EXPECT_EQ(srv.wait(), 0) << srv.output();
        EXPECT_NE(c.out.find("Palvex is SOCKS 4.2 enabled\n"), std::string::npos) << c.out;
        std::string from = "Connection from " + (direct ? std::string("127.0.0.1") : d.addr) + " port ";
        EXPECT_NE(srv.output().find(from), std::string::npos) << srv.output();
        EXPECT_TRUE(readfile(srv.dir + "/f.dat") == data) << "received file differs";
    }
}

// Catches a refused request or a deny rule taken as a connection.
TEST(socksserver, RefusedByTheServerOrByARule)
{
    dante d;
    int blocked = freeport();
    ASSERT_TRUE(d.start("socks block { from: 0.0.0.0/0 to: 127.0.0.1/32 port = " + std::to_string(blocked) + " }\n"))
        << "danted did not start";
    for (bool byrule : {false, true}) {
        SCOPED_TRACE(byrule ? "deny rule" : "refused by the server");
        tcpserver srv;
        srv.port = blocked;
        ASSERT_TRUE(srv.start()) << srv.output();
        client c;
        ASSERT_TRUE(writefile(c.dir + "/f.dat", "x"));
        std::string etc = etcwith(byrule ? "deny 0.0.0.0 0.0.0.0 eq " + std::to_string(blocked) + "\n" : "");
        c.run("127.0.0.1:" + std::to_string(blocked), {"SOCKS_SERVER=" + d.addr, "ETC=" + etc});
        EXPECT_NE(c.rc, 0) << c.out;
        EXPECT_NE(c.out.find("Connection refused"), std::string::npos) << c.out;
        EXPECT_EQ(srv.output().find("Connection from"), std::string::npos) << srv.output();
    }
}

namespace {

// A SOCKS server that reads the request and answers it as told.
struct oddserver {
    std::string addr = "127.0.0.1";
    int fd = -1;
    std::thread th;
    std::string request;
    bool start(const std::string &address, const std::string &reply, bool close_after)
    {
        addr = address;
        fd = socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(1080);
        a.sin_addr.s_addr = ip(addr.c_str());
        if (bind(fd, (sockaddr *)&a, sizeof a) != 0 || listen(fd, 1) != 0)
            return false;
        th = std::thread([this, reply, close_after] {
            pollfd p = {fd, POLLIN, 0};
            if (poll(&p, 1, 20000) != 1)
                return;
            int c = accept(fd, nullptr, nullptr);
            char buf[200];
            ssize_t n = read(c, buf, sizeof buf);
            if (n > 0)
                request.assign(buf, (size_t)n);
            if (!reply.empty() && write(c, reply.data(), reply.size()) < 0)
                return;
            if (close_after) {
                close(c);
                return;
            }
            p = {c, POLLIN, 0};
            poll(&p, 1, 60000);
            close(c);
        });
        return true;
    }
    void finish()
    {
        if (th.joinable())
            th.join();
    }
    ~oddserver()
    {
        finish();
        if (fd >= 0)
            close(fd);
    }
};

std::string uniqueaddr(int salt)
{
    unsigned r = (unsigned)getpid() * 31u + (unsigned)salt * 7u + (unsigned)time(nullptr);
    return "127." + std::to_string(1 + r % 250) + "." + std::to_string(3 + (r / 250) % 250) + "." +
           std::to_string(3 + salt);
}

}

// Catches a reply taken as a grant before all 8 bytes came, a code other
// than 90 taken as one, a wait for a reply that never ends, and a request
// that does not carry USER's name (or "os2user" without it).
TEST(socksreplies, OnlyAWholeGrantConnects)
{
    const struct {
        const char *what;
        std::string reply;
        bool closes;
        const char *user, *why;
    } cases[] = {
        {"half a grant, then the end", std::string("\0\x5a\0\0", 4), true, "ann", "Connection reset by peer"},
        {"a whole refusal", std::string("\0\x5b\0\0\0\0\0\0", 8), false, nullptr, "Connection refused"},
        {"no answer at all", "", false, "bob", "Connection timed out"},
    };
    int salt = 0;
    std::string saveduser = getenv("USER") ? getenv("USER") : "";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        oddserver s;
        ASSERT_TRUE(s.start(uniqueaddr(salt++), c.reply, c.closes));
        client cl;
        ASSERT_TRUE(writefile(cl.dir + "/f.dat", "x"));
        if (c.user)
            setenv("USER", c.user, 1);
        else
            unsetenv("USER");
        auto t0 = std::chrono::steady_clock::now();
        cl.run("127.0.0.1:9", {"SOCKS_SERVER=" + s.addr, "ETC=" + etcwith("")}, 90000);
        auto took = std::chrono::steady_clock::now() - t0;
        EXPECT_NE(cl.rc, 0) << cl.out;
        EXPECT_NE(cl.out.find(c.why), std::string::npos) << cl.out << "the connect itself fails";
        EXPECT_LT(took, std::chrono::seconds(SOCKS_REPLYWAIT / 1000 + 20));
        s.finish();
        std::string want = std::string("\x04\x01\x00\x09\x7f\x00\x00\x01", 8) + (c.user ? c.user : "os2user");
        EXPECT_EQ(s.request, want + std::string(1, '\0'));
    }
    setenv("USER", saveduser.c_str(), 1);
}
