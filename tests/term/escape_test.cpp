// The escape commands and the help boxes of CONNECT, as a user types them in a tmux pane:
// what each command sends to the host, what it shows, and how the boxes go away.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/clock.h"
#include "harness/fileio.h"
#include "harness/pty.h"
#include "session.h"
#include "typed.h"

namespace {

struct escapes : session {
    bells rung;

    // In CONNECT from the prompt, with the bells counted.
    void start(const std::vector<std::string> &commands = {})
    {
        prompt();
        rung.arm(p);
        typeconnect(commands);
    }

    // What the host reads before the marker typed after the command.
    std::string sent(const std::string &marker)
    {
        return upto(host, p, marker);
    }
};

struct escapecase {
    const char *what;
    std::string keys;         // after the escape character
    std::string sends;        // at the host
    bool bell;
};

// Each command that stays in the session, with what the host gets and whether it rang.
TEST_F(escapes, CommandsThatStayInTheSession)
{
    const escapecase cases[] = {
        {"0 sends a NUL", "0", std::string(1, '\0'), false},
        {"the escape character itself", "\x1d", "\x1d", false},
        {"a decimal backslash code", "\\27\r", "\x1b", false},
        {"a hexadecimal one", "\\x41\r", "A", false},
        {"an octal one", "\\o102\r", "B", false},
        {"Backspace edits the code", "\\2\x7f" "67\r", "C", false},
        {"a code with text after it", "\\12x\r", "", true},
        {"no code at all", "\\zz\r", "", true},
        {"space cancels", " ", "", false},
        {"an unknown letter", "z", "", true},
        {"TELNET's are-you-there off TELNET", "a", "", true},
        {"TELNET's interrupt off TELNET", "i", "", true},
    };
    start({"set command bytesize 8"});
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        int before = rung.count();
        p.hexkeys("\x1d" + c.keys);
        std::string marker = "<" + std::to_string(n++) + ">";
        EXPECT_EQ(hex(sent(marker)), hex(c.sends));
        if (c.bell) {
            EXPECT_TRUE(rung.after(before)) << "no bell";
        }
    }
    EXPECT_NE(p.row(25).find(" Palvex "), std::string::npos) << screen();
}

// BREAK and long BREAK hold the line for their times: a key typed after them waits.
TEST_F(escapes, BreakAndLongBreakHoldTheLine)
{
    start();
    const struct { char letter; long ms; } breaks[] = {{'b', 275}, {'l', 1800}};
    for (const auto &b : breaks) {
        SCOPED_TRACE(b.letter);
        long t0 = mono_ms();
        p.escape(b.letter);
        p.keys("k");
        EXPECT_EQ(host.takeuntil("k", 5000), "k");
        EXPECT_GE(mono_ms() - t0, b.ms - 25);
    }
}

// Escape ? shows the escape-command box over the session; the key pressed in it is the
// command (0: a NUL), and the screen is as it was afterwards. H and h show it too; space
// just closes it.
TEST_F(escapes, TheEscapeMenuTakesTheCommand)
{
    start();
    host.send("under the box");
    ASSERT_TRUE(p.waitrow(1, "under the box")) << screen();
    auto before = p.rows();
    p.escape('?');
    ASSERT_TRUE(p.waitscreen(" Command:   (SPACE to cancel)")) << screen();
    EXPECT_TRUE(onscreen(p, "   ^]    to send the escape character")) << screen();
    EXPECT_TRUE(onscreen(p, "    A    to send \"Are you there?\" (TELNET)")) << screen();
    EXPECT_TRUE(onscreen(p, "         \\Xhh   hexadecimal code, like \\xC7")) << screen();
    p.keys("0");
    EXPECT_EQ(hex(sent("m1")), hex(std::string(1, '\0')));
    EXPECT_TRUE(waitfor([&] { return !onscreen(p, "SPACE to cancel"); }, 3000)) << screen();
    for (char letter : {'H', 'h'}) {
        p.escape(letter);
        ASSERT_TRUE(p.waitscreen(" Command:   (SPACE to cancel)")) << screen();
        p.keys(" ");
        EXPECT_TRUE(waitfor([&] { return !onscreen(p, "SPACE to cancel"); }, 3000)) << screen();
    }
    auto after = p.rows();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i + 1 < before.size(); i++)
        EXPECT_EQ(after[i], before[i]) << screen();
}

// The help verb's box names the keys the key map binds, cuts a long name to 14 characters,
// switches to the mouse box and back when the help key is pressed again, and leaves the
// screen as it was.
TEST_F(escapes, TheImportantKeysBoxNamesTheBoundKeys)
{
    start();
    host.send("session text");
    ASSERT_TRUE(p.waitrow(1, "session text")) << screen();
    named(p, {"M-h"});
    ASSERT_TRUE(p.waitscreen(" OS/2 PALVEX - IMPORTANT KEYS")) << screen();
    const char *const lines[] = {
        "  Alt-x          Return to the Palvex prompt",
        "  Alt-u          Hang up and return to the prompt",
        "  Alt-Page Down  Enter OS/2 command processor",
        "  Alt-b          Send a BREAK signal",
        "  Alt-l          Send a Long BREAK signal",
        "  Alt-p          Print the current screen",
        "  Ctrl-Print Scr Turn Ctrl print ON",
        "  Page Up        Roll backward one screen",
        "  Alt-v          Reverse screen video",
        "  Alt-d          Turn terminal debugging ON",
        "  Alt-h          Mouse help",
        " or the CONNECT-mode escape character Ctrl-]",
    };
    for (const char *l : lines)
        EXPECT_TRUE(onscreen(p, l)) << l << "\n" << screen();
    EXPECT_NE(p.row(25).find(" Press (almost) any key to restore the screen"), std::string::npos)
        << screen();
    named(p, {"M-h"});
    ASSERT_TRUE(p.waitscreen(" OS/2 PALVEX - MOUSE ACTIONS")) << screen();
    EXPECT_TRUE(onscreen(p, "  Alt-h          Keyboard help")) << screen();
    named(p, {"M-h"});
    ASSERT_TRUE(p.waitscreen(" OS/2 PALVEX - IMPORTANT KEYS")) << screen();
    p.keys(" ");
    EXPECT_TRUE(waitfor([&] { return !onscreen(p, "PALVEX"); }, 3000)) << screen();
    EXPECT_EQ(p.row(1), "session text");
    EXPECT_EQ(p.row(25).find("Press (almost)"), std::string::npos) << screen();
}

