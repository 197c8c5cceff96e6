// File-name fields over a real scratch directory: input files with
// wildcards and completion, output names, directories.
#include "parser_fixture.h"
#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "harness/asuser.h"
#include "harness/pty.h"
#include "sys/files/files.h"

namespace {

// Drives the file-name fields cmifi, cmifile, cmofi and cmdir with typed keys or ready-made lines,
// then checks the result code, the name handed back and the exact terminal output. The fixture
// makes a small directory tree and moves into it, so the match counts in the tests depend on
// precisely those names. The tests share the working directory, evalvalue and the pending output.
// A case therefore sets evalvalue before parsing where it matters, and calls out() to drop earlier
// output before the text it compares.
const std::string ESC = "\x1b";

// Leaves a five-byte file, emptying an existing one first. The ASSERT macros need a void function
// and return from this helper only, so the calling test runs on after a failure here.
void touch(const std::string &path)
{
    int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(write(fd, "data\n", 5), 5);
    close(fd);
}

// The scratch directory is the working directory, so names stay short:
//   one.txt three.txt two_a.log two_b.log sub/inner.dat
struct FileFields : ParserTest {
    std::string dir;
    // Filled before the first chdir; TearDown needs it to get back.
    char oldcwd[4096] = "";

    void SetUp() override
    {
        ParserTest::SetUp();
        // Order matters: the old directory is saved before leaving it, and the relative names
        // below land in the scratch tree only once chdir has succeeded.
        dir = scratch_dir();
        ASSERT_NE(getcwd(oldcwd, sizeof oldcwd), nullptr);
        ASSERT_EQ(chdir(dir.c_str()), 0);
        for (const char *f : {"one.txt", "three.txt", "two_a.log", "two_b.log"})
            touch(f);
        ASSERT_EQ(mkdir("sub", 0755), 0);
        touch("sub/inner.dat");
    }

