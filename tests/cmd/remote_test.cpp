// The generic-command data a client builds and the GET lists a server
// splits, in this process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cmd/fnparse.h"
#include "cmd/remote.h"
#include "cmd/settings.h"
#include "harness/pty.h"

// Catches a length character that is off by one, a field after an empty
// one that is still sent, and a field too long for its length character
// that is sent anyway (or cut).
TEST(Setgen, FieldsAndTheirLengths)
{
    std::string f94(94, 'x'), f95(95, 'x');
    struct {
        char letter;
        const char *f1, *f2, *f3;
        std::string want;     // empty: refused
    } cases[] = {
        {'C', "", "", "", "C"},
        {'C', nullptr, nullptr, nullptr, "C"},
        {'R', "old", "new", "", "R#old#new"},
        {'I', "u", "", "acct", "I!u"},
        {'V', "Q", "K", "version", "V!Q!K'version"},
        {'T', f94.c_str(), "", "", "T~" + f94},
        {'T', f95.c_str(), "", "", ""},
        {'K', "a", f95.c_str(), "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.want);
        cmarg = "untouched";
        fdcapture out;
        ASSERT_TRUE(out.start(1));
        char r = setgen(c.letter, c.f1, c.f2, c.f3);
        std::string said = out.stop();
        if (c.want.empty()) {
            EXPECT_EQ(r, 0);
            EXPECT_STREQ(cmarg, "untouched");
            EXPECT_NE(said.find("?Too long for the server"), std::string::npos) << said;
        } else {
            EXPECT_EQ(r, 'g');
            EXPECT_EQ(std::string(cmarg), c.want);
        }
    }
}

// Catches names split at the wrong places, escapes read wrongly, a list
// longer than the table that overruns it, and fspec left unterminated.
TEST(Fnparse, GetLists)
{
    struct {
        std::string list;
        std::vector<std::string> names;
    } cases[] = {
        {"a.txt", {"a.txt"}},
        {"  a.txt   b.txt  ", {"a.txt", "b.txt"}},
        {"\ta.txt b.txt\t", {"a.txt", "b.txt"}},
        {"a\tb c", {"a\tb", "c"}},
        {"a\\ b.txt c", {"a b.txt", "c"}},
        {"\\q\\65x", {"qAx"}},
        {"x\\{66}y \\d067", {"xBy", "C"}},
        {"end\\", {"end\\"}},
        {"   ", {""}},
        {"", {""}},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.list);
        std::string copy = c.list;
        int n = fnparse(copy.data());
        ASSERT_EQ(n, (int)c.names.size());
        for (int i = 0; i < n; i++)
            EXPECT_EQ(std::string(sendlist[i]), c.names[i]) << i;
        EXPECT_EQ(sendlist[n], nullptr);
    }

    std::string many;
    for (int i = 0; i < 150; i++)
        many += "name" + std::to_string(i) + " ";
    EXPECT_EQ(fnparse(many.data()), 99);
    EXPECT_STREQ(sendlist[98], "name98");
    EXPECT_EQ(sendlist[99], nullptr);
    // fspec keeps the start of the list, always ended
    EXPECT_EQ(std::string(fspec), many.substr(0, FSPECLEN - 1));
}
