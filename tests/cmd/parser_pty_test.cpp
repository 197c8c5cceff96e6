// Black-box: keys typed at the real program through a pseudo-terminal, as
// a person at the prompt types them.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "harness/pty.h"

namespace {

struct ptycase {
    const char *name;
    std::string keys;                   // typed after the prompt
    std::vector<std::string> expect;    // shows up in the reply, in this order
    const char *absent;                 // must not show up (empty: no check)
};

void PrintTo(const ptycase &c, std::ostream *os)
{
    *os << c.name;
}

class PromptKeys : public ::testing::TestWithParam<ptycase> {};

// Catches a prompt that does not complete, list, edit or recall as typed,
// or that leaves edited-away text in the command that runs.
TEST_P(PromptKeys, AtTheRealPrompt)
{
    const ptycase &c = GetParam();
    ptyproc p;
    ASSERT_TRUE(p.start({"-Y"}));
    ASSERT_TRUE(p.expect("Palvex>", 5000)) << p.output();
    size_t from = p.output().size();
    p.type(c.keys);
    for (const std::string &e : c.expect)
        EXPECT_TRUE(p.expect(e, 5000)) << e << " in:\n" << p.output().substr(from);
    if (*c.absent) {
        EXPECT_EQ(p.output().find(c.absent, from), std::string::npos) << p.output().substr(from);
    }
    p.type("exit\r");
    p.wait_exit(5000);
}

INSTANTIATE_TEST_SUITE_P(Parser, PromptKeys, ::testing::Values(
    ptycase{"help_lists_commands", "?",
            {"? Command, one of the following:", " echo ", "or one of the tokens: !#;:<@", "Palvex>"}, ""},
    ptycase{"help_after_letters", "exi?", {"exi? Command, one of the following:", " exit", "Palvex>exi"}, "extproc"},
    ptycase{"tab_completes", "ech\tone\r", {"echo one", "\none\r\n"}, ""},
    ptycase{"abbreviation_completes_full", "ex\t", {"exit "}, ""},
    ptycase{"ambiguous_rings", "e\tcho two\r", {"e\acho two", "\ntwo\r\n"}, ""},
    ptycase{"backspace_edits", "echo abcX\x7f\r", {"\b \b", "\nabc\r\n"}, "abcX\r"},
    ptycase{"ctrl_u_erases_line", "echo junk\x15" "echo three\r", {"\nthree\r\n"}, "junk\r"},
    ptycase{"ctrl_w_erases_word", "echo keep drop\x17" "four\r", {"\nkeep four\r\n"}, "drop\r"},
    ptycase{"continuation_line", "echo hi -\rthere\r", {"\nhi there\r\n"}, ""},
    ptycase{"ambiguous_message", "co\r", {"?Ambiguous - co"}, ""}),
    [](const auto &i) { return std::string(i.param.name); });

// Catches recall that does not reach the prompt through the arrow keys.
TEST(PromptRecall, UpArrowRunsTheLastCommandAgain)
{
    ptyproc p;
    ASSERT_TRUE(p.start({"-Y"}));
    ASSERT_TRUE(p.expect("Palvex>", 5000)) << p.output();
    p.type("echo first\r");
    ASSERT_TRUE(p.expect("first\r\n", 5000));
    p.type("echo second\r");
    ASSERT_TRUE(p.expect("second\r\n", 5000));
    size_t from = p.output().size();
    p.type("\x1b[A\x1b[A\r");
    EXPECT_TRUE(p.expect("Palvex>echo first", 5000)) << p.output().substr(from);
    EXPECT_TRUE(p.expect("\nfirst\r\n", 5000)) << p.output().substr(from);
    p.type("exit\r");
    p.wait_exit(5000);
}

} // namespace
