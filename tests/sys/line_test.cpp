// The line layer on a real pseudo-terminal pair: opening by every kind of
// name, conditioning seen from the far end, reads with their time-outs,
// writes, modem control, and the settings put back at close and at exit.
#include "linepty.h"

#include "harness/child.h"

#include "net/netline.h"
#include "platform/serial.h"
#include "platform/signals.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>


// A name that the line layer cannot open gives the result its callers report.
TEST_F(linepty, OpensByEveryKindOfName)
{
    int pipefd[2];
    ASSERT_EQ(pipe(pipefd), 0);
    std::string slavefd = std::to_string(slave);
    struct {
        std::string name;
        const char *com1;    // PALVEX_COM1, when set
        int lclin;
        int result;
        int lclout;
        int inherited;
    } cases[] = {
        {path, nullptr, 1, 0, 1, 0},
        {path, nullptr, -1, 0, 1, 0},
        {"com1", path, -1, 0, 1, 0},
        {"COM1", path, 1, 0, 1, 0},
        {"_" + slavefd, nullptr, -1, 0, 1, 1},
        {slavefd, nullptr, -1, 0, 1, 1},
        {"_" + std::to_string(pipefd[0]), nullptr, -1, -4, 1, 0},
        {"/dev/null", nullptr, -1, -4, 1, 0},
        {"/nonexistent/tty", nullptr, -1, -1, -1, 0},
        {"com2", "/nonexistent/tty", -1, -1, -1, 0},
        {path, nullptr, 0, -1, 0, 0},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name + " lcl " + std::to_string(c.lclin));
        if (c.com1)
            setenv(c.name == "com2" ? "PALVEX_COM2" : "PALVEX_COM1", c.com1, 1);
        int lcl = c.lclin;
        EXPECT_EQ(ttopen(c.name.c_str(), &lcl, 0, 0), c.result);
        EXPECT_EQ(lcl, c.lclout);
        EXPECT_EQ(ttnotopen(), c.result == 0 ? 0 : -1);
        if (c.result == 0) {
            EXPECT_EQ(ttinherited, c.inherited);
            if (c.inherited) {
                EXPECT_EQ(ttyfd, slave);
            }
            // The line carries bytes both ways.
            ASSERT_EQ(ttsetpkt(-1, 0, 0), 0);
            ttflui();
            ASSERT_EQ(ttwrite("hi", 2), 2);
            EXPECT_EQ(take(1000, 2), "hi");
            put("x");
            EXPECT_EQ(ttinc(2), 'x');
        }
        ttclose();
        unsetenv("PALVEX_COM1");
        unsetenv("PALVEX_COM2");
        EXPECT_EQ(ttyfd, -1);
    }
    // Inherited handles were never closed.
    EXPECT_GE(fcntl(slave, F_GETFD), 0);
    EXPECT_GE(fcntl(pipefd[0], F_GETFD), 0);
    close(pipefd[0]);
    close(pipefd[1]);
}

TEST_F(linepty, SameNameStaysOpenOtherNameClosesFirst)
{
    termios before = farend();
    openline();
    int fd = ttyfd;
    int lcl = 1;
    EXPECT_EQ(ttopen(path, &lcl, 0, 0), 0);
    EXPECT_EQ(ttyfd, fd);

    // A second pair: opening it closes the first line and puts its settings back.
    ASSERT_EQ(ttsetpkt(4800, 1, 0), 0);
    ptypair second;
    ASSERT_TRUE(second.open(false));
    ASSERT_EQ(ttopen(second.name.c_str(), &lcl, 0, 0), 0);
    EXPECT_STREQ(ttopenname, second.name.c_str());
    termios after = farend();
    EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
    EXPECT_EQ(after.c_iflag & IXON, before.c_iflag & IXON);
    EXPECT_EQ(after.c_lflag & ICANON, before.c_lflag & ICANON);
    ttclose();
}

TEST_F(linepty, PortHeldByAnotherIsRefused)
{
    int other = open(path, O_RDWR | O_NOCTTY);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    int lcl = -1;
    EXPECT_EQ(ttopen(path, &lcl, 0, 0), -3);
    EXPECT_EQ(ttyfd, -1);
    close(other);
    EXPECT_EQ(ttopen(path, &lcl, 0, 0), 0);
}

