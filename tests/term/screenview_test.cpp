// The scrollback view, mark mode, paste, the printer and the mouse as a user meets them:
// palvex in CONNECT in a tmux pane, the test playing the host on the line. The clipboard
// is the file of the runtime directory (no display, no clipboard server).
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "clipsrv/xvfb.h"
#include "harness/child.h"
#include "harness/fileio.h"
#include "harness/pty.h"
#include "session.h"
#include "typed.h"

namespace {

struct view : session {
    std::string rt;           // the runtime directory, with the clipboard file

    void SetUp() override
    {
        session::SetUp();
        rt = scratch_dir();
        p.env = {"XDG_RUNTIME_DIR=" + rt, "DISPLAY="};
    }

    std::string clipfile()
    {
        return readfile(rt + "/palvex.clipboard");
    }

    // Lines "line 1" .. "line n" from the host, the last one on the screen.
    void hostlines(int first, int n)
    {
        std::string s;
        for (int i = first; i < first + n; i++)
            s += "line " + std::to_string(i) + "\r\n";
        ASSERT_TRUE(host.send(s));
        ASSERT_TRUE(p.waitscreen("line " + std::to_string(first + n - 1))) << screen();
    }

    // Until the pane's terminal has the mouse reports on, so the reports sent are read.
    bool mouseon()
    {
        std::string flag;
        return waitfor([&] {
            p.tmux({"display-message", "-p", "-t", "t", "#{mouse_sgr_flag}#{mouse_button_flag}"}, &flag);
            return flag.substr(0, 2) == "11";
        }, 5000);
    }

    // Two lines from the host, marked from the first line's start to "gam" of the second.
    void marktwolines()
    {
        ASSERT_TRUE(host.send("alpha beta\r\ngamma delta\r\n"));
        ASSERT_TRUE(p.waitscreen("gamma delta")) << screen();
        named(p, {"C-F1", "Home", "C-F1", "Down", "Right", "Right"});
        ASSERT_TRUE(p.waitrow(25, "MARKING")) << screen();
    }

