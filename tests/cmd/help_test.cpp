// HELP through the real program: the lines that the program's vocabulary
// fixes, compared line for line; every command, SET parameter and remote
// command that must have help has it, and those without say so; paging on
// a 24-line screen; the usage text of -h. Catches a help that lost its
// syntax line, a command or parameter left without help, a table row that
// points at the wrong command, and paging that never stops or stops late.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cmd/dispatch.h"
#include "cmd/help.h"
#include "cmd/remote.h"
#include "cmd/set.h"
#include "spine_env.h"

namespace {

// Runs palvex with lists of HELP and related commands and compares what it prints with fixed text
// and with the program's own tables (cmdtab, settab, remtab, introtext, newstext), so a new row in
// one of the three keyword tables is tested without a change here. Most tests hand a whole list to
// eachout, which runs it in one process and cuts the output at this marker, giving one string per
// command; linesof and firstline then take the prompts out. Because the commands share a process,
// a setting made by one is still in force for those after it. The usage text comes from a run of
// its own, and paging is driven key by key through helpscreen.
const char mark[] = "@@HELP-END@@";

// Runs each command followed by a marker; what each one printed.
std::vector<std::string> eachout(spinerun &env, const std::vector<std::string> &cmds)
{
    std::string in;
    // An entry may hold several commands joined by line ends; they share one marker, so their
    // output comes back as one string.
    for (const auto &c : cmds)
        in += c + "\necho " + mark + "\n";
    EXPECT_EQ(env.run({"-Y", "-H"}, in + "exit\n", 60000), 0) << env.out;
    std::vector<std::string> outs;
    size_t at = 0;
    for (size_t i = 0; i < cmds.size(); i++) {
        // The search goes on from the last cut, so the marker must not occur in any help text: a
        // stray one would shift every later output by one place.
        size_t end = env.out.find(mark, at);
        if (end == std::string::npos)
            break;
        outs.push_back(env.out.substr(at, end - at));
        // sizeof counts the closing NUL, so 13 - 1 steps over the 12 characters of the marker. The
        // line end that ECHO prints after it is left at the start of the next output, where
        // linesof removes it.
        at = end + sizeof mark - 1;
    }
    EXPECT_EQ(outs.size(), cmds.size()) << env.out;
    // EXPECT_EQ does not stop the test, so after a run that ended early the list is filled up with
    // empty strings and callers can still index it by command number.
    outs.resize(cmds.size());
    return outs;
}

// The lines of a command's output, without the prompts before it (each
// begins with a carriage return).
std::vector<std::string> linesof(const std::string &out)
{
    std::vector<std::string> lines;
    std::istringstream in(out);
    std::string l;
    while (std::getline(in, l)) {
        // rfind with position 0 only looks at the start of the line, so a prompt quoted further
        // along in a help text is left alone.
        bool prompted = l.rfind("\rPalvex>", 0) == 0;
        // A command that prints nothing leaves its prompt directly before the next one, as a
        // successful HELP followed by IF FAILURE does, so several can stand on one line. Each is 8
        // characters long, counting the carriage return.
        while (l.rfind("\rPalvex>", 0) == 0)
            l = l.substr(8);
        // The prompt for the marker's ECHO is no line of the output.
        if (prompted && l.empty() && in.peek() == EOF)
            break;
        // Blank lines are kept, since callers count them: a single text printed as "\n%s\n\n"
        // gives three lines, the middle one being the text.
        lines.push_back(l);
    }
    // What the marker's ECHO left: its line end.
    if (!lines.empty() && lines[0].empty() && out.rfind("\n", 0) == 0)
        lines.erase(lines.begin());
    // The first output of a run starts with a prompt instead of a line end, so nothing is removed
    // there and its opening blank line still counts, just as in the later outputs.
    return lines;
}

// The first line that is not empty.
std::string firstline(const std::string &out)
{
    // Returns an empty string when there are only blank lines, so a comparison with a syntax line
    // then fails in the ordinary way.
    for (const auto &l : linesof(out))
        if (!l.empty())
            return l;
    return "";
}

std::string upper(std::string s)
{
    // The tables' keywords are looked up in capitals in the help lists. The cast is needed because
    // toupper is undefined for negative values, which a plain char can hold.
    for (char &c : s)
        c = (char)toupper((unsigned char)c);
    return s;
}

}

