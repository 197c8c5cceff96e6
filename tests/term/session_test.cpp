// CONNECT sessions in a tmux pane against a host played on a pty pair: what the screen
// shows, what the host reads, and each way of ending.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "harness/fileio.h"
#include "harness/pty.h"
#include "session.h"

namespace {

std::string numbered(int from, int to)
{
    std::string s;
    char b[32];
    for (int i = from; i <= to; i++) {
        snprintf(b, sizeof b, "%sline %02d", i > from ? "\r\n" : "", i);
        s += b;
    }
    return s;
}

// The first text lands at the top left; lines past the 24th scroll the rows up, and the
// status line stays below them (a program that drew over it, or started elsewhere, fails).
TEST_F(session, RowsShowTheHostTextAboveTheStatusLine)
{
    connect();
    host.send("first");
    ASSERT_TRUE(p.waitrow(1, "first")) << screen();
    EXPECT_EQ(p.row(1), "first");
    host.send("\r" + numbered(1, 30));
    ASSERT_TRUE(p.waitrow(24, "line 30")) << screen();
    auto r = p.rows();
    ASSERT_EQ(r.size(), 25u) << screen();
    for (int i = 0; i < 24; i++)
        EXPECT_EQ(r[(size_t)i], numbered(7 + i, 7 + i)) << screen();
    EXPECT_NE(r[24].find(" Palvex VT220"), std::string::npos) << screen();
}

// Backspace and carriage return move over the line without erasing; a bell, a lone
// control and a whole escape sequence leave no mark on the screen.
TEST_F(session, HostControlsMoveTheCursorAndShowNothing)
{
    connect();
    host.send("abcdef\b\bXY\rZ\r\n\x07\x01\x1b[31mred\x1b]2;HOSTTITLE\x07\x1b\\ ok");
    ASSERT_TRUE(p.waitrow(2, "ok")) << screen();
    EXPECT_EQ(p.row(1), "ZbcdXY");
    EXPECT_EQ(p.row(2), "red ok");
    std::string title;
    p.tmux({"display-message", "-p", "-t", "t", "#{pane_title}"}, &title);
    EXPECT_EQ(title.find("HOSTTITLE"), std::string::npos) << "the host set the user's title";
}

// Every typed character goes to the line as it was typed; the escape character and the
// command letter after it are never sent, and the escape character twice sends it once.
TEST_F(session, TypedKeysReachTheLineByteForByte)
{
    connect();
    std::string typed;
    for (int c = 1; c < 0x7F; c++)
        if (c != 0x1D && c != 0x1B)      // the escape character; Esc starts key sequences
            typed += (char)c;
    p.hexkeys(typed);
    std::string got = host.take(5000, typed.size());
    EXPECT_EQ(got, typed);
    p.hexkeys("\x1d\x1d");
    p.escape(' ');
    p.hexkeys("end");
    EXPECT_EQ(host.takeuntil("end", 5000), "\x1d" "end");
}

struct ending {
    const char *name;
    char letter;                // escape command; 0: the host's end goes away
    const char *text;           // shown once the command screen is back
    bool exits;                 // the program ends (status 0)
};

void PrintTo(const ending &e, std::ostream *os)
{
    *os << e.name;
}

class endings : public session, public ::testing::WithParamInterface<ending> {};

// Each way out says what happened; escape C and U return to the prompt, escape Q exits.
TEST_P(endings, EachWayOfEndingGivesItsText)
{
    const ending &e = GetParam();
    prompt();
    typeconnect();
    host.send("in the session");
    ASSERT_TRUE(p.waitrow(1, "in the session")) << screen();
    if (e.letter)
        p.escape(e.letter);
    else
        host.hangup();
    if (e.text[0]) {
        EXPECT_TRUE(p.waitscreen(e.text)) << screen();
    }
    if (e.exits) {
        EXPECT_EQ(p.exitstatus(), 0) << screen();
    } else {
        EXPECT_TRUE(waitprompts(2)) << screen();
        EXPECT_EQ(p.exitstatus(300), -1) << "the program ended";
        // The terminal screen is gone: its text is not on the command screen.
        for (const auto &r : p.rows())
            EXPECT_EQ(r.find("in the session"), std::string::npos) << screen();
    }
}

const ending endingcases[] = {
    {"EscapeC", 'c', "", false},
    {"EscapeU", 'u', "Hangup.", false},
    {"EscapeQ", 'q', "Hangup and quit.", true},
    {"LineGone", 0, "Connection closed.", false},
};

INSTANTIATE_TEST_SUITE_P(session, endings, ::testing::ValuesIn(endingcases),
                         [](const auto &i) { return std::string(i.param.name); });

// After -c the program ends with the session, whichever way it ends.
TEST_F(session, DashCExitsWhenTheSessionEnds)
{
    connect();
    p.escape('c');
    EXPECT_EQ(p.exitstatus(), 0) << screen();
}

// The command screen the user had is back as it was when CONNECT returns.
TEST_F(session, TheUsersScreenIsBackAfterConnect)
{
    prompt();
    auto before = p.rows();
    typeconnect();
    host.send(numbered(1, 40));
    ASSERT_TRUE(p.waitrow(24, "line 40")) << screen();
    p.escape('c');
    ASSERT_TRUE(waitprompts(2)) << screen();
    auto after = p.rows();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); i++) {
        if (before[i] == "Palvex>") {
            EXPECT_EQ(after[i], "Palvex>connect") << screen();
            EXPECT_EQ(after[i + 1], "Palvex>") << screen();
            break;
        }
        EXPECT_EQ(after[i], before[i]) << screen();
    }
}

