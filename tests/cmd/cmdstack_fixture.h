#pragma once
// The command-source stack in-process: the command language is initialised
// once as at start-up (no initialisation file, no keyboard), standard
// input is empty, and what the commands print is captured.
#include "harness/fileio.h"
#include "sys/console.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>
#include "cmd/cmdini.h"
#include "cmd/cmdline.h"
#include "cmd/cmdstack.h"
#include "cmd/exit.h"
#include "cmd/macros.h"
#include "cmd/parser.h"
#include "cmd/settings.h"

struct StackTest : ::testing::Test {
    static void SetUpTestSuite()
    {
        static bool ready;
        if (ready)
            return;
        static char prog[] = "palvex";
        static char *argv[] = {prog, nullptr};
        origargc = xargc = 1;
        xargv = argv;
        progname = prog;
        noinit = 1;
        conkbd = 0;
        // A loop that runs past its level would read the keyboard: let it
        // find the end of input at once instead of waiting.
        int fd = open("/dev/null", O_RDONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(dup2(fd, 0), 0);
        close(fd);
        cmdini();
        ready = true;
    }

    void SetUp() override
    {
        popall();
        success = 1;
        std::fflush(stdout);
        ::testing::internal::CaptureStdout();
    }

    // What the test printed, with gtest's own failure reports among it, is
    // shown when the test failed.
    void TearDown() override
    {
        std::string s = out();
        if (HasFailure())
            std::fprintf(stderr, "%s", s.c_str());
    }

    static std::string out()
    {
        std::fflush(stdout);
        return ::testing::internal::GetCapturedStdout();
    }

    // What was printed so far; capturing goes on.
    static std::string take()
    {
        std::string s = out();
        ::testing::internal::CaptureStdout();
        return s;
    }

    // A command file with text, removed again by the test.
    static std::string cmdfile(const char *tag, const char *text)
    {
        const char *dir = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
        std::string file = std::string(dir) + "/palvex-" + tag + "-" + std::to_string(getpid()) + ".cmd";
        EXPECT_TRUE(writefile(file, text)) << file;
        return file;
    }

    static int define(const char *name, const char *def)
    {
        std::string n = name;
        return addmac(n.data(), def);
    }

    // Runs the macro name from the keyboard level until it has ended.
    static void runmacro(const char *name, const char *args = nullptr)
    {
        std::string n = name;
        int mx = mlookexact(macrotable, n.data(), nmacros);
        ASSERT_GE(mx, 0);
        ASSERT_EQ(dodo(mx, args), 1);
        while (cmdlvl > 0)
            parser(1);
    }
};
