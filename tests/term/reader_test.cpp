// The line reader: what it hands the emulator and the session log, the newline and
// debug displays, and a failing session log.
#include <gtest/gtest.h>

#include <string>

#include "harness/fileio.h"
#include "harness/pty.h"
#include "session.h"

namespace {

struct logcase {
    const char *name;
    const char *setting;         // a SET command made first, "" none
    std::string sent;
    std::string logged;          // every byte handed to the emulator
    int row;                     // a row that shows ...
    const char *shown;           // ... this text when the host's bytes are in
};

void PrintTo(const logcase &c, std::ostream *os)
{
    *os << c.name;
}

class sessionlog : public session, public ::testing::WithParamInterface<logcase> {};

// The session log gets what the emulator got, byte for byte: controls and sequences
// included, 8-bit bytes under the 7-bit command mask, a VT220's 8-bit CSI as ESC [, and
// with CR display each CR followed by a LF.
TEST_P(sessionlog, TheLogHoldsEveryByteTheEmulatorGot)
{
    const logcase &c = GetParam();
    std::string log = scratch_dir() + "/session.log";
    prompt();
    std::vector<std::string> first = {"log session " + log};
    if (c.setting[0])
        first.push_back(c.setting);
    typeconnect(first);
    host.send(c.sent);
    ASSERT_TRUE(p.waitscreen("<end>")) << screen();
    EXPECT_EQ(p.row(c.row), c.shown) << screen();
    int n = (int)first.size() + 1;
    p.escape('c');
    ASSERT_TRUE(waitprompts(n + 1)) << screen();
    command("close session");
    bool ok;
    EXPECT_EQ(readfile(log, &ok), c.logged);
    EXPECT_TRUE(ok);
}

const logcase logcases[] = {
    {"Plain", "", "ab\r\ncd\x07\x1b[1mef\x01\r\n<end>", "ab\r\ncd\x07\x1b[1mef\x01\r\n<end>", 2,
     "cdef"},
    {"EightBitUnderTheCommandMask", "", "caf\xe9 \xe0\r\n<end>", "cafi `\r\n<end>", 1, "cafi `"},
    {"C1ControlOfAVt220", "", "x\x9b" "1my\r\n<end>", "x\x1b[1my\r\n<end>", 1, "xy"},
    {"CrDisplay", "set terminal cr-display crlf", "one\rtwo\r<end>", "one\r\ntwo\r\n<end>", 2, "two"},
    {"NewlineMode", "set terminal newline-mode on", "one\ntwo\x0cthree\n<end>", "one\r\ntwo\r\nthree\r\n<end>", 3,
     "three"},
};

INSTANTIATE_TEST_SUITE_P(session, sessionlog, ::testing::ValuesIn(logcases),
                         [](const auto &i) { return std::string(i.param.name); });

// A session log that cannot be written is closed with its message, and the session goes on.
TEST_F(session, AFailedLogWriteClosesTheLogWithItsMessage)
{
    prompt();
    typeconnect({"log session /dev/full"});
    host.send(std::string(20000, 'x') + "\r\nstill here");
    ASSERT_TRUE(p.waitscreen("still here")) << screen();
    p.escape('c');
    ASSERT_TRUE(p.waitscreen("ERROR WRITING SESSION LOG, LOG CLOSED!")) << screen();
    ASSERT_TRUE(waitprompts(3)) << screen();
}

// In debug mode every character shows as it came: controls as their letters, a line
// break where the host broke the line, the ESC of an 8-bit CSI not at all.
TEST_F(session, TheDebugDisplayShowsControlsAsTheirLetters)
{
    prompt();
    typeconnect({"set terminal color terminal-screen lgray black",
                 "set terminal color underlined-text lgray red", "set terminal debug on"});
    host.send("a\x01\x1b[1mb\r\nc\x9bX\x7f");
    ASSERT_TRUE(p.waitrow(2, "c")) << screen();
    EXPECT_EQ(p.row(1), "aA[[1mbMJ") << screen();
    EXPECT_EQ(p.row(2), "c\u00a2X?") << screen();
    // The controls are in the underline colour, the sequence's own characters reversed.
    std::string out;
    p.tmux({"capture-pane", "-p", "-e", "-t", "t", "-S", "0", "-E", "0"}, &out);
    EXPECT_NE(out.find("\033[41mA["), std::string::npos) << out;
    EXPECT_NE(out.find("\033[30m\033[47m[1m"), std::string::npos) << out;
}

// The escape character must be a 7-bit character: CONNECT refuses any other.
TEST_F(session, AnEscapeCharacterOutOfRangeIsRefused)
{
    prompt();
    command("set escape -5");
    command("connect");
    EXPECT_TRUE(p.waitscreen("Escape character out of range: -5")) << screen();
    EXPECT_EQ(p.row(25), "") << "the screen was changed\n" << screen();
}

// A serial line whose speed is not known is refused before the screen is touched.
TEST(connectchecks, ALineWithoutSpeedIsRefused)
{
    std::string out;
    EXPECT_EQ(runpiped({"-Y"}, "connect\nexit\n", out), 0);
    EXPECT_NE(out.find("Sorry, you must set speed first.\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("\033["), std::string::npos) << "the screen was touched";
}

}