// Each row: what the conditioning call asked for, what the far end must see.
TEST_F(linepty, ConditioningAsTheFarEndSeesIt)
{
    struct {
        const char *what;
        int pkt;             // 1 ttsetpkt, 0 ttsetterm
        long bps;
        int flow;
        int par;
        int carrier;
        speed_t speed;       // B0 here means "as it was"
        int ixon, crtscts, clocal;
    } cases[] = {
        {"packets 9600 none", 1, 9600, 0, 0, 2, B9600, 0, 0, 1},
        {"packets xon/xoff", 1, 19200, 1, 'e', 2, B19200, 1, 0, 1},
        {"packets rts/cts", 1, 38400, 2, 0, 2, B38400, 0, 1, 1},
        {"packets keep", 1, 115200, 9, 0, 2, B115200, 0, 0, 1},
        {"packets carrier on", 1, 2400, 0, 0, 1, B2400, 0, 0, 0},
        {"packets dialer keeps watch off", 1, 2400, 6, 0, 1, B2400, 0, 0, 1},
        {"packets speed left alone", 1, -1, 0, 0, 2, B0, 0, 0, 1},
        {"terminal auto carrier", 0, 1200, 0, 0, 2, B1200, 0, 0, 0},
        {"terminal carrier off", 0, 57600, 1, 0, 0, B57600, 1, 0, 1},
        {"terminal rts/cts carrier on", 0, 300, 2, 0, 1, B300, 0, 1, 0},
    };
    openline();
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(ttsetpkt(4800, 0, 0), 0);
        ttscarr(c.carrier);
        int r = c.pkt ? ttsetpkt(c.bps, c.flow, c.par) : ttsetterm(c.bps, c.flow);
        ASSERT_EQ(r, 0);
        termios t = farend();
        EXPECT_EQ(cfgetospeed(&t), c.speed == B0 ? B4800 : c.speed);
        EXPECT_EQ((t.c_cflag & CSIZE), (tcflag_t)CS8);
        EXPECT_EQ(t.c_cflag & PARENB, 0u);
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
        EXPECT_EQ(t.c_oflag & OPOST, 0u);
        EXPECT_EQ(t.c_iflag & (ICRNL | ISTRIP), 0u);
        EXPECT_EQ(!!(t.c_iflag & IXON), c.ixon);
        EXPECT_EQ(!!(t.c_iflag & IXOFF), c.ixon);
        EXPECT_EQ(!!(t.c_cflag & CRTSCTS), c.crtscts);
        EXPECT_EQ(!!(t.c_cflag & CLOCAL), c.clocal);
        if (c.pkt) {
            EXPECT_EQ(ttpmsk, c.par ? 0x7F : 0xFF);
        }
    }
    ttscarr(2);
}

// 7200 and 14400 have no termios constant: a pseudo-terminal takes any rate
// through the kernel's own speed field, as most serial drivers do.
TEST_F(linepty, SpeedsTheLineCannotRunAreRefused)
{
    openline();
    struct {
        long cps;
        int result;
        long bps;
    } cases[] = {
        {960, 0, 9600}, {11520, 0, 115200}, {5, 0, 50}, {7, 0, 75}, {720, 0, 7200},
        {1440, 0, 14400}, {7680, 0, 76800}, {-1, -1, -1},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.cps);
        ASSERT_EQ(ttsetcps(240), 0);
        EXPECT_EQ(ttsetcps(c.cps), c.result);
        EXPECT_EQ(ttgetspeed(), c.result == 0 ? c.bps : 2400);
    }
    ttclose();
    EXPECT_EQ(ttgetspeed(), -1);
    EXPECT_EQ(ttsetpkt(9600, 0, 0), -1);
    EXPECT_EQ(ttsetterm(9600, 0), -1);
}

