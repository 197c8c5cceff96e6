// Packet reads and the alarm chain behind their time-outs: whole packets
// from a real pseudo-terminal, time-outs that fire every time, interrupts
// that leave no alarm behind, and termination requests that still end us.
#include "linepty.h"
#include "harness/child.h"

#include "platform/sem.h"
#include "platform/signals.h"
#include "sys/startup.h"

#include <atomic>
#include <csignal>
#include <pthread.h>
#include <setjmp.h>
#include <sys/wait.h>
#include <thread>
#include "harness/sanitizer.h"


static std::string bytes(std::initializer_list<int> v)
{
    std::string s;
    for (int c : v)
        s += (char)c;
    return s;
}

TEST_F(linepty, PacketReadsEndOnLengthOrEndCharacter)
{
    std::string ext = bytes({1, 32, 33, 'S', 33, 34});  // extended length 95 * 1 + 2 + 5
    ext += std::string(98, 'd');
    struct {
        const char *what;
        std::string in;
        int max, needeol, eol;
        int result;
        std::string stored;
    } cases[] = {
        {"length alone", "\x01#abc", 100, 0, 13, 5, "\x01#abc"},
        {"junk and NULs are not stored", std::string("xy\0\x01\0#a\0bc", 10), 100, 0, 13, 5, "\x01#abc"},
        {"end character counted", "\x01#abc\r", 100, 1, 13, 6, "\x01#abc\r"},
        {"reads on to the end character", "\x01#abcXY\r", 100, 1, 13, 8, "\x01#abcXY\r"},
        {"other end character", "\x01#abc\n", 100, 1, 10, 6, "\x01#abc\n"},
        {"extended length", ext, 200, 0, 13, 104, ext},
        {"length 1 never completes", "\x01!" + std::string(30, 'q'), 20, 0, 13, -1, ""},
        {"longer than the buffer", "\x01~" + std::string(30, 'q'), 20, 0, 13, -1, ""},
    };
    openline();
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(ttsetpkt(9600, 0, 0), 0);
        ttflui();
        put(c.in);
        char buf[256];
        memset(buf, 'Z', sizeof buf);
        int n = ttinl(buf, c.max, 2, c.eol, 1, c.needeol);
        EXPECT_EQ(n, c.result);
        if (n > 0) {
            EXPECT_EQ(std::string(buf, n), c.stored);
            EXPECT_EQ(buf[n], 0);
        }
    }
}

TEST_F(linepty, ParityIsStrippedBeforeFraming)
{
    openline();
    ASSERT_EQ(ttsetpkt(9600, 0, 'e'), 0);
    put("\x81\xA3\xE1\x62\xE3");
    char buf[32];
    EXPECT_EQ(ttinl(buf, sizeof buf, 2, 13, 1, 0), 5);
    EXPECT_EQ(std::string(buf, 5), "\x01#abc");
}

// A first packet whose bytes all carry the high bit tells the parity.
TEST_F(linepty, FirstPacketSensesMarkParity)
{
    openline();
    ASSERT_EQ(ttsetpkt(9600, 0, 0), 0);
    put("\x81\xA3\xE1\xE2\xE3");
    char buf[32];
    EXPECT_EQ(ttinl(buf, sizeof buf, 2, 13, 1, 0), 5);
    EXPECT_EQ(std::string(buf, 5), "\x01#abc");
    EXPECT_EQ(ttprty, 'm');
    EXPECT_EQ(ttpmsk, 0x7F);
    // The next conditioning forgets it.
    ASSERT_EQ(ttsetpkt(9600, 0, 0), 0);
    EXPECT_EQ(ttprty, 0);
}

static std::atomic<int> usr1seen{0};
static void recordusr1(int)
{
    usr1seen++;
}

TEST_F(linepty, TimeOutLeavesNoAlarmAndTheOldHandler)
{
    openline();
    sighandler_fn old = sig_install(SR_ALARM, recordusr1);
    char buf[32];
    long t0 = mono_ms();
    EXPECT_EQ(ttinl(buf, sizeof buf, 1, 13, 1, 0), -1);
    long ms = (mono_ms() - t0);
    EXPECT_GE(ms, 950);
    EXPECT_LE(ms, 3000);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(alarm(0), 0);
    EXPECT_EQ(sig_install(SR_ALARM, old), recordusr1);
    EXPECT_EQ(usr1seen.load(), 0);
}