    // The row holds exactly this text.
    bool rowis(int n, const std::string &text, int ms = 5000)
    {
        return waitfor([&] {
            std::string r = p.row(n);
            return r.substr(0, r.find_last_not_of(' ') + 1) == text;
        }, ms);
    }
};

TEST_F(view, TheViewShowsTheHostsOldLinesAndEndReturns)
{
    connect();
    hostlines(1, 60);
    ASSERT_TRUE(rowis(23, "line 60")) << screen();
    named(p, {"PPage"});
    ASSERT_TRUE(rowis(1, "line 14")) << screen();
    EXPECT_TRUE(rowis(24, "line 37")) << screen();
    EXPECT_TRUE(p.waitrow(25, "SCROLLBACK Top Line is")) << screen();
    // In insert roll mode new output arrives below while the view stays: the count of
    // lines kept grows, the lines shown do not change.
    std::string before = p.row(25);
    size_t of = before.find("out of ");
    ASSERT_NE(of, std::string::npos) << before;
    std::string more = "out of " + std::to_string(std::stol(before.substr(of + 7)) + 1) + " ";
    ASSERT_TRUE(host.send("line 61\r\n"));
    ASSERT_TRUE(p.waitrow(25, more)) << screen();
    EXPECT_TRUE(rowis(1, "line 14", 0)) << screen();
    named(p, {"End"});
    EXPECT_TRUE(rowis(23, "line 61")) << screen();
    EXPECT_TRUE(p.waitrow(25, " Palvex ")) << screen();
}

TEST_F(view, InOverwriteModeNewOutputBringsTheViewBack)
{
    prompt();
    typeconnect({"set terminal roll-mode overwrite"});
    hostlines(1, 60);
    named(p, {"PPage"});
    ASSERT_TRUE(p.waitrow(25, "SCROLLBACK")) << screen();
    ASSERT_TRUE(host.send("line 61\r\n"));
    EXPECT_TRUE(p.waitrow(25, " Palvex ")) << screen();
    EXPECT_TRUE(rowis(23, "line 61")) << screen();
}

TEST_F(view, ExitFromTheViewReturnsToThePrompt)
{
    prompt();
    typeconnect();
    hostlines(1, 60);
    named(p, {"PPage"});
    ASSERT_TRUE(p.waitrow(25, "SCROLLBACK")) << screen();
    named(p, {"M-x"});
    EXPECT_TRUE(atprompt(p)) << screen();
}

// The help key in the view's help box shows the box again; the next key only closes it,
// and the view stays where it was for the keys after.
TEST_F(view, TheHelpKeyInTheViewsHelpBoxShowsItAgain)
{
    connect();
    hostlines(1, 60);
    named(p, {"PPage"});
    ASSERT_TRUE(rowis(1, "line 14")) << screen();
    named(p, {"M-h"});
    ASSERT_TRUE(p.waitscreen(" OS/2 PALVEX - SCREEN ROLLBACK KEYS")) << screen();
    named(p, {"M-h", "End", "C-PPage"});
    EXPECT_TRUE(rowis(1, "line 13")) << screen();
    EXPECT_TRUE(p.waitrow(25, "SCROLLBACK")) << screen();
}

TEST_F(view, MarkedTextGoesToTheClipboard)
{
    connect();
    ASSERT_TRUE(host.send("alpha beta\r\ngamma delta\r\n"));
    ASSERT_TRUE(p.waitscreen("gamma delta")) << screen();
    named(p, {"C-F1"});
    ASSERT_TRUE(p.waitrow(25, "MARK MODE")) << screen();
    named(p, {"Home", "C-F1", "Down", "Right", "Right", "Right", "Right"});
    ASSERT_TRUE(p.waitrow(25, "MARKING")) << screen();
    named(p, {"C-IC"});
    EXPECT_TRUE(waitfor([&] { return clipfile() == "alpha beta\r\ngamma"; }, 5000)) << clipfile();
    EXPECT_TRUE(p.waitrow(25, " Palvex ")) << "mark mode is over: " << screen();
}

TEST_F(view, MarkedTextGoesToTheHostAsTyped)
{
    connect();
    ASSERT_NO_FATAL_FAILURE(marktwolines());
    named(p, {"C-S-IC"});
    EXPECT_EQ(hex(host.takeuntil("gam", 5000)), hex("alpha beta\rgam"));
}

// Without the clipboard server palvex itself holds the display's clipboard: other
// programs read the marked text from it while the session goes on, and palvex pastes theirs.
TEST_F(view, WithADisplayTheClipboardIsTheDisplays)
{
    xserver x;
    ASSERT_TRUE(x.start()) << "Xvfb";
    p.env[1] = "DISPLAY=" + x.display;
    connect();
    ASSERT_NO_FATAL_FAILURE(marktwolines());
    named(p, {"C-IC"});
    std::string got;
    EXPECT_TRUE(waitfor([&] { return xclipout(x, &got) && got == "alpha beta\r\ngam"; }, 5000)) << got;
    EXPECT_TRUE(clipfile().empty()) << "no file while there is a display";
    ASSERT_TRUE(xclipin(x, "from another program"));
    named(p, {"S-IC"});
    EXPECT_EQ(host.takeuntil("program", 5000), "from another program");
}

// Two sessions of one user share the clipboard server, found once it is started while
// both are in CONNECT: the server holds the display's clipboard for sessions that have
// none, so what one copies the display's programs read and the other pastes.
TEST_F(view, TwoSessionsShareTheServerStartedDuringConnect)
{
    xserver x;
    ASSERT_TRUE(x.start()) << "Xvfb";
    hostline host2;
    ASSERT_TRUE(host2.open());
    pane q;
    q.env = p.env;
    connect();
    ASSERT_TRUE(q.start(host2, {"-c"}));
    ASSERT_TRUE(q.waitrow(25, " Palvex ", 10000));

    int out[2];
    ASSERT_EQ(pipe(out), 0);
    pid_t srv = fork();
    if (srv == 0) {
        dup2(out[1], 1);
        close(out[0]);
        setenv("XDG_RUNTIME_DIR", rt.c_str(), 1);
        setenv("DISPLAY", x.display.c_str(), 1);
        execl(QXCLPSRV_BIN, "qxclpsrv", (char *)nullptr);
        _exit(127);
    }
    close(out[1]);
    std::string said = takeuntil(out[0], "Clipboard Server", 5000);
    close(out[0]);
    ASSERT_NE(said.find("Clipboard Server"), std::string::npos) << said;

    ASSERT_NO_FATAL_FAILURE(marktwolines());
    named(p, {"C-IC"});
    std::string got;
    EXPECT_TRUE(waitfor([&] { return xclipout(x, &got) && got == "alpha beta\r\ngam"; }, 5000)) << got;
    EXPECT_TRUE(clipfile().empty()) << "the server took the text, not the file";
    named(q, {"S-IC"});
    EXPECT_EQ(hex(host2.takeuntil("gam", 5000)), hex("alpha beta\rgam"));

    kill(srv, SIGTERM);
    EXPECT_EQ(waitchild(srv, 10000), 0);
}

// A paste is text: the escape character and a key bound to a verb go out as they are.
TEST_F(view, APasteIsSentAsTextNotAsKeys)
{
    ASSERT_TRUE(writefile(rt + "/palvex.clipboard", "a\r\nb\nc\x1dq"));
    prompt();
    typeconnect({"set key 97 \\Kexit"});
    named(p, {"S-IC"});
    EXPECT_EQ(hex(host.takeuntil("q", 5000)), hex("a\rb\nc\x1dq"));
    ASSERT_TRUE(host.send("still here\r\n"));
    EXPECT_TRUE(p.waitscreen("still here")) << "still in CONNECT: " << screen();
    EXPECT_TRUE(p.waitrow(25, " Palvex ")) << screen();
}

TEST_F(view, TheDumpVerbPrintsTheScreenToThePrinter)
{
    std::string prt = rt + "/printer.txt";
    prompt();
    typeconnect({"set printer " + prt});
    ASSERT_TRUE(host.send("printed row   \r\n"));
    ASSERT_TRUE(p.waitscreen("printed row")) << screen();
    named(p, {"M-p"});
    ASSERT_TRUE(waitfor([&] { return readfile(prt).size() >= 13 + 2 * 23; }, 5000)) << readfile(prt);
    std::string want = "printed row\r\n";
    for (int i = 1; i < 24; i++)
        want += "\r\n";
    EXPECT_EQ(hex(readfile(prt)), hex(want)) << "no form feed after a dump";
}

// The host's printer controls: its transparent print goes to the printer the user set and
// not to the screen, its screen print adds the screen; with SET TERMINAL HOST-PRINT OFF they
// are refused, the text is shown, and the printer's file keeps what it had.
TEST_F(view, TheHostsPrinterControlsPrintUnlessRefused)
{
    std::string prt = rt + "/printer.txt";
    prompt();
    typeconnect({"set printer " + prt});
    ASSERT_TRUE(host.send("on the screen\r\n\033[5iprinted by the host\r\n\033[4iafter\r\n"));
    ASSERT_TRUE(p.waitscreen("after")) << screen();
    EXPECT_FALSE(p.waitscreen("printed by the host", 0)) << screen();
    ASSERT_TRUE(host.send("\033[0i"));
    std::string want = "printed by the host\r\non the screen\r\nafter\r\n";
    EXPECT_TRUE(waitfor([&] { return readfile(prt).rfind(want, 0) == 0; }, 5000)) << hex(readfile(prt));
    ASSERT_TRUE(waitfor([&] { return readfile(prt).size() >= want.size() + 22 * 2; }, 5000));
    std::string printed = readfile(prt);

    named(p, {"M-x"});
    ASSERT_TRUE(atprompt(p)) << screen();
    typeconnect({"set terminal host-print off"});
    ASSERT_TRUE(host.send("\033[5irefused\r\n\033[4i\033[0i\033[?1iend\r\n"));
    ASSERT_TRUE(p.waitscreen("end")) << screen();
    EXPECT_TRUE(p.waitscreen("refused", 0)) << "shown, as no printer took it: " << screen();
    EXPECT_EQ(hex(readfile(prt)), hex(printed)) << "nothing printed, nothing lost";
}

// --- the mouse, by the reports a terminal sends ---

TEST_F(view, ADoubleClickMovesTheCursorByArrowKeys)
{
    connect();
    ASSERT_TRUE(host.send("alpha\r\nbeta\r\n"));
    ASSERT_TRUE(p.waitscreen("beta")) << screen();
    ASSERT_TRUE(mouseon()) << "the mouse reports are on";
    // Button 1 twice at row 1, column 4: from row 3, column 1 that is Up, Up, then Right x 3.
    p.hexkeys("\033[<0;4;1M\033[<0;4;1m\033[<0;4;1M\033[<0;4;1m");
    EXPECT_EQ(hex(host.takeuntil("\033[C\033[C\033[C", 5000)), hex("\033[A\033[A\033[C\033[C\033[C"));
}

// Released plain, the marked text is copied to the clipboard; released with Ctrl held, it
// goes to the host instead.
TEST_F(view, ADragMarksAndItsReleaseSaysWhereTheTextGoes)
{
    connect();
    ASSERT_TRUE(host.send("alpha beta\r\ngamma delta\r\n"));
    ASSERT_TRUE(p.waitscreen("gamma delta")) << screen();
    ASSERT_TRUE(mouseon());
    p.hexkeys("\033[<0;1;1M\033[<32;3;2M\033[<32;5;2M\033[<0;5;2m");
    EXPECT_TRUE(waitfor([&] { return clipfile() == "alpha beta\r\ngamma"; }, 5000)) << clipfile();
    ASSERT_TRUE(p.waitrow(25, " Palvex ")) << "mark mode is over: " << screen();
    p.hexkeys("\033[<0;1;2M\033[<32;3;2M\033[<16;3;2m");
    EXPECT_EQ(hex(host.takeuntil("gam", 5000)), hex("gam"));
    EXPECT_EQ(clipfile(), "alpha beta\r\ngamma") << "the clipboard is left alone";
}

TEST_F(view, ADoubleClickOfButtonTwoPastes)
{
    ASSERT_TRUE(writefile(rt + "/palvex.clipboard", "pasted!"));
    connect();
    ASSERT_TRUE(mouseon());
    p.hexkeys("\033[<2;9;9M\033[<2;9;9m\033[<2;9;9M\033[<2;9;9m");
    EXPECT_EQ(host.takeuntil("!", 5000), "pasted!");
}

// A click bound to a string sends the string at every click: the map keeps its own copy.
TEST_F(view, AClickBoundToAStringSendsItEveryTime)
{
    prompt();
    typeconnect({"set mouse button 1 none click hello"});
    ASSERT_TRUE(mouseon());
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        std::string at = std::to_string(3 + i) + ";2";
        p.hexkeys("\033[<0;" + at + "M\033[<0;" + at + "m");
        EXPECT_EQ(host.takeuntil("hello", 5000), "hello") << "decided once the double-click time is over";
    }
}

