#pragma once
// The fixture of the CONNECT session tests: a host line and a pane, and the ways into
// a session.
//
//   connect()              palvex -c: in CONNECT from its command line
//   prompt()               palvex at its prompt;  command(text)  one command typed there
//   typeconnect(commands)  the commands, then CONNECT, as typed at the prompt
//   waitprompts(n)         until n prompts are on the screen
//   screen()               the pane's rows, numbered, for failure messages
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "pane.h"

struct session : ::testing::Test {
    hostline host;
    pane p;

    void SetUp() override
    {
        ASSERT_TRUE(host.open());
    }

    // palvex in CONNECT from its command line.
    void connect()
    {
        ASSERT_TRUE(p.start(host, {"-c"}));
        ASSERT_TRUE(p.waitrow(25, " Palvex ", 10000)) << screen();
    }

    // palvex at its prompt; then commands as typed there, each until the next prompt.
    void prompt()
    {
        ASSERT_TRUE(p.start(host, {}));
        ASSERT_TRUE(p.waitscreen("Palvex>", 10000)) << screen();
    }

    void command(const std::string &text)
    {
        int n = prompts();
        p.keys(text);
        p.hexkeys("\r");
        ASSERT_TRUE(waitprompts(n + 1)) << screen();
    }

    // CONNECT as typed at the prompt, after the commands given.
    void typeconnect(const std::vector<std::string> &first = {})
    {
        for (const auto &c : first)
            command(c);
        p.keys("connect");
        p.hexkeys("\r");
        ASSERT_TRUE(p.waitrow(25, " Palvex ", 10000)) << screen();
    }

    int prompts()
    {
        int n = 0;
        for (const auto &r : p.rows())
            n += r.find("Palvex>") != std::string::npos;
        return n;
    }

    bool waitprompts(int n, int ms = 5000)
    {
        long end = mono_ms() + ms;
        while (prompts() < n) {
            if (mono_ms() > end)
                return false;
            usleep(10000);
        }
        return true;
    }

    std::string screen()
    {
        std::string s;
        int n = 1;
        for (const auto &r : p.rows())
            s += std::to_string(n++) + "|" + r + "\n";
        return s;
    }
};

