// The termios layer under the line: names of ports, the exclusive lock, and
// the one-pass reads and writes with their time-outs and end-of-file.
#include <gtest/gtest.h>

#include "harness/clock.h"
#include "harness/ptyfixture.h"
#include "platform/serial.h"
#include "platform/signals.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <termios.h>
#include <sys/file.h>
#include <unistd.h>

TEST(serial, LineNamesToDevices)
{
    struct {
        const char *name;
        const char *env;     // value of PALVEX_COM<n>, or none
        const char *device;
    } cases[] = {
        {"com1", nullptr, "/dev/ttyS0"},
        {"com8", nullptr, "/dev/ttyS7"},
        {"COM3", nullptr, "/dev/ttyS2"},
        {"com3", "/dev/pts/9", "/dev/pts/9"},
        {"com3", "", "/dev/ttyS2"},
        {"com9", nullptr, "com9"},
        {"com10", nullptr, "com10"},
        {"com", nullptr, "com"},
        {"/dev/ttyUSB0", nullptr, "/dev/ttyUSB0"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.env)
            setenv("PALVEX_COM3", c.env, 1);
        char buf[64];
        EXPECT_STREQ(ser_devname(c.name, buf, sizeof buf), c.device);
        unsetenv("PALVEX_COM3");
    }
}

using serpty = ptytest;

TEST_F(serpty, OpenTakesAnExclusiveLock)
{
    int err;
    int fd = ser_open(path, &err);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(ser_open(path, &err), -1);
    EXPECT_EQ(err, SER_LOCKED);
    int other = open(path, O_RDWR | O_NOCTTY);
    ASSERT_GE(other, 0);
    EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(ser_close(fd), 0);
    EXPECT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    close(other);
    EXPECT_EQ(ser_open("/nonexistent/tty", &err), -1);
    EXPECT_EQ(err, SER_FAIL);
}

TEST_F(serpty, WhatCountsAsAPort)
{
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    int null = open("/dev/null", O_RDWR);
    EXPECT_EQ(ser_isport(slave), 1);
    EXPECT_EQ(ser_isport(p[0]), 0);
    EXPECT_EQ(ser_isport(null), 0);
    EXPECT_EQ(ser_isterm(p[0]), 0);
    close(p[0]);
    close(p[1]);
    close(null);
}

// A device that takes nothing more: the pass ends after its time, not never.
TEST_F(serpty, WriteThatMovesNothingTimesOut)
{
    int err;
    int fd = ser_open(path, &err);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ser_stageline(fd, 0), 0);
    ASSERT_EQ(ser_apply(fd), 0);
    std::string chunk(4096, 'w');
    int total = 0;
    for (;;) {
        int r = ser_write(fd, chunk.data(), (int)chunk.size(), 50);
        ASSERT_GE(r, 0);
        if (r == 0)
            break;
        total += r;
        ASSERT_LT(total, 64 << 20);
    }
    EXPECT_EQ(errno, ETIMEDOUT);
    EXPECT_GT(total, 0);
    long t0 = mono_ms();
    EXPECT_EQ(ser_write(fd, "x", 1, 200), 0);
    long ms = mono_ms() - t0;
    EXPECT_GE(ms, 190);
    EXPECT_LT(ms, 2000);
    EXPECT_EQ(ser_outheld(fd), 1);
    ser_restore(fd);
    ser_close(fd);
}

