// Command files through the real program: comments, continuation lines,
// the last line without a line end, the length limits, nesting.
#include <gtest/gtest.h>
#include "spine_env.h"

namespace {

struct takecase {
    const char *name;
    std::string file;       // contents of t.cmd
    std::vector<std::string> want;    // texts that appear, in this order
    std::vector<std::string> absent;  // texts that must not appear
};

// Catches comments that are not cut (or cut inside a word), continuation
// lines that are not joined, a last line without its line end that is
// lost, and bad lines that are run instead of ending the file.
TEST(Take, LinesOfACommandFile)
{
    const std::string longline(5000, 'x');
    std::string continued;
    for (int i = 0; i < 50; i++)
        continued += "echo " + std::string(90, 'c') + "-\n";
    continued += "\necho after\n";
    const takecase cases[] = {
        {"trailing_comment", "echo a ; b\necho done\n", {"\na\n", "done\n"}, {"; b", "a ;"}},
        {"hash_comment", "echo a\t# b\n", {"\na\n"}, {"# b"}},
        {"semicolon_in_word", "echo a;b\n", {"a;b\n"}, {}},
        {"comment_line", "; just a comment\n#another\necho c\n", {"\nc\n"}, {"?"}},
        {"hyphen_joins", "echo x-\ny\n", {"\nxy\n"}, {}},
        {"backslash_joins", "echo p\\\nq\n", {"\npq\n"}, {}},
        {"blank_kept_before_join", "echo one -\ntwo\n", {"one two\n"}, {}},
        {"trailing_blanks", "echo z   \t\n", {"\nz\n"}, {"z "}},
        {"tabs_become_blanks", "echo\tu\tv\n", {"u v\n"}, {"\t"}},
        {"crlf_lines", "echo w\r\necho w2\r\n", {"w\n", "w2\n"}, {"?"}},
        {"last_line_unended", "echo first\necho last",
         {"first\n", "Warning: Last line of TAKE file lacks terminator\n", "last\n"}, {"?"}},
        {"last_char_unended", "echo first\nx",
         {"first\n", "?Error in TAKE command file: Line too long or contains NUL characters\n"}, {"Warning"}},
        {"line_too_long", "echo " + longline + "\necho never\n",
         {"?Error in TAKE command file: Line too long or contains NUL characters\n"}, {"never"}},
        {"nul_in_line", std::string("echo a\0b\necho never\n", 20),
         {"?Error in TAKE command file: Line too long or contains NUL characters\n"}, {"never"}},
        {"joined_too_long", continued,
         {"?Command too long, maximum length: 4072.\n"}, {"after"}},
        {"nothing_more", "", {"Palvex>"}, {"?"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        spinerun r;
        r.file("t.cmd", "echo start\n" + c.file);
        EXPECT_EQ(r.run({"-Y"}, "take t.cmd\necho back\nexit 3\n"), 3) << r.out;
        size_t at = r.out.find("start\n");
        ASSERT_NE(at, std::string::npos) << r.out;
        const std::string run = r.out.substr(at + 5);
        std::vector<std::string> want = c.want;
        want.push_back("back\n");
        EXPECT_TRUE(inorder(run, want)) << r.out;
        for (const auto &a : c.absent)
            EXPECT_EQ(run.find(a), std::string::npos) << "unexpected [" << a << "] in\n" << r.out;
    }
}

// Catches a nested command file that does not return to the file that
// took it, or a missing one that ends the file that named it.
TEST(Take, NestingAndMissingFiles)
{
    spinerun r;
    r.file("outer.cmd", "echo outer 1\ntake inner.cmd\necho outer 2\ntake nosuch.cmd\necho outer 3\n");
    r.file("inner.cmd", "echo inner\n");
    EXPECT_EQ(r.run({"-Y"}, "take outer.cmd\nexit\n"), 0);
    EXPECT_TRUE(inorder(r.out, {"outer 1\n", "inner\n", "outer 2\n", "nosuch.cmd\n", "outer 3\n"})) << r.out;
}

// Catches a depth limit that is not enforced: a file that takes itself
// stops at the command-file limit with the TAKE refusal, and every level
// then finishes.
TEST(Take, SelfTakingFileStopsAtTheLimit)
{
    spinerun r;
    r.file("self.cmd", "echo level\ntake self.cmd\n");
    EXPECT_EQ(r.run({"-Y"}, "take self.cmd\necho back\nexit\n"), 0);
    size_t levels = 0;
    for (size_t p = r.out.find("level\n"); p != std::string::npos; p = r.out.find("level\n", p + 1))
        levels++;
    EXPECT_EQ(levels, 30u) << r.out;
    EXPECT_NE(r.out.find("?Take files nested too deeply\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("back\n"), std::string::npos);
}

// Catches an initialisation file that is not run first, or that -Y does not suppress.
TEST(Take, InitialisationFile)
{
    spinerun r;
    r.file("my.ini", "echo init ran\n");
    EXPECT_EQ(r.run({"-y", "my.ini"}, "echo typed\nexit\n"), 0);
    EXPECT_TRUE(inorder(r.out, {"init ran\n", "typed\n"})) << r.out;

    spinerun s;
    s.file("palvex.ini", "echo init ran\n");
    EXPECT_EQ(s.run({"-Y"}, "exit\n"), 0);
    EXPECT_EQ(s.out.find("init ran"), std::string::npos) << s.out;
}

}