// Without a key bound to exit the box names the escape command instead.
TEST_F(escapes, AnUnboundVerbShowsItsEscapeCommand)
{
    prompt();
    command("set key 301");            // Alt-x back to itself: exit has no key
    typeconnect();
    named(p, {"M-h"});
    ASSERT_TRUE(p.waitscreen(" OS/2 PALVEX - IMPORTANT KEYS")) << screen();
    EXPECT_TRUE(onscreen(p, "  Ctrl-]?        Return to the Palvex prompt")) << screen();
}

// On a screen smaller than a box the box is cut to it, frame and all, and the status line
// below stays the status line.
TEST_F(escapes, ABoxIsCutToASmallScreen)
{
    ASSERT_TRUE(p.start(host, {"-c"}, 12, 40));
    ASSERT_TRUE(p.waitrow(12, " Palvex ", 10000)) << screen();
    named(p, {"M-h"});
    ASSERT_TRUE(p.waitrow(12, " Press (almost)")) << screen();
    auto r = p.rows();
    ASSERT_EQ(r.size(), 12u) << screen();
    EXPECT_EQ(r[0].rfind("\u2554", 0), 0u) << screen();                   // top frame
    EXPECT_NE(r[0].find("\u2557"), std::string::npos) << screen();
    EXPECT_EQ(r[10].rfind("\u255a", 0), 0u) << screen();                  // bottom frame
    EXPECT_NE(r[10].find("\u255d"), std::string::npos) << screen();
    for (int i = 1; i < 10; i++)
        EXPECT_EQ(r[(size_t)i].rfind("\u2551", 0), 0u) << screen();
    p.keys(" ");
    EXPECT_TRUE(waitfor([&] { return p.row(1).empty(); }, 3000)) << screen();
}

// Waiting under a box, or with the screen held, ends when the session does.
TEST_F(escapes, WaitingForAKeyEndsWithTheSession)
{
    prompt();
    command("set key 390 \\Kholdscrn");     // F12
    typeconnect();
    p.escape('?');
    ASSERT_TRUE(p.waitscreen(" Command:   (SPACE to cancel)")) << screen();
    host.hangup();
    EXPECT_TRUE(p.waitscreen("Connection closed.")) << screen();
    EXPECT_TRUE(atprompt(p)) << screen();

    ASSERT_TRUE(host.open());
    command("set line " + host.path);
    typeconnect();
    named(p, {"F12"});
    ASSERT_TRUE(p.waitrow(25, "SCROLL-LOCK      Press F12 to unlock")) << screen();
    host.hangup();
    EXPECT_TRUE(atprompt(p)) << screen();
}

// The hold-screen verb stops the screen until its key again; the host's text shows then.
TEST_F(escapes, HoldScreenStopsTheScreenUntilItsKey)
{
    prompt();
    command("set key 390 \\Kholdscrn");
    rung.arm(p);
    typeconnect();
    named(p, {"F12"});
    ASSERT_TRUE(p.waitrow(25, "SCROLL-LOCK      Press F12 to unlock")) << screen();
    // Another key rings the bell once the screen is held, and goes nowhere.
    int n = rung.count();
    p.keys("q");
    ASSERT_TRUE(rung.after(n)) << screen();
    host.send("while held");
    EXPECT_FALSE(p.waitrow(1, "while held", 500)) << screen();
    named(p, {"F12"});
    EXPECT_TRUE(p.waitrow(1, "while held")) << screen();
    EXPECT_TRUE(waitfor([&] { return p.row(25).find("SCROLL-LOCK") == std::string::npos; }, 3000))
        << screen();
    EXPECT_EQ(upto(host, p, "m"), "");
}


// The help key while composing shows the compose table; the compose goes on after it.
TEST_F(escapes, TheComposeBoxWhileComposing)
{
    start({"set command bytesize 8", "set terminal character-set latin1-iso latin1-iso"});
    named(p, {"M-c"});
    ASSERT_TRUE(p.waitrow(25, " COMPOSE: [  ]")) << screen();
    EXPECT_NE(p.row(25).find("Help: Alt-h"), std::string::npos) << screen();
    named(p, {"M-h"});
    ASSERT_TRUE(p.waitscreen(" COMPOSE SEQUENCES FOR MULTINATIONAL CHARACTERS")) << screen();
    EXPECT_TRUE(onscreen(p, "   \"     Vowel   Vowel with diaeresis/trema/umlaut")) << screen();
    p.keys(" ");
    EXPECT_TRUE(waitfor([&] { return !onscreen(p, "COMPOSE SEQUENCES"); }, 3000)) << screen();
    p.keys("o\"");
    EXPECT_EQ(hex(sent("m")), hex("\xf6"));
}

}
