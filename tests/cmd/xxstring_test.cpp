// Backslash evaluation in-process: every notation, the built-in functions
// and variables with their limits, the space a caller gives, the depth
// limit, and the restricted form for text from a peer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <unistd.h>
#include <vector>

#include "cmdstack_fixture.h"
#include "filetext.h"
#include "harness/pty.h"
#include "cmd/cmdini.h"
#include "cmd/cmdline.h"
#include "cmd/ctlflow.h"
#include "cmd/dispatch.h"
#include "cmd/inout.h"
#include "cmd/xxstring.h"
#include "sys/files/files.h"
#include "sys/startup.h"
#include "term/connect.h"

namespace {

struct EvalTest : StackTest {
    void SetUp() override
    {
        StackTest::SetUp();
        define("\\%a", "x\\%b");
        define("\\%b", "y");
        define("zmm", "\\%a stays");
        define("zret", "return \\%1\\%1");
        define("zmark", "define \\%m ran, return marked");
        define("\\%m", "");
        arraydcl('a', 3);
        define("\\&a[1]", "one\\%b");
        inpcas[0] = 0;
    }

    // src evaluated with room for space bytes (the NUL included). Checks
    // that nothing is written past that room and that the position and the
    // room left agree with what was written.
    static std::string ev(const char *src, int space = 4096, int *rc = nullptr, cmevalfn f = xxstring)
    {
        std::vector<char> buf((size_t)space + 16, '#');
        char *p = buf.data();
        int room = space;
        int r = f(src, &p, &room);
        if (rc)
            *rc = r;
        for (size_t i = (size_t)space; i < buf.size(); i++)
            EXPECT_EQ(buf[i], '#') << "written past the space given at " << i;
        if (space > 0) {
            EXPECT_EQ(*p, '\0');
            EXPECT_EQ(room, space - (int)(p - buf.data()));
            return std::string(buf.data(), (size_t)(p - buf.data()));
        }
        return "";
    }
};

struct evalcase {
    const char *src;
    const char *want;
    int rc;
};

static void runcases(const evalcase *cases, size_t n)
{
    for (size_t i = 0; i < n; i++) {
        SCOPED_TRACE(cases[i].src);
        int rc;
        EXPECT_EQ(EvalTest::ev(cases[i].src, 4096, &rc), cases[i].want);
        EXPECT_EQ(rc, cases[i].rc);
    }
}

// Catches a notation read wrongly: a variable's value not evaluated
// again, a \m or \v value that is, a backslash number misread, or a
// backslash that is kept or dropped in the wrong place.
TEST_F(EvalTest, Notations)
{
    setenv("PALVEX_T_ENV", "env\\%a", 1);
    define("\\%c", "prog");
    static const evalcase cases[] = {
        {"\\%a", "xy", 0},
        {"[\\%A]", "[xy]", 0},
        {"\\%q", "", 0},
        {"x\\%", "x", 0},
        {"\\m(zmm)", "\\%a stays", 0},
        {"\\M(zmm)", "\\%a stays", 0},
        {"\\m(zr)", "return \\%1\\%1", 0},
        {"\\m(nosuchmacro)", "", 0},
        {"\\mzmm", "\\mzmm", 0},
        {"\\v(program)", "Palvex", 0},
        {"\\V(PROGRAM)", "Palvex", 0},
        {"\\v(\\%c)", "Palvex", 0},
        {"\\v(nosuchvariable)", "", 0},
        {"\\v(programprogramprogramx)", "", 0},
        {"\\vx", "\\vx", 0},
        {"\\$(PALVEX_T_ENV)", "env\\%a", 0},
        {"\\$(PALVEX_T_UNSET)", "", 0},
        {"\\&a[1]", "oney", 0},
        {"[\\&a[2]][\\&a[9]][\\&q[1]]", "[][][]", 0},
        {"\\&A[\\%z1]", "oney", 0},
        {"\\65\\d66\\o103\\x44\\{69}\\{d70}", "ABCDEF", 0},
        {"\\d\\xzz\\{q}", "dxzz{q}", 0},
        {"a\\,b\\\\c\\;", "a,b\\c;", 0},
        {"end\\", "end\\", 0},
        {"\\Fupper(x)", "X", 0},
        {"\\flit(\\%a)", "\\%a", 0},
        {"\\fnosuchfunction(x)", "", 0},
        {"\\fupper(\\fsubstring(abcdef,2,3))", "BCD", 0},
        {"\\fliteral(a(b,c)d,e)", "a(b,c)d", 0},
        {"\\fliteral({a,b})", "{a", 0},
        {"<\\fupper()>", "<>", 0},
        // Failures: six arguments, no closing parenthesis, a bad array
        // reference.
        {"\\fliteral(a,b,c,d,e,f)", "", -1},
        {"\\fupper(abc", "", -1},
        {"\\fupper", "", -1},
        {"\\&a", "", -1},
    };
    define("\\%z", "");
    runcases(cases, sizeof cases / sizeof cases[0]);
    unsetenv("PALVEX_T_ENV");
}

// Catches an evaluation that writes past the space a caller gives, or
// that reports success when its text did not fit.
TEST_F(EvalTest, SpaceGiven)
{
    static const struct {
        const char *src;
        int space;
        const char *want;
        int rc;
    } cases[] = {
        {"abcdef", 4, "abc", -1},   {"abc", 4, "abc", 0},       {"\\%a", 2, "x", -1},
        {"\\v(program)", 3, "Pa", -1}, {"\\fupper(abc)", 3, "AB", -1}, {"", 1, "", 0},
        {"x", 0, "", -1},           {"\\65\\66", 2, "A", -1},  {"end\\", 4, "end", -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.src);
        int rc;
        EXPECT_EQ(ev(c.src, c.space, &rc), c.want);
        EXPECT_EQ(rc, c.rc);
    }
    char *p = nullptr;
    int room = 10;
    EXPECT_EQ(xxstring("x", &p, &room), -1);
    char buf[4];
    p = buf;
    EXPECT_EQ(xxstring(nullptr, &p, &room), -1);
}

// Catches a circular definition that never ends, one whose branching
// makes the evaluation run for ever, a message printed more than once,
// and a depth counter left behind so that the next evaluation fails too.
TEST_F(EvalTest, CircularDefinitions)
{
    define("\\%c", "\\%c");
    int rc;
    EXPECT_EQ(ev("a\\%c", 4096, &rc), "");
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(take(), "?definition is circular or too deep\n");
    EXPECT_EQ(ev("\\%a", 4096, &rc), "xy");
    EXPECT_EQ(rc, 0);

    // Every level doubles the work unless the first failure stops them all.
    define("\\%d", "\\fmaximum(\\%d,\\%d)");
    ev("\\%d", 4096, &rc);
    EXPECT_EQ(take(), "?definition is circular or too deep\n");
    EXPECT_EQ(ev("\\fupper(\\%b)", 4096, &rc), "Y");
    EXPECT_EQ(rc, 0);

    // Sixty nested calls are within the limit; a hundred and twenty are not.
    for (int n : {60, 120}) {
        std::string chain;
        for (int i = 0; i < n; i++)
            chain += "\\fu(";
        chain += "z";
        for (int i = 0; i < n; i++)
            chain += ")";
        EXPECT_EQ(ev(chain.c_str(), 4096, &rc), n == 60 ? "Z" : "");
        EXPECT_EQ(take(), n == 60 ? "" : "?definition is circular or too deep\n");
    }
}

// Catches a function whose result is wrong for its arguments or limits,
// or that is not cut at 1000 characters.
TEST_F(EvalTest, Functions)
{
    std::string dir = scratch_dir();
    spit(dir + "/f.txt", "12345");
    std::string f = dir + "/f.txt";
    std::string dated = std::string("\\fdate(") + f + ")";
    std::string sized = std::string("\\fsize(") + f + ")";
    std::string dsized = std::string("\\fsize(") + dir + ")";
    static const evalcase cases[] = {
        {"\\fcharacter(65)", "A", 0},      {"\\fcharacter(256)", "", 0},   {"\\fcharacter(-1)", "", 0},
        {"\\fcharacter(x)", "", 0},        {"\\fchar( 66 )", "B", 0},      {"\\fcode(A)", "65", 0},
        {"\\fcode()", "", 0},              {"\\fcode(\\{200})", "200", 0}, {"\\fcontents(\\%A)", "x\\%b", 0},
        {"\\fcontents(%a)", "x\\%b", 0},   {"\\fcontents(\\&a[1])", "one\\%b", 0},
        {"\\fcontents()", "", 0},          {"\\fcontents(\\%ab)", "", 0},          {"\\fcontents(zmm)", "", 0},   {"\\fdefinition(zmm)", "\\%a stays", 0},
        {"\\fdef(nosuch)", "", 0},         {"\\fevaluate(1+2*3)", "7", 0}, {"\\fevaluate(1 2)", "", 0},
        {"\\findex(cd,abcdef)", "3", 0},   {"\\findex(CD,abcdef)", "3", 0}, {"\\findex(cd,abcdef,4)", "0", 0},
        {"\\findex(b,abcb,3)", "4", 0},    {"\\findex(x,abc)", "0", 0},   {"\\findex(abcd,abc)", "0", 0},
        {"\\findex(a)", "0", 0},           {"\\findex(a,abc,9)", "0", 0}, {"\\flength(abc)", "3", 0},
        {"\\flength()", "0", 0},           {"\\flower(AbC)", "abc", 0},   {"\\fupper(aBc)", "ABC", 0},
        {"\\flpad(ab,5)", "   ab", 0},     {"\\flpad(ab,5,*)", "***ab", 0}, {"\\flpad(abcdef,3)", "abc", 0},
        {"\\flpad(ab)", "ab", 0},          {"\\flpad(ab,x)", "", 0},      {"\\frpad(ab,4,-)", "ab--", 0},
        {"\\frpad(abcdef,2)", "ab", 0},    {"\\fmaximum(3,4)", "4", 0},   {"\\fmax(-3,-4)", "-3", 0},
        {"\\fmax(3,x)", "", 0},            {"\\fminimim(3,4)", "3", 0},   {"\\fmin(3,4)", "3", 0},
        {"\\fminimi(5,4)", "4", 0},        {"\\fminimum(3,4)", "", 0},    {"\\frep(ab,2)", "abab", 0},
        {"[\\frepeat( ,3)]", "[   ]", 0},  {"\\frepeat(ab,0)", "", 0},    {"\\frepeat(ab,x)", "", 0},
        {"\\freplace(abcde,xy,z)", "abcde", 0}, {"\\freplace(abcabc,b,XY)", "aXYcaXYc", 0},
        {"\\freplace(aaa,a,aa)", "aaaaaa", 0}, {"\\freplace(abc,B)", "ac", 0}, {"\\freplace(abc,)", "abc", 0},
        {"\\freplace(ab,abc,x)", "ab", 0}, {"\\freverse(abc)", "cba", 0}, {"\\fright(abcdef,2)", "ef", 0},
        {"\\fright(abc,9)", "abc", 0},     {"\\fright(abc)", "abc", 0},   {"\\fsubstring(abcdef,3,2)", "cd", 0},
        {"\\fsubstring(abcdef,3)", "cdef", 0}, {"\\fsubstring(abcdef)", "abcdef", 0},
        {"\\fsubstring(abc,9)", "", 0},    {"\\fsubstring(abc,x)", "", 0}, {"\\fsubstring(abc,0,2)", "ab", 0},
        {"\\fsubstring(abc,-1)", "", 0},   {"\\fsubstring(abc,2,x)", "", 0}, {"\\fe(1)", "", 0},
        {"\\fre(x)", "", 0},               {"\\fsize(/nonexistent/x)", "-1", 0},
        {"\\fdate(/nonexistent/x)", "", 0}, {"\\fexecute(zret hey)", "heyhey", 0},
        {"\\fexecute(zmm)", "", 0},        {"\\fexecute(nosuchmacro x)", "", 0},
        {sized.c_str(), "5", 0},           {dsized.c_str(), "-2", 0},
    };
    runcases(cases, sizeof cases / sizeof cases[0]);
    EXPECT_EQ(ev(dated.c_str()), std::string(zfcdat(f.c_str())));
    EXPECT_EQ(ev(dated.c_str()).size(), 17u);
    take();

    // INPUT CASE ON at this level makes index and replace exact.
    inpcas[cmdlvl] = 1;
    EXPECT_EQ(ev("\\findex(CD,abcdef)"), "0");
    EXPECT_EQ(ev("\\freplace(abc,B)"), "abc");
    inpcas[cmdlvl] = 0;
}

// Catches a result longer than 1000 characters, from any function.
TEST_F(EvalTest, ResultsCutAt1000)
{
    std::string longarg(1023, 'a');
    std::string longdef(3000, 'b');
    define("\\%l", longarg.c_str());
    define("\\%k", longdef.c_str());
    define("zlong", longdef.c_str());
    static const char *const calls[] = {
        "\\fupper(\\%l)", "\\flower(\\%l)", "\\freverse(\\%l)", "\\freplace(\\%l,a,aa)",
        "\\fcontents(\\%k)", "\\fdefinition(zlong)", "\\frepeat(\\%l,3)",
        "\\flpad(x,1000)", "\\frpad(x,5000)", "\\fsubstring(\\%l)", "\\fright(\\%l)",
    };
    std::string lit = "\\fliteral(" + std::string(1500, 'c') + ")";
    std::vector<std::string> all(std::begin(calls), std::end(calls));
    all.push_back(lit);
    for (const auto &c : all) {
        SCOPED_TRACE(c.substr(0, 30));
        std::string r = ev(c.c_str());
        EXPECT_LE(r.size(), 1000u);
        EXPECT_GE(r.size(), 999u);
    }
    EXPECT_EQ(ev("\\flpad(x,1001)").size(), 999u);
}

// Catches built-in variables with the wrong value, the wrong lookup order
// (so that an ambiguous abbreviation selects one), or dates and times
// that do not come from the local time.
TEST_F(EvalTest, Variables)
{
    int savedlocal = local, savednet = netconn, savedbin = binary, savedtt = tt_type, savedmdm = modemtype;
    long savedspeed = speed;
    int savedparity = parity;
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    std::snprintf(inpbuf, sizeof inpbuf, "%s", "login:");
    std::snprintf(evalresult, sizeof evalresult, "%s", "42");
    std::string version = std::to_string(vernum);
    struct {
        const char *name;
        std::string want;
    } cases[] = {
        {"argc", "0"},       {"args", std::to_string(origargc)},          {"cmdlevel", "0"},   {"cmdsource", "prompt"},
        {"cmdfile", ""},     {"count", "0"},         {"cpu", "i386"},     {"system", "OS/2"},
        {"platform", "OS/2"}, {"program", "Palvex"}, {"sysid", "UO"},     {"newline", "\r\n"},
        {"keyboard", ""},    {"status", "0"},        {"evaluate", "42"},  {"version", version},
        {"home", homedir},   {"startup", startupdir}, {"directory", cwd}, {"input", "login:"},
        {"inp", "login:"},   {"in", ""},             {"inc", ""},         {"c", ""},
        {"d", ""},           {"return", ""},      {"macro", ""},
        {"dialstatus", "-1"}, {"rexx", ""},          {"cols", std::to_string(cmd_cols)},
        {"rows", std::to_string(cmd_rows)},          {"ttyfd", std::to_string(ttyfd)},
        {"exitstatus", std::to_string(exitstatus)},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string src = std::string("\\v(") + c.name + ")";
        EXPECT_EQ(ev(src.c_str()), c.want);
    }
    EXPECT_TRUE(chknum(ev("\\v(spa)").c_str()));
    EXPECT_TRUE(chknum(ev("\\v(space)").c_str()));
    EXPECT_EQ(ev("\\v(charset)").rfind("cp", 0), 0u);

    // Settings read as the system names them.
    struct {
        const char *name;
        void (*set)();
        const char *want;
    } settings[] = {
        {"connection", [] { local = 0; }, "remote"},
        {"local", [] { local = 0; }, "0"},
        {"connection", [] { local = 1; netconn = 0; }, "serial"},
        {"local", [] { local = 1; }, "1"},
        {"speed", [] { speed = -1; }, "unknown"},
        {"speed", [] { speed = 9600; }, "9600"},
        {"parity", [] { parity = 'e'; }, "even"},
        {"parity", [] { parity = 0; }, "none"},
        {"parity", [] { parity = 'x'; }, "unknown"},
        {"ftype", [] { binary = 0; }, "text"},
        {"ftype", [] { binary = 3; }, "labeled"},
        {"ftype", [] { binary = 4; }, "binary"},
        {"ftype", [] { binary = 5; }, "macbinary"},
        {"ftype", [] { binary = 9; }, "unknown"},
        {"terminal", [] { tt_type = 5; }, "VT220"},
        {"terminal", [] { tt_type = 1; }, "VT52"},
        {"terminal", [] { tt_type = 9; }, "unknown"},
        {"modem", [] { modemtype = 0; }, "direct"},
        {"modem", [] { modemtype = 20; }, "courier"},
        {"modem", [] { modemtype = 9; }, "gdc-212a/ed"},
        {"modem", [] { modemtype = -1; }, "(unknown)"},
        {"status", [] { success = 0; }, "1"},
    };
    for (const auto &s : settings) {
        SCOPED_TRACE(std::string(s.name) + " " + s.want);
        s.set();
        std::string src = std::string("\\v(") + s.name + ")";
        EXPECT_EQ(ev(src.c_str()), s.want);
    }
    success = 1;
    local = savedlocal;
    netconn = savednet;
    binary = savedbin;
    tt_type = savedtt;
    modemtype = savedmdm;
    speed = savedspeed;
    parity = savedparity;
    inpbuf[0] = '\0';
}

// The date and time as the local clock gives them (tried again when the
// second changes while they are read).
TEST_F(EvalTest, DateAndTime)
{
    for (int tries = 0; tries < 3; tries++) {
        time_t before = time(nullptr);
        std::string date = ev("\\v(date)"), ndate = ev("\\v(ndate)"), day = ev("\\v(day)"),
                    nday = ev("\\v(nday)"), tm = ev("\\v(time)"), ntime = ev("\\v(ntime)");
        time_t after = time(nullptr);
        if (before != after)
            continue;
        struct tm t;
        localtime_r(&before, &t);
        char buf[64];
        strftime(buf, sizeof buf, "%e %b %Y", &t);
        EXPECT_EQ(date, buf);
        strftime(buf, sizeof buf, "%Y%m%d", &t);
        EXPECT_EQ(ndate, buf);
        strftime(buf, sizeof buf, "%a", &t);
        EXPECT_EQ(day, buf);
        EXPECT_EQ(nday, std::to_string(t.tm_wday));
        strftime(buf, sizeof buf, "%H:%M:%S", &t);
        EXPECT_EQ(tm, buf);
        EXPECT_EQ(ntime, std::to_string(t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec));
        return;
    }
    FAIL() << "the clock moved on during every try";
}

// Catches text from a peer that can still run a macro, read the
// environment or call a function through a variable's value or an array
// subscript, and a restricted mode that outlives its evaluation.
TEST_F(EvalTest, PeerTextIsRestricted)
{
    static const evalcase cases[] = {
        {"[\\fexecute(zmark)]", "[]", 0},
        {"[\\$(HOME)]", "[]", 0},
        {"\\v(program)", "Palvex", 0},
        {"\\%a", "xy", 0},
        {"\\m(zmm)", "\\%a stays", 0},
        {"[\\%e]", "[]", 0},
        {"\\fupper(abc", "", -1},
    };
    define("\\%e", "\\fexecute(zmark)");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.src);
        int rc;
        EXPECT_EQ(ev(c.src, 4096, &rc, xxstrpeer), c.want);
        EXPECT_EQ(rc, c.rc);
    }
    int rc;
    ev("\\&a[\\fexecute(zmark)]", 4096, &rc, xxstrpeer);
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(varlookup("\\%m"), nullptr) << "a macro ran from a peer's text";
    take();
    EXPECT_EQ(ev("\\fupper(a)"), "A");
    EXPECT_EQ(ev("\\fexecute(zmark)"), "marked");
    ASSERT_NE(varlookup("\\%m"), nullptr);
    EXPECT_STREQ(varlookup("\\%m"), "ran");
}

