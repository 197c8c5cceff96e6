#pragma once
// A pseudo-terminal pair for the line tests: the line opens the slave by
// its path, the test plays the far end on the master.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <termios.h>
#include <unistd.h>

#include "sys/alarm.h"
#include "sys/line.h"

struct linepty : ::testing::Test {
    int master = -1;
    int slave = -1;          // kept open so the pair lives on after the line closes
    char path[128] = {0};

    void SetUp() override
    {
        ASSERT_EQ(openpty(&master, &slave, path, nullptr, nullptr), 0);
    }

    void TearDown() override
    {
        ttclose();
        alarm(0);
        if (master >= 0)
            close(master);
        if (slave >= 0)
            close(slave);
    }

    // Open the slave as the line, in local mode.
    void openline()
    {
        int lcl = 1;
        ASSERT_EQ(ttopen(path, &lcl, 0, 0), 0);
    }

    // What the far end sends.
    void put(const std::string &s)
    {
        ASSERT_EQ(write(master, s.data(), s.size()), (ssize_t)s.size());
    }

    // What arrived at the far end within ms (until n bytes when n > 0).
    std::string take(int ms, size_t n = 0)
    {
        std::string got;
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            long left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            end - std::chrono::steady_clock::now()).count();
            if (left <= 0 || (n && got.size() >= n))
                break;
            pollfd p = {master, POLLIN, 0};
            if (poll(&p, 1, (int)left) <= 0)
                break;
            char b[4096];
            ssize_t r = read(master, b, sizeof b);
            if (r <= 0)
                break;
            got.append(b, r);
        }
        return got;
    }

    // The settings of the line as its far end sees them.
    termios farend()
    {
        termios t;
        memset(&t, 0, sizeof t);
        EXPECT_EQ(tcgetattr(master, &t), 0);
        return t;
    }

    // Wait until the line has n bytes waiting.
    bool waiting(int n, int ms = 2000)
    {
        for (int w = 0; w < ms; w += 5) {
            if (ttchk() >= n)
                return true;
            usleep(5000);
        }
        return false;
    }
};

inline long msince(std::chrono::steady_clock::time_point t0)
{
    return (long)std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now() - t0).count();
}
