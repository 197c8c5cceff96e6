// The field reader: fields, quoting, comments, editing, re-parse, recall,
// limits. Keys go through the real console event queue.
#include "parser_fixture.h"
#include <algorithm>
#include <unistd.h>

namespace {

const std::string BS = "\x7f";      // the Backspace key
const std::string ESC = "\x1b";

struct splitcase {
    const char *name;
    const char *input;
    bool typed;         // typed at the keyboard, else text in the buffer
    const char *fields; // every field up to the end of the line
    const char *cmdbuf; // the buffer afterwards
};

void PrintTo(const splitcase &c, std::ostream *os)
{
    *os << c.name;
}

// Catches field splitting that differs between typed and stored text where
// it should not (or agrees where it should not: backslashes in stored text
// are left to the evaluator), comments that stay in the buffer, and braces
// that do not hold a field together.
class Split : public ParserTest, public ::testing::WithParamInterface<splitcase> {};

TEST_P(Split, FieldsAndBuffer)
{
    const splitcase &c = GetParam();
    if (c.typed)
        keys(c.input);
    else
        text(c.input);
    auto v = fields();
    EXPECT_EQ(words(v), c.fields);
    EXPECT_EQ(v.back().first, GW_EOL);
    EXPECT_STREQ(cmdbuf, c.cmdbuf);
}

INSTANTIATE_TEST_SUITE_P(Parser, Split, ::testing::Values(
    splitcase{"comment_cut", "take foo ; comment\r", true, "[take][foo][]", "take foo "},
    splitcase{"comment_from_text", "take foo ; comment\r", false, "[take][foo][]", "take foo "},
    splitcase{"semicolon_inside_word", "echo a;b\r", true, "[echo][a;b]", "echo a;b"},
    splitcase{"hash_comment", "set # x y\r", true, "[set][]", "set "},
    splitcase{"quoted_blank_typed", "a\\ b\r", true, "[a b]", "a b"},
    splitcase{"backslash_in_text", "a\\ b\r", false, "[a\\][b]", "a\\ b"},
    splitcase{"quoted_printable_keeps_backslash", "x \\%a\r", true, "[x][\\%a]", "x \\%a"},
    splitcase{"quoted_question_mark", "x a\\?\r", true, "[x][a?]", "x a?"},
    splitcase{"braces_one_field", "{a b c}\r", true, "[{a b c}]", "{a b c}"},
    splitcase{"braces_inside_word", "x{a b}\r", true, "[x{a][b}]", "x{a b}"},
    splitcase{"nested_braces", "e {a {b c} d} z\r", false, "[e][{a {b c} d}][z]", "e {a {b c} d} z"},
    splitcase{"leading_and_trailing_blanks", "   set    x   \r", true, "[set][x][]", "   set    x   "},
    splitcase{"continuation", "define foo -\rbar\r", true, "[define][foo][bar]", "define foo bar"},
    splitcase{"hyphen_in_text_is_no_continuation", "define foo -\r", false, "[define][foo][-]", "define foo -"},
    splitcase{"line_feed_ends", "echo hi\n", true, "[echo][hi]", "echo hi"},
    splitcase{"form_feed_ends", "echo hi\f", false, "[echo][hi]", "echo hi"},
    splitcase{"tab_in_text_separates", "echo\thi\r", false, "[echo][hi]", "echo\thi"},
    splitcase{"control_char_typed_dropped", "ec\x01ho\r", true, "[echo]", "echo"},
    splitcase{"control_char_in_text_kept", "ec\x01ho\r", false, "[ec\x01ho]", "ec\x01ho"},
    splitcase{"question_mark_in_text", "echo a?b\r", false, "[echo][a?b]", "echo a?b"},
    splitcase{"escape_in_text_passed_over", "echo a\x1b b\r", false, "[echo][a\x1b][b]", "echo a\x1b b"}),
    [](const auto &i) { return std::string(i.param.name); });

// Catches a reader that stores the ESC or the ? or forgets the field so far.
TEST_F(ParserTest, EscAndHelpEndTheFieldUnstored)
{
    keys("se" + ESC);
    EXPECT_EQ(gtword(), GW_ESC);
    EXPECT_STREQ(atmbuf, "se");
    EXPECT_STREQ(cmdbuf, "se");
    keys("t?");
    EXPECT_EQ(gtword(), GW_HELP);
    EXPECT_STREQ(atmbuf, "set");
    EXPECT_STREQ(cmdbuf, "set");
    keys("\t");                     // the Tab key asks for completion too
    EXPECT_EQ(gtword(), GW_ESC);
    keys("\r");
    EXPECT_EQ(gtword(), GW_EOL);
    EXPECT_STREQ(atmbuf, "set");
    EXPECT_EQ(out(), "set?\r\n");
}

// Catches backspacing that re-parses too early (or never), or that leaves
// erased text in the buffer to be read again.
TEST_F(ParserTest, BackspaceWithinFieldThenIntoEarlierField)
{
    keys("set file type binary" + BS + BS + BS + "\r");
    EXPECT_EQ(words(fields(false)), "[set][file][type][bin]");
    EXPECT_EQ(out(), "set file type binary\b \b\b \b\b \b\r\n");

    cmstart(1);
    keys("set file type binary" + BS + BS + BS + BS + BS + BS);
    EXPECT_EQ(words(fields(false)), "[set][file][type][]");
    EXPECT_EQ(cmflgs, CM_REPARSE);
    EXPECT_STREQ(cmdbuf, "set file type ");
    cmreset();
    keys("text\r");
    EXPECT_EQ(words(fields(false)), "[set][file][type][text]");
    // The re-read part is not echoed a second time.
    EXPECT_EQ(out(), "set file type binary\b \b\b \b\b \b\b \b\b \b\b \btext\r\n");
}

struct editcase {
    const char *name;
    std::string keys;
    const char *shown;      // echo up to the re-parse
    const char *left;       // buffer left for the re-parse
    bool bell;
};

void PrintTo(const editcase &c, std::ostream *os)
{
    *os << c.name;
}

// Catches editing keys that erase the wrong amount, echo nothing, or do not
// hand the re-parse to the command parser.
class Edit : public ParserTest, public ::testing::WithParamInterface<editcase> {};

TEST_P(Edit, ErasesAndReparses)
{
    const editcase &c = GetParam();
    keys(c.keys);
    auto v = fields(false);
    EXPECT_EQ(v.back().first, CM_REPARSE);
    EXPECT_STREQ(cmdbuf, c.left);
    std::string o = out();
    EXPECT_EQ(o.find('\a') != std::string::npos, c.bell) << o;
    if (!c.bell) {
        EXPECT_EQ(o, c.shown);
    }
}

INSTANTIATE_TEST_SUITE_P(Parser, Edit, ::testing::Values(
    editcase{"ctrl_u", "set xy\x15", "set xy\b \b\b \b\b \b\b \b\b \b\b \b", "", false},
    editcase{"ctrl_u_empty_line", "\x15", "", "", false},
    editcase{"ctrl_w", "set file  \x17", "set file  \b \b\b \b\b \b\b \b\b \b\b \b", "set ", false},
    editcase{"ctrl_w_mid_word", "set fi\x17", "set fi\b \b\b \b", "set ", false},
    editcase{"ctrl_w_empty", "\x17", "", "", true},
    editcase{"backspace_empty", "\b", "", "", true},
    editcase{"backspace_over_blank", "set \b", "set \b \b", "set", false}),
    [](const auto &i) { return std::string(i.param.name); });

// Catches editing keys in stored text that leave themselves in the buffer
// or wait for the keyboard.
TEST_F(ParserTest, EditingKeysInStoredText)
{
    text("sex\bt x\r");
    auto v = fields();
    EXPECT_EQ(words(v), "[set][x]");
    text("junk\x15" "echo hi\r");
    EXPECT_EQ(words(fields()), "[echo][hi]");
    EXPECT_EQ(out(), "");
}

TEST_F(ParserTest, CtrlRShowsTheLineAgain)
{
    keys("echo \x01" "a\x12\r");
    EXPECT_EQ(words(fields()), "[echo][a]");
    EXPECT_EQ(out(), "echo \aa\nP>echo a\r\n");
}

// Catches recall that rings no bell on an empty ring, keeps more lines than
// its size, repeats the line already shown, or walks off either end.
TEST_F(ParserTest, RecallRing)
{
    keys("\x10\r");
    EXPECT_EQ(words(fields()), "[]");
    EXPECT_NE(out().find('\a'), std::string::npos);

    for (int i = 0; i <= 10; i++) {
        cmstart(1);
        keys("c" + std::to_string(i) + "\r");
        fields();
    }
    cmstart(1);
    keys(std::string(10, '\x10') + "\r");       // back to the oldest kept: c1
    EXPECT_EQ(words(fields()), "[c1]");
    std::string o = out();
    EXPECT_EQ(o.find('\a'), std::string::npos) << o;
    EXPECT_NE(o.find("\rP>c10"), std::string::npos);

    // c1 went in again when it was run: c2 is now the oldest.
    cmstart(1);
    keys(std::string(11, '\x10') + "\r");       // one more than the ring holds
    EXPECT_EQ(words(fields()), "[c2]");
    o = out();
    EXPECT_EQ(std::count(o.begin(), o.end(), '\a'), 1) << o;
}

TEST_F(ParserTest, RecallPreviousAndNext)
{
    const struct {
        std::string keys;
        const char *line;
        int bells;
    } cases[] = {
        {"\x10\r", "three", 0},
        {"\x10\x10\r", "two", 0},
        {"\x02\x02\x02\r", "one", 0},           // Ctrl-B as Ctrl-P
        {"\x10\x10\x10\x10\r", "one", 1},       // past the oldest
        {"\x10\x10\x0e\r", "three", 0},         // back and forth
        {"\x0e\r", "", 1},                      // nothing newer
        {"\x10\x0e\r", "three", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keys);
        cmrecallinit(10);
        for (const char *l : {"one\r", "two\r", "three\r"}) {
            cmstart(1);
            keys(l);
            fields();
        }
        out();
        cmstart(1);
        keys(c.keys);
        fields();
        EXPECT_STREQ(cmdbuf, c.line);
        std::string o = out();
        EXPECT_EQ(std::count(o.begin(), o.end(), '\a'), c.bells) << o;
    }
}

// Catches the arrow keys not reaching recall while commands are read.
TEST_F(ParserTest, UpArrowRecalls)
{
    keys("hello\r");
    fields();
    cmstart(1);
    putkey(0x148);
    keys("\r");
    EXPECT_EQ(words(fields()), "[hello]");
}

// Catches lines that go into recall although recall or adding is off, and
// stored text that is added as if typed.
TEST_F(ParserTest, WhatGoesIntoRecall)
{
    on_recall = 0;
    keys("secret\r");
    fields();
    on_recall = 1;
    text("fromfile\r");
    fields();
    cmstart(1);
    keys("\x10\r");
    EXPECT_EQ(words(fields()), "[]");
    EXPECT_NE(out().find('\a'), std::string::npos);

    cmrecallinit(0);
    cmstart(1);
    keys("typed\r\x10\r");
    fields();
    cmstart(1);
    EXPECT_EQ(words(fields()), "[]");       // Ctrl-P with recall off is dropped
}

// Catches an overrun of the command buffer: the limit is reported, not passed.
TEST_F(ParserTest, CommandTooLong)
{
    keys("echo " + std::string(CMDBL, 'x'));
    auto v = fields();
    EXPECT_EQ(v.back().first, CM_REPORTED);
    EXPECT_EQ(cmflgs, -2);
    EXPECT_EQ(std::strlen(cmdbuf), static_cast<size_t>(CMDBL));
    std::string o = out();
    EXPECT_NE(o.find("\a?Command too long, maximum length: 4072.\n"), std::string::npos);
}

// Catches a quoted pair that is stored half past the end of the buffer.
TEST_F(ParserTest, QuotedPairAtTheLimit)
{
    keys(std::string(CMDBL - 1, 'x') + "\\%");
    EXPECT_EQ(gtword(), CM_REPORTED);
    EXPECT_EQ(std::strlen(cmdbuf), static_cast<size_t>(CMDBL - 1));
}

// Catches a field longer than the atom being copied past its end.
TEST_F(ParserTest, LongFieldIsCutInTheAtom)
{
    std::string big(600, 'y');
    text("echo " + big + " z\r");
    auto v = fields();
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[1].second, big.substr(0, ATMBL - 1));
    EXPECT_EQ(v[2].second, "z");
}

