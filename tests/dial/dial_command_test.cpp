// DIAL, REDIAL and HANGUP through the real program, its line a modem of the
// tests' own.
#include "dialrun.h"

namespace {

// Catches a dial that never reaches the modem's dial command or does not
// take its CONNECT as the call completed.
TEST(DialCommand, HayesCallCompletes)
{
    modemsim m;
    m.hayes({});
    ASSERT_TRUE(m.start());
    dialrun r;
    ASSERT_TRUE(r.start(m, "hayes")) << r.p.output();
    ASSERT_TRUE(r.run("dial 5551234", " Call complete.")) << r.p.output() << "\nmodem got: " << m.received();
    EXPECT_EQ(m.received(), "+++ATQ0H0\rATQ0S2=43\rATS7=37\rATD5551234\r");
}

}
