// The field parsers: keywords, words, numbers, texts, confirmation, and the
// backslash-number helpers; results and the system's messages.
#include "parser_fixture.h"
#include "cmd/dispatch.h"

namespace {

const std::string ESC = "\x1b";
const char *TOKENS = "!#;:<@";

std::string col(const std::string &w)
{
    return w + std::string(19 - w.size(), ' ');
}

int cmdword(const char *tok = nullptr, cmevalfn f = nullptr)
{
    return cmkey2(cmdtab, ncmds, "Command", "", tok, f);
}

// Catches ? help that lists hidden entries, lists the wrong words or not
// in columns, or loses the line the user was typing.
TEST_F(ParserTest, KeywordHelpLists)
{
    const struct {
        const char *typed;
        std::string shown;
    } cases[] = {
        {"re", " Command, one of the following:\n " + col("read") + col("receive") + col("redial") +
                   "redirect\n " + col("reinput") + col("remote") + col("rename") + "resend\n " +
                   col("return") + col("rexx") + "\nP>re"},
        {"c", " Command, one of the following:\n " + col("cd") + col("check") + col("clear") + "close\n " +
                  col("comment") + col("connect") + col("copy") + "\nP>c"},
        {"exi", " Command, one of the following:\n exit\nP>exi"},
        {"get", " Command, one of the following:\n " + col("get") + col("getc") + col("getok") + "\nP>get"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        cmstart(1);
        out();
        keys(std::string(c.typed) + "?" + "\x15" + "bye\r");
        int r;
        while ((r = cmdword()) == CM_REPARSE)
            cmreset();
        EXPECT_EQ(r, 0);
        std::string o = out();
        EXPECT_EQ(o.substr(0, o.find('\b')), std::string(c.typed) + "?" + c.shown);
    }
}

TEST_F(ParserTest, KeywordHelpOnEmptyFieldNamesTheTokens)
{
    const kwentry small[] = {{"a", 1, 0}, {"b", 2, 1}, {"c", 3, 0}};
    keys("?\r");
    EXPECT_EQ(cmkey2(small, 3, "", "", TOKENS, nullptr), CM_EMPTY);
    EXPECT_EQ(out(), "? One of the following:\n " + col("a") + "c" + std::string(18, ' ') +
                         "\nor one of the tokens: !#;:<@\nP>\r\n");
    cmstart(1);
    keys("?\r");
    cmkey2(small, 3, "Pick", "", "!", nullptr);
    EXPECT_NE(out().find(" Pick, one of the following:\n"), std::string::npos);
    cmstart(1);
    keys("?\r");
    cmkey2(small, 3, "", "", "!", nullptr);
    EXPECT_NE(out().find("or the token !\n"), std::string::npos);
    cmstart(1);
    keys("q?");
    EXPECT_EQ(cmkey(small, 3, "", "", nullptr), CM_REPORTED);
    EXPECT_EQ(out(), "q?\a No keywords match\n");
}

struct esccase {
    const char *typed;      // keys before ESC
    int value;
    const char *shown;      // what the user sees after the typed keys
    const char *cmdbuf;
};

// Catches completion that keeps an abbreviation entry, prints the whole
// keyword again, or appends nothing to the command buffer.
TEST_F(ParserTest, KeywordCompletion)
{
    const esccase cases[] = {
        {"c", 3, "onnect ", "connect "},
        {"conn", 3, "ect ", "connect "},
        {"CONN", 3, "ect ", "CONNect "},
        {"ex", 11, "it ", "exit "},
        {"red", 83, "ial ", "redial "},
        {"mi", 100, "nput ", "minput "},
        {"connect", 3, " ", "connect "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        cmstart(1);
        out();
        keys(std::string(c.typed) + ESC);
        EXPECT_EQ(cmdword(), c.value);
        EXPECT_EQ(cmflgs, GW_BLANK);
        EXPECT_EQ(out(), std::string(c.typed) + c.shown);
        EXPECT_STREQ(cmdbuf, c.cmdbuf);
    }
}

// Catches completion refusals that end the field instead of reading on.
TEST_F(ParserTest, KeywordCompletionRefused)
{
    keys("e" + ESC + "cho\r");
    EXPECT_EQ(cmdword(), 10);
    EXPECT_EQ(out(), "e\acho\r\n");

    cmstart(1);
    keys(ESC + "bye\r");                     // nothing typed, no default
    EXPECT_EQ(cmdword(), 0);
    EXPECT_EQ(out(), "\abye\r\n");

    cmstart(1);
    keys("zz" + ESC);
    EXPECT_EQ(cmdword(), CM_REPORTED);
    EXPECT_EQ(out(), "zz\a?No keywords match - zz\n");
}

TEST_F(ParserTest, KeywordDefaults)
{
    const kwentry onoff[] = {{"off", 0, 0}, {"on", 1, 0}};
    keys(ESC);
    EXPECT_EQ(cmkey(onoff, 2, "", "on", nullptr), 1);
    EXPECT_STREQ(cmdbuf, "on ");
    EXPECT_EQ(out(), "on ");

    text("\r");
    EXPECT_EQ(cmkey(onoff, 2, "", "off", nullptr), 0);
    text("set\r");
    gtword();
    EXPECT_EQ(cmflgs, GW_EOL);
    EXPECT_EQ(cmkey(onoff, 2, "", "on", nullptr), 1);    // the line has ended: no read
    EXPECT_EQ(cmkey(onoff, 2, "", "", nullptr), CM_EMPTY);
}

struct keycase {
    const char *line;
    const char *tok;
    cmevalfn f;
    int result;
    const char *msg;
};

// Catches wrong results and messages for ambiguous words, unmatched words
// with and without tokens, and evaluated keywords.
TEST_F(ParserTest, KeywordResults)
{
    const keycase cases[] = {
        {"connect\r", nullptr, nullptr, 3, ""},
        {"CONNECT x\r", nullptr, nullptr, 3, ""},
        {"co\r", nullptr, nullptr, CM_REPORTED, "\a?Ambiguous - co\n"},
        {"zz\r", nullptr, nullptr, CM_REPORTED, "\a?No keywords match - zz\n"},
        {"zz\r", TOKENS, nullptr, CM_NOKEY, ""},
        {"zz x\r", TOKENS, nullptr, CM_ERROR, ""},
        {"co\r", TOKENS, nullptr, CM_REPORTED, "\a?Ambiguous - co\n"},
        {"@ls\r", TOKENS, nullptr, CM_TOKEN, ""},
        {"!ls -l\r", TOKENS, nullptr, CM_TOKEN, ""},
        {"!\r", TOKENS, nullptr, 31, ""},            // the hidden keyword itself
        {"<file\r", "<", nullptr, CM_TOKEN, ""},
        {"\\%a\r", nullptr, fakeeval, 3, ""},
        {"\\%a\r", nullptr, faileval, CM_ERROR, ""},
        {"\r", nullptr, nullptr, CM_EMPTY, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        text(c.line);
        out();
        EXPECT_EQ(cmdword(c.tok, c.f), c.result);
        EXPECT_EQ(out(), c.msg);
    }
}

// Catches a token push-back that leaves the token in the next field or
// loses the rest of the line.
TEST_F(ParserTest, TokenThenText)
{
    const kwentry none[] = {{"set", 1, 0}};
    text("!ls -l  \r");
    EXPECT_EQ(cmkey2(none, 1, "", "", "!", nullptr), CM_TOKEN);
    char *s;
    EXPECT_EQ(cmtxt("", "", &s, nullptr), GW_EOL);
    EXPECT_STREQ(s, "ls -l");

    text("!\r");
    EXPECT_EQ(cmkey2(none, 1, "", "", "!", nullptr), CM_TOKEN);
    EXPECT_EQ(cmtxt("", "dflt", &s, nullptr), GW_EOL);
    EXPECT_STREQ(s, "dflt");

    text("<x\r");
    gtword();
    EXPECT_EQ(cmtokchk("!<"), '<');
    EXPECT_EQ(cmtokchk("!"), 0);
}

// Catches a completion of an evaluated word written after the unevaluated
// text, which would leave a garbled command in the buffer.
TEST_F(ParserTest, CompletionOfAnEvaluatedWordRetypesIt)
{
    keys("\\%a" + ESC);
    EXPECT_EQ(cmdword(nullptr, fakeeval), 3);
    EXPECT_STREQ(cmdbuf, "connect ");
    EXPECT_EQ(out(), "\\%a\b \b\b \b\b \bconnect ");
}

// Catches a re-parse that the parse functions do not pass up, or a second
// parse that does not read the buffer before the keyboard.
TEST_F(ParserTest, ReparseThroughTheParseFunctions)
{
    keys("echo hi\x7f\x7f" "bye\r");
    char *s = nullptr;
    int r;
    for (;;) {
        r = cmdword();
        if (r == CM_REPARSE) {
            cmreset();
            continue;
        }
        ASSERT_EQ(r, 10);
        r = cmtxt("", "", &s, nullptr);
        if (r == CM_REPARSE) {
            cmreset();
            continue;
        }
        break;
    }
    EXPECT_EQ(r, GW_EOL);
    EXPECT_STREQ(s, "bye");
    EXPECT_STREQ(cmdbuf, "echo bye");
}

TEST_F(ParserTest, WordField)
{
    char *s;
    text("hello  world\r");
    EXPECT_EQ(cmfld("", "", &s, nullptr), GW_BLANK);
    EXPECT_STREQ(s, "hello");
    EXPECT_EQ(cmfld("", "", &s, nullptr), GW_EOL);
    EXPECT_STREQ(s, "world");
    EXPECT_EQ(cmfld("", "", &s, nullptr), CM_EMPTY);    // the line has ended
    EXPECT_EQ(cmfld("", "dflt", &s, nullptr), GW_EOL);
    EXPECT_STREQ(s, "dflt");

    evalvalue = "a b";
    text("\\%a\r");
    EXPECT_EQ(cmfld("", "", &s, fakeeval), GW_EOL);
    EXPECT_STREQ(s, "a");
    evalvalue = "";
    text("\\%a\r");
    EXPECT_EQ(cmfld("", "", &s, fakeeval), CM_EMPTY);
    text("\\%a\r");
    EXPECT_EQ(cmfld("", "x", &s, fakeeval), GW_EOL);
    EXPECT_STREQ(s, "x");
    text("\\%a\r");
    EXPECT_EQ(cmfld("", "", &s, faileval), CM_ERROR);
    evalvalue = "con";

    out();
    cmstart(1);
    keys(ESC);
    EXPECT_EQ(cmfld("", "dflt", &s, nullptr), 0);
    EXPECT_STREQ(s, "dflt");
    EXPECT_STREQ(cmdbuf, "dflt ");
    cmstart(1);
    keys("x" + ESC + "?y\r");
    EXPECT_EQ(cmfld("", "", &s, nullptr), GW_EOL);
    EXPECT_STREQ(s, "xy");
    EXPECT_EQ(out(), "dflt x\a? Please complete this field\nP>xy\r\n");
    cmstart(1);
    keys("?\r");
    cmfld("Name of the thing", "", &s, nullptr);
    EXPECT_EQ(out(), "? Name of the thing\nP>\r\n");
}

// Catches a field longer than the atom being handed out cut short, where a
// wrong file or macro name could result.
TEST_F(ParserTest, OverlongWordIsRefused)
{
    char *s;
    text(std::string(300, 'w') + "\r");
    EXPECT_EQ(cmfld("", "", &s, nullptr), CM_REPORTED);
    EXPECT_EQ(out(), "\a?Field too long, maximum length: 255.\n");
    text(std::string(300, 'w') + "\r");
    EXPECT_EQ(cmkey(cmdtab, ncmds, "", "", nullptr), CM_REPORTED);
    evalvalue = "";
    std::string big(300, 'v');
    evalvalue = big.c_str();
    text("\\%a\r");
    EXPECT_EQ(cmfld("", "", &s, fakeeval), CM_REPORTED);
    evalvalue = "con";
    // A long text is no single field: the whole line is taken.
    text("echo " + std::string(1000, 't') + "\r");
    cmfld("", "", &s, nullptr);
    EXPECT_EQ(cmtxt("", "", &s, nullptr), GW_EOL);
    EXPECT_EQ(std::strlen(s), 1000u);
}

struct numcase {
    const char *field;
    const char *eval;       // what \%a evaluates to
    int result;
    int value;
};

// Catches numbers taken with trailing text, backslash numbers cut to a
// byte, wrong signs, and overflowing values wrapped into plausible ones.
TEST_F(ParserTest, Numbers)
{
    const numcase cases[] = {
        {"12", "", 0, 12},
        {"+12", "", 0, 12},
        {"-5", "", 0, -5},
        {"\\{65}", "", 0, 65},
        {"\\x41", "", 0, 65},
        {"\\d300", "", 0, 300},
        {"\\o101", "", 0, 65},
        {"\\65x", "", CM_ERROR, 0},
        {"12x", "", CM_ERROR, 0},
        {"abc", "", CM_ERROR, 0},
        {"99999999999", "", CM_ERROR, 0},
        {"\\%a", "42", 0, 42},
        {"\\%a", "  7", 0, 7},
        {"\\%a", "12 ", CM_ERROR, 0},
        {"\\%a", "x", CM_ERROR, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        evalvalue = c.eval;
        text(std::string(c.field) + "\r");
        int n = 0;
        EXPECT_EQ(cmnum("", "", 10, &n, fakeeval), c.result);
        if (c.result == 0) {
            EXPECT_EQ(n, c.value);
        }
    }
    evalvalue = "con";
    int n = 0;
    text("\r");
    EXPECT_EQ(cmnum("", "7", 10, &n, nullptr), 0);
    EXPECT_EQ(n, 7);
    text("\r");
    EXPECT_EQ(cmnum("", "", 10, &n, nullptr), CM_EMPTY);
    text("\\%a\r");
    EXPECT_EQ(cmnum("", "", 10, &n, nullptr), CM_ERROR);     // no evaluator: no number
    out();
    text("8\r");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(cmnum("", "", 8, &n, nullptr), CM_REPARSE);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "cmnum: illegal radix - 8\n");
    EXPECT_EQ(out(), "");
}

TEST(FieldHelpers, Chknum)
{
    const struct {
        const char *s;
        int r;
    } cases[] = {
        {"7", 1}, {"  7", 1}, {"\t-3", 1}, {"+12", 1}, {"12 ", 0}, {"+", 0}, {"--1", 0},
        {"", 0}, {"1a", 0}, {"- 1", 0}, {nullptr, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.s ? c.s : "(null)");
        EXPECT_EQ(chknum(c.s), c.r);
    }
}

// Catches backslash numbers that take too many digits, the wrong radix, or
// leave the position in the wrong place.
TEST(FieldHelpers, Xxesc)
{
    const struct {
        const char *s;
        int value;
        int moved;      // characters passed
    } cases[] = {
        {"\\d300", 44, 5},  {"\\{65}", 65, 5},  {"\\{65", 65, 4},   {"\\x41", 65, 4},   {"\\X41z", 65, 4},
        {"\\x414", 20, 5},  {"\\x4", -1, 3},    {"\\xg", -1, 2},    {"\\o101", 65, 5},  {"\\O8", -1, 2},
        {"\\1234", 123, 4}, {"\\255", 255, 4},  {"\\256", 0, 4},    {"\\0000", 0, 5},   {"\\00001", 0, 5},
        {"\\q", -1, 0},     {"x", -1, 0},       {"\\d", -1, 2},     {"\\12ab", 12, 3},  {"\\{x41}", 65, 6},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.s);
        const char *p = c.s;
        EXPECT_EQ(xxesc(&p), c.value);
        EXPECT_EQ(p - c.s, c.moved);
    }
    const char *digits = "09afAFgG";
    const int vals[] = {0, 9, 10, 15, 10, 15, -1, -1};
    for (int i = 0; digits[i]; i++)
        EXPECT_EQ(hexval(digits[i]), vals[i]) << digits[i];
}

// Catches text fields that lose inner blanks, keep trailing ones, or read
// the default when something was typed.
TEST_F(ParserTest, TextField)
{
    char *s;
    keys("  hello   world  \r");
    EXPECT_EQ(cmtxt("", "", &s, nullptr), GW_EOL);
    EXPECT_STREQ(s, "hello   world");

    text("echo \\%a  x  \r");
    EXPECT_EQ(cmdword(), 10);
    EXPECT_EQ(cmtxt("", "", &s, fakeeval), 0);
    EXPECT_STREQ(s, "con  x");

    text("echo\r");
    EXPECT_EQ(cmdword(), 10);
    EXPECT_EQ(cmtxt("", "a default", &s, nullptr), GW_EOL);
    EXPECT_STREQ(s, "a default");
    s[0] = 'A';                                 // out texts are the caller's to edit
    text("\r");
    EXPECT_EQ(cmtxt("", "", &s, faileval), CM_ERROR);

    out();
    cmstart(1);
    keys(ESC + " more\r");
    EXPECT_EQ(cmtxt("", "dflt", &s, nullptr), GW_EOL);
    EXPECT_STREQ(s, "dflt  more");
    cmstart(1);
    keys("x" + ESC + "?\r");
    EXPECT_EQ(cmtxt("", "", &s, nullptr), GW_EOL);
    EXPECT_STREQ(s, "x");
    EXPECT_EQ(out(), "dflt  more\r\nx\a? Text string\nP>x\r\n");
}

// Catches a confirmation that accepts extra words or rejects blank ones.
TEST_F(ParserTest, Confirm)
{
    const struct {
        std::string keys;
        int result;
        const char *shown;
    } cases[] = {
        {"set\r", 0, "set\r\n"},
        {"set   \r", 0, "set   \r\n"},
        {"set 2\r", CM_REPORTED, "set 2\r\n?Not confirmed - 2\n"},
        {"set 2 3\r", CM_REPORTED, "set 2 ?Not confirmed - 2\n"},
        {"set " + ESC + "\r", 0, "set \a\r\n"},
        {"set ?\r", 0, "set ?\n Type a carriage return to confirm the command\nP>set \r\n"},
        {"set x?", CM_REPORTED, "set x??Not confirmed - x\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keys);
        conevent ev;
        while (evtq_get(&ev))
            ;
        cmstart(1);
        out();
        keys(c.keys);
        EXPECT_EQ(cmdword(), 30);
        EXPECT_EQ(cmcfm(), c.result);
        EXPECT_EQ(out(), c.shown);
    }
}

} // namespace