TEST_F(linepty, TimeOutKeepsWhatArrived)
{
    openline();
    put("\x01~abc");
    char buf[32];
    EXPECT_EQ(ttinl(buf, sizeof buf, 1, 13, 1, 0), -1);
    EXPECT_EQ(std::string(buf, 5), "\x01~abc");
}

// Each jump puts the signal mask back, so every time-out of a run fires.
TEST_F(linepty, ManyTimeOutsInARowAllFire)
{
    SKIP_UNDER_THREAD_SANITIZER("the time-out's signal, held back in a must-complete section, never comes");
    openline();
    std::atomic<bool> done{false};
    std::thread rescue([&] {
        // Should a time-out not fire, a packet ends the read and the test fails.
        for (int i = 0; i < 200 && !done; i++)
            usleep(50000);
        if (!done)
            put("\x01#RES");
    });
    char buf[32];
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        long t0 = mono_ms();
        EXPECT_EQ(ttinl(buf, sizeof buf, 1, 13, 1, 0), -1);
        EXPECT_LE((mono_ms() - t0), 2500);
    }
    // And a read after them still gets its packet.
    put("\x01#ok!");
    EXPECT_EQ(ttinl(buf, sizeof buf, 1, 13, 1, 0), 5);
    done = true;
    rescue.join();
}

static sigjmp_buf intrjmp;
static void intrtrap(int)
{
    alarm_cancel();
    siglongjmp(intrjmp, 1);
}

// 1 when the read was left through the trap's jump.
static int interruptedread(char *buf, int max, int timo)
{
    if (sigsetjmp(intrjmp, 1) != 0)
        return 1;
    ttinl(buf, max, timo, 13, 1, 0);
    return 0;
}

// Ctrl-C during a timed read: the trap's jump leaves no alarm armed and
// the alarm signal as it was; later time-outs still fire.
TEST_F(linepty, InterruptDuringReadLeavesNoAlarm)
{
    openline();
    sighandler_fn oldusr1 = sig_install(SR_ALARM, recordusr1);
    ASSERT_EQ(conint(intrtrap, intrtrap), 0);
    pthread_t self = pthread_self();
    std::thread ctrlc([self] {
        usleep(300000);
        pthread_kill(self, SIGINT);
    });
    char buf[32];
    long t0 = mono_ms();
    EXPECT_EQ(interruptedread(buf, sizeof buf, 5), 1);
    ctrlc.join();
    EXPECT_LT((mono_ms() - t0), 3000);
    EXPECT_EQ(alarm(0), 0);
    EXPECT_EQ(sig_install(SR_ALARM, recordusr1), recordusr1);

    t0 = mono_ms();
    EXPECT_EQ(ttinl(buf, sizeof buf, 1, 13, 1, 0), -1);
    EXPECT_LE((mono_ms() - t0), 2500);
    EXPECT_EQ(usr1seen.load(), 0);
    sig_install(SR_INT, SIGH_DFL);
    sig_install(SR_BREAK, SIGH_DFL);
    sig_install(SR_ALARM, oldusr1);
}

TEST_F(linepty, ClosedOrDeadLineEndsThePacketRead)
{
    char buf[32];
    long t0 = mono_ms();
    EXPECT_EQ(ttinl(buf, sizeof buf, 5, 13, 1, 0), -1);
    EXPECT_LT((mono_ms() - t0), 2500) << "waited for the time-out";
    openline();
    put("\x01#a");
    ASSERT_TRUE(waiting(3));
    close(master);
    master = pty.master = -1;
    t0 = mono_ms();
    EXPECT_EQ(ttinl(buf, sizeof buf, 0, 13, 1, 0), -1);
    EXPECT_EQ(ttinl(buf, sizeof buf, 5, 13, 1, 0), -1);
    EXPECT_LT((mono_ms() - t0), 1000);
    EXPECT_EQ(alarm(0), 0);
}

TEST(alarm, ArmingGivesThePreviousTime)
{
    EXPECT_EQ(alarm(0), 0);
    EXPECT_EQ(alarm(5), 0);
    EXPECT_EQ(alarm(7), 5);
    EXPECT_EQ(alarmtime, 7);
    EXPECT_EQ(alarm(0), 7);
    EXPECT_EQ(alarmtime, 0);
}

