#pragma once
// A test on one pty pair as the system makes it: master, slave and the
// slave's path at hand (the pair closes with the fixture).
#include <gtest/gtest.h>

#include "harness/ptypair.h"

struct ptytest : ::testing::Test {
    ptypair pty;
    int master = -1;
    int slave = -1;
    const char *path = "";

    void SetUp() override
    {
        ASSERT_TRUE(pty.open(false));
        master = pty.master;
        slave = pty.slave;
        path = pty.name.c_str();
    }
};
