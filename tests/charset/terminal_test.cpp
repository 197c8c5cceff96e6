// The terminal's character sets in CONNECT, as a user sees them: the host's
// characters in the remote set shown in the local one, through the same
// translation functions. Catches a slot translated the wrong way round, a
// 7-bit national host shown without its letters, and a translated 8-bit
// character cut down to a control.
#include <gtest/gtest.h>

#include <string>

#include "cstest.h"
#include "session.h"

namespace {

struct termcase {
    const char *what;
    std::vector<std::string> sets;
    std::string sent;       // by the host
    std::string shown;      // on the screen (UTF-8 of the local set's glyphs)
};

const termcase termcases[] = {
    {"a German host", {"set terminal character-set german cp437"}, "M{|}~en", "Mäöüßen"},
    {"a Latin-1 host", {"set terminal bytesize 8", "set command bytesize 8",
                        "set terminal character-set latin1-iso cp437"},
     "caf\xe9 \xc4 \xa3", "café Ä £"},
    {"a Swedish host", {"set terminal character-set swedish cp437"}, "@[\\]^`{", "ÉÄÖÅÜéä"},
};

class TerminalSets : public session, public testing::WithParamInterface<termcase> {};

}

TEST_P(TerminalSets, HostCharactersShownInTheLocalSet)
{
    const termcase &c = GetParam();
    prompt();
    typeconnect(c.sets);
    ASSERT_TRUE(host.send(c.sent));
    EXPECT_TRUE(p.waitscreen(c.shown, 5000)) << screen();
}

INSTANTIATE_TEST_SUITE_P(Sets, TerminalSets, testing::ValuesIn(termcases),
                         cstest::casename<termcase>);
