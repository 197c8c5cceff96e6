// What host byte streams leave on the 24 terminal rows, per terminal type, through the
// real program in a tmux pane: one session per type, the terminal reset between cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session.h"

namespace {

// Expected rows are written without trailing blanks, and rows after the last one given must be
// blank too, so a case also fails on stray output further down.
struct screencase {
    const char *name;
    std::string bytes;
    std::vector<std::string> rows;   // rows 1..n as the pane shows them; all below blank
};

// The reply is how a case knows that its bytes have been processed, so the request must be one the
// type answers in the state the case leaves behind.
struct typedcases {
    const char *type;                // the SET TERMINAL TYPE keyword
    const char *sync;                // a request the type answers, and its reply
    const char *reply;
    std::vector<screencase> cases;
};

// Literals are split after a hex escape when the next character is a hex digit, as in "\x1b" "Db",
// because the escape would swallow it. In the cursor moves case, a lands on row 8, column 10;
// three down puts b on row 11, column 11; four right puts c at 16, and eight left from 17 puts d
// at 9. In the region case the line feeds keep the column, so b and c step to the right while a
// scrolls out of rows 2 to 3.
const std::vector<screencase> vtcommon = {
    {"text and newlines", "one\r\ntwo\r\n\r\nfour", {"one", "two", "", "four"}},
    {"cursor position", "\x1b[3;5Hx\x1b[1;1Hy", {"y", "", "    x"}},
    {"cursor moves", "\x1b[10;10H\x1b[2Aa\x1b[3Bb\x1b[4Cc\x1b[8Dd", {"", "", "", "", "", "", "", "         a",
                                                                     "", "", "        d b    c"}},
    {"ED 2 keeps the cursor", "abc\x1b[2Jd", {"   d"}},
    {"EL 1 and ED 1 spare the cursor cell", "abcdef\r\nghijkl\x1b[2;3H\x1b[1J\x1b[1;5H\x1b[1K",
     {"", "  ijkl"}},
    {"region scrolls", "\x1b[2;3r\x1b[3;1Ha\nb\nc\x1b[r", {"", " b", "  c"}},
    {"origin mode", "\x1b[5;10r\x1b[?6h\x1b[1;1Hx\x1b[99;1Hy\x1b[?6l\x1b[r", {"", "", "", "", "x", "", "", "",
                                                                              "", "", "", "", "", "", "", "",
                                                                              "", "", "", "", "", "", "", "y"}},
    {"deferred wrap", std::string(80, 'a') + "b", {std::string(80, 'a'), "b"}},
    {"wrap off", "\x1b[?7l" + std::string(85, 'a') + "z", {std::string(79, 'a') + "z"}},
    {"tabs", "a\tb\tc\r\n\x1b[3g\x1b[1;5H\x1bH\r\n\tx", {"a       b       c", "    x"}},
    {"index, reverse index, next line", "\x1b[24Ha\x1b" "Db\x1b[1Hc\x1bMd\x1b" "Ee",
     {" d", "e", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
      "a"}},
    {"insert and delete characters", "abcdefgh\x1b[1;3H\x1b[2@\r\n12345678\x1b[2;2H\x1b[3P\r\nwxyz\x1b[3;2H\x1b[2X",
     {"ab  cdefgh", "15678", "w  z"}},
    {"insert and delete lines", "1\r\n2\r\n3\r\n4\x1b[2H\x1b[L\x1b[4H\x1b[2M", {"1", "", "2"}},
    {"alignment", "\x1b#8", std::vector<std::string>(24, std::string(80, 'E'))},
    {"double width", "\x1b#6AB\r\n\x1b#3CD", {"A B", "C D"}},
    {"save and restore", "\x1b[5;5H\x1b" "7\x1b[Hab\x1b" "8c\x1b[8;8H\x1b[s\x1b[Hd\x1b[ue",
     {"db", "", "", "", "    c", "", "", "       e"}},
    {"renditions leave the text", "\x1b[1;4;5;7mbold\x1b[22;24;25;27m \x1b[31;42mred\x1b[m", {"bold red"}},
    {"controls inside a sequence are ignored", "\x1b[2\r;5Hx\x1b[3\x0b;1Hy", {"", "    x", "y"}},
    {"CAN drops a sequence", "\x1b[5\x18" "Cz", {"Cz"}},
    {"selective erase", "a\x1b[1\"qb\x1b[0\"qc\r\x1b[?K", {" b"}},
    {"strings are not shown", "a\x1bPdcs\x1b\\b\x1b]0;osc\x07" "c\x1b^pm\x1b\\d\x1b_apc\x1b\\e", {"abcde"}},
    {"line drawing", "\x1b(0lqqk\r\nx  x\r\nmqqj\x1b(B",
     {"\u250c\u2500\u2500\u2510", "\u2502  \u2502", "\u2514\u2500\u2500\u2518"}},
    {"the glyphs of DEC graphics", "\x1b(0`afgjklmnqtuvwxyz{}~\x1b(B",
     {"\u2666\u2591\u00b0\u00b1\u2518\u2510\u250c\u2514\u253c\u2500\u251c\u2524\u2534\u252c\u2502"
      "\u2264\u2265\u03c0\u00a3\u00b7"}},
    {"glyphs whose byte is a control", "\x1b(0bcdehi\x1b(B", {"\u2192\u21a8\u2190\u2193\u00a7\u2195"}},
    {"G1 through SO and SI", "\x1b)0a\x0eq\x0f" "b", {"a\u2500b"}},
    {"British pound", "\x1b(A#\x1b(B#", {"\u00a3#"}},
    {"huge counts and addresses", "\x1b[99999999999;99999999999Hx\x1b[99999999999Ly\x1b[1;1H\x1b[9999999999Pz",
     {"z", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "y"}},
    {"to VT52 and back", "\x1b[?2l\x1bY\"%x\x1b[2J\x1b<\x1b[1;1Hy", {"y", "", "     x2J"}},
};

// The list is taken by value, so each type gets its own extended copy and the shared cases stay as
// they are.
std::vector<screencase> with(std::vector<screencase> v, const std::vector<screencase> &more)
{
    v.insert(v.end(), more.begin(), more.end());
    return v;
}

// This must stay below vtcommon, which is copied while the table is initialized. Cases the types
// disagree on are listed per type: X typed over "abc" in insert mode gives "Xbc" on vt100 and
// "Xabc" on vt102. A form feed is a line feed on vt100 but clears the screen on ansi, keeping the
// column. VT52 addresses are offset by 32, so % (37) and ( (40) mean row 6, column 9.
const typedcases types[] = {
    {"vt100", "\x1b[5n", "\x1b[0n",
     with(vtcommon, {
                        {"no insert mode", "abc\r\x1b[4hX\x1b[4l", {"Xbc"}},
                        {"form feed is a line feed", "abc\x0c" "d", {"abc", "   d"}},
                    })},
    {"vt102", "\x1b[5n", "\x1b[0n",
     with(vtcommon, {
                        {"insert mode", "abc\r\x1b[4hX\x1b[4l", {"Xabc"}},
                    })},
    {"vt220", "\x1b[5n", "\x1b[0n",
     with(vtcommon, {
                        {"insert mode", "abc\r\x1b[4hX\x1b[4l", {"Xabc"}},
                        {"8-bit control sequence", "\x9b" "2;3Hx\x9b" "1;1Hy", {"y", "  x"}},
                        {"G2 by a single shift", "\x1b*0\x1bNqq", {"\u2500q"}},
                        {"G3 by a locking shift", "\x1b+0\x1boq\x0fq", {"\u2500q"}},
                        {"GR by the locking shifts right", "\x1b*0\x1b+B\x1b}\xf1\x1b|\xf1\x1b~\xf1",
                         {"\u2500q\u00f1"}},
                        {"8-bit controls", "\x1b[2Ha\x85" "b\x84" "c\x8d\x8d" "d\x9d" "0;t\x07" "e\x90q\x9c" "f",
                         {"", "a def", "b", " c"}},
                    })},
    {"ansi", "\x1b[5n", "\x1b[0n",
     {
         {"text and cursor", "one\r\n\x1b[3;3Hx", {"one", "", "  x"}},
         {"form feed clears the screen", "abc\x0c" "d", {"   d"}},
         {"ESC H goes home", "abc\x1bHd", {"dbc"}},
         {"SO and SI are ignored", "\x1b)0\x0eq\x0f", {"q"}},
         {"reverse index does nothing", "\x1b[2Ha\x1bMb", {"", "ab"}},
     }},
    {"vt52", "\x1bZ", "\x1b/Z",
     {
         {"direct cursor address", "\x1bY%(x", {"", "", "", "", "", "        x"}},
         {"address off the screen stops at its edge", "\x1bY~~x",
          {"", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
           std::string(79, ' ') + "x"}},
         {"cursor keys", "\x1bY%%\x1b" "Aa\x1b" "Bb\x1b" "Cc\x1b" "Dd\x1bHe",
          {"e", "", "", "", "     a", "      b d"}},
         {"ESC [ does nothing", "ab\x1b[2J", {"ab2J"}},
         {"erasing", "abcdef\r\nghi\x1bY  \x1b" "C\x1bK\x1bY!!\x1bJ", {"a", "g"}},
         {"reverse index", "a\x1bIb", {" b", "a"}},
         {"graphics", "\x1b" "Flqk\x1bGlqk", {"\u250c\u2500\u2510lqk"}},
         {"ESC < keeps a VT52 session VT52", "\x1b<\x1b[2;2Hx", {"2;2Hx"}},
     }},
};

// GoogleTest finds this overload by the argument's type and prints the keyword for a parameter
// instead of a dump of the structure's bytes.
void PrintTo(const typedcases &t, std::ostream *os)
{
    *os << t.type;
}

class screens : public session, public ::testing::WithParamInterface<typedcases> {
protected:
    // Rows 1..24 until they read as expected: the host's bytes are in once the terminal
    // has answered the request sent after them, and the screen is drawn a moment later.
    ::testing::AssertionResult leaves(const screencase &c, const typedcases &t)
    {
        // What the host has already received is discarded first. The reply is the same text for
        // each case of a type, so a leftover one would end the wait too early.
        host.take(0);
        // ESC c resets the terminal, so a case starts without the modes, tabs and margins of the
        // one before. ESC < after the bytes takes a terminal left in VT52 mode back to ANSI, where
        // the request is understood; a vt52 session stays VT52 and has its own request.
        if (!host.send("\x1b" "c" + c.bytes + "\x1b<" + t.sync))
            return ::testing::AssertionFailure() << "the host could not send";
        std::string got = host.takeuntil(t.reply, 5000);
        // Without the reply the rows could still be changing, so this is reported as a failure of
        // its own and not as wrong text.
        if (got.find(t.reply) == std::string::npos)
            return ::testing::AssertionFailure() << "no reply to the request after the bytes";
        // All 24 rows start out blank, and the case's rows are laid over them from the top.
        std::vector<std::string> want(24);
        for (size_t i = 0; i < c.rows.size() && i < 24; i++)
            want[i] = c.rows[i];
        std::vector<std::string> rows;
        // The rows live outside the lambda, so after a timeout the last screen read is still there
        // for the message below.
        if (waitfor([&] {
                rows = p.rows();
                // Cutting or padding to 24 leaves the status line below out of the comparison and
                // makes the indexing below valid.
                rows.resize(24);
                return rows == want;
            }, 3000))
            return ::testing::AssertionSuccess();
        // Only the rows that differ are listed, numbered from 1 as in the escape sequences.
        auto f = ::testing::AssertionFailure();
        for (int i = 0; i < 24; i++)
            if (rows[(size_t)i] != want[(size_t)i])
                f << "\nrow " << i + 1 << " shows   |" << rows[(size_t)i] << "|\n       expected |"
                  << want[(size_t)i] << "|";
        return f;
    }
};

TEST_P(screens, EachStreamLeavesItsRows)
{
    const typedcases &t = GetParam();
    // The settings are commands, so the program has to be at its prompt before typeconnect enters
    // them and connects.
    prompt();
    // Command bytesize 8, or the characters from 0xA0 up would lose their high bit.
    typeconnect({std::string("set terminal type ") + t.type, "set command bytesize 8"});
    // The cases of a type share one session. EXPECT lets the remaining ones run after a failure,
    // and the trace names the case that failed.
    for (const screencase &c : t.cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(leaves(c, t));
    }
}

// Each table entry becomes a test of its own, named by its type keyword. GoogleTest allows only
// letters, digits and underscores in such a name, so a new keyword with a hyphen would need
// converting here.
INSTANTIATE_TEST_SUITE_P(types, screens, ::testing::ValuesIn(types),
                         [](const auto &i) { return std::string(i.param.type); });

}  // namespace