TEST_F(linepty, SavedSettingsComeBackAtClose)
{
    termios t;
    ASSERT_EQ(tcgetattr(slave, &t), 0);
    cfsetospeed(&t, B4800);
    cfsetispeed(&t, B4800);
    t.c_lflag |= ICANON | ECHO;
    t.c_iflag &= ~IXON;
    ASSERT_EQ(tcsetattr(slave, TCSANOW, &t), 0);
    openline();
    ASSERT_EQ(ttsetpkt(38400, 1, 0), 0);
    EXPECT_EQ(farend().c_lflag & ICANON, 0u);
    EXPECT_EQ(ttclose(), 0);
    termios back = farend();
    EXPECT_EQ(cfgetospeed(&back), (speed_t)B4800);
    EXPECT_TRUE(back.c_lflag & ICANON);
    EXPECT_TRUE(back.c_lflag & ECHO);
    EXPECT_FALSE(back.c_iflag & IXON);
    EXPECT_EQ(ttclose(), 0);
}

TEST_F(linepty, SavedSettingsComeBackAtExit)
{
    termios before = farend();
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        int lcl = 1;
        if (ttopen(path, &lcl, 0, 0) != 0 || ttsetpkt(115200, 2, 0) != 0)
            _exit(2);
        termios t;
        tcgetattr(master, &t);
        if (cfgetospeed(&t) != B115200)
            _exit(3);
        exit(0);             // without ttclose
    }
    ASSERT_EQ(waitchild(pid, 10000), 0);
    termios after = farend();
    EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
    EXPECT_EQ(after.c_cflag & CRTSCTS, before.c_cflag & CRTSCTS);
    EXPECT_EQ(after.c_lflag & ICANON, before.c_lflag & ICANON);
}

TEST(lineconv, TimeOutArgumentsInMilliseconds)
{
    struct {
        int timo;
        long ms;
    } cases[] = {
        {1, 1000}, {2, 2000}, {656, 656000}, {700, 700000}, {100000, 100000000},
        {-1, 10}, {-50, 500}, {-70000, 700000}, {0, -1},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.timo);
        EXPECT_EQ(ttmsecs(c.timo), c.ms);
    }
}

TEST_F(linepty, ReadsWaitAsLongAsAsked)
{
    openline();
    struct {
        int timo;
        long least, most;
    } cases[] = {{-50, 450, 1500}, {1, 950, 2500}, {-5, 40, 1000}};
    for (auto &c : cases) {
        SCOPED_TRACE(c.timo);
        long t0 = mono_ms();
        EXPECT_EQ(ttinc(c.timo), -1);
        long ms = (mono_ms() - t0);
        EXPECT_GE(ms, c.least);
        EXPECT_LE(ms, c.most);
    }
    // Without a limit the read waits for the byte.
    std::thread far([this] {
        usleep(300000);
        put("z");
    });
    long t0 = mono_ms();
    EXPECT_EQ(ttinc(0), 'z');
    EXPECT_GE((mono_ms() - t0), 250);
    far.join();
}

TEST_F(linepty, DeadLineEndsReadsInsteadOfSpinning)
{
    openline();
    put("a");
    EXPECT_EQ(ttinc(2), 'a');
    close(master);
    master = pty.master = -1;
    // A hung-up device reads as closed, as a network line closed by its peer does.
    for (int i = 0; i < 3; i++) {
        long t0 = mono_ms();
        EXPECT_EQ(ttinc(0), -2);
        EXPECT_LT((mono_ms() - t0), 1000);
    }
    char buf[8];
    EXPECT_EQ(ttreadn(4, buf), 0);
    EXPECT_EQ(ttwrite("abc", 3), -1);
}

TEST_F(linepty, ParityMasksInputToSevenBits)
{
    openline();
    ASSERT_EQ(ttsetpkt(9600, 0, 'e'), 0);
    put("\xC1\x41");
    EXPECT_EQ(ttinc(2), 0x41);
    EXPECT_EQ(ttinc(2), 0x41);
    ASSERT_EQ(ttsetpkt(9600, 0, 0), 0);
    put("\xC1");
    EXPECT_EQ(ttinc(2), 0xC1);
}

TEST_F(linepty, CountFlushAndReadN)
{
    openline();
    put("0123456789");
    ASSERT_TRUE(waiting(10));
    EXPECT_EQ(ttchk(), 10);
    EXPECT_EQ(ttinc(1), '0');
    EXPECT_EQ(ttchk(), 9);       // the rest sits in the read-ahead now
    char buf[8] = {0};
    EXPECT_EQ(ttreadn(4, buf), 4);
    EXPECT_STREQ(buf, "1234");
    EXPECT_EQ(ttflui(), 0);
    EXPECT_EQ(ttchk(), 0);
    EXPECT_EQ(ttinc(-20), -1);
    put("ab");
    ASSERT_TRUE(waiting(2));
    EXPECT_EQ(ttflui(), 0);
    EXPECT_EQ(ttinc(-20), -1);
}

