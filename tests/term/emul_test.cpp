// The emulator's state machine in-process: what each byte does to the parser's state,
// how sequences are cut short, bounded and counted, how strings and application program
// commands are captured, and what the character-set slots do to a character.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cmd/cmdini.h"
#include "cmd/settings.h"
#include "sys/startup.h"
#include "term/connect.h"
#include "term/emul.h"
#include "term/gset.h"
#include "term/vscrn.h"

namespace {

struct emul : ::testing::Test {
    void SetUp() override
    {
        for (hmtx *m : {&hmtx_scr, &hmtx_conn, &hmtx_upd}) {
            if (!*m) {
                ASSERT_EQ(mutex_create(m, 0), SEM_OK);
            }
        }
        if (!apcbuf)
            apcbuf = (char *)calloc(LINBUFSIZ, 1);
        size(24, 80);
        conactive = 0;
        apc_setting = 0;
        colorterm = 0x07;
        colorunder = 0x47;
        termcslocal = 0;
        contermtype = tt_type = TT_VT220;
        for (gset &g : gsets) {
            g.dflt_set = 14;
            g.dflt_is96 = 1;
            g.dflt_c1 = 1;
        }
        gsets[0].dflt_set = 0;
        gsets[0].dflt_is96 = 0;
        vtreset(1);
    }

    void TearDown() override
    {
        tt_type = contermtype = TT_VT220;
        apc_setting = 0;
        conactive = 0;
        VscrnSetBufferSize(0);
    }

    static void size(int rows, int cols)
    {
        vscrn_rows = tt_rows = rows;
        vscrn_cols = tt_cols = cols;
        VscrnSetBufferSize(0);
        VscrnSetBufferSize(256);
        marginbot = rows;
    }

    // Bytes as the line reader hands them on: a character outside a sequence goes
    // through its slot first.
    static void feed(const std::string &s)
    {
        for (unsigned char c : s)
            vtinput((unsigned char)(vtstate == 0 ? gsetrx(c) : c));
    }

    static std::string row(int r)
    {
        const viocell *c = VscrnGetCells(r - 1);
        std::string s;
        for (int i = 0; c && i < vscrn_cols; i++)
            s += (char)c[i].c;
        size_t e = s.find_last_not_of(' ');
        return e == std::string::npos ? "" : s.substr(0, e + 1);
    }