TEST(help, SyntaxLinesAreTheProgramsOwn)
{
    // Synonyms have rows of their own: RM must show DELETE's line, and EXIT and QUIT share one.
    // The two blanks after "Syntax:" for INPUT and DECLARE are part of the expected text.
    struct { const char *cmd, *first; } cases[] = {
        {"help bye", "Syntax: BYE"},
        {"help copy", "Syntax: COPY source destination"},
        {"help cd", "Syntax: CD [ directoryname ]"},
        {"help delete", "Syntax: DELETE filespec"},
        {"help rm", "Syntax: DELETE filespec"},
        {"help directory", "Syntax: DIRECTORY [ filespec ]"},
        {"help disable", "Syntax: DISABLE command"},
        {"help echo", "Syntax: ECHO text"},
        {"help quit", "Syntax: QUIT (or EXIT) [ number ]"},
        {"help exit", "Syntax: QUIT (or EXIT) [ number ]"},
        {"help finish", "Syntax: FINISH"},
        {"help get", "Syntax: GET filespec"},
        {"help input", "Syntax:  INPUT n [ text ]"},
        {"help mail", "Syntax: MAIL filename address"},
        {"help output", "Syntax: OUTPUT text"},
        {"help print", "Syntax: PRINT file [ options ]"},
        {"help rename", "Syntax: RENAME oldname newname"},
        {"help send", "Syntax: SEND (or S) filespec [name]"},
        {"help server", "Syntax: SERVER"},
        {"help space", "Syntax: SPACE"},
        {"help statistics", "Syntax: STATISTICS"},
        {"help take", "Syntax: TAKE filename"},
        {"help type", "Syntax: TYPE file"},
        {"help who", "Syntax: WHO [ user ]"},
        {"help comment", "Syntax: COMMENT text"},
        {"help hangup", "Syntax: HANGUP"},
        {"help goto", "Syntax: GOTO label"},
        {"help end", "Syntax: END [ number [ message ] ]"},
        {"help stop", "Syntax: STOP [ number [ message ] ]"},
        {"help do", "Syntax: [ DO ] macroname [ arguments ]"},
        {"help pwd", "Syntax: PWD"},
        {"help reinput", "Syntax: REINPUT n string"},
        {"help version", "Syntax: VERSION"},
        {"help enable", "Syntax: ENABLE capability"},
        {"help return", "Syntax: RETURN [ value ]"},
        {"help read", "Syntax: READ variablename"},
        {"help declare", "Syntax:  DECLARE arrayname[size]"},
        {"help e-packet", "Syntax: E-PACKET"},
        {"help msend", "Syntax: MSEND filespec [ filespec [ ... ] ]"},
        {"help getok", "Syntax: GETOK prompt"},
        {"help telnet", "Syntax: TELNET [ host [ service ] ]"},
        {"help ping", "Syntax: PING [ IP-hostname-or-number ]"},
        {"help check", "Syntax: CHECK name"},
        {"help apc", "Syntax: APC text"},
        {"help redirect", "Syntax: REDIRECT command"},
        {"help rexx", "Syntax: REXX text"},
        {"help resend", "Syntax: RESEND filespec [name]"},
        {"help psend", "Syntax: PSEND filespec position [name]"},
        {"help beep", "Syntax: BEEP [ { ERROR, INFORMATION, WARNING } ]"},
        {"help clear", "Syntax: CLEAR [ { COMMAND-SCREEN, DEVICE, DEVICE-AND-INPUT, INPUT,"},
    };
    std::vector<std::string> cmds;
    for (const auto &c : cases)
        cmds.push_back(c.cmd);
    spinerun env;
    auto outs = eachout(env, cmds);
    for (size_t i = 0; i < cmds.size(); i++) {
        SCOPED_TRACE(cases[i].cmd);
        // A single text is printed as "\n%s\n\n".
        EXPECT_EQ(firstline(outs[i]), cases[i].first) << outs[i];
        // firstline has already split the text at its line ends; this checks in the raw output
        // that the syntax line is closed by a plain line end with nothing after it.
        EXPECT_NE(outs[i].find(std::string(cases[i].first) + "\n"), std::string::npos) << outs[i];
        EXPECT_NE(outs[i].find("\n\n"), std::string::npos) << outs[i];
    }
    // CLEAR's syntax goes on for a second line.
    auto clear = linesof(outs.back());
    ASSERT_GE(clear.size(), 3u);
    // outs.back() is CLEAR's output only because CLEAR is the last row of the table above, so new
    // rows belong before it.
    EXPECT_NE(outs.back().find("INPUT,\n                 SCROLLBACK, TERMINAL-SCREEN } ]"), std::string::npos);
}