// The virtual screen outlives the session: a second CONNECT shows the screen as it was
// left and goes on at its cursor.
TEST_F(session, ASecondConnectGoesOnWhereTheFirstLeft)
{
    prompt();
    typeconnect();
    host.send(numbered(1, 3) + " and");
    ASSERT_TRUE(p.waitrow(3, "line 03 and")) << screen();
    p.escape('c');
    ASSERT_TRUE(waitprompts(2)) << screen();
    typeconnect();
    EXPECT_EQ(p.row(1), "line 01") << screen();
    host.send(" more");
    ASSERT_TRUE(p.waitrow(3, "more")) << screen();
    EXPECT_EQ(p.row(3), "line 03 and more") << screen();
}

// The terminal's rows stay as the program set them when the window changes size: no
// row moves, nothing is lost, and a terminal that shrank and grew again is drawn whole.
TEST_F(session, ATerminalResizeKeepsTheLogicalScreen)
{
    connect();
    host.send(numbered(1, 24));
    ASSERT_TRUE(p.waitrow(24, "line 24")) << screen();
    p.resize(30, 100);
    host.send("\r\nafter grow");
    ASSERT_TRUE(p.waitrow(24, "after grow")) << screen();
    EXPECT_NE(p.row(25).find(" Palvex "), std::string::npos) << screen();
    EXPECT_EQ(p.row(26), "") << screen();
    p.resize(20, 60);
    host.send("\r\nsmall");
    ASSERT_TRUE(p.waitscreen("small")) << screen();
    p.resize(25, 80);
    host.send(" again");
    ASSERT_TRUE(p.waitrow(24, "small again")) << screen();
    EXPECT_EQ(p.row(1), "line 03") << screen();
    EXPECT_EQ(p.row(23), "after grow") << screen();
    EXPECT_NE(p.row(25).find(" Palvex "), std::string::npos) << screen();
}

// From CONNECT to the command processor and back: the terminal screen is drawn again
// from the virtual screen, and the session goes on at its cursor.
TEST_F(session, TheCommandProcessorFromConnectAndBack)
{
    connect();
    host.send("before push");
    ASSERT_TRUE(p.waitrow(1, "before push")) << screen();
    p.escape('!');
    ASSERT_TRUE(p.waitscreen("Enter EXIT to return to Palvex Connect Mode.")) << screen();
    p.keys("echo shell$((6*7))");
    p.hexkeys("\r");
    ASSERT_TRUE(p.waitscreen("shell42")) << screen();
    p.keys("exit");
    p.hexkeys("\r");
    ASSERT_TRUE(p.waitrow(25, " Palvex ")) << screen();
    EXPECT_EQ(p.row(1), "before push") << screen();
    host.send(" after");
    EXPECT_TRUE(p.waitrow(1, "before push after")) << screen();
}

