// The receive queue a thread of ours fills from a line, on real
// pseudo-terminal pairs: bytes whole and in order past the device's own
// buffer, flushes that drop what was on its way, the other end's hang-up
// after the last byte, time-outs, and the way back to plain reads.
#include <gtest/gtest.h>

#include "harness/clock.h"
#include "harness/ptypair.h"
#include "platform/serial.h"

#include <chrono>
#include <fcntl.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

struct rxpty : ::testing::Test {
    ptypair pty;
    int master = -1, slave = -1;
    void SetUp() override
    {
        ASSERT_TRUE(pty.open());
        master = pty.master;
        slave = pty.slave;
        ASSERT_EQ(ser_rxstart(slave), 0);
    }
    void TearDown() override { ser_rxend(slave); }
    void put(const std::string &s) { ASSERT_TRUE(pty.put(s)); }
    bool queued(int n, long ms = 2000)
    {
        return waitfor([&] { return ser_inqueue(slave) >= n; }, ms);
    }
    // Everything the queue gives until n bytes came or a read ends otherwise.
    std::string take(size_t n, int cap, long ms = 2000)
    {
        std::string got;
        unsigned char buf[8192];
        while (got.size() < n) {
            int len = 0;
            int r = ser_fill(slave, buf, cap, &len, ms);
            if (r <= 0)
                break;
            EXPECT_EQ(r, len);
            got.append((const char *)buf, (size_t)r);
        }
        return got;
    }
};



}

// Catches bytes lost, doubled or reordered where the ring wraps, and a writer
// held up once the device's own 4 KiB are full: the far end writes a whole
// megabyte before anything is taken.
TEST_F(rxpty, BurstArrivesWholeAndInOrder)
{
    std::string data(1 << 20, 0);
    for (size_t i = 0; i < data.size(); i++)
        data[i] = (char)((i * 7 + i / 251) & 0xFF);
    std::thread w([&] {
        size_t o = 0;
        while (o < data.size()) {
            ssize_t n = write(master, data.data() + o, std::min<size_t>(9000, data.size() - o));
            if (n <= 0)
                break;
            o += (size_t)n;
        }
    });
    // The queue holds a quarter of it before anything is taken.
    EXPECT_TRUE(queued(200000));
    std::string got = take(data.size(), 777);
    w.join();
    ASSERT_EQ(got.size(), data.size());
    EXPECT_TRUE(got == data);
}

// Catches a flush that leaves queued bytes, or stops the queue from taking more.
TEST_F(rxpty, FlushDropsWhatIsQueued)
{
    put(std::string(3000, 'a'));
    ASSERT_TRUE(queued(3000));
    EXPECT_EQ(ser_flushin(slave), 0);
    EXPECT_EQ(ser_inqueue(slave), 0);
    unsigned char buf[64];
    int len = 0;
    EXPECT_EQ(ser_fill(slave, buf, sizeof buf, &len, 50), 0);
    put("after");
    EXPECT_EQ(take(5, 64), "after");
}

// Catches a hang-up reported before the bytes that came ahead of it, and a
// time-out that returns early or never.
TEST_F(rxpty, HangUpComesAfterTheLastByteAndTimeOutsWait)
{
    unsigned char buf[64];
    int len = 0;
    long t0 = mono_ms();
    EXPECT_EQ(ser_fill(slave, buf, sizeof buf, &len, 120), 0);
    EXPECT_GE((mono_ms() - t0), 120);
    EXPECT_LT((mono_ms() - t0), 1500);

    put("last");
    ASSERT_TRUE(queued(4));
    close(master);
    master = pty.master = -1;
    EXPECT_EQ(take(4, 2), "last");
    EXPECT_EQ(ser_fill(slave, buf, sizeof buf, &len, 2000), -2);
}

// Catches a stop that loses what was queued, or leaves the thread reading so
// plain reads would lose bytes to it; and an end that keeps what it held.
TEST_F(rxpty, AfterStopTheQueueIsEmptiedThenTheDeviceIsRead)
{
    put("queued");
    ASSERT_TRUE(queued(6));
    EXPECT_EQ(ser_rxstop(slave), 0);
    EXPECT_EQ(ser_rxqueued(slave), 0);
    put("direct");
    ASSERT_TRUE(queued(12));
    EXPECT_EQ(ser_inqueue(slave), 12);
    long before = ser_reads;
    EXPECT_EQ(take(12, 64), "queueddirect");
    EXPECT_EQ(ser_reads - before, 1);

    // Started again, then ended: what it held is gone.
    ASSERT_EQ(ser_rxstart(slave), 0);
    put("dropped");
    ASSERT_TRUE(queued(7));
    EXPECT_EQ(ser_rxend(slave), 0);
    EXPECT_EQ(ser_inqueue(slave), 0);
    put("fresh");
    EXPECT_EQ(take(5, 64), "fresh");
}
