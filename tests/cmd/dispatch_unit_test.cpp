// The top-level command table as the lookup sees it, and the guard on
// commands that a host-sent application program command runs, through the
// real command loop (a macro pushed by domac).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <sys/stat.h>

#include "cmd/cmdini.h"
#include "cmd/cmdline.h"
#include "cmd/cmdstack.h"
#include "cmd/dispatch.h"
#include "cmd/log.h"
#include "cmd/logcmd.h"
#include "cmd/macros.h"
#include "cmd/parser.h"
#include "cmd/inout.h"
#include "cmd/settings.h"
#include "filetext.h"
#include "harness/pty.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

int lookup(const char *word)
{
    std::string w = word;
    int x;
    return kwlookup(cmdtab, w.data(), ncmds, &x);
}

// Catches a keyword that resolves to the wrong command, a hidden
// abbreviation that lost its place, or entries out of the stored order.
TEST(CommandTable, EveryKeywordAndAbbreviationResolves)
{
    for (int i = 0; i < ncmds; i++) {
        SCOPED_TRACE(cmdtab[i].keyword);
        EXPECT_EQ(lookup(cmdtab[i].keyword), cmdtab[i].value);
    }
    struct {
        const char *word;
        int want;
    } cases[] = {
        {"c", XXCON},    {"CONNECT", XXCON}, {"s", XXSEN},     {"ex", XXEXI},
        {"exi", XXEXI},  {"e", -2},          {"f", XXFIN},     {"fo", XXFOR},
        {"g", XXGET},    {"ge", XXGET},      {"i", XXINP},     {"in", XXINP},
        {"l", XXLOG},    {"ms", XXMSE},      {"o", XXOUT},     {"r", XXREC},
        {"red", XXRED},  {"redi", XXRED},    {"sp", XXSPA},    {"spa", XXSPA},
        {"wr", XXWRI},   {"wri", XXWRI},     {"writ", XXWRI},  {"mi", XXMINP},
        {"mg", XXGET},   {"re", -2},         {"_a", XXASX},    {"_g", XXGTA},
        {"!", XXSHE},    {"@", XXSHE},       {"<", XXREDIR},   {"#", XXCOM},
        {":", XXLBL},    {"ta", XXTAK},      {"z", XXSUS},     {"xyzzy", -1},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(lookup(c.word), c.want);
    }
}

// Catches a visible command listed as hidden or the reverse: only the
// synonyms, tokens and abbreviations are hidden.
TEST(CommandTable, FlagsAreOnlyHiddenAndAbbreviation)
{
    int abbrevs = 0;
    for (int i = 0; i < ncmds; i++) {
        SCOPED_TRACE(cmdtab[i].keyword);
        EXPECT_TRUE(cmdtab[i].flags == 0 || cmdtab[i].flags == KW_HIDDEN
                    || cmdtab[i].flags == (KW_HIDDEN | KW_ABBREV));
        abbrevs += cmdtab[i].flags == (KW_HIDDEN | KW_ABBREV);
    }
    EXPECT_EQ(abbrevs, 20);
}


// What each command may do, stated here apart from the dispatcher's rows:
// a row given a class that lets a host's APC run what it must not, or a
// command added without its class being stated here, fails.
TEST(CommandRows, EachCommandHasTheClassItMustHave)
{
    struct {
        int apc;
        std::vector<const char *> words;
    } classes[] = {
        {AC_SHELL, {"directory", "print", "push", "type", "who", "ping", "redirect", "rexx"}},
        {AC_FILES, {"copy", "delete", "disable", "enable", "get", "log", "mail", "receive",
                    "rename", "send", "server", "translate", "msend", "resend", "psend", "move",
                    "mmove", "cd", "take"}},
        {AC_LINE, {"output", "transmit", "script", "apc", "dial", "redial", "hangup", "telnet"}},
        {AC_OPEN, {"open"}},
        {AC_WRITE, {"write", "write-line"}},
        {AC_SET, {"set"}},
        {AC_FREE, {"bye", "clear", "close", "connect", "define", "echo", "exit", "finish",
                   "help", "input", "pause", "quit", "remote", "show", "space",
                   "statistics", "comment", "if", ":", "goto", "end",
                   "stop", "do", "pwd", "test", "ask", "askq", "assign", "reinput", "increment",
                   "decrement", "else", "wait", "version", "return", "read", "declare",
                   "for", "while", "xif", "z", "e-packet", "bug", "_getargs",
                   "_putargs", "getok", "_assign", "_define", "introduction", "check",
                   "msleep", "news", "minput", "getc", "evaluate", "forward",
                   "updates", "beep"}},
    };
    int stated = 0;
    for (auto &c : classes)
        stated += (int)c.words.size();
    EXPECT_EQ(stated, ncmdrows) << "a word listed twice, or a row without its word here";
    for (int i = 0; i < ncmdrows; i++) {
        const cmdrow &r = cmdrows[i];
        std::string word = cmdword(r.cx);
        SCOPED_TRACE(word);
        int want = 0;
        for (auto &c : classes)
            for (const char *w : c.words)
                if (word == w)
                    want = c.apc;
        EXPECT_NE(want, 0) << "state the APC class of this command here";
        EXPECT_EQ(r.apc, want);
        EXPECT_EQ(cmdrowof(r.cx), &r);
    }
}

