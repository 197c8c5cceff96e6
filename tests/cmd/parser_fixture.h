#pragma once
// Drives the parser in-process: keys go into the real console event queue
// (as the keyboard thread puts them), text into the command buffer (as the
// command loop does for macros and command files), and everything the
// parser prints is captured from standard output.
// The console header goes first: its semaphore codes clash with a macro of
// the system's semaphore header, which the test framework pulls in.
#include "sys/console.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>
#include "cmd/parser.h"
#include "cmd/settings.h"

struct ParserTest : ::testing::Test {
    bool capturing = false;

    static void SetUpTestSuite()
    {
        static bool ready;
        if (!ready) {
            evtq_init();
            ASSERT_EQ(cmbufsetup(), 0);
            ready = true;
        }
    }

    void SetUp() override
    {
        setdefaults();
        conkbd = 1;
        whatdoing = 32;
        on_recall = 1;
        cmsetquote(1);
        conevent ev;
        while (evtq_get(&ev))
            ;
        cmrecallinit(10);
        cmsetprompt("P>");
        std::fflush(stdout);
        ::testing::internal::CaptureStdout();
        capturing = true;
        prompt(nullptr);
        cmstart(1);
    }

    // Failure messages go to standard output too: show what was captured
    // (them included) when the test failed.
    void TearDown() override
    {
        if (!capturing)
            return;
        std::string s = ::testing::internal::GetCapturedStdout();
        if (HasFailure())
            std::fprintf(stderr, "%s\n", s.c_str());
    }

    // What was printed since SetUp (after the prompt), and capture again.
    std::string out()
    {
        std::fflush(stdout);
        std::string s = ::testing::internal::GetCapturedStdout();
        ::testing::internal::CaptureStdout();
        if (HasFailure())
            std::fprintf(stderr, "%s\n", s.c_str());
        if (s.compare(0, 3, "\rP>") == 0)
            s.erase(0, 3);
        return s;
    }

    static void keys(const std::string &s)
    {
        for (unsigned char c : s)
            putkey(c);
    }

    // A command handed over as text, the way the command loop does it.
    static void text(const std::string &s)
    {
        cmstart(1);
        std::snprintf(cmdbuf, CMDBL + 1, "%s", s.c_str());
        cmreset();
    }

    // Every field up to the end of the line (or the first negative result),
    // re-parsing from the buffer on CM_REPARSE as the command loop does.
    static std::vector<std::pair<int, std::string>> fields(bool follow_reparse = true)
    {
        std::vector<std::pair<int, std::string>> v;
        for (;;) {
            int r = gtword();
            if (r == CM_REPARSE && follow_reparse) {
                v.clear();
                cmreset();
                continue;
            }
            v.emplace_back(r, r < 0 ? "" : atmbuf);
            if (r < 0 || r == GW_EOL)
                return v;
        }
    }

    static std::string words(const std::vector<std::pair<int, std::string>> &v)
    {
        std::string s;
        for (auto &f : v)
            s += "[" + f.second + "]";
        return s;
    }
};

// Test evaluators: one that turns \%a into a fixed text, one that fails.
inline const char *evalvalue = "con";

inline int fakeeval(const char *src, char **dest, int *space)
{
    std::string r;
    for (const char *p = src; *p; p++) {
        if (std::strncmp(p, "\\%a", 3) == 0) {
            r += evalvalue;
            p += 2;
        } else {
            r += *p;
        }
    }
    if (static_cast<int>(r.size()) + 1 > *space)
        return -1;
    std::memcpy(*dest, r.c_str(), r.size() + 1);
    *dest += r.size();
    *space -= static_cast<int>(r.size());
    return 0;
}

inline int faileval(const char *, char **, int *)
{
    return -1;
}
