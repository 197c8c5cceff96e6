// SCRIPT against a scripted host on a pseudo-terminal line: a fake login,
// the bytes each send item puts on the line, the expect rules, and what
// the screen and the transaction log are told.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "farhost.h"
#include "filetext.h"
#include "scriptcase.h"
#include "harness/sanitizer.h"

namespace {

struct scriptrun {
    farhost host;
    spinerun r;
    long ms = 0;

    void run(const std::vector<std::string> &lines)
    {
        host.start();
        long t = mono_ms();
        int status = r.run({"-Y", "-H", "-l", host.path()}, joined(lines, "\n") + "\nexit\n", 40000);
        ms = mono_ms() - t;
        host.stop();
        EXPECT_EQ(status, 0) << "the program did not end by itself:\n" << r.out;
    }
};

// Catches a dialogue that does not wait for each prompt before answering,
// a fall-back send that is not a lone carriage return, an expect compared on
// more than its last seven characters, missing or wrong messages, and a
// password written into the transaction log.
TEST(ScriptCommand, FakeLogin)
{
    scriptrun s;
    s.host.rules = {{"\r", "\r\nlogin: "},
                    {"user\r", "Password: "},
                    {"secret\r", "\r\nWelcome\r\n$ "}};
    s.run({"log transactions t.log", "script ~w2login:--login: user MyPassword: secret $~s",
           "if success echo in", "close transactions"});
    EXPECT_EQ(s.host.received(), "\ruser\rsecret\r");
    EXPECT_TRUE(inorder(s.r.out, {"Executing SCRIPT through " + s.host.path() + ", speed ",
                                  "login: ", "Password: ", "Welcome", "Script successful.\n",
                                  "in"}))
        << s.r.out;
    std::string tlog = slurp(s.r.path("t.log"));
    EXPECT_TRUE(inorder(tlog, {"SCRIPT string: ", "expecting sequence", "login:",
                               "received sequence: ", "returning with got-it code",
                               "Script successful."}))
        << tlog;
    EXPECT_EQ(tlog.find("secret"), std::string::npos) << tlog;
    EXPECT_EQ(tlog.find("user"), std::string::npos) << tlog;
}

// Catches an escape decoded wrongly, a carriage return after ~c or between
// the parts of ~d (or ~d's pause missing), EOT, an octal value, and parity
// not applied to the text and its carriage return.
TEST(ScriptCommand, SendItemsOnTheLine)
{
    struct {
        const char *name;
        std::vector<std::string> before;
        const char *item;
        std::string want;
    } cases[] = {
        {"delay", {}, "a~db", "ab\r"},
        {"no carriage return", {}, "x~c", "x"},
        {"EOT", {}, "EOT", "\x04"},
        {"BREAK", {}, "BREAK", ""},
        {"octal", {}, "~101~60~9", "A0\x01\r"},
        {"named escapes", {}, "a~sb~q~t~x~r~n~b", "a b?\t\x11\r\n\x08\r"},
        {"quotes and dash", {}, "~'q~\"~-w", "'q\"-w\r"},
        {"even parity", {"set parity even"}, "C", "\xC3\x8D"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        scriptrun s;
        s.host.drip = "go";
        s.host.dripms = 100;
        std::vector<std::string> lines = c.before;
        lines.push_back(std::string("script go ") + c.item);
        lines.push_back("if success echo sent");
        s.run(lines);
        EXPECT_EQ(s.host.received(), c.want);
        EXPECT_TRUE(inorder(s.r.out, {"Script successful.", "sent"})) << s.r.out;
        if (std::string(c.name) == "delay") {
            EXPECT_GE(s.host.arrival(1) - s.host.arrival(0), 250);
        }
    }
}

// Catches an expect with no fall-back that does not fail, ~w not kept for
// the next SCRIPT command, an empty expect that does not count as received,
// and SET SCRIPT ECHO OFF still showing the messages.
TEST(ScriptCommand, ExpectRules)
{
    SKIP_UNDER_THREAD_SANITIZER("the time-out's signal, held back in a must-complete section, never comes");
    scriptrun s;
    s.run({"script ~w1nothing ok", "if failure echo one", "script nothing ok",
           "if failure echo two", "script - empty", "if success echo three",
           "set script echo off", "script nothing ok", "echo end"});
    EXPECT_TRUE(inorder(s.r.out, {"Sorry, script failed\n", "one", "Sorry, script failed\n",
                                  "two", "Script successful.\n", "three", "end"}))
        << s.r.out;
    EXPECT_EQ(s.r.out.find("failed", s.r.out.find("three")), std::string::npos) << s.r.out;
    EXPECT_EQ(s.host.received(), "empty\r");
    // Three one-second expects and the empty expect's two seconds; a wait of
    // 15 seconds on the second or fourth would be far over.
    EXPECT_GE(s.ms, 5000);
    EXPECT_LT(s.ms, 12000);
}

}  // namespace