// Catches a stage that writes the port at once, an apply that starts from
// settings the port no longer holds, a failed step that leaks into the next
// apply, and an original lost after several applies.
TEST_F(serpty, SettingsAreStagedThenAppliedInOneStep)
{
    termios orig;
    ASSERT_EQ(tcgetattr(slave, &orig), 0);
    ASSERT_EQ(ser_save(slave), 0);
    ASSERT_EQ(ser_stagespeed(slave, 19200), 0);
    ASSERT_EQ(ser_stageline(slave, 2), 0);
    ASSERT_EQ(ser_stageflow(slave, SFLOW_RTSCTS), 0);
    ASSERT_EQ(ser_stagelocal(slave, 1), 0);
    termios t;
    ASSERT_EQ(tcgetattr(master, &t), 0);
    EXPECT_EQ(cfgetospeed(&t), cfgetospeed(&orig)) << "a stage reached the port";
    EXPECT_EQ(t.c_lflag, orig.c_lflag);
    ASSERT_EQ(ser_apply(slave), 0);
    ASSERT_EQ(tcgetattr(master, &t), 0);
    EXPECT_EQ(cfgetospeed(&t), (speed_t)B19200);
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    EXPECT_TRUE(t.c_cflag & CRTSCTS);
    EXPECT_TRUE(t.c_cflag & CLOCAL);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);

    // someone else turns echo back on: the next stage keeps it
    t.c_lflag |= ECHO;
    ASSERT_EQ(tcsetattr(slave, TCSANOW, &t), 0);
    ASSERT_EQ(ser_stageflow(slave, SFLOW_XONXOFF), 0);
    ASSERT_EQ(ser_apply(slave), 0);
    ASSERT_EQ(tcgetattr(master, &t), 0);
    EXPECT_TRUE(t.c_lflag & ECHO);
    EXPECT_TRUE(t.c_iflag & IXON);
    EXPECT_FALSE(t.c_cflag & CRTSCTS);

    // a rate without a termios constant, staged like the others
    ASSERT_EQ(ser_stagespeed(slave, 12345), 0);
    EXPECT_NE(ser_getspeed(slave), 12345) << "a stage reached the port";
    ASSERT_EQ(ser_apply(slave), 0);
    EXPECT_EQ(ser_getspeed(slave), 12345);
    ASSERT_EQ(ser_stagespeed(slave, 19200), 0);
    ASSERT_EQ(ser_apply(slave), 0);
    EXPECT_EQ(ser_getspeed(slave), 19200);

    // a step that fails leaves nothing of what was staged before it
    ASSERT_EQ(ser_stagelocal(slave, 0), 0);
    EXPECT_EQ(ser_stagespeed(slave, -9600), -1);
    ser_unstage(slave);
    EXPECT_EQ(ser_apply(slave), 0);
    ASSERT_EQ(tcgetattr(master, &t), 0);
    EXPECT_TRUE(t.c_cflag & CLOCAL);

    ASSERT_EQ(ser_restore(slave), 0);
    ASSERT_EQ(tcgetattr(master, &t), 0);
    EXPECT_EQ(cfgetospeed(&t), cfgetospeed(&orig));
    EXPECT_EQ(t.c_cflag, orig.c_cflag);
    EXPECT_EQ(t.c_iflag, orig.c_iflag);
    EXPECT_EQ(t.c_lflag, orig.c_lflag);

    // a descriptor that is no terminal takes no settings
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    EXPECT_EQ(ser_stageline(p[0], 0), -1);
    EXPECT_EQ(ser_apply(p[0]), 0) << "nothing was staged";
    close(p[0]);
    close(p[1]);
}

TEST(serial, FillReportsTimeOutDataAndEndOfFile)
{
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    unsigned char buf[16];
    int len = -1;
    EXPECT_EQ(ser_fill(p[0], buf, sizeof buf, &len, 30), 0);
    EXPECT_EQ(len, -1);
    ASSERT_EQ(write(p[1], "abc", 3), 3);
    EXPECT_EQ(ser_fill(p[0], buf, sizeof buf, &len, -1), 3);
    EXPECT_EQ(len, 3);
    close(p[1]);
    EXPECT_EQ(ser_fill(p[0], buf, sizeof buf, &len, -1), -2);
    close(p[0]);
}

// With the start-up's setting a reader that went away is an error result.
TEST(serial, ClosedReaderIsAnErrorNotTheEnd)
{
    ASSERT_EQ(sig_startup(), 0);
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    close(p[0]);
    EXPECT_EQ(ser_write(p[1], "x", 1, 100), -1);
    close(p[1]);
}

TEST_F(serpty, ModemControlOnADeviceWithoutModemLines)
{
    EXPECT_EQ(ser_getmodem(slave), -1);
    EXPECT_EQ(ser_setmodem(slave, SERM_DTR | SERM_RTS, 0), 0);
    EXPECT_EQ(ser_setmodem(slave, 0, SERM_DTR), 0);
    EXPECT_EQ(ser_waitcarrier(slave, 0), 1);
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    EXPECT_EQ(ser_setmodem(p[0], SERM_DTR, 0), -1);
    close(p[0]);
    close(p[1]);
}