// Catches \fexecute that loses the command being parsed around it, or that
// leaves a level or a saved parser state behind when it cannot nest.
TEST_F(EvalTest, ExecuteKeepsTheParserState)
{
    cmstart(0);
    define("zab", "return ab");
    std::snprintf(cmdbuf, CMDBL + 1, "%s", "\\fexecute(zab) tail\r");
    char *s;
    ASSERT_GE(cmfld("word", "", &s, xxstring), 0);
    EXPECT_STREQ(s, "ab");
    ASSERT_GE(cmfld("word", "", &s, xxstring), 0);
    EXPECT_STREQ(s, "tail");
    EXPECT_EQ(cmdlvl, 0);

    // With every saved state in use, \fexecute refuses and leaves them all.
    int pushed = 0;
    while (cmpush() == 0)
        pushed++;
    EXPECT_EQ(ev("[\\fexecute(zret x)]"), "[]");
    EXPECT_EQ(take(), "\n?\\fexec() too deeply nested\n");
    EXPECT_EQ(cmdlvl, 0);
    int popped = 0;
    while (cmpop() == 0)
        popped++;
    EXPECT_EQ(popped, pushed);
}

struct wordcase {
    const char *text;
    int max;
    std::vector<std::string> words;
};

// Catches words split inside braces, outer braces kept, or more words
// taken than asked for.
TEST(Xwords, Splitting)
{
    static const wordcase cases[] = {
        {"a b  c", 9, {"a", "b", "c"}},
        {"{a b} c", 9, {"a b", "c"}},
        {"{a}b", 9, {"a", "b"}},
        {"{} x", 9, {"", "x"}},
        {"a{b c}d e", 9, {"a{b c}d", "e"}},
        {"a b c", 2, {"a", "b"}},
        {"{a {b} c}", 9, {"a {b} c"}},
        {"\ta\t", 9, {"a"}},
        {"", 9, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        char *w[12] = {};
        int n = xwords(text.data(), c.max, w);
        ASSERT_EQ(n, (int)c.words.size());
        for (int i = 0; i < n; i++)
            EXPECT_EQ(w[i + 1], c.words[(size_t)i]);
    }
}

// Catches a group converted so that its commands would be evaluated when
// assigned, commas inside parentheses taken as separators, or a group
// that is written past the room given.
TEST(Bracelit, Groups)
{
    static const struct {
        const char *text;
        const char *want;
        const char *rest;
        int rc;
    } cases[] = {
        {"{echo a, echo b}", "{\\flit(echo a),\\flit(echo b)}", "", 0},
        {"  {a}", "{\\flit(a)}", "", 0},
        {"{echo (a, b), c}", "{\\flit(echo (a, b)),\\flit(c)}", "", 0},
        {"{x {a, b}}", "{\\flit(x {a),\\flit(b})}", "", 0},
        {"{}", "{\\flit()}", "", 0},
        {"{a} else {b}", "{\\flit(a)}", " else {b}", 0},
        {"plain text", "plain text", "", 0},
        {"{a", "", "", -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        char out[256] = "";
        char *o = out;
        int room = sizeof out;
        const char *t = c.text;
        EXPECT_EQ(bracelit(&t, &o, &room), c.rc);
        if (c.rc == 0) {
            EXPECT_STREQ(out, c.want);
            EXPECT_STREQ(t, c.rest);
            EXPECT_EQ(room, (int)sizeof out - (int)std::strlen(out));
        }
    }
    // "{\flit(a)}" is ten characters: it fits in eleven places, not in ten.
    for (int space : {11, 10}) {
        SCOPED_TRACE(space);
        char small[16];
        std::memset(small, '#', sizeof small);
        char *o = small;
        int room = space;
        const char *t = "{a}";
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(bracelit(&t, &o, &room), space == 11 ? 0 : -2);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), space == 11 ? "" : "?Command group too long\n");
        for (int i = space; i < 16; i++)
            EXPECT_EQ(small[i], '#') << i;
    }
}

} // namespace