// Refilling the read-ahead is one read, however many bytes came.
TEST_F(linepty, RefillIsOneReadNotOnePerByte)
{
    openline();
    std::string pkt = "\x01~";
    for (int i = 0; i < 94; i++)
        pkt += (char)('A' + i % 26);
    pkt += "\r";
    put(pkt);
    ASSERT_TRUE(waiting((int)pkt.size()));
    long before = ser_reads;
    char buf[200];
    EXPECT_EQ(ttinl(buf, sizeof buf, 2, '\r', 1, 1), 97);
    EXPECT_EQ(ser_reads - before, 1);
    before = ser_reads;
    for (int i = 0; i < 20; i++)
        put("x");
    ASSERT_TRUE(waiting(20));
    for (int i = 0; i < 20; i++)
        ASSERT_EQ(ttinc(1), 'x');
    EXPECT_EQ(ser_reads - before, 1);
}

// Answers to packets that are already here wait and go out together: before
// the line could be waited on (by any read), before any other write, past the
// hold's room or what the writer lets wait, and at close; with nothing here
// they go at once.
TEST_F(linepty, AnswersWaitForTheInputAlreadyHere)
{
    openline();
    EXPECT_EQ(ttanswer("A1", 2, 64), 2);
    EXPECT_EQ(take(2000, 2), "A1");

    put("xyz");
    ASSERT_TRUE(waiting(3));
    EXPECT_EQ(ttinc(1), 'x');
    EXPECT_EQ(ttanswer("B1", 2, 64), 2);
    EXPECT_EQ(ttanswer("B2", 2, 64), 2);
    EXPECT_EQ(take(100), "");
    EXPECT_EQ(ttinc(1), 'y');
    put("w");                     // more in the line's queue: still no wait
    ASSERT_TRUE(waiting(2));
    EXPECT_EQ(ttinc(1), 'z');
    EXPECT_EQ(ttinc(1), 'w');
    EXPECT_EQ(take(100), "");
    EXPECT_EQ(ttinc(-20), -1);
    EXPECT_EQ(take(2000, 4), "B1B2");

    put("pqrs");
    ASSERT_TRUE(waiting(4));
    EXPECT_EQ(ttinc(1), 'p');
    EXPECT_EQ(ttanswer("C1", 2, 64), 2);
    EXPECT_EQ(ttwrite("D", 1), 1);
    EXPECT_EQ(take(2000, 3), "C1D");

    const std::string big(40, 'E');
    EXPECT_EQ(ttanswer(big.data(), (int)big.size(), 64), (int)big.size());
    EXPECT_EQ(ttanswer(big.data(), (int)big.size(), 64), (int)big.size());
    EXPECT_EQ(take(2000, 80), big + big);

    EXPECT_EQ(ttanswer("F1", 2, 2), 2);
    EXPECT_EQ(ttanswer("F2", 2, 2), 2);   // past what the writer lets wait
    EXPECT_EQ(take(2000, 4), "F1F2");

    // a packet read sends what is held before it waits
    EXPECT_EQ(ttinc(1), 'q');
    EXPECT_EQ(ttanswer("G1", 2, 64), 2);
    EXPECT_EQ(ttinc(1), 'r');
    EXPECT_EQ(ttinc(1), 's');
    EXPECT_EQ(take(100), "");
    char buf[16];
    EXPECT_EQ(ttinl(buf, sizeof buf, 1, '\r', 1, 0), -1);
    EXPECT_EQ(take(2000, 2), "G1");

    put("tu");
    ASSERT_TRUE(waiting(2));
    EXPECT_EQ(ttinc(1), 't');
    EXPECT_EQ(ttanswer("H1", 2, 64), 2);
    EXPECT_EQ(take(100), "");
    ttclose();
    EXPECT_EQ(take(2000, 2), "H1");
}

