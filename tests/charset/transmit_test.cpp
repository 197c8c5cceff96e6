// TRANSMIT through the real program to a host at the other end of a pty
// pair, whose bytes are compared with what the settings say. Catches a line
// end sent twice or not at all, a line held back for a prompt it should not
// wait for, a wait that never ends, parity or locking shifts misapplied,
// the terminal character sets not applied, flow control left on for binary
// sending, and a transmission not stopped by Ctrl-C.
#include <gtest/gtest.h>

#include <atomic>
#include <poll.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "cmd/spine_env.h"
#include "cstest.h"
#include "harness/clock.h"
#include "harness/fileio.h"
#include "harness/pty.h"
#include "transfer_harness.h"

namespace {

// The host: reads what arrives, and answers every carriage return (parity
// or not) with its prompt character when asked to.
struct host {
    ptypair line;
    int &master = line.master, &slave = line.slave;
    std::string &name = line.name;
    std::string answer;          // sent after each CR; empty: a silent host
    std::string got;             // read it once stopped
    std::atomic<long> count{0};  // bytes so far
    std::atomic<bool> stopping{false};
    std::thread th;

    bool open() { return line.open(); }

    void start()
    {
        th = std::thread([this] {
            char buf[4096];
            while (!stopping) {
                pollfd p{master, POLLIN, 0};
                if (poll(&p, 1, 20) <= 0)
                    continue;
                long n = read(master, buf, sizeof buf);
                if (n <= 0)
                    continue;
                count += n;
                for (long i = 0; i < n; i++) {
                    got += buf[i];
                    if ((buf[i] & 0x7F) == '\r' && !answer.empty() &&
                        write(master, answer.data(), answer.size()) < 0)
                        return;
                }
            }
        });
    }

    // Whatever the program wrote is at the master already: it is taken too.
    void stop()
    {
        stopping = true;
        if (th.joinable())
            th.join();
        char buf[4096];
        pollfd p{master, POLLIN, 0};
        while (master >= 0 && poll(&p, 1, 0) > 0) {
            long n = read(master, buf, sizeof buf);
            if (n <= 0)
                break;
            got.append(buf, (size_t)n);
        }
    }

    bool waitfor(long n, int ms)
    {
        return ::waitfor([&] { return count >= n; }, ms);
    }

    ~host() { stop(); }
};

struct xmitcase {
    const char *what;
    std::string file;
    const char *sets;      // commands before TRANSMIT
    std::string answer;    // the host's reply to each CR
    std::string want;      // what the host receives
    bool ok;               // TRANSMIT succeeds
};

std::string b(std::initializer_list<int> bytes)
{
    std::string s;
    for (int c : bytes)
        s += (char)c;
    return s;
}

const xmitcase xmitcases[] = {
    {"line feeds become carriage returns", "one\ntwo\n", "", "\n", "one\rtwo\r", true},
    {"a CR LF line end sends one CR", "one\r\ntwo\r\n", "", "\n", "one\rtwo\r", true},
    {"linefeed on", "one\ntwo\n", "set transmit linefeed on\n", "\n", "one\r\ntwo\r\n", true},
    {"the last line without its line feed", "one\ntwo", "", "\n", "one\rtwo", true},
    {"a silent host ends it", "one\ntwo\n", "", "", "one\r", false},
    {"a long line leaves in pieces without prompts", std::string(300, 'x'), "", "",
     std::string(300, 'x'), true},
    {"empty lines sent as the fill character", "a\n\nb\n", "set transmit fill 32\n", "\n",
     "a\r \rb\r", true},
    {"no prompt", "one\ntwo\n", "set transmit prompt 0\n", "", "one\rtwo\r", true},
    {"another prompt", "one\n", "set transmit prompt 62\n", ">", "one\r", true},
    {"the end-of-file text after success", "one\n", "set transmit eof EOF!\n", "\n", "one\rEOF!",
     true},
    {"no end-of-file text after a failure", "one\n", "set transmit eof EOF!\n", "", "one\r", false},
    // SO, i, SI, CR with even parity, no translation between equal sets
    {"locking shifts under even parity", "\xe9\n",
     "set terminal character-set latin1-iso latin1-iso\nset parity even\n"
     "set transmit locking-shift on\n",
     "\n", b({0x8E, 0x69, 0x0F, 0x8D}), true},
    {"8-bit bytes under even parity without locking shifts", "\xe9\n",
     "set terminal character-set latin1-iso latin1-iso\nset parity even\n", "\n",
     b({0x69, 0x8D}), true},
    {"locking shifts only under parity", "\xe9\n",
     "set terminal character-set latin1-iso latin1-iso\nset transmit locking-shift on\n", "\n",
     "\xe9\r", true},
    // a German host for a Latin-1 keyboard: a umlaut and sharp s
    {"terminal character sets", "\xe4\xdf\n", "set terminal character-set german latin1-iso\n",
     "\n", "{~\r", true},
    {"binary as it is", b({0, 1, 0x11, 0x13, '\n', '\r', 0x80, 0xFF}), "set file type binary\n", "",
     b({0, 1, 0x11, 0x13, '\n', '\r', 0x80, 0xFF}), true},
};

class Transmit : public testing::TestWithParam<xmitcase> {};

}