// A visible bell shows the terminal rows with their colours swapped for a moment,
// the status line excepted, and changes nothing on the screen.
TEST_F(session, AVisibleBellFlashesTheRowsForAMoment)
{
    prompt();
    typeconnect({"set terminal color terminal-screen lgray black",
                 "set terminal color status-line black cyan", "set bell visible"});
    host.send("bell");
    ASSERT_TRUE(p.waitrow(1, "bell")) << screen();
    const std::string normal = "\033[37m\033[40mbell", flashed = "\033[30m\033[47mbell";
    const std::string status = "\033[46m Palvex";     // still on cyan
    host.send("\x07");
    bool seen = false;
    std::string out;
    long end = mono_ms() + 2000;
    while (!seen && mono_ms() < end) {
        p.tmux({"capture-pane", "-p", "-e", "-t", "t"}, &out);
        seen = out.find(flashed) != std::string::npos;
    }
    ASSERT_TRUE(seen) << "no flash";
    EXPECT_NE(out.find(status), std::string::npos) << "the status line flashed too\n" << out;
    end = mono_ms() + 2000;
    while (out.find(normal) == std::string::npos && mono_ms() < end)
        p.tmux({"capture-pane", "-p", "-e", "-t", "t"}, &out);
    EXPECT_NE(out.find(normal), std::string::npos) << "the colours stayed swapped\n" << out;
    EXPECT_EQ(p.row(1), "bell");
}

// A port without carrier: the carrier comes and goes as the host's modem would.
struct carrier : session {
    std::string flag;

    void SetUp() override
    {
        session::SetUp();
        flag = scratch_dir() + "/carrier";
        p.env = {std::string("LD_PRELOAD=") + CARRIER_SHIM, "PALVEX_TEST_CARRIER=" + flag};
    }

    void set(bool on)
    {
        ASSERT_TRUE(writefile(flag, on ? "1" : "0"));
    }
};

// Dropping the carrier ends the session within about a second, without a message.
TEST_F(carrier, ALostCarrierEndsTheSessionQuietly)
{
    set(true);
    prompt();
    typeconnect();
    host.send("carrier up");
    ASSERT_TRUE(p.waitrow(1, "carrier up")) << screen();
    set(false);
    long t0 = mono_ms();
    ASSERT_TRUE(waitprompts(2, 5000)) << screen();
    EXPECT_LE(mono_ms() - t0, 1500) << "the session outlived its carrier";
    auto r = p.rows();
    size_t i = 0;
    while (i < r.size() && r[i] != "Palvex>connect")
        i++;
    ASSERT_LT(i + 1, r.size()) << screen();
    EXPECT_EQ(r[i + 1], "Palvex>") << "a message was printed\n" << screen();
}

// With the carrier watched and no carrier, CONNECT says so and stays at the prompt.
TEST_F(carrier, NoCarrierRefusesTheSession)
{
    set(false);
    prompt();
    p.keys("connect");
    p.hexkeys("\r");
    ASSERT_TRUE(waitprompts(2)) << screen();
    auto r = p.rows();
    size_t i = 0;
    while (i < r.size() && r[i] != "Palvex>connect")
        i++;
    ASSERT_LT(i + 3, r.size()) << screen();
    EXPECT_EQ(r[i + 1], "No carrier detected on " + host.path + ".") << screen();
    EXPECT_EQ(r[i + 2], "Hint: Use the DIAL command, or else SET CARRIER OFF.") << screen();
    EXPECT_EQ(r[i + 3], "If you want to make a network connection, use SET HOST or TELNET.")
        << screen();
}

}