    static unsigned char cell(int r, int col)
    {
        return VscrnGetCell(col - 1, r - 1)->c;
    }
};

// Each byte leaves the parser in its state: a table of byte streams and the state
// they end in (0 text, 1 after ESC, 2 intermediate, 3 control sequence, 4 string,
// 5 ESC in a string).
TEST_F(emul, EachStreamEndsInItsState)
{
    struct {
        const char *name;
        int type;
        std::string bytes;
        int state;
    } cases[] = {
        {"escape", TT_VT220, "\x1b", 1},
        {"intermediate", TT_VT220, "\x1b(", 2},
        {"control sequence", TT_VT220, "\x1b[12;", 3},
        {"DCS", TT_VT220, "\x1bPq", 4},
        {"ESC inside a string", TT_VT220, "\x1bP1\x1b", 5},
        {"string terminator", TT_VT220, "\x1bP1\x1b\\", 0},
        {"ESC then text inside a string", TT_VT220, "\x1bPab\x1bx", 4},
        {"OSC ends at BEL", TT_VT220, "\x1b]0;title\x07", 0},
        {"CAN abandons OSC", TT_VT220, "\x1b]0;title\x18", 0},
        {"SUB abandons DCS", TT_VT220, "\x1bPdata\x1a", 0},
        {"CAN abandons PM", TT_VT220, "\x1b^x\x18", 0},
        {"CAN abandons a sequence", TT_VT220, "\x1b[5\x18", 0},
        {"ESC restarts a sequence", TT_VT220, "\x1b[5\x1b", 1},
        {"BS back to ESC", TT_VT220, "\x1b[\x08", 1},
        {"BS keeps the sequence", TT_VT220, "\x1b[12\x08", 3},
        {"VT52 ESC Y waits", TT_VT52, "\x1bY!", 1},
        {"VT52 ESC Y complete", TT_VT52, "\x1bY!!", 0},
        {"VT52 one character", TT_VT52, "\x1b" "A", 0},
        {"NONE has no sequences", TT_NONE, "\x1b[", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        tt_type = c.type;
        vtparserreset();
        feed(c.bytes);
        EXPECT_EQ(vtstate, c.state);
    }
}

// A control inside a sequence is not acted on, the sequence goes on; BS takes back
// the last character; CAN drops the sequence and what follows is text.
TEST_F(emul, ControlsInsideASequence)
{
    feed("\x1b[5\r\nC");
    EXPECT_EQ(wherex, 6) << "the CR and LF inside ESC [ 5 C were acted on";
    EXPECT_EQ(wherey, 1);
    feed("\r\x1b[12\x08" "CX");
    EXPECT_EQ(row(1), " X") << "BS did not take back the 2 of ESC [ 1 2";
    feed("\r\n\x1b[5\x18" "C");
    EXPECT_EQ(row(2), "C") << "CAN did not drop the sequence";
}

// Bad input is taken whole and the screen after it is right: an overlong sequence,
// counts far past the screen, too many parameters, addresses off the screen.
TEST_F(emul, BadInputLeavesTheScreenRight)
{
    struct {
        const char *name;
        std::string bytes;
    } cases[] = {
        {"overlong", "\x1b[" + std::string(5000, '1') + "H"},
        {"huge counts", "\x1b[99999999999999999999L\x1b[99999999999M\x1b[4294967297P"
                        "\x1b[99999999999@\x1b[99999999999X\x1b[99999999A\x1b[99999999C"},
        {"many parameters", "\x1b[" + [] {
             std::string s;
             for (int i = 0; i < 500; i++)
                 s += "1;";
             return s;
         }() + "m"},
        {"off the screen", "\x1b[999;999H\x1b[0;0H\x1b[30;1r\x1b[?6h\x1b[99;99H\x1b[?6l"},
        {"modes it cannot show", "\x1b[?3h\x1b[?3l\x1b[?9999h\x1b[?1049h\x1b[?2004l"},
        {"long string", "\x1bP" + std::string(100000, 'x') + "\x1b\\"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        feed("\x1b[H\x1b[2J\x1b[r");
        feed(c.bytes);
        feed("\x1b[m\x1b[r\x1b[H" "after");
        EXPECT_EQ(vtstate, 0);
        EXPECT_EQ(row(1), "after");
        for (int r = 2; r <= 24; r++)
            EXPECT_EQ(row(r), "") << "row " << r;
    }
}

// Only the parameters given count: a missing second one reads as 1 for the cursor's
// column alone, never as an extra rendition, mode or margin.
TEST_F(emul, OnlyTheParametersGivenCount)
{
    feed("\x1b[4mu");
    EXPECT_EQ(VscrnGetVtAttr(0, 0), VT_UNDERLINE) << "SGR 4 also made the text bold";
    feed("\x1b[m\x1b[?7l");
    EXPECT_EQ(arrowmode, 0) << "?7l also reset or set ?1";
    feed("\x1b[?7h\x1b[5r");
    EXPECT_EQ(margintop, 5);
    EXPECT_EQ(marginbot, 24) << "a missing bottom margin was taken as 1";
    feed("\x1b[r\x1b[5;H");
    EXPECT_EQ(wherey, 5);
    EXPECT_EQ(wherex, 1);
    tt_bytemask = 0x7F;
    feed("\x1b[62\"p");
    EXPECT_EQ(tt_bytemask, 0xFF) << "DECSCL 62 without its second parameter chose 7 bits";
    feed("\x1b[62;1\"p");
    EXPECT_EQ(tt_bytemask, 0x7F);
    tt_bytemask = 0xFF;
}

// IL and DL act inside the region only, and a count past its end stops there.
TEST_F(emul, InsertAndDeleteLinesStayInTheRegion)
{
    for (int r = 1; r <= 24; r++)
        feed("\x1b[" + std::to_string(r) + "Hrow" + std::to_string(r));
    feed("\x1b[5;10r\x1b[2H\x1b[3L\x1b[12H\x1b[3M");
    for (int r = 1; r <= 24; r++)
        EXPECT_EQ(row(r), "row" + std::to_string(r)) << "IL or DL outside the region";
    feed("\x1b[8H\x1b[9999L");
    EXPECT_EQ(row(7), "row7");
    EXPECT_EQ(row(8), "");
    EXPECT_EQ(row(10), "");
    EXPECT_EQ(row(11), "row11") << "the count went past the region";
    feed("\x1b[5H\x1b[2M");
    EXPECT_EQ(row(5), "row7") << "DL";
    EXPECT_EQ(row(9), "");
    EXPECT_EQ(row(10), "");
}

// A tab moves at least one column, to the next stop or the last column; on a double
// width line the stops count in pairs.
TEST_F(emul, TabsMoveAtLeastOneColumn)
{
    struct {
        const char *name;
        std::string bytes;
        int col;
    } cases[] = {
        {"from a stop", "\x1b[1;9H\t", 17},
        {"to the next stop", "\x1b[1;3H\t", 9},
        {"past the last stop", "\x1b[1;75H\t", 80},
        {"at the last column", "\x1b[1;80H\t", 80},
        {"stops cleared", "\x1b[3g\x1b[1;2H\t", 80},
        {"a stop set here", "\x1b[3g\x1b[1;30H\x1bH\x1b[1;1H\t", 30},
        {"double width", "\x1b#6\x1b[1;1H\t", 17},
        {"double width from a stop", "\x1b#6\x1b[1;9H\t", 33},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        feed("\x1b" "c");
        feed(c.bytes);
        EXPECT_EQ(wherex, c.col);
    }
}

// DECALN fills every row and column of the screen in use, whatever its size.
TEST_F(emul, AlignmentFillsTheWholeScreen)
{
    size(40, 100);
    vtreset(1);
    feed("\x1b[5;10r\x1b#8");
    for (int r = 1; r <= 40; r++)
        EXPECT_EQ(row(r), std::string(100, 'E')) << "row " << r;
    EXPECT_EQ(margintop, 1);
    EXPECT_EQ(marginbot, 40);
}

// The last column takes a character and waits; the next one wraps first. Moving the
// cursor up or back takes the wait away; in 132 columns the last column is overwritten.
TEST_F(emul, DeferredWrap)
{
    feed(std::string(80, 'a'));
    EXPECT_EQ(wherey, 1);
    EXPECT_EQ(wherex, 80);
    EXPECT_EQ(wrapnext, 1);
    feed("b");
    EXPECT_EQ(row(2), "b");
    feed("\x1b[3;80Hc\x1b[Ad");
    EXPECT_EQ(row(2).substr(79), "d") << "CUU left the wrap pending";
    feed("\x1b[5;80He\x08" "f");
    EXPECT_EQ(row(5).substr(78), "fe") << "BS left the wrap pending";
    feed("\x1b[?7l\x1b[7;80Hgh\x1b[?7h");
    EXPECT_EQ(row(7).substr(79), "h");
    EXPECT_EQ(row(8), "");
    cols132 = 1;
    feed("\x1b[9;80Hij");
    cols132 = 0;
    EXPECT_EQ(row(9).substr(79), "j");
    EXPECT_EQ(row(10), "") << "wrapped at 132 columns";
}

// Erasing, selective erasing and erasing characters.
TEST_F(emul, Erasing)
{
    struct {
        const char *name;
        std::string bytes;
        std::vector<std::string> rows;   // rows 1..n; all below are blank
    } cases[] = {
        {"EL 0", "abcdefgh\x1b[1;4H\x1b[K", {"abc"}},
        {"EL 1 spares the cursor cell", "abcdefgh\x1b[1;4H\x1b[1K", {"   defgh"}},
        {"EL 2", "abcdefgh\x1b[1;4H\x1b[2K", {""}},
        {"ED 0", "abc\r\ndef\r\nghi\x1b[2;2H\x1b[J", {"abc", "d"}},
        {"ED 1 spares the cursor cell", "abc\r\ndef\r\nghi\x1b[2;2H\x1b[1J", {"", " ef", "ghi"}},
        {"ED 2 keeps the cursor", "abc\r\ndef\x1b[2;2H\x1b[2JX", {"", " X"}},
        {"ECH", "abcdefgh\x1b[1;3H\x1b[5X", {"ab     h"}},
        {"ECH past the end", "abcdefgh\x1b[1;3H\x1b[999X", {"ab"}},
        {"DCH", "abcdefgh\x1b[1;3H\x1b[2P", {"abefgh"}},
        {"ICH", "abcdefgh\x1b[1;3H\x1b[2@", {"ab  cdefgh"}},
        {"selective EL spares protected", "ab\x1b[1\"qcd\x1b[0\"qef\x1b[1;1H\x1b[?2K", {"  cd"}},
        {"selective ED", "ab\x1b[1\"qcd\x1b[0\"q\r\nxy\x1b[1;2H\x1b[?J", {"a cd"}},
        {"selective ED at home", "ab\x1b[1\"qcd\x1b[0\"q\x1b[H\x1b[?J", {""}},
        {"selective screen", "ab\x1b[2\"qcd\r\n\x1b[1\"qxy\x1b[0\"q\x1b[?2J", {"", "xy"}},
        {"VT52 erase", "\x1b[?2labcdef\x1bH\x1bY  \x1bK\x1b<", {""}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        feed("\x1b" "c");
        feed(c.bytes);
        for (int r = 1; r <= 24; r++)
            EXPECT_EQ(row(r), (size_t)r <= c.rows.size() ? c.rows[(size_t)r - 1] : "")
                << "row " << r;
    }
}

// Line sizes: a double-width line shows each character with a blank after it, and a
// change of size moves the cursor with the text.
TEST_F(emul, LineSizes)
{
    feed("\x1b#6AB");
    EXPECT_EQ(row(1), "A B");
    feed("\x1b[2HCD\x1b#6");
    EXPECT_EQ(row(2), "C D");
    EXPECT_EQ(wherex, 5);
    feed("\x1b#5");
    EXPECT_EQ(row(2), "CD");
    EXPECT_EQ(wherex, 3);
    feed("\x1b[3;80H\x1b#5");
    EXPECT_EQ(wherex, 79) << "ESC # 5 on a single-width line";
}

// Insert mode shifts the line for the VT102 and VT220 only.
TEST_F(emul, InsertModeByType)
{
    struct {
        int type;
        const char *row;
    } cases[] = {{TT_VT100, "Xbc"}, {TT_VT102, "Xabc"}, {TT_VT220, "Xabc"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(termtypes[c.type].name);
        contermtype = c.type;
        feed("\x1b" "cabc\r\x1b[4hX\x1b[4l");
        EXPECT_EQ(row(1), c.row);
    }
}

// VT52: ESC [ does nothing (the 2J after it is text), ESC Y off the screen stops at
// its edge, and ESC < goes back to the type the session began with.
TEST_F(emul, VT52Mode)
{
    feed("\x1b[?2l");
    EXPECT_EQ(tt_type, TT_VT52);
    feed("\x1b[2J");
    EXPECT_EQ(row(1), "2J");
    feed("\x1bY~~X");
    EXPECT_EQ(wherey, 24);
    EXPECT_EQ(cell(24, 80), 'X');
    feed("\x1bY)$Y");
    EXPECT_EQ(cell(10, 5), 'Y');
    feed("\x1bY\x7f\x7f");
    EXPECT_EQ(wherey, 24);
    EXPECT_EQ(wherex, 80);
    feed("\x1b<");
    EXPECT_EQ(tt_type, TT_VT220);
}

// An application program command runs nothing while APC is off (its text is dropped,
// the session goes on); with APC on it ends the session with the text kept.
TEST_F(emul, ApplicationProgramCommands)
{
    conactive = 1;
    feed("\x1b_echo hi\x1b\\after");
    EXPECT_EQ(apc_running, 0);
    EXPECT_EQ(conactive, 1) << "an APC ran while APC was off";
    EXPECT_EQ(row(1), "after");
    apc_setting = 1;
    feed("\x1b_echo \x1bx hi\x1b\\");
    EXPECT_EQ(apc_running, 1);
    EXPECT_EQ(conactive, 0);
    EXPECT_STREQ(apcbuf, "echo \x1bx hi");
}

// The limit of an APC is 4080 characters: one of exactly that is kept, one more drops
// it whole, and neither its rest nor a CAN-abandoned one reaches the screen or runs.
TEST_F(emul, ApplicationProgramCommandLimits)
{
    apc_setting = 1;
    struct {
        const char *name;
        std::string bytes;
        int runs;
    } cases[] = {
        {"4080 characters", "\x1b_" + std::string(4080, 'a') + "\x1b\\", 1},
        {"4081 characters", "\x1b_" + std::string(4081, 'a') + "\x1b\\", 0},
        {"ESC pair at the limit", "\x1b_" + std::string(4079, 'a') + "\x1bx\x1b\\", 0},
        {"CAN", "\x1b_" "abc\x18" "def\x1b\\", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        feed("\x1b" "c");
        conactive = 1;
        feed(c.bytes);
        EXPECT_EQ(apc_running, c.runs);
        EXPECT_EQ(conactive, !c.runs);
        EXPECT_EQ(vtstate, 0);
        if (c.runs) {
            EXPECT_EQ(strlen(apcbuf), 4080u);
        } else {
            EXPECT_EQ(row(1), c.name[0] == 'C' ? "def" : "") << "the rest of a dropped APC was shown";
        }
    }
    feed("\x1b" "c");
    conactive = 1;
    feed("\x1b_half");
    vtendsession();
    EXPECT_EQ(apc_running, 0) << "a half-received APC was left to run";
}

// Designation finals put their sets into the slots; shifts choose GL and GR; DEC
// graphics are drawn from the line-drawing table, the British pound from '#'.
TEST_F(emul, CharacterSets)
{
    feed("\x1b(0lqk\x1b(Blqk");
    EXPECT_EQ(cell(1, 1), 0xDA);
    EXPECT_EQ(cell(1, 2), 0xC4);
    EXPECT_EQ(cell(1, 3), 0xBF);
    EXPECT_EQ(row(1).substr(3), "lqk");
    feed("\r\n\x1b)0\x0ex\x0fx");
    EXPECT_EQ(cell(2, 1), 0xB3);
    EXPECT_EQ(cell(2, 2), 'x');
    feed("\r\n\x1b(A#\x1b(B#");
    EXPECT_EQ(cell(3, 1), 0x9C);
    EXPECT_EQ(cell(3, 2), '#');
    feed("\x1b*0\x1bnq\x1b(B\x0f");
    EXPECT_EQ(gsetgl, 0);
    EXPECT_EQ(cell(3, 3), 0xC4) << "LS2 did not invoke G2";

    struct {
        std::string seq;
        int slot;
        int set;
    } designations[] = {
        {"(B", 0, 0},  {"(A", 0, 1},   {"(K", 0, 6},   {"(%5", 0, 16}, {"(%6", 0, 255},
        {"(<", 0, 16}, {")0", 1, 253}, {"*=", 2, 13},  {"+Z", 3, 11},  {"-A", 1, 14},
        {".B", 2, 15}, {"/L", 3, 24},  {"-H", 1, 33},  {"(x", 0, 255}, {"-x", 1, 255},
    };
    for (const auto &d : designations) {
        SCOPED_TRACE(d.seq);
        feed("\x1b" + d.seq);
        EXPECT_EQ(gsets[d.slot].set, d.set);
    }
}

// A single shift applies G2 or G3 to the next character below 0x80 and is used up;
// for a character of 0x80 or above GR applies.
TEST_F(emul, SingleShifts)
{
    feed("\x1b*0\x1bNq");
    EXPECT_EQ(cell(1, 1), 0xC4);
    EXPECT_EQ(singleshift, -1);
    feed("q");
    EXPECT_EQ(cell(1, 2), 'q');
    singleshift = 2;
    gsetcur = 0;
    gsetrx(0xE1);
    EXPECT_EQ(gsetcur, gsetgr) << "SS2 before 0x80 or above did not apply GR";
    EXPECT_EQ(singleshift, -1);
}

// NRC mode spreads G0's national default over every slot, and back.
TEST_F(emul, NationalReplacementMode)
{
    gsets[0].dflt_set = 6;
    vtreset(1);
    feed("\x1b[?42h");
    for (const gset &g : gsets)
        EXPECT_EQ(g.set, 6);
    feed("\x1b[?42l");
    EXPECT_EQ(gsets[0].set, 6);
    EXPECT_EQ(gsets[1].set, 14);
    gsets[0].dflt_set = 10;
    vtreset(1);
    feed("\x1b[?42h");
    for (const gset &g : gsets)
        EXPECT_EQ(g.set, 0) << "a set that is not national";
    gsets[0].dflt_set = 0;
}

// Save and restore: DECSC keeps the cursor, renditions, origin mode and the finals but
// not the slots; with nothing saved the cursor goes home.
TEST_F(emul, SaveAndRestore)
{
    feed("\x1b[5;10r\x1b" "8");
    EXPECT_EQ(wherey, 1);
    feed("\x1b[?6h\x1b" "8");
    EXPECT_EQ(wherey, 5) << "restore without a save in origin mode";
    feed("\x1b[?6l\x1b[r\x1b[7;9H\x1b[1m\x1b(0\x1b" "7\x1b[H\x1b[m\x1b(B\x1b" "8q");
    EXPECT_EQ(wherey, 7);
    EXPECT_EQ(cell(7, 9), 'q') << "DECRC brought back a G set";
    EXPECT_EQ(VscrnGetVtAttr(8, 6), VT_BOLD);
    EXPECT_EQ(scsfinal[0], '0');
}

// Renditions change the attribute of new characters as the PC's colours show them.
TEST_F(emul, RenditionsMakeTheirAttributes)
{
    struct {
        const char *seq;
        unsigned char attr;
        unsigned char rend;
    } cases[] = {
        {"\x1b[m", 0x07, 0},
        {"\x1b[1m", 0x0F, VT_BOLD},
        {"\x1b[1;22m", 0x07, 0},
        {"\x1b[4m", 0x47, VT_UNDERLINE},
        {"\x1b[1;4m", 0x4F, VT_BOLD | VT_UNDERLINE},
        {"\x1b[4;24m", 0x07, 0},
        {"\x1b[5m", 0x87, VT_BLINK},
        {"\x1b[5;25m", 0x07, 0},
        {"\x1b[7m", 0x70, VT_REVERSE},
        {"\x1b[7;27m", 0x07, 0},
        {"\x1b[1;7m", 0x78, VT_BOLD | VT_REVERSE},
        {"\x1b[8m", 0x07, VT_INVISIBLE},
        {"\x1b[8;28m", 0x07, 0},
        {"\x1b[31m", 0x04, 0},
        {"\x1b[34;42m", 0x21, 0},
        {"\x1b[1;31;0m", 0x07, 0},
        {"\x1b[99;31m", 0x04, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.seq);
        feed("\x1b[m");
        feed(c.seq);
        EXPECT_EQ(attribute, c.attr);
        EXPECT_EQ(rendition, c.rend);
    }
}

// Each mode sets the setting it stands for, and resets it.
TEST_F(emul, ModesSetTheirSettings)
{
    struct {
        const char *mode;
        int *setting;
        int set, reset;
    } cases[] = {
        {"?1", &arrowmode, 1, 0},  {"?6", &originmode, 1, 0}, {"?7", &tt_wrap, 1, 0},
        {"?25", &curvisible, 1, 0}, {"2", &keylock, 1, 0},    {"4", &insertmode, 1, 0},
        {"12", &duplex, 0, 1},     {"20", &termnlmode, 1, 0}, {"20", &termcrdisp, 1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        feed(std::string("\x1b[") + c.mode + "h");
        EXPECT_EQ(*c.setting, c.set);
        feed(std::string("\x1b[") + c.mode + "l");
        EXPECT_EQ(*c.setting, c.reset);
    }
    feed("\x1b=");
    EXPECT_EQ(keypadmode, 1);
    feed("\x1b>");
    EXPECT_EQ(keypadmode, 0);
    feed("\x1b[?1;7l");
    EXPECT_EQ(arrowmode, 0);
    EXPECT_EQ(tt_wrap, 0) << "the second mode of a list";
    duplex = 0;
}

// The reset brings every mode back to its start, and the screen into the scrollback.
TEST_F(emul, ResetReturnsToTheStart)
{
    feed("text\x1b[5;10r\x1b[?6h\x1b[?1h\x1b=\x1b[4h\x1b[?7l\x1b[1;7m\x1b(0\x1b)A\x1b[2h\x1b[3g"
         "\x1b G\x1bn\x1b[?25l\x1b[?2l");
    feed("\x1b" "c");
    EXPECT_EQ(tt_type, TT_VT220);
    feed("\x1b" "c");
    EXPECT_EQ(margintop, 1);
    EXPECT_EQ(marginbot, 24);
    EXPECT_EQ(originmode, 0);
    EXPECT_EQ(arrowmode, 0);
    EXPECT_EQ(keypadmode, 0);
    EXPECT_EQ(insertmode, 0);
    EXPECT_EQ(tt_wrap, 1);
    EXPECT_EQ(attribute, 0x07);
    EXPECT_EQ(rendition, 0);
    EXPECT_EQ(keylock, 0);
    EXPECT_EQ(c1out8, 0);
    EXPECT_EQ(curvisible, 1);
    EXPECT_EQ(gsetgl, 0);
    EXPECT_EQ(gsetgr, 2) << "a VT220's GR is G2";
    EXPECT_EQ(gsets[0].set, 0);
    EXPECT_EQ(gsets[1].set, 14);
    EXPECT_EQ(scsfinal[0], 'B');
    EXPECT_EQ(scsfinal[1], 'B');
    EXPECT_EQ(tabstops[9], 'T');
    EXPECT_EQ(wherex, 1);
    EXPECT_EQ(wherey, 1);
    EXPECT_EQ(row(1), "");
    contermtype = TT_VT100;
    feed("\x1b" "c");
    EXPECT_EQ(gsetgr, 1) << "GR of other types is G1";
}

// The plain run the line reader gathers writes what one character at a time writes.
TEST_F(emul, ARunWritesWhatSingleCharactersWrite)
{
    std::string text;
    for (int i = 0; i < 300; i++)
        text += (char)('a' + i % 26);
    vtlock();
    ASSERT_EQ(vtrunok(), 1);
    vtrun((const unsigned char *)text.data(), (int)text.size());
    vtunlock();
    std::vector<std::string> byrun;
    for (int r = 1; r <= 5; r++)
        byrun.push_back(row(r));
    int x = wherex, y = wherey, w = wrapnext;
    feed("\x1b" "c");
    feed(text);
    for (int r = 1; r <= 5; r++)
        EXPECT_EQ(row(r), byrun[(size_t)r - 1]);
    EXPECT_EQ(wherex, x);
    EXPECT_EQ(wherey, y);
    EXPECT_EQ(wrapnext, w);
    feed("\x1b(0");
    EXPECT_EQ(vtrunok(), 0) << "runs while DEC graphics map the characters";
}

}  // namespace
