// Keys typed in CONNECT, as a user types them in a tmux pane: what reaches the host end of
// the line for each terminal type and key mode, key definitions and verbs, the layouts and
// compose, and the line that blocks.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "harness/clock.h"
#include "harness/fileio.h"
#include "harness/pty.h"
#include "session.h"
#include "typed.h"

namespace {

// --- the terminal's own keys, by type and mode ---

struct typecase {
    const char *type;
    // arrows, then PF1..PF4: cursor-key mode, then application mode
    const char *cursor, *application;
    // Alt-0 Alt-5 Alt-9 Alt-minus Alt-, Alt-. Alt-Enter (the keypad verbs): numeric keypad
    // mode, then application mode
    const char *numeric, *appkeypad;
};

void PrintTo(const typecase &t, std::ostream *os)
{
    *os << t.type;
}

const typecase typecases[] = {
    {"vt52", "\033A\033B\033C\033D\033P\033Q\033R\033S",
     "\033A\033B\033C\033D\033P\033Q\033R\033S", "059-,.\r",
     "\033?p\033?u\033?y\033?m\033?l\033?n\033?M"},
    {"ansi", "\033[A\033[B\033[C\033[D\033OP\033OQ\033OR\033OS",
     "\033OA\033OB\033OC\033OD\033OP\033OQ\033OR\033OS", "059-,.\r",
     "\033Op\033Ou\033Oy\033Om\033Ol\033On\033OM"},
    {"vt100", "\033[A\033[B\033[C\033[D\033OP\033OQ\033OR\033OS",
     "\033OA\033OB\033OC\033OD\033OP\033OQ\033OR\033OS", "059-,.\r",
     "\033Op\033Ou\033Oy\033Om\033Ol\033On\033OM"},
    {"vt102", "\033[A\033[B\033[C\033[D\033OP\033OQ\033OR\033OS",
     "\033OA\033OB\033OC\033OD\033OP\033OQ\033OR\033OS", "059-,.\r",
     "\033Op\033Ou\033Oy\033Om\033Ol\033On\033OM"},
    {"vt220", "\033[A\033[B\033[C\033[D\033OP\033OQ\033OR\033OS",
     "\033OA\033OB\033OC\033OD\033OP\033OQ\033OR\033OS", "059-,.\r",
     "\033Op\033Ou\033Oy\033Om\033Ol\033On\033OM"},
};

class terminalkeys : public session, public ::testing::WithParamInterface<typecase> {};

// The arrow and PF keys and the keypad verbs send each type's sequences in both modes
// (ANSI sends the ANSI ones; only VT52 its own); the PC keys that type characters send them,
// the numeric pad included, and a key bound to nothing sends nothing.
TEST_P(terminalkeys, EachKeySendsWhatTheTypeAndModeSay)
{
    const typecase &t = GetParam();
    prompt();
    for (int app = 0; app < 2; app++) {
        SCOPED_TRACE(app ? "application modes" : "cursor and numeric modes");
        typeconnect({std::string("set terminal type ") + t.type,
                     std::string("set terminal arrow-keys ") + (app ? "application" : "cursor"),
                     std::string("set terminal keypad-mode ") + (app ? "application" : "numeric")});
        named(p, {"Up", "Down", "Right", "Left", "F1", "F2", "F3", "F4"});
        EXPECT_EQ(hex(upto(host, p)), hex(app ? t.application : t.cursor));
        named(p, {"M-0", "M-5", "M-9", "M--", "M-,", "M-.", "M-Enter"});
        EXPECT_EQ(hex(upto(host, p)), hex(app ? t.appkeypad : t.numeric));
        named(p, {"KP5", "KP*", "KPEnter", "BSpace", "DC", "Tab", "BTab", "Enter", "C-Space",
                  "C-Up", "IC"});
        EXPECT_EQ(hex(upto(host, p)), hex(std::string("5*\r\177\177\t\b\r") + '\0'));
        p.escape('c');
        ASSERT_TRUE(atprompt(p)) << screen();
    }
}

INSTANTIATE_TEST_SUITE_P(session, terminalkeys, ::testing::ValuesIn(typecases),
                         [](const auto &i) { return std::string(i.param.type); });


// The DEC function-key verbs send their sequences on a VT220; elsewhere F11, F12 and F13
// stand for ESC, BS and LF and the rest send nothing.
TEST_F(session, DecFunctionKeysOnAVt220AndElsewhere)
{
    // F5..F10 are the key codes 319..324
    const std::vector<std::string> defs = {"set key 319 \\Kdecf6", "set key 320 \\Kdecf11",
                                           "set key 321 \\Kdecf12", "set key 322 \\Kdecf13",
                                           "set key 323 \\Kdecfind", "set key 324 \\Kdecdo"};
    prompt();
    for (const auto &d : defs)
        command(d);
    typeconnect({"set terminal type vt220"});
    named(p, {"F5", "F6", "F7", "F8", "F9", "F10"});
    EXPECT_EQ(hex(upto(host, p)), hex("\033[17~\033[23~\033[24~\033[25~\033[1~\033[29~"));
    p.escape('c');
    ASSERT_TRUE(atprompt(p)) << screen();
    typeconnect({"set terminal type vt100"});
    named(p, {"F5", "F6", "F7", "F8", "F9", "F10"});
    EXPECT_EQ(hex(upto(host, p)), hex("\033\b\n"));
}

// A key definition sends its characters, runs the verbs it names (\K name and \K{name}),
// sends nothing for an unknown name, and sends a built-in variable's value for \v(name);
// \v followed by anything else is a backslash and that character.
TEST_F(session, KeyDefinitionsSendTextVerbsAndVariables)
{
    prompt();
    command("set key 319 ab\\Kuparr");
    command("set key 320 \\K{rtarr}x");
    command("set key 321 \\Knosuchverb q");
    command("set key 322 <\\\\v(terminal)>");
    command("set key 323 \\\\vx");
    typeconnect({"set terminal type vt100"});
    named(p, {"F5"});
    EXPECT_EQ(hex(upto(host, p)), hex("ab\033[A"));
    named(p, {"F6"});
    EXPECT_EQ(hex(upto(host, p)), hex("\033[Cx"));
    named(p, {"F7"});
    EXPECT_EQ(hex(upto(host, p)), hex(" q"));
    named(p, {"F8"});
    EXPECT_EQ(hex(upto(host, p)), hex("<VT100>"));
    named(p, {"F9"});
    EXPECT_EQ(hex(upto(host, p)), hex("\\x"));
}

// SHOW KEY names what a key is bound to, by the key map's tables.
TEST_F(session, ShowKeyReportsTheBinding)
{
    prompt();
    command("set key 319 \\Kdecf6");
    p.keys("show key");
    p.hexkeys("\r");
    ASSERT_TRUE(p.waitscreen("Press key:")) << screen();
    named(p, {"F5"});
    EXPECT_TRUE(p.waitscreen("Key code \\319 => Verb: \\Kdecf6")) << screen();
    ASSERT_TRUE(atprompt(p)) << screen();
    p.keys("show key");
    p.hexkeys("\r");
    ASSERT_TRUE(p.waitscreen("Press key:")) << screen();
    named(p, {"M-x"});
    EXPECT_TRUE(p.waitscreen("Key code \\301 => Verb: \\Kexit")) << screen();
}

// A definition that names a macro ends the session, still sends the rest of itself, and the
// macro runs at the prompt.
TEST_F(session, AKeyDefinitionNamingAMacroEndsTheSession)
{
    prompt();
    command("define mymacro echo from-the-key");
    command("set key 319 \\Kmymacro\\13");
    typeconnect();
    named(p, {"F5"});
    EXPECT_EQ(host.takeuntil("\r", 5000), "\r");
    EXPECT_TRUE(p.waitscreen("from-the-key")) << screen();
    EXPECT_TRUE(atprompt(p)) << screen();
}

// On a serial line with the pacing at -1, each character of a definition waits 50 ms.
TEST_F(session, APacedDefinitionWaitsBeforeEachCharacter)
{
    prompt();
    command("set key 319 0123456789");
    typeconnect({"set terminal output-pacing -1"});
    long t0 = mono_ms();
    named(p, {"F5"});
    EXPECT_EQ(host.takeuntil("9", 5000), "0123456789");
    EXPECT_GE(mono_ms() - t0, 450) << "the definition went out unpaced";
}

// During CONNECT the user's terminal sends the numeric pad's own sequences, so a pad key
// can be bound apart from the digit it types; the command screen gets the plain pad back.
TEST_F(session, TheNumericPadIsAKeyOfItsOwn)
{
    prompt();
    command("set key 565 \\Kkp5");          // the pad's 5
    typeconnect({"set terminal keypad-mode application"});
    std::string flag;
    p.tmux({"display-message", "-p", "-t", "t", "#{keypad_flag}"}, &flag);
    EXPECT_EQ(flag, "1\n");
    named(p, {"KP5"});
    p.keys("5");
    EXPECT_EQ(hex(upto(host, p)), hex("\033Ou5"));
    p.escape('c');
    ASSERT_TRUE(atprompt(p)) << screen();
    p.tmux({"display-message", "-p", "-t", "t", "#{keypad_flag}"}, &flag);
    EXPECT_EQ(flag, "0\n");
}

// A key sequence the decoder does not know reaches the host as it came.
TEST_F(session, AnUnknownKeySequenceGoesOnAsItCame)
{
    connect();
    p.hexkeys("\033[99;5~");
    EXPECT_EQ(hex(upto(host, p)), hex("\033[99;5~"));
}

// Local echo shows what is typed; in newline mode Enter sends CR LF (and the echo moves
// down a line).
TEST_F(session, LocalEchoAndNewlineMode)
{
    prompt();
    typeconnect({"set terminal echo local", "set terminal newline-mode on"});
    p.keys("ab");
    named(p, {"Enter"});
    p.keys("cd");
    EXPECT_EQ(hex(host.takeuntil("cd", 5000)), hex("ab\r\ncd"));
    EXPECT_TRUE(p.waitrow(2, "cd")) << screen();
    EXPECT_EQ(p.row(1), "ab");
}

// On a 7-bit line with locking shifts an 8-bit character goes out as SO and its 7-bit
// code, and the next plain character is preceded by SI.
TEST_F(session, LockingShiftsOnASevenBitLine)
{
    prompt();
    typeconnect({"set command bytesize 8", "set terminal character-set transparent",
                 "set terminal bytesize 7", "set terminal locking-shift on"});
    p.keys("\xc3\xa9\xc3\xa9" "a");
    EXPECT_EQ(hex(host.takeuntil("a", 5000)), hex("\x0e\x69\x69\x0f" "a"));
}

// The Hebrew layout types the letters of code page 862; English brings the keys back.
TEST_F(session, KeyboardLayouts)
{
    prompt();
    command("set key 319 \\Kkbhebrew");
    command("set key 320 \\Kkbrussian");
    command("set key 321 \\Kkbenglish");
    typeconnect({"set command bytesize 8", "set terminal character-set transparent"});
    named(p, {"F5"});
    p.keys("at");
    named(p, {"F6"});
    p.keys("at");
    named(p, {"F7"});
    p.keys("at");
    EXPECT_EQ(hex(upto(host, p)), hex("\x99\x80\xe4\xa5" "at"));
}

// Compose: A then an apostrophe sends A acute in the local character set; a pair that is
// in no table rings the bell and sends nothing.
TEST_F(session, ComposeMakesALatin1Character)
{
    prompt();
    bells b;
    b.arm(p);
    typeconnect({"set command bytesize 8", "set terminal character-set latin1-iso latin1-iso"});
    named(p, {"M-c"});
    p.keys("A");
    ASSERT_TRUE(p.waitrow(25, " COMPOSE: [A ]")) << screen();
    p.keys("'");
    EXPECT_EQ(hex(upto(host, p)), hex("\xc1"));
    int n = b.count();
    named(p, {"M-c"});
    p.keys("Q%");
    EXPECT_TRUE(b.after(n)) << "no bell for a pair that composes nothing";
    EXPECT_EQ(hex(upto(host, p)), "");
}

// Verbs on keys: null sends a NUL, debug shows itself on the status line and goes again,
// clearscreen empties the rows, logoff and logon stop and resume the session log, exit
// ends the session.
TEST_F(session, VerbsOnKeys)
{
    std::string log = scratch_dir() + "/session.log";
    prompt();
    const char *const verbs[] = {"null", "debug", "clearscreen", "logoff", "logon", "exit"};
    for (int i = 0; i < 6; i++)     // F5 .. F10
        command("set key " + std::to_string(319 + i) + " \\K" + verbs[i]);
    command("log session " + log);
    typeconnect();
    named(p, {"F5"});
    EXPECT_EQ(hex(upto(host, p, "m1")), hex(std::string(1, '\0')));
    named(p, {"F6"});
    EXPECT_TRUE(p.waitrow(25, " Palvex DEBUG")) << screen();
    named(p, {"F6"});
    EXPECT_TRUE(p.waitrow(25, " Palvex VT220")) << screen();
    host.send("one ");
    ASSERT_TRUE(p.waitrow(1, "one")) << screen();
    named(p, {"F7"});
    EXPECT_TRUE(waitfor([&] { return p.row(1).empty(); }, 3000)) << screen();
    // A key typed after a verb reaches the host only once the verb is done.
    named(p, {"F8"});
    ASSERT_EQ(upto(host, p, "k1"), "");
    host.send("two ");
    ASSERT_TRUE(p.waitrow(1, "two")) << screen();
    named(p, {"F9"});
    ASSERT_EQ(upto(host, p, "k2"), "");
    host.send("three");
    ASSERT_TRUE(p.waitrow(1, "three")) << screen();
    named(p, {"F10"});
    ASSERT_TRUE(atprompt(p)) << screen();
    command("close session");
    EXPECT_EQ(readfile(log), std::string("\0m1one k2three", 14));
}

// --- the line that blocks ---

// The host's end stops reading: the line's buffer is full.
struct blocked : session {
    std::string filler;