TEST(alarm, DisarmedInTimeNothingHappens)
{
    usr1seen = 0;
    sighandler_fn old = sig_install(SR_ALARM, recordusr1);
    alarm(1);
    usleep(300000);
    alarm(0);
    usleep(1200000);
    EXPECT_EQ(usr1seen.load(), 0);
    // Armed and left alone, it does fire.
    alarm(1);
    for (int i = 0; i < 300 && usr1seen.load() == 0; i++)
        usleep(10000);
    EXPECT_EQ(usr1seen.load(), 1);
    sig_install(SR_ALARM, old);
}

// An expiry whose signal waited (the thread was in a must-complete section)
// until the alarm was disarmed must not cut the next read short.
TEST_F(linepty, StaleExpiryCannotCutANewReadShort)
{
    openline();
    usr1seen = 0;
    sighandler_fn old = sig_install(SR_ALARM, recordusr1);
    sigset_t term, was;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &term, &was), 0);
    alarm(1);
    // fired: its signal waits
    ASSERT_TRUE(waitfor([] {
        sigset_t p;
        return sigpending(&p) == 0 && sigismember(&p, SIGTERM);
    }, 5000)) << "the alarm never fired";
    alarm(0);
    ASSERT_EQ(pthread_sigmask(SIG_SETMASK, &was, nullptr), 0);
    EXPECT_EQ(usr1seen.load(), 0);
    std::thread far([this] {
        usleep(500000);
        put("\x01#new");
    });
    char buf[32];
    EXPECT_EQ(ttinl(buf, sizeof buf, 3, 13, 1, 0), 5);
    far.join();
    sig_install(SR_ALARM, old);
}

static int runchild(void (*fn)())
{
    pid_t pid = fork();
    if (pid == 0) {
        fn();
        _exit(0);
    }
    return waitchild(pid, 10000);
}

static void outsideterm()
{
    alarm(30);
    kill(getpid(), SIGTERM);
    usleep(2000000);
}

static void onterm(int)
{
    _exit(7);
}

static void outsidetermchained()
{
    signal(SIGTERM, onterm);
    alarm(30);
    kill(getpid(), SIGTERM);
    usleep(2000000);
}

static void alarmtermnotfatal()
{
    signal(SIGUSR1, SIG_IGN);
    alarm(1);
    usleep(1500000);
    _exit(5);
}

// A termination request that the alarm did not cause ends the program,
// through whatever handled it before the alarm.
TEST(alarm, OutsideTerminationStillEndsTheProgram)
{
    SKIP_UNDER_THREAD_SANITIZER("a termination the handler passes on to the earlier handler is not delivered again");
    EXPECT_EQ(runchild(outsideterm), 128 + SIGTERM);
    EXPECT_EQ(runchild(outsidetermchained), 7);
    EXPECT_EQ(runchild(alarmtermnotfatal), 5);
}

// The terminal's mutexes through their wrappers: a limit is honoured while
// another thread holds one.
TEST(alarm, MutexWrappersWaitAtMostTheirLimit)
{
    ASSERT_EQ(mutex_create(&hmtx_conn, 0), SEM_OK);
    ASSERT_EQ(mutex_create(&hmtx_scr, 0), SEM_OK);
    ASSERT_EQ(mutex_create(&hmtx_upd, 0), SEM_OK);
    struct {
        int (*request)(long);
        int (*release)();
    } cases[] = {
        {connmtx_request, connmtx_release},
        {scrmtx_request, scrmtx_release},
        {updmtx_request, updmtx_release},
    };
    for (auto &c : cases) {
        ASSERT_EQ(c.request(-1), SEM_OK);
        std::atomic<int> other{-1};
        std::thread t([&] { other = c.request(50); });
        t.join();
        EXPECT_EQ(other.load(), SEM_TIMEOUT);
        EXPECT_EQ(c.release(), SEM_OK);
        std::thread u([&] {
            other = c.request(50);
            if (other == SEM_OK)
                c.release();
        });
        u.join();
        EXPECT_EQ(other.load(), SEM_OK);
    }
    mutex_close(&hmtx_conn);
    mutex_close(&hmtx_scr);
    mutex_close(&hmtx_upd);
}
