// The local file commands, the questions and the waits through the real
// program, from each command source: the exact lines they print and the
// files they leave.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "filetext.h"
#include "scriptcase.h"

namespace {

// Files whose names a shell would split, expand or run.
void hostilefiles(spinerun &r)
{
    r.file("a b;touch boom", "spaced\n");
    r.file("q$(touch boom2).tmp", "dollar\n");
    r.file("it's `touch boom3`.tmp", "quoted\n");
    r.file("plain.tmp", "plain\n");
    r.file("keep.txt", "keep\n");
}

void nothingran(spinerun &r)
{
    for (const char *b : {"boom", "boom2", "boom3"}) {
        SCOPED_TRACE(b);
        EXPECT_FALSE(exists(r.path(b)));
    }
}

// Catches DELETE reaching a command processor (a name that runs a command),
// deleting what does not match, success with a match left, and its message
// shown inside a command file.
TEST(FileCommands, DeleteRemovesEachMatchItself)
{
    const scriptcase cases[] = {
        {"at the keyboard", KBD,
         {"delete {q$(touch boom2).tmp}", "delete *.tmp", "if success echo gone", "delete *.tmp",
          "echo next"},
         {"q$(touch boom2).tmp - deleted", "*.tmp - deleted", "gone", "?No files match - *.tmp",
          "next"}},
        {"in a file or macro", TAKE | CL,
         {"delete {q$(touch boom2).tmp}", "delete *.tmp", "if success echo gone"}, {"gone"}},
    };
    for (const auto &c : cases)
        runcase(c, hostilefiles, [](spinerun &r) {
            nothingran(r);
            EXPECT_FALSE(exists(r.path("plain.tmp")));
            EXPECT_FALSE(exists(r.path("q$(touch boom2).tmp")));
            EXPECT_TRUE(exists(r.path("keep.txt")));
            EXPECT_TRUE(exists(r.path("a b;touch boom")));
        });
    runcase({"no name", ALL, {"delete", "echo next"}, {"?A file specification is required", "next"}});
}

// Catches a name given to TYPE or DIRECTORY that a shell interprets, and the
// typed switches of DIRECTORY not reaching the command processor.
TEST(FileCommands, NamesReachNoShell)
{
    const scriptcase cases[] = {
        {"type", ALL, {"type {a b;touch boom}", "type {q$(touch boom2).tmp}"}, {"spaced", "dollar"}},
        {"directory with a switch", ALL,
         {"directory {it's `touch boom3`.tmp} --format=single-column",
          "directory {a b;touch boom} --format=single-column"},
         {"it's `touch boom3`.tmp", "a b;touch boom"}},
        {"directory of a pattern", ALL, {"directory *.tmp --format=single-column"},
         {"it's `touch boom3`.tmp", "plain.tmp", "q$(touch boom2).tmp"}},
        {"directory of nothing", ALL, {"directory nosuch.x", "echo next"}, {"nosuch.x not found", "next"}},
    };
    for (const auto &c : cases)
        runcase(c, hostilefiles, nothingran);
}

// Catches the environment's DIRECTORY command not used, or given the names
// as text its shell reinterprets.
TEST(FileCommands, DirectoryCommandFromTheEnvironment)
{
    const scriptcase c = {"QX_DIR", ALL, {"directory {a b;touch boom}"}, {"listed: a b;touch boom"}};
    runcase(c, [](spinerun &r) {
        hostilefiles(r);
        r.env.push_back("QX_DIR=printf 'listed: %s\\n'");
    }, nothingran);
}

// Catches PRINT options or a name that a shell interprets.
TEST(FileCommands, PrintGivesTheNameWhole)
{
    const scriptcase c = {"print", ALL, {"print {a b;touch boom} -P x;touch boom2", "echo next"}, {"next"}};
    runcase(c, [](spinerun &r) {
        hostilefiles(r);
        mkdir(r.path("bin").c_str(), 0700);
        r.file("bin/lpr", "#!/bin/sh\nfor a; do printf '%s\\n' \"$a\"; done > \"$HOME/lpr.args\"\n");
        ASSERT_EQ(chmod(r.path("bin/lpr").c_str(), 0700), 0);
        const char *path = getenv("PATH");
        r.env.push_back("PATH=" + r.path("bin") + ":" + (path ? path : ""));
    }, [](spinerun &r) {
        nothingran(r);
        EXPECT_EQ(slurp(r.path("lpr.args")), "-P\nx;touch\nboom2\na b;touch boom\n");
    });
}

void twofiles(spinerun &r)
{
    r.file("one.txt", "abc\n");
    r.file("keep.txt", "keep\n");
    mkdir(r.path("sub").c_str(), 0700);
}

// Catches RENAME or COPY replacing a file that exists, and their messages.
TEST(FileCommands, RenameAndCopyNeverReplace)
{
    const scriptcase c = {
        "rename and copy", ALL,
        {"rename one.txt keep.txt", "copy one.txt keep.txt", "copy one.txt sub",
         "rename one.txt two.txt", "if success echo renamed", "copy two.txt three.txt",
         "if success echo copied", "copy two.txt three.txt", "rename", "rename two.txt",
         "copy two.txt", "copy *.txt x", "echo next"},
        {"?Can't rename one.txt to keep.txt", "?Can't copy one.txt to keep.txt", "renamed",
         "copied", "?Can't copy two.txt to three.txt", "?Name of existing file required",
         "?New name for file required", "?Name for destination file required",
         "?Please specify a single file", "next"}};
    runcase(c, twofiles, [](spinerun &r) {
        EXPECT_EQ(slurp(r.path("keep.txt")), "keep\n");
        EXPECT_EQ(slurp(r.path("two.txt")), "abc\n");
        EXPECT_EQ(slurp(r.path("three.txt")), "abc\n");
        EXPECT_EQ(slurp(r.path("sub/one.txt")), "abc\n");
        EXPECT_FALSE(exists(r.path("one.txt")));
    });
}

// Catches the READ and WRITE files opened twice, READ at the end of the
// file that keeps the variable or the file, APPEND that replaces, a
// directory taken for a file, and the messages of OPEN's missing fields.
TEST(FileCommands, OpenReadWriteClose)
{
    const scriptcase c = {
        "files", ALL,
        {"open write w.txt", "write-line file first", "write file sec", "write-line file ond",
         "close write", "open read w.txt", "read \\%a", "read \\%b", "echo [\\%a][\\%b]",
         "define \\%c x", "read \\%c", "if failure echo end [\\%c]", "read \\%c",
         "open read w.txt", "open read w.txt", "close read", "open write sub",
         "open append w.txt", "open write x.txt", "write-line file third", "close write",
         "type w.txt", "open", "open read", "open write", "open !read", "open !write"},
        {"[first][second]", "end []", "?Read file not open", "?Read file already open",
         "?Invalid: open read w.txt", "?Sorry, sub is a directory name",
         "?Write/Append file already open", "first", "second", "third", "?Mode required",
         "?Input filename required", "?Filename required", "?Command name required",
         "?Command name required"}};
    runcase(c, twofiles, [](spinerun &r) { EXPECT_FALSE(exists(r.path("x.txt"))); });
}

// Catches OPEN !READ without the command's error output, OPEN !WRITE not
// feeding the command, and CLOSE not waiting for it to finish.
TEST(FileCommands, OpenCommands)
{
    const scriptcase c = {
        "commands", ALL,
        {"open !read echo out; echo err >&2", "read \\%a", "read \\%b", "echo [\\%a][\\%b]",
         "close read", "open !write cat > piped.txt", "write-line file through the pipe",
         "close write", "type piped.txt"},
        {"[out][err]", "through the pipe"}};
    runcase(c);
}

// Catches CD without its default, with wildcards, a failure without the
// system's reason, and the directory not shown (or shown under SET QUIET).
TEST(FileCommands, ChangeDirectory)
{
    for (int take = 0; take < 2; take++) {
        SCOPED_TRACE(take ? "command file" : "standard input");
        spinerun r;
        twofiles(r);
        std::string cmds = "cd sub\ncd\ncd *\ncd nosuch\nif failure echo failed\n"
                           "set quiet on\ncd sub\necho end\n";
        r.file("c.cmd", cmds);
        EXPECT_EQ(r.run({"-Y", "-H"}, take ? "take c.cmd\nexit\n" : cmds + "exit\n"), 0);
        EXPECT_EQ(outlines(r.out),
                  (std::vector<std::string>{r.dir + "/sub", r.dir,
                                            "?Wildcards not allowed in directory name",
                                            "nosuch: No such file or directory", r.dir, "failed",
                                            "end"}));
    }
}

// Catches a question whose reply is evaluated, cut at a comment or a
// question mark, or loses its blanks; a prompt without its blanks; an empty
// reply that keeps the variable; GETOK taking a wrong or ambiguous word.
TEST(Questions, RepliesFromStandardInput)
{
    spinerun r;
    r.file("q.cmd", "ask \\%x { Name: }\n"
                    "echo [\\fcontents(\\%x)]\n"
                    "define \\%y 1\n"
                    "ask \\%y {?}\n"
                    "if not defined \\%y echo removed\n"
                    "getok {Sure? }\n"
                    "if success echo yes\n"
                    "getok\n"
                    "if success echo ok\n"
                    "getok\n"
                    "if failure echo no\n"
                    "getc \\%c {Key: }\n"
                    "echo [\\%c]\n");
    int status = r.run({"-Y", "-H"}, "take q.cmd\n  a;b?c \\%y  \n\ny\no\nmaybe\n\nn\nq\nexit\n");
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(inorder(r.out, {"\r Name: ", "[  a;b?c \\%y  ]", "removed", "Sure? ", "yes",
                                " Yes or no? ", "ok", "?No keywords match - maybe", "Please respond Yes or No", " Yes or no? ", "no", "Key: ",
                                "[q]"}))
        << r.out;
}

// Catches a typed value, ASKQ's reply among them, written into the debug log.
TEST(Questions, ValuesStayOutOfTheDebugLog)
{
    spinerun r;
    int status = r.run({"-Y", "-H"}, "log debug dbg.log\n"
                                     "askq \\%p Password:\n"
                                     "hunter2secret\n"
                                     "ask \\%q Again:\n"
                                     "hunter3secret\n"
                                     "assign \\%r \\%p\\%q\n"
                                     "echo [\\%r]\n"
                                     "close debug\n"
                                     "exit\n");
    EXPECT_EQ(status, 0);
    EXPECT_NE(r.out.find("[hunter2secrethunter3secret]"), std::string::npos) << r.out;
    std::string log = slurp(r.path("dbg.log"));
    EXPECT_NE(log.find("addmac"), std::string::npos) << "the debug log recorded nothing";
    for (const char *secret : {"hunter2", "hunter3"}) {
        SCOPED_TRACE(secret);
        EXPECT_EQ(log.find(secret), std::string::npos);
    }
}

// Catches a definition stored evaluated or not as its command says, braces
// kept, an empty definition that keeps the name, arithmetic on a value that
// is no number, and the read-only argument array written.
TEST(Questions, DefineAssignIncrement)
{
    const scriptcase c = {
        "values", ALL,
        {"define \\%a {  x  }", "assign \\%b \\%a", "define \\%c \\%a",
         "echo [\\fcontents(\\%a)][\\fcontents(\\%b)][\\fcontents(\\%c)]", "define zfoo x",
         "define zfoo", "if not defined zfoo echo removed", "increment \\%n", "define \\%n 5",
         "decrement \\%n 7", "echo \\%n", "increment %n", "echo \\%n", "define \\&@[1] x",
         "_define zq\\%n y", "echo [\\m(zq-1)]", "define", "echo end"},
        {"[  x  ][  x  ][\\%a]", "removed", "?Variable \\%n not defined or not numeric", "-2",
         "-1", "?Argument vector array is read-only", "[y]", "?Variable name required", "end"}};
    runcase(c);
}

// Catches the multi-line GET not reading its names from the command file
// or macro, or not telling what is missing.
TEST(Questions, MultilineGetMessages)
{
    const scriptcase cases[] = {
        {"empty remote name", TAKE, {"get", "", "echo next"}, {"Remote filename missing in multiline GET", "next"}},
        {"file ends", TAKE, {"echo first", "get"}, {"first", "Command file ends prematurely in multiline GET"}},
        {"macro ends", KBD, {"define zg get", "zg", "echo next"},
         {"Macro definition ends prematurely in multiline GET", "next"}},
        {"cancelled at the keyboard", KBD, {"get", "", "echo next"}, {" Remote file specification: ", "(cancelled)", "next"}},
    };
    for (const auto &c : cases)
        runcase(c);
}

// Catches a macro that redefines or deletes itself while it runs losing the
// text it runs (its remaining commands skipped, or freed text read).
TEST(Questions, MacroRedefinedWhileItRuns)
{
    const scriptcase c = {
        "self", ALL,
        {"define zfoo {echo one, define zfoo echo two, echo three}", "zfoo", "zfoo",
         "define zbar {echo a, define zbar, echo b}", "zbar", "if not defined zbar echo deleted"},
        {"one", "three", "two", "a", "b", "deleted"}};
    runcase(c);
}

// Catches waits that do not wait, a negative time taken as forever, and WAIT
// succeeding for modem signals that cannot be read.
TEST(Waits, PauseSleepWait)
{
    const scriptcase c = {
        "waits", ALL,
        {"pause 1", "if success echo paused", "pause -5", "if success echo none", "msleep",
         "msleep 50", "if success echo slept", "wait 1 cd cts", "if failure echo nosignals"},
        {"paused", "none", "slept", "nosignals"}};
    runcase(c);
}

// Catches BUG without its text or failing.
TEST(Waits, Bug)
{
    spinerun r;
    EXPECT_EQ(r.run({"-Y", "-H"}, "bug\nif success echo told\nexit\n"), 0);
    EXPECT_TRUE(inorder(r.out, {"Before reporting a problem", "SHOW VERSION and SHOW FEATURES",
                                "told"}))
        << r.out;
}

}  // namespace