    void TearDown() override
    {
        // Leaves the scratch tree before deleting it, so that the process does not stay in a
        // removed directory, where relative names would fail.
        ASSERT_EQ(chdir(oldcwd), 0);
        std::string cmd = "rm -rf '" + dir + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
        ParserTest::TearDown();
    }
};

// One input-field case. A null name means the out text is not checked, while wild is compared in
// failing cases too.
struct ificase {
    const char *line;
    int dirs;
    cmevalfn f;
    const char *eval;
    int result;
    const char *name;   // out text
    int wild;
    const char *msg;
};

// Catches input-file checks that accept missing, unreadable or directory
// names, hand back the pattern instead of the one file matched, or miss
// the evaluated second try.
TEST_F(FileFields, InputFileResults)
{
    // The tree decides wild: o* matches just one.txt, so the real name comes back with wild 0,
    // whereas t* matches three.txt, two_a.log and two_b.log, so the pattern itself comes back with
    // wild 1. With dirs set, sub is accepted with 0 instead of GW_EOL, and an unmatched zz gives
    // CM_ERROR silently, leaving the message to the caller.
    const ificase cases[] = {
        {"one.txt\r", 0, nullptr, "", GW_EOL, "one.txt", 0, ""},
        {"o*\r", 0, nullptr, "", GW_EOL, "one.txt", 0, ""},
        {"{one.txt} x\r", 0, nullptr, "", GW_BLANK, "one.txt", 0, ""},
        {"*.txt\r", 0, nullptr, "", GW_EOL, "*.txt", 1, ""},
        {"zz\r", 0, nullptr, "", CM_REPORTED, nullptr, 0, "?No files match - zz\n"},
        {"zz\r", 1, nullptr, "", CM_ERROR, nullptr, 0, ""},
        {"sub\r", 0, nullptr, "", CM_REPORTED, nullptr, 0, "?File not readable - sub\n"},
        {"sub\r", 1, nullptr, "", 0, "sub", 0, ""},
        {"\\%a\r", 0, fakeeval, "sub/inner.dat", GW_EOL, "sub/inner.dat", 0, ""},
        {"\\%a\r", 0, fakeeval, "t*", GW_EOL, "t*", 1, ""},
        {"\\%a\r", 0, faileval, "", CM_ERROR, nullptr, 0, ""},
        {"\r", 0, nullptr, "", CM_EMPTY, nullptr, 0, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        evalvalue = c.eval;
        text(c.line);
        out();
        char *s = nullptr;
        // Starts at a value no case expects, so a parser that fails to set wild is caught even on
        // its error paths.
        int wild = -1;
        EXPECT_EQ(cmifi("", "", &s, &wild, c.dirs, c.f), c.result);
        if (c.name) {
            ASSERT_NE(s, nullptr);
            EXPECT_STREQ(s, c.name);
        }
        EXPECT_EQ(wild, c.wild);
        EXPECT_EQ(out(), c.msg);
    }
    evalvalue = "con";
}

// Catches a single match whose expansion is not left for the caller to walk.
TEST_F(FileFields, SingleMatchCanBeWalked)
{
    // Matches both logs, and the test does not walk them. Getting three.txt from znext below thus
    // shows that the second field replaced the earlier expansion.
    text("t*.log\r");
    char *s;
    int wild;
    EXPECT_EQ(cmifile("", "", &s, &wild, nullptr), GW_EOL);
    EXPECT_EQ(wild, 1);
    text("th*\r");
    EXPECT_EQ(cmifile("", "", &s, &wild, nullptr), GW_EOL);
    char name[ZMAXPATH + 1];
    ASSERT_GT(znext(name), 0);
    EXPECT_STREQ(name, "three.txt");
}

// Catches a file that cannot be read taken as an input file; the field runs
// as an ordinary user, since root reads every file.
TEST_F(FileFields, UnreadableFile)
{
    // Mode 0 does not hinder the cleanup, since deleting a file needs write permission on its
    // directory, not on the file.
    ASSERT_EQ(chmod("one.txt", 0), 0);
    text("one.txt\r");
    int r = asuser([] {
        char *s;
        int wild;
        return cmifile("", "", &s, &wild, nullptr) == CM_REPORTED ? 0 : 1;
    });
    EXPECT_EQ(r, 0) << "the field was taken (1) or the user could not be changed (-1)";
    EXPECT_EQ(out(), "?Read permission denied - one.txt\n");
}

// Catches completion that does not finish a unique name, does not stop
// inside a directory, or does not extend to what several names share.
TEST_F(FileFields, Completion)
{
    char *s = nullptr;
    int wild;
    // The echo of "on" plus the added "e.txt " makes up the output. The added blank ends the
    // field, hence GW_BLANK without a return being typed.
    keys("on" + ESC);
    EXPECT_EQ(cmifile("", "", &s, &wild, nullptr), 0);
    EXPECT_STREQ(s, "one.txt");
    EXPECT_STREQ(cmdbuf, "one.txt ");
    EXPECT_EQ(cmflgs, GW_BLANK);
    EXPECT_EQ(out(), "one.txt ");

    cmstart(1);
    // A directory is completed to "sub/" with a bell and the field stays open, so the second ESC
    // can finish inner.dat.
    keys("su" + ESC + "i" + ESC);
    EXPECT_EQ(cmifile("", "", &s, &wild, nullptr), 0);
    EXPECT_STREQ(cmdbuf, "sub/inner.dat ");
    EXPECT_EQ(out(), "su\ab/inner.dat ");

    cmstart(1);
    // The two logs share "two_", so ESC adds "o_" and then rings; typing b makes the name unique
    // for the next ESC.
    keys("tw" + ESC + "b" + ESC);
    EXPECT_EQ(cmifile("", "", &s, &wild, nullptr), 0);
    EXPECT_STREQ(cmdbuf, "two_b.log ");
    EXPECT_EQ(out(), "two_\ab.log ");

    cmstart(1);
    keys("t" + ESC + "*\r");                // three, two_a, two_b: nothing more in common
    EXPECT_EQ(cmifile("", "", &s, &wild, nullptr), GW_EOL);
    EXPECT_EQ(wild, 1);
    EXPECT_EQ(out(), "t\a*\r\n");

    cmstart(1);
    keys("q" + ESC);
    EXPECT_EQ(cmifile("", "", &s, &wild, nullptr), CM_REPORTED);
    EXPECT_EQ(out(), "q?No files match - q\n");

    cmstart(1);
    keys(ESC + "\r");
    EXPECT_EQ(cmifile("", "", &s, &wild, nullptr), CM_EMPTY);
    EXPECT_EQ(out(), "\a\r\n");

    cmstart(1);
    // The default is inserted with a blank, but here the field still reads the return, so the
    // result is GW_EOL and not 0 as after a completed name.
    keys(ESC + "\r");
    EXPECT_EQ(cmifile("", "three.txt", &s, &wild, nullptr), GW_EOL);
    EXPECT_STREQ(s, "three.txt");
    EXPECT_EQ(out(), "three.txt \r\n");
}

// Catches a completed name that would not fit the atom being copied past it.
TEST_F(FileFields, CompletionTooLongForTheField)
{
    // Typed, the field has 202 characters and fits; completed, it would have 200 + 1 + 100 = 301,
    // over the limit of 255. Two path parts are used because file systems commonly limit a single
    // name to 255 bytes.
    std::string d(200, 'd');
    ASSERT_EQ(mkdir(d.c_str(), 0755), 0);
    touch(d + "/" + std::string(100, 'f'));
    keys(d + "/f" + ESC);
    char *s;
    int wild;
    EXPECT_EQ(cmifile("", "", &s, &wild, nullptr), CM_REPORTED);
    EXPECT_NE(out().find("?Field too long, maximum length: 255.\n"), std::string::npos);
}

TEST_F(FileFields, HelpListsTheMatches)
{
    char *s;
    int wild;
    // Ctrl-U after the help erases the line and forces CM_REPARSE, so the loop must call cmreset
    // and parse again to reach one.txt.
    keys("tw?\x15" "one.txt\r");
    int r;
    while ((r = cmifile("", "", &s, &wild, nullptr)) == CM_REPARSE)
        cmreset();
    EXPECT_EQ(r, GW_EOL);
    std::string o = out();
    // Keeps only what came before the first backspace, which is where the erasing of the line
    // begins.
    o = o.substr(0, o.find('\b'));
    EXPECT_EQ(o.find("tw? Input file specification, one of the following:\n "), 0u) << o;
    EXPECT_NE(o.find("two_a.log"), std::string::npos);
    EXPECT_NE(o.find("two_b.log"), std::string::npos);
    EXPECT_EQ(o.substr(o.size() - 5), "\nP>tw");

    cmstart(1);
    keys("?\x15" "one.txt\r");
    while ((r = cmifile("File to send", "", &s, &wild, nullptr)) == CM_REPARSE)
        cmreset();
    EXPECT_EQ(out().find("? File to send\nP>"), 0u);
}

int marker(const char *, char **dest, int *space)
{
    std::strcpy(*dest, "EVAL");
    *dest += 4;
    *space -= 4;
    return 0;
}

// Catches output names evaluated where a path merely holds backslashes, or
// taken literally where they hold backslash notation.
TEST_F(FileFields, OutputNameNotation)
{
    // A backslash counts as notation only when a complete form follows: \d65 does, \dx lacks a
    // digit, and \v(date lacks its closing parenthesis. In c:\temp\x.log neither \t nor \x.
    // qualifies, so the path stays literal. A name may stand between \f and its parenthesis, but
    // not between \v and its own.
    const struct {
        const char *name;
        bool evaluated;
    } cases[] = {
        {"c:\\temp\\x.log", false}, {"\\%a.log", true},  {"a\\\\b", true},    {"\\d65", true},
        {"\\D6", true},             {"\\dx", false},     {"\\x4", true},      {"\\xg", false},
        {"\\v(date)", true},        {"\\v(date", false}, {"\\vx(y)", false}, {"\\fx(y)", true},
        {"\\f(", false},            {"\\{65}", true},    {"\\{65", false},    {"\\$(HOME)", true},
        {"\\m(m)", true},           {"\\&a", true},      {"\\%", false},      {"\\Temp", false},
        {"plain", false},           {"\\5", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        text(std::string(c.name) + "\r");
        char *s = nullptr;
        EXPECT_EQ(cmofi("", "", &s, marker), GW_EOL);
        ASSERT_NE(s, nullptr);
        EXPECT_STREQ(s, c.evaluated ? "EVAL" : c.name);
    }
}

TEST_F(FileFields, OutputNameResults)
{
    // An existing directory is reported as 2 so that the caller can tell it from a file name.
    // Braces keep a name with a blank in one field.
    const struct {
        const char *line;
        int result;
        const char *name;
        const char *msg;
    } cases[] = {
        {"new.log\r", GW_EOL, "new.log", ""},
        {"{new file.log}\r", GW_EOL, "new file.log", ""},
        {"sub\r", 2, "sub", ""},
        {"con\r", GW_EOL, "con", ""},
        {"*.log\r", CM_ERROR, nullptr, "?Wildcards not allowed - *.log\n"},
        {"\\%a\r", GW_EOL, "con", ""},
        {"\r", CM_EMPTY, nullptr, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        text(c.line);
        out();
        char *s = nullptr;
        EXPECT_EQ(cmofi("", "", &s, fakeeval), c.result);
        if (c.name) {
            ASSERT_NE(s, nullptr);
            EXPECT_STREQ(s, c.name);
        }
        EXPECT_EQ(out(), c.msg);
    }
    cmstart(1);
    keys("?\x15" "x\r");
    char *s;
    int r;
    while ((r = cmofi("", "", &s, nullptr)) == CM_REPARSE)
        cmreset();
    EXPECT_EQ(out().find("? Output file\nP>"), 0u);
}

TEST_F(FileFields, DirectoryNames)
{
    // Here 2 means that the evaluated name holds a wildcard, unlike cmofi, where it means a
    // directory.
    const struct {
        const char *line;
        const char *eval;
        int result;
        const char *name;
    } cases[] = {
        {"sub\r", "", GW_EOL, "sub"},
        {"{sub}\r", "", GW_EOL, "sub"},
        {"\\%a\r", "sub", GW_EOL, "sub"},
        {"\\%a\r", "s*", 2, "s*"},
        {"nowhere x\r", "", GW_BLANK, "nowhere"},   // existence is the caller's check
        {"\r", "", CM_EMPTY, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        evalvalue = c.eval;
        text(c.line);
        char *s = nullptr;
        EXPECT_EQ(cmdir("", "", &s, fakeeval), c.result);
        if (c.name) {
            ASSERT_NE(s, nullptr);
            EXPECT_STREQ(s, c.name);
        }
    }
    evalvalue = "con";
    text("\\%a\r");
    char *s;
    EXPECT_EQ(cmdir("", "", &s, faileval), CM_ERROR);

    // A backslash before a typed blank stays in a file name and ends the field.
    out();
    cmstart(1);
    // The blank ends the directory field as "ab\", so ESC and ? reach the following cmfld, whose
    // help text appears. Neither key is kept in cmdbuf.
    keys("ab\\ cd" + ESC + "?\r");
    EXPECT_EQ(cmdir("", "", &s, nullptr), GW_BLANK);
    EXPECT_STREQ(s, "ab\\");
    EXPECT_EQ(cmfld("", "", &s, nullptr), GW_EOL);
    EXPECT_STREQ(s, "cd");
    EXPECT_STREQ(cmdbuf, "ab\\ cd");
    EXPECT_EQ(out(), "ab\\ cd\a? Please complete this field\nP>ab\\ cd\r\n");

    cmstart(1);
    // Although sub is the only name starting with s, ESC just rings: cmdir does not complete
    // names.
    keys("s" + ESC + "?\r");
    EXPECT_EQ(cmdir("", "", &s, nullptr), GW_EOL);
    EXPECT_EQ(out(), "s\a? Directory name\nP>s\r\n");
}

} // namespace