// Every command of the top-level table has help, but for TEST, ELSE, Z and
// the built-in underscore commands, which say so and fail.
TEST(help, EveryCommandHasHelp)
{
    // The set holds command values, not keywords, so every synonym that shares one of these values
    // is expected to have no help too.
    const std::set<int> without = {XXTES, XXELS, XXSUS, XXGTA, XXPTA, XXASX, XXDFX};
    std::vector<std::string> cmds;
    std::vector<int> values;
    for (int i = 0; i < ncmds; i++) {
        const char *k = cmdtab[i].keyword;
        // Token commands that begin with punctuation are skipped here; two of them, ! and :, are
        // tried in TopicsAndTokens.
        if (!std::isalpha((unsigned char)k[0]) && k[0] != '_')
            continue;
        // IF FAILURE has to follow HELP at once, before the marker's ECHO, so that it tests the
        // outcome of HELP and not of another command.
        cmds.push_back(std::string("help ") + k + "\nif failure echo HELP-FAILED");
        // Grows in step with cmds, since the index into cmdtab no longer matches once a row has
        // been skipped.
        values.push_back(cmdtab[i].value);
    }
    spinerun env;
    auto outs = eachout(env, cmds);
    for (size_t i = 0; i < cmds.size(); i++) {
        SCOPED_TRACE(cmds[i]);
        // The message quotes the whole command, so the entry is cut at its first line end: for
        // TEST it ends in "help test" within quotes, without the IF line.
        std::string sorry = "Sorry, help not available for \"" + cmds[i].substr(0, cmds[i].find('\n')) + "\"\n";
        if (without.count(values[i])) {
            EXPECT_NE(outs[i].find(sorry), std::string::npos) << outs[i];
            EXPECT_NE(outs[i].find("HELP-FAILED"), std::string::npos) << outs[i];
        } else {
            EXPECT_EQ(outs[i].find("Sorry"), std::string::npos) << outs[i];
            EXPECT_EQ(outs[i].find("?Invalid"), std::string::npos) << outs[i];
            // More than two lines means at least a blank line, one line of text and a blank line,
            // which is the least a single text gives.
            EXPECT_GT(linesof(outs[i]).size(), 2u) << outs[i];
        }
    }
}

// HELP SHOW ends its text with the hint to SHOW ?; the token characters
// lead to the help of their commands.
TEST(help, TopicsAndTokens)
{
    spinerun env;
    auto outs = eachout(env, {"help show", "help !", "help :", "help man"});
    EXPECT_NE(outs[0].find("Type SHOW ? for a list of categories.\n"), std::string::npos) << outs[0];
    EXPECT_EQ(firstline(outs[1]), "Syntax: RUN [ command ]") << outs[1];
    EXPECT_EQ(firstline(outs[2]), "Syntax: :label") << outs[2];
    EXPECT_NE(outs[3].find("  Type INTRO   for a brief introduction to Palvex."), std::string::npos) << outs[3];
}

TEST(help, HelpAloneTellsTheWaysToHelp)
{
    spinerun env;
    auto outs = eachout(env, {"help"});
    // The UPDATES piece stops after the command's name, so the rest of that line is left open.
    // Some lines consist of a single blank, and these are part of the expected text.
    EXPECT_TRUE(inorder(outs[0], {
        "Palvex 1.0, for OS/2\n",
        "  Type INTRO   for a brief introduction to Palvex.\n",
        "  Type VERSION for version and copyright information.\n",
        "  Type HELP    followed by a command name for help about a specific command.\n",
        "  Type NEWS    for news about new features.\n",
        "  Type UPDATES",
        "  Type BUG     to learn how to get technical support.\n",
        "  Press ?      (question mark) at the prompt, or anywhere within a command,\n"
        "               for a menu (context-sensitive help, menu on demand).\n",
        "\n  From system level, type \"palvex -h\" for help about command-line options.\n \n",
        " \nUse the UPDATES command to access hypertext documentation for features added\n"
        "since the book was published. Use UPDATES <keyword> to search for a keyword.\n",
    })) << outs[0];
}

