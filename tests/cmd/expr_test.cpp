// Integer expressions: values by the grammar and its precedence, the radix
// suffixes, 32-bit wrap-around without a trap in every operator, and the
// five messages, which only the keyboard level sees.
#include <gtest/gtest.h>

#include <string>

#include "cmd/cmdstack.h"
#include "cmd/expr.h"

namespace {

struct exprcase {
    const char *text;
    const char *value;     // "" for an error
};

// Catches a wrong precedence or associativity, a radix suffix misread,
// an operator that traps or answers wrongly on overflow, and an error
// that still gives a value.
TEST(Expr, Values)
{
    static const exprcase cases[] = {
        {"1+2*3", "7"},          {"(1+2)*3", "9"},        {"2^3^2", "512"},
        {"-2^2", "4"},           {"-2^3", "-8"},          {"10/0", "-1"},
        {"7%3", "1"},            {"5!", "120"},           {"2*3!", "12"},
        {"12@18", "6"},          {"-12@18", "6"},         {"1<4", "16"},
        {"-16>2", "-4"},         {"6&3|8", "10"},         {"~0", "-1"},
        {"5#3", "6"},            {"1-2-3", "-4"},         {"100/10/5", "2"},
        {"-7/2", "-3"},          {"-7%2", "-1"},          {" ( 4 + 4 ) / 2 ", "4"},
        // Radix suffixes, either case.
        {"ffh+1", "256"},        {"FFH", "255"},          {"777o", "511"},
        {"17q", "15"},           {"1010t", "10"},         {"10x", "16"},
        // Wrap-around, never a trap.
        {"2147483647+1", "-2147483648"},
        {"-2147483648/-1", "-2147483648"},
        {"(-2147483648)%-1", "0"},
        {"65536*65536", "0"},
        {"7%0", "7"},            {"-7%0", "-7"},          {"0/0", "-1"},
        {"-1<31", "-2147483648"}, {"1<33", "2"},          {"-8>1", "-4"},
        {"-1>40", "-1"},         {"(-2147483648)>31", "-1"},
        {"(-2147483648)@6", "2"}, {"(-2147483648)@0", "-2147483648"}, {"0@0", "0"},
        {"2^31", "-2147483648"}, {"2^32", "0"},           {"3^40", "689956897"},
        {"2^-1", "0"},           {"(-2)^3", "-8"},        {"(-1)^0", "1"},
        {"13!", "1932053504"},   {"33!", "-2147483648"},  {"34!", "0"},
        {"2000000000!", "0"},    {"0!", "1"},             {"(-5)!", "1"},
        // Errors give no value.
        {"1 2", ""},             {"(1+2", ""},            {"*3", ""},
        {"19t", ""},             {"", ""},                {"0x10", ""},
        {"5!!", ""},             {"--2", ""},             {"1+", ""},
        {"1?2", ""},             {"()", ""},              {"1)", ""},
    };
    int saved = cmdlvl;
    cmdlvl = 1;     // quiet: only the values are looked at here
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(std::string(evalexpr(c.text)), c.value);
    }
    cmdlvl = saved;
}

struct msgcase {
    const char *text;
    const char *messages;
};

// Catches a message with the wrong words, one printed twice, or one
// printed in a macro or command file, where expressions fail quietly.
TEST(Expr, MessagesOnlyAtTheKeyboard)
{
    static const msgcase cases[] = {
        {"1 2", "extra characters after expression\n"},
        {"(1+2", "missing right parenthesis\n"},
        {"*3", "operator unexpected\n"},
        {"", "operator unexpected\n"},
        {"19t", "invalid digit '9' in number\n"},
        {"1?2", "Invalid character '?' in input\nextra characters after expression\n"},
        {"1+2", ""},
    };
    int saved = cmdlvl;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        for (int level : {0, 1}) {
            cmdlvl = level;
            ::testing::internal::CaptureStdout();
            evalexpr(c.text);
            std::string out = ::testing::internal::GetCapturedStdout();
            EXPECT_EQ(out, level == 0 ? c.messages : "") << "level " << level;
        }
    }
    cmdlvl = saved;
}

} // namespace
