#pragma once
// The dialer in-process, its line the tests' modem: the settings a dial
// reads start as SET leaves them (hang-up before dialing off, to be quick,
// unless a test turns it on), and what the dial prints is captured.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cmd/settings.h"
#include "dial/dial.h"
#include "dial/dialer.h"
#include "dial/modem.h"
#include "dial/replies.h"
#include "harness/pty.h"
#include "modemsim.h"
#include "platform/signals.h"
#include "platform/thread.h"
#include "sys/alarm.h"
#include "sys/line.h"

inline void sentinel_alarm(int) {}
inline void sentinel_int(int) {}

struct DialTest : ::testing::Test {
    modemsim m;
    std::string out;         // what the dial printed
    int result = -2;         // what it returned

    void SetUp() override
    {
        setdefaults();
        speed = 9600;
        modemtype = MDM_HAYES;
        dial_hangup = 0;
        dialstatus = -1;
        augmdmtyp = 0;
    }

    void TearDown() override
    {
        ttclose();
        alarm(0);
        dialfreebufs();
        setstr(&dial_userinit, nullptr);
        setstr(&dial_prefix, nullptr);
        setstr(&dial_usercmd, nullptr);
        modemtype = 0;
    }

    static void setstr(char **s, const char *v)
    {
        std::free(*s);
        *s = v ? strdup(v) : nullptr;
    }

    // Start the modem and make its line ours.
    void line(int type)
    {
        ASSERT_TRUE(m.start());
        useline(m.path());
        modemtype = type;
    }

    static void useline(const char *path)
    {
        size_t n = std::strlen(path);
        ASSERT_LT(n, sizeof ttname);
        std::memcpy(ttname, path, n + 1);
    }

    // The line opened, as DIAL finds it after SET LINE.
    void openline()
    {
        int lcl = 1;
        ASSERT_EQ(ttopen(ttname, &lcl, modemtype, 0), 0);
    }

    int dial(const char *number)
    {
        fdcapture c;
        c.start(1);
        result = qxdial(number);
        out = c.stop();
        return result;
    }

    bool shows(const std::string &text) const { return out.find(text) != std::string::npos; }
};


// A Hayes-style modem that takes every command and answers the dial with result.
inline std::vector<simrule> atrules(const std::string &result)
{
    return {{"ATD5551234\r", result}, {"\r", "\r\nOK\r\n"}};
}