TEST(help, ConnectTellsTheEscapeCharacter)
{
    // The control character's letter is its code with bit 64 flipped: 29 gives 93, which is ], 1
    // gives 65, A, and 127 gives 63, the question mark. Unlike the syntax lines, this line ends in
    // a carriage return and a line feed.
    struct { const char *set, *line; } cases[] = {
        {"set escape 29", "Your escape character is Ctrl-] (ASCII 29, GS)\r\n"},
        {"set escape 1", "Your escape character is Ctrl-A (ASCII 1, SOH)\r\n"},
        {"set escape 17", "Your escape character is Ctrl-Q (ASCII 17, DC1/XON)\r\n"},
        {"set escape 127", "Your escape character is Ctrl-? (ASCII 127, DEL)\r\n"},
    };
    std::vector<std::string> cmds;
    // SET ESCAPE and HELP CONNECT form one entry, so each case sets its own character and does not
    // depend on the one before.
    for (const auto &c : cases)
        cmds.push_back(std::string(c.set) + "\nhelp connect");
    spinerun env;
    auto outs = eachout(env, cmds);
    for (size_t i = 0; i < cmds.size(); i++) {
        SCOPED_TRACE(cases[i].set);
        EXPECT_TRUE(inorder(outs[i], {"Syntax: CONNECT", cases[i].line})) << outs[i];
    }
}

// Every SET parameter that SET ? lists has help, and HELP SET alone names
// them all; a value that only hidden keywords lead to has none yet.
TEST(help, SetParameters)
{
    // Collected by value, so a hidden keyword that is a synonym of a listed parameter must have
    // help as well; only a value with no listed keyword may go without.
    std::set<int> visible;
    for (int i = 0; i < nsettab; i++)
        if (settab[i].flags == 0)
            visible.insert(settab[i].value);
    // Three fixed commands come first, so the output for settab row i is at 3 + i in the loop
    // below.
    std::vector<std::string> cmds = {"help set", "help set line", "help set port"};
    for (int i = 0; i < nsettab; i++)
        cmds.push_back(std::string("help set ") + settab[i].keyword);
    spinerun env;
    auto outs = eachout(env, cmds);

    for (int i = 0; i < nsettab; i++)
        if (settab[i].flags == 0) {
            SCOPED_TRACE(settab[i].keyword);
            EXPECT_NE(outs[0].find(upper(settab[i].keyword)), std::string::npos) << outs[0];
        }
    // LINE and PORT must give the same text, naming both forms, whichever of them was asked for.
    const std::string line = "\nSyntax: SET LINE devicename\nor:     SET PORT devicename\n\n"
                             "Select communication device to use.  Normally com1.\n";
    EXPECT_NE(outs[1].find(line), std::string::npos) << outs[1];
    EXPECT_NE(outs[2].find(line), std::string::npos) << outs[2];

    for (int i = 0; i < nsettab; i++) {
        const std::string &out = outs[3 + i];
        SCOPED_TRACE(cmds[3 + i]);
        if (visible.count(settab[i].value)) {
            EXPECT_EQ(out.find("Not available yet"), std::string::npos) << out;
            EXPECT_NE(out.find("Syntax: SET "), std::string::npos) << out;
        } else {
            EXPECT_NE(out.find("Not available yet - " + cmds[3 + i] + "\n"), std::string::npos) << out;
        }
    }
}

// Every remote command has help but PWD, which is refused as invalid.
TEST(help, RemoteCommands)
{
    std::vector<std::string> cmds = {"help remote"};
    for (int i = 0; i < nremtab; i++)
        cmds.push_back(std::string("help remote ") + remtab[i].keyword);
    spinerun env;
    auto outs = eachout(env, cmds);
    for (int i = 0; i < nremtab; i++) {
        std::string kw = remtab[i].keyword;
        SCOPED_TRACE(kw);
        const std::string &out = outs[1 + i];
        // Hidden keywords need not appear in the list that HELP REMOTE prints, yet they must still
        // have help of their own.
        if (remtab[i].flags == 0) {
            EXPECT_NE(outs[0].find(upper(kw)), std::string::npos) << outs[0];
        }
        // Chosen by keyword and not by table value, so any other keyword is held to the rule that
        // it has help.
        if (kw == "pwd") {
            EXPECT_TRUE(inorder(out, {"not working yet - help remote pwd\n", "?Invalid: help remote pwd"})) << out;
        } else {
            EXPECT_NE(out.find("\nSyntax: REMOTE "), std::string::npos) << out;
            EXPECT_EQ(out.find("not working yet"), std::string::npos) << out;
        }
    }
}