// Catches echo and help requests with echo off, and unmasked characters.
TEST_F(ParserTest, NoEchoAndMask)
{
    cmstart(0);
    keys("a?b\r");
    EXPECT_EQ(words(fields()), "[a?b]");
    EXPECT_EQ(out(), "");

    cmstart(1);
    putkey(0xE9);
    keys("\r");
    EXPECT_EQ(words(fields()), "[i]");
    cmdmask = 0xFF;
    cmstart(1);
    putkey(0xE9);
    keys("\r");
    EXPECT_EQ(words(fields()), "[\xE9]");
}

TEST_F(ParserTest, QuotingOffTakesEverythingLiterally)
{
    cmsetquote(0);
    keys("a\\ b ; c?\r");
    EXPECT_EQ(words(fields()), "[a\\][b][;][c?]");
    EXPECT_STREQ(cmdbuf, "a\\ b ; c?");
}

// Catches a push-back that returns the token character again or loses the
// way the field ended.
TEST_F(ParserTest, UngwordDropsTheTokenCharacter)
{
    text("!ls -l\r");
    EXPECT_EQ(gtword(), GW_BLANK);
    EXPECT_STREQ(atmbuf, "!ls");
    ungword();
    ungword();
    EXPECT_EQ(gtword(), GW_BLANK);
    EXPECT_STREQ(atmbuf, "ls");
    EXPECT_EQ(gtword(), GW_EOL);
    EXPECT_STREQ(atmbuf, "-l");
}

