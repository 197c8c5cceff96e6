#pragma once
// A pseudo-terminal pair for the line tests: the line opens the slave by
// its path, the test plays the far end on the master.
#include <gtest/gtest.h>

#include <string>
#include <termios.h>
#include <unistd.h>

#include "harness/clock.h"
#include "harness/ptyfixture.h"
#include "sys/alarm.h"
#include "sys/line.h"

// The pair as the system made it (opening the line conditions it); the slave
// stays open, so the pair lives on after the line closes.
struct linepty : ptytest {
    void TearDown() override
    {
        ttclose();
        alarm(0);
    }

    // Open the slave as the line, in local mode.
    void openline()
    {
        int lcl = 1;
        ASSERT_EQ(ttopen(path, &lcl, 0, 0), 0);
    }

    // What the far end sends.
    void put(const std::string &s) { ASSERT_TRUE(pty.put(s)); }

    // What arrived at the far end within ms (at most n bytes when n > 0).
    std::string take(int ms, size_t n = 0) { return n ? pty.take(n, ms) : pty.get(ms); }

    // The settings of the line as its far end sees them.
    termios farend() { return pty.farend(); }

    // Wait until the line has n bytes waiting.
    bool waiting(int n, int ms = 2000)
    {
        return waitfor([&] { return ttchk() >= n; }, ms);
    }
};