TEST(help, IntroductionAndNewsHaveTheirLines)
{
    struct { const char *cmd; int lines; const char *const *text; } cases[] = {
        {"introduction", 72, introtext},
        {"news", 23, newstext},
    };
    spinerun env;
    auto outs = eachout(env, {"introduction", "news"});
    for (int i = 0; i < 2; i++) {
        SCOPED_TRACE(cases[i].cmd);
        // A paging question in the middle of the text would upset the count and the comparison, so
        // this also shows that the output is not paged when the commands come from eachout.
        auto lines = linesof(outs[i]);
        // A blank line, the text, a blank line.
        ASSERT_EQ((int)lines.size(), cases[i].lines + 2) << outs[i];
        EXPECT_EQ(lines[0], "");
        EXPECT_EQ(lines.back(), "");
        // The ASSERT on the count above keeps this index in range: 72 lines of text need 74 lines
        // of output, and 23 need 25.
        for (int k = 0; k < cases[i].lines; k++)
            EXPECT_EQ(lines[1 + k], cases[i].text[k]);
    }
}

TEST(help, UsageText)
{
    spinerun env;
    EXPECT_EQ(env.run({"-h"}, "", 10000), 0) << env.out;
    const std::string lines =
        " [cmdfile] [-x arg [-x arg]...[-yyy]..] [ = text ] ]\n"
        "  -x is an option requiring an argument, -y an option with no argument.\n"
        "actions:\n"
        "  -s files  send files                    -r  receive files\n"
        "  -s -      send from stdin               -k  receive files to stdout\n"
        "  -x        enter server mode             -f  finish remote server\n"
        "  -g files  get remote files from server (quote wildcards)\n"
        "  -a name   alternate file name, used with -s, -r, -g\n"
        "  -c        connect (before file transfer), used with -l and -b\n"
        "  -n        connect (after file transfer), used with -l and -b\n"
        "settings:\n"
        "  -l dev    communication line device     -q  quiet during file transfer\n"
        "  -j host   network host name             -i  binary file transfer\n"
        "  -b bps    line speed, e.g. 19200        -t  half duplex, xon handshake\n"
        "  -p x      parity, x = e,o,m,s, or n     -d  log debug info to debug.log\n"
        "  -y name   alternate init file name      -Y  no init file\n"
        "  -e n      receive packet length         -w  write over files\n"
        "  -v n      sliding window slots\n"
        "  -m name   modem type                    -R  remote-only advisory\n"
        "  -N n      NetBIOS adapter number\n"
        "other:\n"
        "  -C \"command, command, ...\"  (interactive-mode commands to execute)\n"
        "   =  means ignore following words, but place them in array \\&@[].\n"
        "If no action command is included, or -S is, enter interactive dialog.\n";
    const std::string head = "Usage: palvex";
    // Must be an ASSERT: substr throws when the output is shorter than the 13 characters of the
    // head. The rest is then compared whole, so extra text after the last line fails too.
    ASSERT_EQ(env.out.rfind(head, 0), 0u) << env.out;
    EXPECT_EQ(env.out.substr(head.size()), lines);
}

namespace {

// TEST_F takes the fixture's name as the name of its suite; the fixture itself adds nothing, and
// the terminal session, user, comes from atpromptrun.
struct helpscreen : atpromptrun {};

}

// On a 24-line screen a long list stops after 21 lines to ask; no ends it,
// space shows the next screenful.
TEST_F(helpscreen, LongListsArePaged)
{
    user.type("introduction\r");
    ASSERT_TRUE(user.expect(introtext[20], 5000)) << user.fresh();
    ASSERT_TRUE(user.expect("more?", 5000)) << user.fresh();
    EXPECT_EQ(user.output().find(introtext[21]), std::string::npos) << user.output();
    user.type("n");
    ASSERT_TRUE(user.expect("Palvex>", 5000)) << user.fresh();
    // Waits a little longer after the prompt is back, so that text arriving late would still be
    // noticed.
    EXPECT_TRUE(user.absent(introtext[21], 300)) << user.output();

    user.type("introduction\r");
    ASSERT_TRUE(user.expect("more?", 5000)) << user.fresh();
    user.type(" ");
    ASSERT_TRUE(user.expect(introtext[21], 5000)) << user.fresh();
    // A space is typed only while the last line, number 71, has not come. After the first stop 51
    // lines are left, about three screenfuls at 21 a page, so five tries are enough, and the limit
    // keeps paging that never ends from hanging the test.
    for (int i = 0; i < 5 && !user.expect(introtext[71], 500); i++)
        user.type(" ");
    EXPECT_TRUE(user.expect("Palvex>", 5000)) << user.fresh();
}