struct ApcGuard : ::testing::Test {
    static void SetUpTestSuite()
    {
        noinit = 1;
        cmdini();
    }
    std::string dir;
    void SetUp() override
    {
        dir = scratch_dir();
        apc_setting = 1;
        apc_running = 0;
        binary = 1;   // so that RESEND gets as far as the guard
    }
    void TearDown() override
    {
        apc_running = 0;
        binary = 0;
    }

    // Runs text as the host's command under the guard; what the debug log
    // recorded of it.
    std::string runapc(const std::string &text, int setting = 1)
    {
        std::string log = dir + "/debug_log";
        EXPECT_EQ(opendebuglog(log.c_str(), 0), 1);
        apc_setting = setting;
        apc_running = 1;
        std::string name = "apc_commands";
        domac(name.data(), text.c_str());
        apc_running = 0;
        closelog(LOGD_DEBUG);
        return slurp(log);
    }
};

// Catches a command that a host may not run slipping past the guard:
// everything that runs a program, reads, writes or receives files, changes
// directory, sends data, changes the line or serves the host.
TEST_F(ApcGuard, RefusesCommandsThatRunProgramsOrWriteFiles)
{
    const char *refused[] = {
        "run true",       "! true",          "@ true",         "push true",
        "spawn true",     "pu true",         "who",            "ping localhost",
        "type debug.log",  "print debug.log", "directory",
        "rexx say 1",     "copy a b",        "delete x",       "rename a b",
        "enable all",     "disable all",     "apc text",       "output text",
        "transmit debug.log", "script a b",  "redirect true",  "mail debug.log u",
        "send debug.log", "resend debug.log", "psend debug.log 0", "move debug.log",
        "msend debug.log", "mmove debug.log", "log session x.log", "receive",
        "get file",       "translate debug.log ascii ascii out", "server",
        "open write f",   "open append f",   "open !write cat", "open !read ls",
        "write file x",   "write-line debug-log x", "write session-log x",
        "writeln transaction-log x", "write \\fupper(f) x", "set debug on", "set printer x",
        "set prin x",     "take debug.log",  "cd /",           "cwd /",
        "dial 5551234",   "redial",          "hangup",         "telnet localhost",
        "set line /dev/null", "set port /dev/null", "set host localhost",
    };
    for (const char *cmd : refused) {
        SCOPED_TRACE(cmd);
        // Commands that need an existing file are given the debug log.
        std::string text = cmd;
        for (size_t at; (at = text.find("debug.log")) != std::string::npos;)
            text.replace(at, 9, dir + "/debug_log");
        std::string log = runapc(text);
        EXPECT_NE(log.find("refused under APC"), std::string::npos) << log;
        EXPECT_EQ(success, 0);
    }
}

// Catches a class that the guard does not act on: every row of a class
// other than AC_FREE, found by walking the table, is refused, its fields
// unread and nothing of it run.
TEST_F(ApcGuard, EveryRowOfAGuardedClassIsRefused)
{
    std::string made = dir + "/ran";
    for (int i = 0; i < ncmdrows; i++) {
        const cmdrow &r = cmdrows[i];
        if (r.apc == AC_FREE)
            continue;
        std::string text = cmdword(r.cx);
        text += r.apc == AC_OPEN ? " write " + made : r.apc == AC_SET ? " printer " + made : " " + made;
        SCOPED_TRACE(text);
        success = 1;
        std::string log = runapc(text);
        EXPECT_NE(log.find("refused under APC"), std::string::npos) << log;
        EXPECT_EQ(success, 0);
        EXPECT_FALSE(exists(made));
    }
}

// Catches a guard that also stops the harmless commands.
TEST_F(ApcGuard, LetsOtherCommandsRun)
{
    const char *allowed[] = {"echo hello", "open read f", "comment x", "test",
                             "write screen hi", "write error hi", "write-line sys$output hi",
                             "set input echo off", "set de 1"};
    for (const char *cmd : allowed) {
        SCOPED_TRACE(cmd);
        std::string log = runapc(cmd);
        EXPECT_EQ(log.find("refused under APC"), std::string::npos) << log;
    }
}

