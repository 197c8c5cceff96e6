// Control flow in-process, for the per-level settings that no command of
// this program sets yet: INPUT CASE for EQUAL, LLT and LGT, and COUNT for
// IF COUNT and WHILE COUNT.
#include <gtest/gtest.h>

#include <string>

#include "cmdstack_fixture.h"
#include "cmd/cmdini.h"

namespace {

struct LevelSettings : StackTest {
    void SetUp() override
    {
        StackTest::SetUp();
        // Another suite in this program may have emptied the macro table.
        for (const char *m : {"_forx", "_while", "_xif"})
            ASSERT_GE(ctlmacro(m), 0);
        inpcas[0] = 0;
        count[0] = 0;
    }
    void TearDown() override
    {
        inpcas[0] = 0;
        count[0] = 0;
        StackTest::TearDown();
    }
};

// Catches a comparison that ignores INPUT CASE at the level it runs at.
TEST_F(LevelSettings, WordsCompareAsInputCaseSays)
{
    define("zcase", "if equal abc ABC echo same, if llt B a echo before, if lgt B a echo after");
    runmacro("zcase");
    EXPECT_EQ(take(), "same\nafter\n");
    inpcas[0] = 1;
    runmacro("zcase");
    EXPECT_EQ(take(), "before\n");
}

// Catches IF COUNT that does not count down, and a WHILE COUNT loop that
// runs other than COUNT times.
TEST_F(LevelSettings, Count)
{
    define("zcnt", "if count echo one, if count echo two, if count echo three");
    count[0] = 3;
    runmacro("zcnt");
    EXPECT_EQ(take(), "one\ntwo\n");
    define("zwhile", "while count {echo c\\v(count)}, echo done");
    count[0] = 3;
    runmacro("zwhile");
    EXPECT_EQ(take(), "c3\nc2\nc1\ndone\n");
}

} // namespace
