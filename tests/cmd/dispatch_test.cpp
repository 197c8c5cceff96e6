// The dispatcher through the real program with piped commands: the top
// level's messages, EXIT's status, TAKE nesting, WRITE, the log commands,
// text that must reach the command processor as one argument, and the
// bounded OUTPUT copy.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cmd/dispatch.h"
#include "filetext.h"
#include "harness/pty.h"

namespace {




// The default line must not be a real port: the program then runs in
// remote mode on its console, the same on every machine.
const std::vector<std::string> quietenv = {"PALVEX_COM1=/nonexistent/palvex-test-line"};

int run(const std::string &input, std::string &out, const std::string &cwd = "",
        std::vector<std::string> args = {"-Y"})
{
    return runpiped(args, input, out, 10000, quietenv, cwd);
}

// Catches a command that prints the wrong message for a missing or bad
// field (each message is the system's own text).
TEST(Dispatch, FieldMessages)
{
    std::string dir = scratch_dir();
    spit(dir + "/a.txt", "text\n");
    spit(dir + "/b.txt", "more\n");
    struct {
        const char *input;
        const char *want;
    } cases[] = {
        {"close\n", "?You must say which file or log\n"},
        {"close session-log\n", "?Session log wasn't open\n"},
        {"close debug-log\n", "?Debugging log wasn't open\n"},
        {"close transaction-log\n", "?Transaction log wasn't open\n"},
        {"close packet-log\n", "?Packet log wasn't open\n"},
        {"log\n", "?Type of log required\n"},
        {"log packets .\n", "?Sorry, . is a directory name\n"},
        {"remote\n", "?You must specify a command for the remote server\n"},
        {"set\n", "?You must specify a parameter to set\n"},
        {"enable\n", "?Name of server function required\n"},
        {"disable\n", "?Name of server function required\n"},
        {"write\n", "?Write to what?\n"},
        {"write file x\n", "?File or log not open\n"},
        {"write debug-log x\n", "?File or log not open\n"},
        {"declare\n", "?Array name required\n"},
        {"declare \\&a[x]\n", "?Array dimension or subscript must be numeric - x\n"},
        {"declare \\&a[100001]\n", "?Array dimension too large - at most 100000\n"},
        {"declare \\&a[2147483647]\n", "?Array dimension too large - at most 100000\n"},
        {"space c:\n", "?Sorry, drive letters are not used on this system - SPACE alone shows "
                       "the current disk\n"},
        {"space\n", " Free space: "},
        {"updates topic\n", "?Sorry, UPDATES is not available on this system\n"},
        {"goto\n", "?Label name required\n"},
        {":\n", "?Label name required\n"},
        {"take\n", "?A file name is required\n"},
        {"take *.txt\n", "?Wildcards not allowed in command file name\n"},
        {"type\n", "?Name of an existing file\n"},
        {"type *.txt\n", "?A single file please\n"},
        {"transmit\n", "?Name of an existing file\n"},
        {"transmit *.txt\n", "?Only a single file may be transmitted\n"},
        {"translate\n", "?Name of an existing file\n"},
        {"translate *.txt\n", "?A single file please\n"},
        {"translate a.txt latin1-iso ascii .\n", "?Directory name not allowed\n"},
        {"print\n", "?A file specification is required\n"},
        {"print *.txt\n", "?Wildcards not allowed\n"},
        {"send\n", "?A file specification is required\n"},
        {"msend\n", "?A file specification is required\n"},
        {"resend a.txt\n", "?Sorry, FILE TYPE must be BINARY or IMAGE\n"},
        {"psend *.txt\n", "?Sorry, wildcards not permitted in this command\n"},
        {"mail a.txt\n", "?Address required\n"},
        {"z\n", "Sorry, this version of Palvex cannot be suspended\n"},
        {"redirect\n", "?SET LINE or SET HOST required first\n"},
        {"test\n", "cmdlvl = 0, tlevel = -1, maclvl = -1\n"
                   "Call me from inside a macro and I'll dump the argument stack\n"},
        {"echo {hello  world}\n", "hello  world\n"},
        {"nosuchcommand\n", "?No keywords match - nosuchcommand\n"},
        {"!echo bang\n", "bang\n"},
        {"@echo at\n", "at\n"},
        {"<true\n", "?SET LINE or SET HOST required first\n"},
        {"# no output\necho after-hash\n", "Palvex>after-hash\n"},
        {"; no output\necho after-semi\n", "Palvex>after-semi\n"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.input);
        std::string out;
        runpiped({"-Y"}, c.input, out, 10000, quietenv, dir);
        EXPECT_NE(out.find(c.want), std::string::npos) << out;
    }
}

// Catches a command that leaves its fields unread, or refuses before it
// reads them, so that the rest of its line runs as the next command: the
// two cases first met, then every command of the table given a line whose
// rest would run a shell command.
TEST(Dispatch, EveryCommandReadsItsWholeLine)
{
    std::string dir = scratch_dir();
    std::string out;
    EXPECT_EQ(run("if failure exit 3\necho after\n", out, dir), 0) << out;
    EXPECT_NE(out.find("after\n"), std::string::npos) << out;
    run("define x run echo HI\n", out, dir);
    EXPECT_EQ(out.find("HI"), std::string::npos) << out;

    std::string leak = dir + "/leak";
    for (int i = 0; i < ncmdrows; i++) {
        std::string word = cmdword(cmdrows[i].cx);
        SCOPED_TRACE(word);
        run(word + " run touch " + leak + "\n", out, dir);
        EXPECT_FALSE(exists(leak)) << out;
        unlink(leak.c_str());
    }
}

// Catches UPDATES handing its topic to a command processor.
TEST(Dispatch, UpdatesRunsNothing)
{
    std::string dir = scratch_dir();
    std::string out;
    run("updates x;touch made\n", out, dir);
    EXPECT_FALSE(exists(dir + "/made"));
    EXPECT_EQ(out.find("sh:"), std::string::npos) << out;
}

// Catches an address limit that is off by one.
TEST(Dispatch, MailAddressOfNinetyFiveIsRefused)
{
    std::string dir = scratch_dir();
    spit(dir + "/a.txt", "x\n");
    std::string out;
    run("mail a.txt " + std::string(95, 'u') + "\n", out, dir);
    EXPECT_NE(out.find("?Option string too long\n"), std::string::npos) << out;
    run("mail a.txt " + std::string(94, 'u') + "\n", out, dir);
    EXPECT_EQ(out.find("?Option string too long"), std::string::npos) << out;
}

// Catches EXIT that ignores its argument or ORs in the failure bits.
TEST(Dispatch, ExitStatus)
{
    struct {
        const char *input;
        int status;
    } cases[] = {
        {"exit 5\n", 5}, {"quit 7\n", 7}, {"exit 0\n", 0}, {"exit\n", 0}, {"ex 3\n", 3}, {"", 0},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.input);
        std::string out;
        EXPECT_EQ(run(c.input, out), c.status) << out;
    }
}

