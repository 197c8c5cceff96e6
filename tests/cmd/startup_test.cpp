#include <gtest/gtest.h>
#include "harness/pty.h"

// Catches a binary that does not start at all or never shows its prompt.
TEST(Startup, ShowsPromptOnATerminal)
{
    ptyproc p;
    ASSERT_TRUE(p.start({"-Y"}));
    EXPECT_TRUE(p.expect("Palvex>", 5000)) << p.output();
}