    void fill()
    {
        int fl = fcntl(host.slave, F_GETFL);
        ASSERT_GE(fl, 0);
        ASSERT_EQ(fcntl(host.slave, F_SETFL, fl | O_NONBLOCK), 0);
        std::string chunk(4096, 'F');
        // The kernel moves what was written on toward the reader for a while after a write
        // was refused, so the buffer is full only once it stays refused.
        for (;;) {
            ssize_t w = write(host.slave, chunk.data(), chunk.size());
            if (w > 0) {
                filler.append(chunk, 0, (size_t)w);
                continue;
            }
            ASSERT_TRUE(w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) << errno;
            pollfd pf = {host.slave, POLLOUT, 0};
            if (poll(&pf, 1, 200) == 0)
                break;
        }
        ASSERT_EQ(fcntl(host.slave, F_SETFL, fl), 0);
    }
};

// While the line is blocked the status line counts down the seconds left; once the host
// reads again every key typed meanwhile goes out, in order.
TEST_F(blocked, KeysTypedWhileBlockedGoOutWhenTheLineFrees)
{
    prompt();
    typeconnect({"set terminal transmit-timeout 20"});
    fill();
    p.keys("abc");
    ASSERT_TRUE(p.waitrow(25, " TRANSMISSION BLOCKED: 1", 5000)) << screen();
    p.keys("def");
    std::string got = host.takeuntil("f", 10000);
    EXPECT_EQ(got, filler + "abcdef");
    EXPECT_TRUE(waitfor([&] { return p.row(25).find("BLOCKED") == std::string::npos; }, 5000))
        << screen();
}

// A line that stays blocked past the transmit time-out ends the session with its message.
TEST_F(blocked, ALineBlockedPastTheTimeOutEndsTheSession)
{
    prompt();
    typeconnect({"set terminal transmit-timeout 2"});
    fill();
    p.keys("x");
    ASSERT_TRUE(p.waitrow(25, " TRANSMISSION BLOCKED: 1", 5000)) << screen();
    EXPECT_TRUE(p.waitscreen("Serial port blocked", 10000)) << screen();
    EXPECT_TRUE(atprompt(p)) << screen();
}

// The escape character and C end a blocked session at once, without the message.
TEST_F(blocked, EscapeCEndsABlockedSession)
{
    prompt();
    typeconnect({"set terminal transmit-timeout 30"});
    fill();
    p.keys("x");
    ASSERT_TRUE(p.waitrow(25, " TRANSMISSION BLOCKED: 2", 5000)) << screen();
    p.escape('c');
    EXPECT_TRUE(atprompt(p)) << screen();
    for (const auto &r : p.rows())
        EXPECT_EQ(r.find("Serial port blocked"), std::string::npos) << screen();
}

}