// Catches a TAKE limit that lets a 31st command file open, and a refusal
// that does not unwind the files that are open.
TEST(Dispatch, TakeNestingStopsAtThirtyFiles)
{
    std::string dir = scratch_dir();
    spit(dir + "/self.cmd", "take self.cmd\n");
    std::string out;
    run("take self.cmd\necho after\n", out, dir);
    size_t first = out.find("?Take files nested too deeply\n");
    EXPECT_NE(first, std::string::npos) << out;
    EXPECT_EQ(out.find("?Take files nested too deeply", first + 1), std::string::npos) << out;
    EXPECT_NE(out.find("after\n"), std::string::npos) << out;
}

// Catches WRITE SCREEN that ends the line inside a command file, or not at
// the prompt.
TEST(Dispatch, WriteScreenEndsTheLineOnlyAtThePrompt)
{
    std::string dir = scratch_dir();
    spit(dir + "/w.cmd", "write screen one\nwrite screen two\n");
    std::string out;
    run("take w.cmd\nwrite screen three\n", out, dir);
    EXPECT_NE(out.find("onetwo"), std::string::npos) << out;
    EXPECT_NE(out.find("three\n"), std::string::npos) << out;
}

// Catches LOG that keeps the old file open, writes no header, or names the
// wrong file; WRITE to a log; CLOSE that leaves it open.
TEST(Dispatch, LogTransactionsAndDebugging)
{
    std::string dir = scratch_dir();
    std::string out;
    run("log transactions x.log\nlog transactions y.log\nwrite transaction-log line\n"
        "close transaction-log\nclose transaction-log\n"
        "log debugging d1.log\nlog debugging d2.log append\nwrite-line debug-log text\n"
        "close debug-log\n",
        out, dir);
    std::string x = slurp(dir + "/x.log"), y = slurp(dir + "/y.log");
    for (const std::string *t : {&x, &y}) {
        EXPECT_EQ(t->rfind("Transaction Log: ", 0), 0u) << *t;
        EXPECT_NE(t->find("\n OS/2\n"), std::string::npos) << *t;
    }
    EXPECT_EQ(x.find("line"), std::string::npos) << x;
    EXPECT_NE(y.find("\nline"), std::string::npos) << y;
    EXPECT_NE(out.find("?Transaction log wasn't open\n"), std::string::npos) << out;
    std::string d2 = slurp(dir + "/d2.log");
    EXPECT_EQ(d2.rfind("Debug Log [", 0), 0u) << d2;
    EXPECT_NE(d2.find("]\n OS/2\n"), std::string::npos) << d2;
    EXPECT_NE(d2.find("text\n"), std::string::npos) << d2;
    EXPECT_EQ(slurp(dir + "/d1.log").find("text"), std::string::npos);
}