TEST_F(linepty, LongWriteGoesOutWholeAndInOrder)
{
    openline();
    std::string big(200000, 0);
    for (size_t i = 0; i < big.size(); i++)
        big[i] = (char)('a' + i % 23);
    std::string got;
    std::thread far([&] {
        // A slow far end makes the writes partial.
        while (got.size() < big.size()) {
            std::string part = pty.some(2000);
            if (part.empty())
                break;
            got += part;
            usleep(200);
        }
    });
    EXPECT_EQ(ttwrite(big.data(), (int)big.size()), (int)big.size());
    far.join();
    EXPECT_EQ(got.size(), big.size());
    EXPECT_TRUE(got == big);
    EXPECT_EQ(ttwrite("", 0), 0);
}

// Output held by the far end's XOFF: ttoci says so instead of blocking, and
// ttwrite gives up after its write time-out instead of looping.
TEST_F(linepty, HeldOutputIsReportedAndTimesOut)
{
    openline();
    ASSERT_EQ(ttsetpkt(9600, 1, 0), 0);
    put("\x13");
    ASSERT_TRUE(waitfor([] { return ser_outheld(ttyfd) == 1; }, 2000)) << "XOFF never held the line";
    EXPECT_GT(ttoci('a'), 0);
    int was = ttwtimo;
    ttwtimo = 50;
    long t0 = mono_ms();
    EXPECT_EQ(ttwrite("stuck", 5), -1);
    long ms = mono_ms() - t0;
    ttwtimo = was;
    EXPECT_GE(ms, 500);
    EXPECT_LT(ms, 5000);
    put("\x11");
    ASSERT_TRUE(waitfor([] { return ser_outheld(ttyfd) == 0; }, 2000)) << "XON never freed the line";
    EXPECT_EQ(ttoci('b'), 0);
    EXPECT_EQ(take(1000, 1), "b");
}

// Held answers written while a packet read waits are not cut off by that
// read's time-out: the time-out waits for the write, then ends the read.
TEST_F(linepty, HeldAnswersOutliveTheReadTimeOut)
{
    openline();
    ASSERT_EQ(ttsetpkt(9600, 1, 0), 0);
    put("ab");
    ASSERT_TRUE(waiting(2));
    EXPECT_EQ(ttinc(1), 'a');
    EXPECT_EQ(ttanswer("Y1", 2, 64), 2);
    EXPECT_EQ(ttinc(1), 'b');
    put("\x13");
    ASSERT_TRUE(waitfor([] { return ser_outheld(ttyfd) == 1; }, 2000)) << "XOFF never held the line";
    // the far end lets the line go well after the read's one second
    std::thread far([&] {
        usleep(2500 * 1000);
        pty.put("\x11");
    });
    char buf[16];
    long t0 = mono_ms();
    EXPECT_EQ(ttinl(buf, sizeof buf, 1, '\r', 1, 0), -1);
    long ms = mono_ms() - t0;
    far.join();
    EXPECT_GE(ms, 2000);
    EXPECT_EQ(take(2000, 2), "Y1");
}

TEST_F(linepty, OneByteWrites)
{
    openline();
    EXPECT_EQ(ttputc('p'), 1);
    EXPECT_EQ(ttoci('q'), 0);
    EXPECT_EQ(take(1000, 2), "pq");
    ttclose();
    EXPECT_EQ(ttputc('p'), -1);
    EXPECT_EQ(ttoci('q'), -1);
    EXPECT_EQ(ttwrite("x", 1), -1);
}

TEST_F(linepty, ModemSignalsOfALineWithoutModemLines)
{
    EXPECT_EQ(ttmodemsigs(), -1);
    EXPECT_EQ(ttsetdtr(1), 0);
    EXPECT_EQ(ttbreak(), -1);
    EXPECT_EQ(tthangup(), -1);
    openline();
    EXPECT_EQ(ttmodemsigs(), -1);    // a pseudo-terminal has no modem lines to report
    EXPECT_EQ(ttsetdtr(0), 0);
    EXPECT_EQ(ttsetdtr(1), 0);
    EXPECT_EQ(ttscarr(1), 1);
    EXPECT_EQ(ttcarrier, 1);
    ttscarr(2);
}