TEST_F(ParserTest, AtomAndBufferHelpers)
{
    EXPECT_EQ(cmsetatom("  {a b} c"), 5);
    EXPECT_STREQ(atmbuf, "{a b}");
    EXPECT_EQ(cmsetatom(atmbuf), 5);        // onto itself
    EXPECT_STREQ(atmbuf, "{a b}");
    EXPECT_EQ(cmsetatom(atmbuf + 1), 1);
    EXPECT_STREQ(atmbuf, "a");
    EXPECT_EQ(cmsetatom(std::string(400, 'q').c_str()), ATMBL - 1);

    cmstart(1);
    EXPECT_EQ(addbuf("set"), 3);
    EXPECT_STREQ(cmdbuf, "set ");
    keys("x\r");
    EXPECT_EQ(words(fields()), "[x]");

    // Typing a default into a nearly full buffer stops at the limit.
    text(std::string(CMDBL - 2, 'x') + " ");
    EXPECT_EQ(gtword(), GW_BLANK);
    EXPECT_EQ(addbuf("a-long-default"), 0);
    EXPECT_LE(std::strlen(cmdbuf), static_cast<size_t>(CMDBL));

    char t[] = "a\tb\t";
    untabify(t);
    EXPECT_STREQ(t, "a b ");
}