TEST_F(view, TheMouseReportsEndWithTheSession)
{
    prompt();
    typeconnect();
    std::string flag;
    ASSERT_TRUE(waitfor([&] {
        p.tmux({"display-message", "-p", "-t", "t", "#{mouse_any_flag}#{mouse_button_flag}"}, &flag);
        return flag.substr(0, 1) == "1" || flag.substr(1, 1) == "1";
    }, 5000)) << flag;
    named(p, {"M-x"});
    ASSERT_TRUE(atprompt(p)) << screen();
    p.tmux({"display-message", "-p", "-t", "t", "#{mouse_any_flag}#{mouse_button_flag}"}, &flag);
    EXPECT_EQ(flag.substr(0, 2), "00");
}

// --- screen modes ---

TEST_F(view, AScreenSmallerThanTheTerminalIsPaddedALargerOneClipped)
{
    prompt();
    command("set terminal height 20");
    p.keys("connect");
    p.hexkeys("\r");
    ASSERT_TRUE(p.waitrow(21, " Palvex ")) << screen();
    EXPECT_TRUE(rowis(22, "") && rowis(25, "")) << screen();
    named(p, {"M-x"});
    ASSERT_TRUE(atprompt(p)) << screen();
    typeconnect({"set terminal height 24", "set terminal width 132"});
    std::string wide(100, 'w');
    ASSERT_TRUE(host.send(wide + "\r\n"));
    EXPECT_TRUE(rowis(1, std::string(80, 'w'))) << "cut at the terminal's width: " << screen();
}

}  // namespace