TEST_P(Transmit, HostReceives)
{
    const xmitcase &c = GetParam();
    host h;
    ASSERT_TRUE(h.open());
    h.answer = c.answer;
    h.start();
    spinerun r;
    r.file("f.txt", c.file);
    r.run({"-Y"}, "set line " + h.name + "\n" + c.sets + "transmit f.txt\nshow status\nexit\n",
          20000);
    h.stop();
    EXPECT_TRUE(h.got == c.want) << "host got [" << h.got << "]\n" << r.out;
    EXPECT_NE(r.out.find(c.ok ? " SUCCESS\n" : " FAILURE\n"), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Settings, Transmit, testing::ValuesIn(xmitcases),
                         cstest::casename<xmitcase>);

// The host's echo comes back through the terminal sets into the local one;
// half duplex shows the line sent.
TEST(TransmitEcho, ShownAsTheSettingsSay)
{
    host h;
    ASSERT_TRUE(h.open());
    h.answer = "{\n";
    h.start();
    spinerun r;
    r.file("f.txt", "x\n");
    r.run({"-Y"}, "set line " + h.name + "\nset command bytesize 8\n"
                  "set terminal character-set german latin1-iso\ntransmit f.txt\nexit\n", 20000);
    EXPECT_NE(r.out.find("\xe4\n"), std::string::npos) << r.out;
    r.run({"-Y"}, "set line " + h.name + "\nset duplex half\nset transmit prompt 0\n"
                  "transmit f.txt\nexit\n", 20000);
    EXPECT_NE(r.out.find("x\r\r\n"), std::string::npos) << r.out;
    h.stop();
}

// Binary sending runs without XON/XOFF even when the flow setting has it;
// text sending keeps it.
TEST(TransmitFlow, BinaryWithoutXonXoff)
{
    for (bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        host h;
        ASSERT_TRUE(h.open());
        h.answer = "\n";
        h.start();
        spinerun r;
        r.file("f.txt", "x\n");
        // the line stays open after TRANSMIT: its modes are read while the
        // program waits for its next command
        ptyproc p;
        r.startpty(p, {"-Y"});
        ASSERT_TRUE(p.expect("Palvex>", 10000)) << p.output();
        p.type("set line " + h.name + "\rset flow xon/xoff\r" +
               (binary ? "set file type binary\r" : "") + "transmit f.txt\rshow status\r");
        ASSERT_TRUE(p.expect(" SUCCESS", 10000)) << p.output();
        termios t;
        ASSERT_EQ(tcgetattr(h.slave, &t), 0);
        EXPECT_EQ((t.c_iflag & IXON) != 0, !binary);
        p.type("exit\r");
        p.wait_exit(5000);
    }
}

// Ctrl-C stops a transmission, which fails, and file 2 is free again.
TEST(TransmitInterrupt, StopsCleanly)
{
    host h;
    ASSERT_TRUE(h.open());
    h.start();
    spinerun r;
    r.file("slow.bin", std::string(100, 'y'));
    r.file("f.txt", "ok\n");
    ptyproc p;
    r.startpty(p, {"-Y"});
    ASSERT_TRUE(p.expect("Palvex>", 10000)) << p.output();
    p.type("set line " + h.name + "\rset file type binary\rset transmit echo off\r"
           "set transmit pause 100\rtransmit slow.bin\r");
    ASSERT_TRUE(h.waitfor(2, 5000)) << p.output();
    p.interrupt();
    EXPECT_TRUE(p.expect("^C...", 5000)) << p.output();
    p.type("show status\r");
    EXPECT_TRUE(p.expect(" FAILURE", 5000)) << p.output();
    p.type("set file type text\rset transmit prompt 0\rtransmit f.txt\rshow status\r");
    EXPECT_TRUE(p.expect(" SUCCESS", 5000)) << p.output();
    p.type("exit\r");
    EXPECT_EQ(p.wait_exit(5000), 0);
    h.stop();
    EXPECT_LT(h.got.size(), 100u + 3);
    EXPECT_NE(h.got.find("ok\r"), std::string::npos) << h.got;
}
