// Keyword lookup and the shared text helpers.
#include <gtest/gtest.h>
#include <string>
#include "cmd/parser.h"
#include "cmd/dispatch.h"

namespace {

struct lookupcase {
    const char *word;
    int value;          // or -1 none, -2 ambiguous, -3 empty
    const char *entry;  // the entry found, when one is
};

// Catches a lookup that takes the first prefix match without looking at
// the next entry, ignores abbreviation entries, or sorts the table itself.
TEST(Kwlookup, CommandTableAsStored)
{
    const lookupcase cases[] = {
        {"connect", 3, "connect"},    // exact
        {"conn", 3, "connect"},       // unique prefix
        {"c", 3, "c"},                // abbreviation entry beats cd, clear, close...
        {"co", -2, nullptr},          // comment, connect, copy
        {"ex", 11, "ex"},             // abbreviation although exit and extproc follow
        {"exi", 11, "exit"},
        {"ext", 42, "extproc"},       // hidden synonyms match like any other
        {"e", -2, nullptr},           // e-packet (hidden) and echo
        {"mi", 100, "minput"},        // out of byte order, as stored
        {"mg", 13, "mget"},
        {"red", 83, "red"},
        {"redia", 83, "redial"},
        {"redir", 96, "redirect"},
        {"re", -2, nullptr},
        {"_p", 85, "_putargs"},       // prefix of only the last entry
        {"_putargs", 85, "_putargs"},
        {"_putargsx", -1, nullptr},   // longer than the last keyword
        {"connection", -1, nullptr},  // longer than every keyword it begins like
        {"zz", -1, nullptr},
        {"!", 31, "!"},
        {"", -3, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.word);
        std::string w = c.word;
        int x = -1;
        EXPECT_EQ(kwlookup(cmdtab, w.data(), ncmds, &x), c.value);
        if (c.entry) {
            ASSERT_GE(x, 0);
            EXPECT_STREQ(cmdtab[x].keyword, c.entry);
        }
    }
}

// Catches a lookup that compares case-sensitively or works on a copy: the
// caller's word is lower-cased in place.
TEST(Kwlookup, LowerCasesTheWordInPlace)
{
    char w[] = "CONNECT";
    EXPECT_EQ(kwlookup(cmdtab, w, ncmds, nullptr), 3);
    EXPECT_STREQ(w, "connect");
}

TEST(Kwlookup, EmptyTableOrWord)
{
    char w[] = "x";
    char e[] = "";
    EXPECT_EQ(kwlookup(cmdtab, w, 0, nullptr), -3);
    EXPECT_EQ(kwlookup(cmdtab, e, ncmds, nullptr), -3);
    const kwentry one[] = {{"only", 7, 0}};
    char o[] = "o";
    EXPECT_EQ(kwlookup(one, o, 1, nullptr), 7);
}

// Catches kwexact accepting abbreviations or changing the caller's word.
TEST(Kwexact, OnlyWholeKeywords)
{
    const struct {
        const char *word;
        int value;
    } cases[] = {
        {"connect", 3}, {"CONNECT", 3}, {"con", -1}, {"c", 3}, {"connects", -1}, {"", -3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(kwexact(cmdtab, c.word, ncmds), c.value);
    }
    EXPECT_EQ(kwexact(cmdtab, "connect", 0), -3);
    const char *word = "EXIT";
    EXPECT_EQ(kwexact(cmdtab, word, ncmds), 11);
}

TEST(Xxstrcmp, CaseFoldedAndBounded)
{
    const struct {
        const char *a, *b;
        int n, result;
    } cases[] = {
        {"ABC", "abd", 3, -1}, {"abd", "ABC", 3, 1},  {"ABC", "abc", 3, 0},  {nullptr, "", 5, 0},
        {"ab", "abc", 3, -1},  {"abc", "ab", 3, 1},   {"abc", "abd", 2, 0},  {"x", "y", 0, 0},
        {"same", "SAME", 50, 0}, {nullptr, "a", 1, -1}, {"a", nullptr, 1, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.a ? c.a : "(null)") + " / " + (c.b ? c.b : "(null)"));
        EXPECT_EQ(xxstrcmp(c.a, c.b, c.n), c.result);
    }
}

TEST(TextHelpers, StrlowerAndIsdigits)
{
    char s[] = "MiXeD 12";
    EXPECT_EQ(strlower(s), 8);
    EXPECT_STREQ(s, "mixed 12");
    EXPECT_EQ(isdigits("0123"), 1);
    EXPECT_EQ(isdigits(""), 1);
    EXPECT_EQ(isdigits("12a"), 0);
    EXPECT_EQ(isdigits(" 1"), 0);
}

} // namespace