// Catches pushcmd taking already parsed fields or keeping the old pointers.
TEST_F(ParserTest, PushcmdKeepsTheUnreadRest)
{
    text("if true echo yes\r");
    gtword();
    gtword();
    pushcmd();
    EXPECT_STREQ(savbuf, "echo yes\r");
    EXPECT_EQ(cmflgs, -5);
    EXPECT_EQ(words(fields()), "[if][true][echo][yes]");
}

// Catches a push/pop that loses the interrupted command or its position.
TEST_F(ParserTest, PushAndPopParserState)
{
    text("outer one two\r");
    gtword();
    ASSERT_EQ(cmpush(), 0);
    EXPECT_STREQ(cmdbuf, "");
    text("inner\r");
    EXPECT_EQ(words(fields()), "[inner]");
    ASSERT_EQ(cmpop(), 0);
    EXPECT_EQ(words(fields()), "[one][two]");
    EXPECT_EQ(cmpop(), -1);

    int pushed = 0;
    while (cmpush() == 0)
        pushed++;
    EXPECT_EQ(pushed, CMDDEP);
    while (cmpop() == 0)
        pushed--;
    EXPECT_EQ(pushed, 0);
}

TEST_F(ParserTest, PromptTemplateAndEvaluation)
{
    char buf[8];
    cmsetprompt("\\%a>");
    cmgetprompt(buf, sizeof buf);
    EXPECT_STREQ(buf, "\\%a>");
    out();
    prompt(fakeeval);
    EXPECT_EQ(out(), "\rcon>");
    prompt(faileval);                       // evaluation fails: the template as it is
    EXPECT_EQ(out(), "\r\\%a>");
    cmsetprompt(std::string(300, 'p').c_str());
    char big[400];
    cmgetprompt(big, sizeof big);
    EXPECT_EQ(std::strlen(big), static_cast<size_t>(PROMPTL - 1));
    cmgetprompt(buf, 3);
    EXPECT_STREQ(buf, "pp");
}

// Catches help columns that are not 19 wide, four to a line, or long words
// that push the columns apart.
TEST_F(ParserTest, HelpColumns)
{
    for (const char *w : {"read", "receive", "redial", "redirect", "reinput", "a-very-long-keyword-indeed"})
        hlpaddcol(w);
    hlpflush();
    auto col = [](const std::string &w) { return w + std::string(19 - w.size(), ' '); };
    EXPECT_EQ(out(), " " + col("read") + col("receive") + col("redial") + "redirect\n" +
                     " " + col("reinput") + "a-very-long-keywor+\n");
}

TEST_F(ParserTest, StandardInputEndIsEndOfInput)
{
    conkbd = 0;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    int saved = dup(0);
    ASSERT_GE(saved, 0);
    ASSERT_EQ(write(fds[1], "echo x\rmore", 11), 11);
    close(fds[1]);
    ASSERT_EQ(dup2(fds[0], 0), 0);
    close(fds[0]);
    EXPECT_EQ(words(fields()), "[echo][x]");
    cmstart(1);
    auto v = fields();
    EXPECT_EQ(v.back().first, CM_EOF);
    EXPECT_EQ(dup2(saved, 0), 0);
    close(saved);
}

} // namespace

namespace {

// Catches old text after the end of a command handed over being read back
// once typed characters follow it.
TEST_F(ParserTest, NothingAfterTheTextEndIsRead)
{
    text("abcdefgh");
    cmdbuf[3] = '\0';
    cmreset();
    keys("x\r");
    EXPECT_EQ(words(fields()), "[abcx]");
}

} // namespace