// Catches the guard refusing what it says, but letting the effect happen,
// and SET TERMINAL APC UNCHECKED not lifting it.
TEST_F(ApcGuard, NothingRunsOrIsWrittenUnderTheGuard)
{
    std::string made = dir + "/made";
    setenv("QX_TYPE", ("touch " + made + "-type").c_str(), 1);
    setenv("QX_WHO", ("touch " + made + "-who").c_str(), 1);
    std::string cmds = "run touch " + made + "-run, type " + dir + "/debug_log, who " + dir + "/u, "
                       "log transactions " + made + "-log";
    runapc(cmds);
    for (const char *w : {"-run", "-type", "-who", "-log"}) {
        SCOPED_TRACE(w);
        EXPECT_FALSE(exists(made + w));
    }
    runapc(cmds, 2);
    for (const char *w : {"-run", "-type", "-who", "-log"}) {
        SCOPED_TRACE(w);
        EXPECT_TRUE(exists(made + w));
    }
    closelog(LOGD_TRANS);
    unsetenv("QX_TYPE");
    unsetenv("QX_WHO");
}

// What the commands of a macro print, run through the command loop.
std::string runmacro(const char *name, const std::string &def)
{
    std::string path = scratch_dir() + "/out";
    fflush(stdout);
    int saved = dup(1);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 1);
    close(fd);
    std::string n = name;
    domac(n.data(), def.c_str());
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
    return slurp(path);
}

struct Loop : ::testing::Test {
    static void SetUpTestSuite()
    {
        noinit = 1;
        cmdini();
    }
};

// Catches END that leaves success as it was, or that ends only a loop or
// XIF body instead of the macro that holds it.
TEST_F(Loop, EndSetsSuccessAndLeavesTheWholeMacro)
{
    runmacro("m", "end 3");
    EXPECT_EQ(success, 0);
    runmacro("m", "end");
    EXPECT_EQ(success, 1);
    EXPECT_EQ(maclvl, -1);
    // A body run by a loop builder (a name beginning with "_for") from a
    // user's macro: END in the body ends all three.
    std::string b = "body", f = "_forx";
    addmac(b.data(), "echo in-body, end 0, echo after-end");
    addmac(f.data(), "do body, echo in-builder");
    std::string out = runmacro("outer", "do _forx, echo in-outer");
    EXPECT_EQ(out, "in-body\n");
    EXPECT_EQ(maclvl, -1);
    EXPECT_EQ(success, 1);
}

// Catches CLEAR without a keyword leaving the INPUT buffer as it was.
TEST_F(Loop, ClearEmptiesTheInputBuffer)
{
    snprintf(inpbuf, sizeof inpbuf, "login: ");
    inpbufp = 7;
    runmacro("m", "clear");
    EXPECT_EQ(inpbuf[0], '\0');
    EXPECT_EQ(inpbufp, 0);
    EXPECT_EQ(success, 1);
}

// Catches DO that does not find macros by abbreviation, or a word used as
// a command that is not run as its macro with the rest as arguments.
TEST_F(Loop, MacrosRunByNameOrWithDo)
{
    std::string n = "greeting";
    addmac(n.data(), "echo hello, test");
    std::string out = runmacro("m", "do greet one {two three}");
    EXPECT_NE(out.find("hello\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Macro level: 1, ARGC = 3"), std::string::npos) << out;
    EXPECT_NE(out.find("one"), std::string::npos) << out;
    EXPECT_NE(out.find("two three"), std::string::npos) << out;
    out = runmacro("m", "GREETING");
    EXPECT_NE(out.find("hello\n"), std::string::npos) << out;
    out = runmacro("m", "do nosuch");
    EXPECT_NE(out.find("?No keywords match - nosuch"), std::string::npos) << out;
}

// Catches a host command whose success ignores the program's exit status,
// and an empty QX_WHO that fails WHO instead of running nothing.
TEST_F(Loop, HostCommandSuccessIsTheExitStatus)
{
    std::string dir = scratch_dir();
    spit(dir + "/f", "x\n");
    struct {
        const char *var, *value, *cmd;
        int want;
    } cases[] = {
        {"QX_TYPE", "true", "type ", 1},  {"QX_TYPE", "false", "type ", 0},
        {"QX_WHO", "true", "who u", 1},   {"QX_WHO", "false", "who u", 0},
        {"QX_WHO", "", "who u", 1},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(std::string(c.var) + "=" + c.value + " " + c.cmd);
        setenv(c.var, c.value, 1);
        std::string cmd = c.cmd;
        if (cmd == "type ")
            cmd += dir + "/f";
        success = !c.want;
        runmacro("m", cmd);
        EXPECT_EQ(success, c.want);
        unsetenv(c.var);
    }
}

}  // namespace