// A pseudo-terminal carries no break condition, so the far end sees the
// hold: nothing passes while the break is on, and the bytes keep their order.
TEST_F(linepty, BreakHoldsTheLine)
{
    openline();
    struct {
        int (*fn)();
        long least, most;
    } cases[] = {{ttbreak, 270, 1000}, {ttlongbreak, 1790, 3000}};
    for (auto &c : cases) {
        SCOPED_TRACE(c.least);
        std::atomic<long> gap{-1};
        std::thread far([&] {
            if (take(2000, 1) != "a")
                return;
            long t0 = mono_ms();
            if (take(4000, 1) == "b")
                gap = (mono_ms() - t0);
        });
        ASSERT_EQ(ttputc('a'), 1);
        long t0 = mono_ms();
        EXPECT_EQ(c.fn(), 0);
        long held = (mono_ms() - t0);
        ASSERT_EQ(ttputc('b'), 1);
        far.join();
        EXPECT_GE(held, c.least);
        EXPECT_LE(held, c.most);
        EXPECT_GE(gap.load(), c.least - 20);
    }
}

// Hanging up shows at the far end as speed 0 for a second, then the line comes back.
TEST_F(linepty, HangupSeenFromTheFarEnd)
{
    openline();
    ASSERT_EQ(ttsetpkt(19200, 0, 0), 0);
    std::atomic<int> sawzero{0};
    std::atomic<bool> done{false};
    std::thread far([&] {
        while (!done) {
            termios t;
            if (tcgetattr(master, &t) == 0 && cfgetospeed(&t) == B0)
                sawzero++;
            usleep(20000);
        }
    });
    long t0 = mono_ms();
    EXPECT_EQ(tthangup(), 1);
    long ms = (mono_ms() - t0);
    done = true;
    far.join();
    EXPECT_GE(ms, 950);
    EXPECT_GT(sawzero.load(), 10);
    termios t = farend();
    EXPECT_EQ(cfgetospeed(&t), (speed_t)B19200);
    put("k");
    EXPECT_EQ(ttinc(2), 'k');
}

// While the modem argument is negative every operation goes to the network layer.
TEST_F(linepty, NetworkLineGoesToTheNetworkLayer)
{
    int lcl = 1;
    EXPECT_EQ(ttopen("somehost", &lcl, -NT_TCPIP, 0), -1);
    EXPECT_EQ(ttopenmdm, -1);
    EXPECT_EQ(ttsetpkt(9600, 0, 0), 0);
    EXPECT_EQ(ttsetterm(9600, 0), 0);
    EXPECT_EQ(ttinc(1), -1);
    EXPECT_EQ(ttwrite("x", 1), -1);
    EXPECT_EQ(ttclose(), 0);
    EXPECT_EQ(ttopen(path, &lcl, 0, 0), 0);
    EXPECT_EQ(ttopenmdm, 0);
}

// Remote mode over pipes: the console line is our standard input and output,
// takes conditioning without a speed, and a closed reader is an error result.
TEST(lineconsole, RemoteModeOverPipes)
{
    int in[2], out[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        sig_startup();
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[1]);
        close(out[0]);
        int lcl = -1;
        if (ttopen("con", &lcl, 0, 0) != 0 || lcl != 0)
            _exit(2);
        if (ttsetpkt(-1, 0, 0) != 0 || ttsetterm(-1, 0) != 0)
            _exit(3);
        char buf[64];
        int n = ttinl(buf, sizeof buf, 5, '\r', 1, 1);
        if (n != 6)
            _exit(4);
        if (ttwrite(buf, n) != n)
            _exit(5);
        // The far end has gone: the write fails, the program goes on.
        while (ttinc(5) >= 0) {
        }
        if (ttwrite("more", 4) != -1)
            _exit(6);
        ttclose();
        if (fcntl(0, F_GETFD) < 0 || fcntl(1, F_GETFD) < 0)
            _exit(7);
        _exit(0);
    }
    close(in[0]);
    close(out[1]);
    ASSERT_EQ(write(in[1], "junk\x01#abc\r", 10), 10);
    std::string echoed;
    readuntil(out[0], echoed, [](const std::string &s) { return s.size() >= 6; }, 5000);
    EXPECT_EQ(echoed, "\x01#abc\r");
    close(out[0]);
    close(in[1]);
    EXPECT_EQ(waitchild(pid, 10000), 0);
}