// Catches CLOSE of a READ or WRITE file that is not open complaining.
TEST(Dispatch, CloseOfReadOrWriteFileNotOpenIsSilent)
{
    std::string out;
    run("close read-file\nclose write-file\necho quiet\n", out);
    size_t herald = out.find("HELP for help.");
    ASSERT_NE(herald, std::string::npos) << out;
    EXPECT_EQ(out.find('?', herald), std::string::npos) << out;
    EXPECT_NE(out.find("quiet\n"), std::string::npos) << out;
}

// Catches LOG SESSION that appends without being asked, or replaces when
// asked to append.
TEST(Dispatch, LogSessionNewOrAppend)
{
    std::string dir = scratch_dir();
    std::string out;
    spit(dir + "/session.log", "old\n");
    run("log session\nclose session-log\n", out, dir);
    EXPECT_EQ(slurp(dir + "/session.log"), "") << out;
    spit(dir + "/session.log", "old\n");
    run("log session session.log append\nclose session-log\nclose session-log\n", out, dir);
    EXPECT_EQ(slurp(dir + "/session.log"), "old\n") << out;
    EXPECT_NE(out.find("?Session log wasn't open\n"), std::string::npos) << out;
}

// Catches a file or user name handed to the command processor so that its
// own characters start another command.
TEST(Dispatch, NamesReachTheCommandProcessorAsOneArgument)
{
    std::string dir = scratch_dir();
    spit(dir + "/a;>typed", "inside the odd file\n");
    std::string out;
    run("type a;>typed\nwho x;>whoed\n", out, dir);
    EXPECT_NE(out.find("inside the odd file"), std::string::npos) << out;
    EXPECT_FALSE(exists(dir + "/typed"));
    EXPECT_FALSE(exists(dir + "/whoed"));
}

// Catches an OUTPUT whose doubled backslashes overrun the work buffer.
TEST(Dispatch, OutputThatWouldNotFitIsRefused)
{
    std::string text;
    while (text.size() < 4000)
        text += "\\N";
    std::string out;
    run("output " + text + "\necho alive\n", out);
    EXPECT_NE(out.find("?Command too long, maximum length: 4072.\n"), std::string::npos) << out;
    EXPECT_NE(out.find("alive\n"), std::string::npos) << out;
}

// Catches a word that is not a command and is not run as the macro of that
// name (the -C text is a macro named cl_commands).
TEST(Dispatch, UnknownWordRunsAsAMacro)
{
    std::string out;
    run("cl_commands\ncl_c\n", out, "", {"-Y", "-C", "echo ran"});
    size_t a = out.find("ran\n");
    ASSERT_NE(a, std::string::npos) << out;
    size_t b = out.find("ran\n", a + 1);
    ASSERT_NE(b, std::string::npos) << out;
    EXPECT_NE(out.find("ran\n", b + 1), std::string::npos) << out;
}

// Catches END that does not end the macro it runs in.
TEST(Dispatch, EndLeavesTheMacro)
{
    std::string out;
    run("echo next\n", out, "", {"-Y", "-C", "echo a, end 3, echo b"});
    EXPECT_NE(out.find("a\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("b\n"), std::string::npos) << out;
    EXPECT_NE(out.find("next\n"), std::string::npos) << out;
}

// Catches RECEIVE into a directory that comes back to a cut directory name
// (or not at all) before the next command.
TEST(Dispatch, ReceiveIntoADirectoryReturnsToTheWholeDirectory)
{
    std::string dir = scratch_dir();
    std::string deep = dir;
    for (int i = 0; i < 6; i++) {
        deep += "/" + std::string(30, 'd' + i);
        ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
    }
    ASSERT_EQ(mkdir((deep + "/in").c_str(), 0700), 0);
    std::string out;
    // the transfer reads the console line: the next command comes from -C, not from it
    run("", out, deep, {"-Y", "-C", "receive in, pwd"});
    EXPECT_NE(out.find(deep + "\n"), std::string::npos) << out;
    EXPECT_EQ(out.find(deep + "/in\n"), std::string::npos) << out;
}

// Catches a TRANSLATE output name that is cut instead of refused.
TEST(Dispatch, TranslateRefusesAnOutputNameItWouldCut)
{
    std::string dir = scratch_dir();
    spit(dir + "/a.txt", "x\n");
    std::string out;
    run("translate a.txt latin1-iso ascii " + std::string(150, 'o') + "\n", out, dir);
    EXPECT_NE(out.find("?Output file name too long"), std::string::npos) << out;
}

}  // namespace
