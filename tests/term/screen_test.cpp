// The status line, the scrollback view, mark mode and printing, on the virtual screen in
// this process: the fields and their layout, the status stack, the view's moves, the
// marked region and its text, the printer stream, the host's print controls and the
// reverse screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "cmd/settings.h"
#include "harness/fileio.h"
#include "harness/pty.h"
#include "net/netline.h"
#include "net/telnet.h"
#include "sys/alarm.h"
#include "sys/console.h"
#include "sys/startup.h"
#include "term/connect.h"
#include "term/emulator.h"
#include "term/keys.h"
#include "term/markmode.h"
#include "term/print.h"
#include "term/scrollback.h"
#include "term/status.h"
#include "term/vscrn.h"
#include "ringtext.h"

namespace {

// Each test works directly on process-wide globals (the ring, the key tables, the event queue, the
// printer flags), so the fixture carries the isolation: SetUp puts the globals it lists into a
// known state, and TearDown undoes what a body may have left on. Bodies build a screen with put
// and lines, drive it through verbs, and read the result back from the ring, the printer file or
// the queue. A test that changes a global neither function handles has to restore it itself, as
// the mode field test does.
struct screen : ::testing::Test {
    std::string dir;

    void SetUp() override
    {
        // The mutexes and the event queue outlive a single test, so they are made only when their
        // handle is still zero. A fatal failure here keeps the test body from running.
        for (hmtx *m : {&hmtx_scr, &hmtx_conn, &hmtx_upd}) {
            if (!*m) {
                ASSERT_EQ(mutex_create(m, 0), SEM_OK);
            }
        }
        if (!hmtx_evtq) {
            ASSERT_EQ(evtq_init(), 0);
        }
        // Events left by an earlier test would otherwise turn up in queuedverbs, which compares
        // the whole list.
        while (conchk())
            evtq_wait(-2);
        // The key tables are built once per process: an identity map first, then the initial
        // bindings on top. A test that rebinds a key or adds a macro must put the entry back,
        // since later tests in the same process see the same tables.
        if (!keymap) {
            keymap = (unsigned short *)calloc(KMSIZE, sizeof *keymap);
            macrotab = (char **)calloc(KMSIZE, sizeof *macrotab);
            for (int i = 0; i < KMSIZE; i++)
                keymap[i] = (unsigned short)i;
            keymapinit();
            keynaminit();
        }
        // The expected lines and columns in the tests are worked out for 24 rows of 80 columns.
        vscrn_rows = tt_rows = 24;
        vscrn_cols = tt_cols = 80;
        // Going through size 0 discards the old ring, so no text, marks or scroll position carry
        // over into the new one of 300.
        VscrnSetBufferSize(0);
        VscrnSetBufferSize(300);
        scrolledback = scrollbackon = 0;
        markstate = 0;
        // 1 keeps the live screen in place and moves scrolltop instead; the overwrite tests set 0
        // and need not restore it, because this line runs before each test.
        tt_roll = 1;
        tt_bell = 0;
        conactive = 0;
        defaultattr = attribute = 0x07;
        dir = scratch_dir();
    }

    void TearDown() override
    {
        markreset();
        printeroff();
        ctrlprint = autoprint = userprint = printffon = 0;
        // Tests must set printfile with strdup, because it is freed here. Null is also the state
        // the default printer test relies on.
        free(printfile);
        printfile = nullptr;
        tt_hostprint = 1;
        VscrnSetBufferSize(0);
        scrolledback = scrollbackon = 0;
        // An empty status stack has depth -1, not 0, hence the comparison with >= 0.
        while (statusdepth() >= 0)
            popstatus();
        while (conchk())
            evtq_wait(-2);
    }

    // Row and column count from 0 and the text starts at column 0. The ASSERT leaves only this
    // helper, so the calling test goes on after a failure.
    static void put(int row, const std::string &s)
    {
        for (size_t i = 0; i < s.size(); i++)
            ASSERT_EQ(VscrnPutCell(row, (int)i, {(unsigned char)s[i], 0x07}, 0), 0);
    }

    // Lines numbered from first as the host sends them: written on the bottom row, then
    // scrolled up into the scrollback.
    static void lines(int first, int n)
    {
        // The scroll follows each write, so the bottom row is blank afterwards and the newest line
        // is one row above it. After lines(1, 100) the live screen shows L78 to L100 on rows 0 to
        // 22 and a blank row 23.
        for (int k = first; k < first + n; k++) {
            put(vscrn_rows - 1, "L" + std::to_string(k));
            ASSERT_EQ(VscrnScroll(VSCRN_UP, 0, vscrn_rows - 1, 1, 1), 0);
        }
    }


    // The first line in view.
    static std::string viewtop()
    {
        // In insert roll mode a moved view has its own top in scrolltop; in overwrite mode, or
        // with no view, the first visible line is vscrn.top.
        return ringtext(tt_roll == 1 && scrolledback ? vscrn.scrolltop : vscrn.top);
    }

    // The verbs queued meanwhile.
    static std::vector<int> queuedverbs()
    {
        // Reading empties the queue: events that are not verbs are dropped, and a second call
        // returns nothing from before. The KVERB flag is masked off so that the results compare
        // directly with the K_ constants.
        std::vector<int> v;
        conevent ev;
        while (evtq_get(&ev))
            if (ev.type == CE_KVERB)
                v.push_back((int)(conevent_value(&ev) & ~KVERB));
        return v;
    }
};

// --- status line ---

struct hostcase {
    const char *name;
    const char *host;
    const char *mode;
    const char *shown;        // at column 47
};

TEST_F(screen, TheHostNameIsCutToFitBesideTheMode)
{
    // The mode ends at column 78, and the host gets the columns from 47 up to it. TELNET starts at
    // 79 - 6 = 73, leaving 26 columns: 24 letters and two dots when cut. Serial 9600 starts at 68,
    // leaving 21: 19 characters and two dots. In the second case the whole name has 27 characters,
    // one too many, and dropping the port is enough.
    const hostcase cases[] = {
        {"fits", "short.example", "TELNET", "short.example"},
        {"port colon in reach", "abcdefghijklmnopqrstuv:1234", "TELNET", "abcdefghijklmnopqrstuv"},
        {"colon beyond the search start", "abcdefghijklmnopqrstuvwxyz12:1234", "TELNET",
         "abcdefghijklmnopqrstuvwx.."},
        {"no colon", "a-very-long-host-name-without-any-port", "Serial 9600",
         "a-very-long-host-na.."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        snprintf(sthost, sizeof sthost, "%s", c.host);
        snprintf(stmode, sizeof stmode, "%s", c.mode);
        sttitle[0] = sthelp[0] = stexit[0] = '\0';
        std::string s = mkstatus();
        ASSERT_GE(s.size(), 80u);
        std::string at47 = s.substr(47, 79 - strlen(c.mode) - 47);
        EXPECT_EQ(at47.substr(0, at47.find_last_not_of(' ') + 1), c.shown);
        EXPECT_EQ(s.substr(79 - strlen(c.mode), strlen(c.mode)), c.mode) << "ends at column 79";
    }
}

TEST_F(screen, TheFieldsNameTheBoundKeysOrTheEscapeCharacter)
{
    // 29 is Ctrl-], shown as ^]. With the help key table zeroed no key is bound, so both fields
    // fall back to the escape character followed by a question mark.
    escchar = 29;
    conexitlabel = "Prompt:";
    memset(helpkeys, 0, sizeof helpkeys);
    statusline();
    EXPECT_STREQ(sthelp, "Help: ^]?");
    EXPECT_STREQ(stexit, "Prompt: ^]?");
    helpkeys[HK_HELP] = 0x123;      // Alt-h
    helpkeys[HK_EXIT] = 0x12D;      // Alt-x
    statusline();
    EXPECT_STREQ(sthelp, "Help: Alt-h");
    EXPECT_STREQ(stexit, "Prompt: Alt-x");
    // The layout has fixed starts: the title at column 0, the help field at 18 and the exit field
    // at 32, with the host following at 47.
    std::string s = mkstatus();
    EXPECT_EQ(s.substr(0, 8), " Palvex ");
    EXPECT_EQ(s.substr(18, 11), "Help: Alt-h");
    EXPECT_EQ(s.substr(32, 13), "Prompt: Alt-x");
}

TEST_F(screen, TheModeFieldShowsTheConnectionOrThePrinter)
{
    // These globals are not reset by the fixture. The loop uses only EXPECT, so a wrong field
    // still reaches the restoring line at the end.
    int savednet = netconn, savedsel = nettypesel, savedproto = ttnproto;
    long savedspeed = speed;
    struct {
        int net, sel, proto;
        const char *mode;
    } cases[] = {
        {0, NT_TCPIP, 0, "Serial 9600"},     {1, NT_TCPIP, PROTO_TELNET, "TELNET"},
        {1, NT_TCPIP, PROTO_NONE, "TCP/IP"}, {1, NT_DECNET, PROTO_LAT, "DECnet LAT"},
        {1, NT_PIPE, 0, "Named Pipe"},       {1, NT_NETBIOS, 0, "NetBIOS"},
    };
    speed = 9600;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        netconn = c.net;
        nettypesel = c.sel;
        ttnproto = c.proto;
        statusline();
        EXPECT_STREQ(stmode, c.mode);
    }
    netconn = savednet, nettypesel = savedsel, ttnproto = savedproto, speed = savedspeed;
}

TEST_F(screen, TenPushesAndTenPopsGiveBackTheFirstFields)
{
    snprintf(sttitle, sizeof sttitle, "first title");
    snprintf(stmode, sizeof stmode, "first mode");
    // Each push saves the fields before they are overwritten, so the first push holds "first
    // title" and the tenth holds "level 8". The pops walk back through the levels, and only the
    // tenth brings the first title up again.
    for (int i = 0; i < 10; i++) {
        pushstatus();
        snprintf(sttitle, sizeof sttitle, "level %d", i);
        stmode[0] = '\0';
    }
    EXPECT_EQ(statusdepth(), 9);
    for (int i = 0; i < 10; i++)
        popstatus();
    EXPECT_EQ(statusdepth(), -1);
    EXPECT_STREQ(sttitle, "first title");
    EXPECT_STREQ(stmode, "first mode");
}

// --- the scrollback view ---

TEST_F(screen, PagingStopsAtTheOldestLineAndLandsOnTheLastScreen)
{
    lines(1, 100);                       // 100 lines: 77 above the live screen
    scrollback(K_UPSCN);
    EXPECT_TRUE(scrollbackon);
    EXPECT_TRUE(scrolledback);
    // The live screen starts at L78, and one screen of 24 lines up from there is L54.
    EXPECT_EQ(viewtop(), "L54");
    // With 100 lines above the live screen, the first page leaves 76; the next ones leave 52, 28
    // and 4, and the one after is cut short at the oldest line. That line is blank because 23
    // empty rows were scrolled off ahead of L1.
    for (int i = 0; i < 5; i++)
        scrollback(K_UPSCN);
    EXPECT_EQ(viewtop(), "") << "the oldest line kept is the first line of the fresh ring";
    EXPECT_EQ(vscrn.scrolltop, vscrn.beg);
    scrollback(K_UPSCN);
    EXPECT_EQ(vscrn.scrolltop, vscrn.beg) << "up a screen at the oldest line stays there";
    std::string st = mkstatus();
    EXPECT_EQ(st.find("SCROLLBACK Top Line is 1 out of"), 0u) << st;
    // Ten pages are more than the distance back, so this also shows that the move down is limited
    // at the live screen.
    for (int i = 0; i < 10; i++)
        scrollback(K_DNSCN);
    EXPECT_EQ(vscrn.scrolltop, vscrn.top) << "down lands exactly on the last screen";
    EXPECT_FALSE(scrolledback);
    EXPECT_FALSE(scrollbackon) << "back at the bottom the view is off";
}

TEST_F(screen, OneLineMovesRingTheBellAtTheEnds)
{
    // Thirty lines leave L8 at the top of the live screen, so one line up shows L7.
    lines(1, 30);
    scrollback(K_UPONE);
    EXPECT_EQ(viewtop(), "L7");
    scrollback(K_DNONE);
    EXPECT_FALSE(scrolledback);
    scrollback(K_HOMSCN);
    EXPECT_EQ(vscrn.scrolltop, vscrn.beg);
    scrollback(K_ENDSCN);
    EXPECT_FALSE(scrollbackon);
}

TEST_F(screen, OverwriteModeMovesTheLiveScreenAndEndReturnsIt)
{
    tt_roll = 0;
    lines(1, 60);
    // In this mode vscrn.top is what moves, so the live position has to be noted before paging.
    uint32_t live = vscrn.top;
    scrollback(K_UPSCN);
    EXPECT_NE(vscrn.top, live);
    EXPECT_FALSE(scrolledback) << "in overwrite mode the live screen itself moves";
    EXPECT_TRUE(scrollbackon);
    scrollback(K_ENDSCN);
    EXPECT_EQ(vscrn.top, live);
    EXPECT_FALSE(scrollbackon);
}

// Output into a view moved back in overwrite mode brings it back before anything is
// written: the lines kept stay as they were, and one way back is queued.
TEST_F(screen, OutputIntoAnOverwriteViewLeavesTheOldLinesAlone)
{
    tt_roll = 0;
    lines(1, 60);
    scrollback(K_UPSCN);
    scrollback(K_UPSCN);
    ASSERT_TRUE(scrollbackon);
    lines(61, 5);
    std::vector<std::string> kept;
    // The ring is walked from beg up to end, wrapping at linecount. Blank lines are skipped: the
    // empty rows scrolled off before L1 and the blank bottom row are no part of the text compared.
    for (uint32_t i = vscrn.beg; i != vscrn.end; i = (i + 1) % vscrn.linecount)
        if (!ringtext(i).empty())
            kept.push_back(ringtext(i));
    // This has to be fatal, as the loop below indexes 65 entries.
    ASSERT_EQ(kept.size(), 65u);
    for (int i = 0; i < 65; i++)
        EXPECT_EQ(kept[(size_t)i], "L" + std::to_string(i + 1));
    // Five lines were written into the view, yet the way back is queued once, not once per write.
    EXPECT_EQ(queuedverbs(), std::vector<int>{K_ENDSCN});
}

TEST_F(screen, ExitInTheViewQueuesTheWayBackThenTheExit)
{
    lines(1, 60);
    scrollback(K_UPSCN);
    scrollback(K_EXIT);
    // The order matters: the view has to be brought back before the exit is handled.
    EXPECT_EQ(queuedverbs(), (std::vector<int>{K_ENDSCN, K_EXIT}));
}

// --- mark mode ---

TEST_F(screen, TheMarkRunsFromTheAnchorToTheCursorInReadingOrder)
{
    put(2, "0123456789abcdefghij");
    put(3, "second line");
    put(4, "third line here");
    // The same verb does two jobs: the first call enters mark mode (state 1), the second drops the
    // anchor at the cursor (state 2).
    markmode(K_MARKSTART);
    ASSERT_EQ(markstate, 1);
    // VscrnSetCurPos takes the column first and the row second, the reverse of put.
    VscrnSetCurPos(10, 2);
    markmode(K_MARKSTART);               // the anchor
    ASSERT_EQ(markstate, 2);
    markmode(K_DNARR);
    markmode(K_DNARR);
    for (int i = 0; i < 7; i++)
        markmode(K_LFARR);
    // The anchor is column 10 of row 2. Two rows down and seven columns left put the cursor at
    // column 3 of row 4, so row 2 is marked from 10 to its last column, row 3 from its start, and
    // row 4 from 0 to 3. Both ends are inclusive.
    const videoline *l2 = VscrnLineFromTop(2), *l3 = VscrnLineFromTop(3), *l4 = VscrnLineFromTop(4);
    EXPECT_EQ(l2->markbeg, 10);
    EXPECT_EQ(l2->markend, 79);
    EXPECT_EQ(l3->markbeg, 0);
    EXPECT_EQ(l4->markbeg, 0);
    EXPECT_EQ(l4->markend, 3);
    long n;
    // The caller owns the returned text and frees it. Row 2 is marked to column 79, but its blanks
    // after "j" are left out.
    char *t = marktext("\r\n", &n);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t, "abcdefghij\r\nsecond line\r\nthir");
    free(t);
    EXPECT_EQ(vscrn.marktop, -1) << "the text taken, the region is gone";
}

TEST_F(screen, MovingBackPastTheAnchorTurnsTheRegionAround)
{
    put(5, "abcdefghijklmnop");
    markmode(K_MARKSTART);
    VscrnSetCurPos(8, 5);
    markmode(K_MARKSTART);
    markmode(K_RTARR);
    markmode(K_RTARR);
    EXPECT_EQ(VscrnLineFromTop(5)->markbeg, 8);
    EXPECT_EQ(VscrnLineFromTop(5)->markend, 10);
    // The anchor stays at 8 while the cursor goes from 10 to 5. The line then holds 5 to 8, as
    // markbeg is kept at the smaller column whichever way the cursor went.
    for (int i = 0; i < 5; i++)
        markmode(K_LFARR);
    EXPECT_EQ(VscrnLineFromTop(5)->markbeg, 5);
    EXPECT_EQ(VscrnLineFromTop(5)->markend, 8);
}

TEST_F(screen, TheCursorStopsAtTheLastColumn)
{
    markmode(K_MARKSTART);
    VscrnSetCurPos(79, 0);
    markright();
    EXPECT_EQ(VscrnGetCurPos()->x, 79);
    VscrnSetCurPos(0, 0);
    markleft();
    EXPECT_EQ(VscrnGetCurPos()->x, 0);
}

TEST_F(screen, MarkModeMovesTheViewAtTheTopRow)
{
    lines(1, 60);
    markmode(K_MARKSTART);
    VscrnSetCurPos(0, 0);
    uint32_t top = vscrn.scrolltop;
    markmode(K_UPARR);
    // Adding linecount before taking 1 away keeps the unsigned value from wrapping below zero: in
    // a ring of 300, the line before 0 is (0 + 299) % 300 = 299.
    EXPECT_EQ(vscrn.scrolltop, (top + vscrn.linecount - 1) % vscrn.linecount);
    EXPECT_EQ(VscrnGetCurPos()->y, 0);
    markmode(K_HOMSCN);
    EXPECT_EQ(vscrn.scrolltop, vscrn.beg);
    markmode(K_ENDSCN);
    EXPECT_EQ(vscrn.scrolltop, vscrn.top);
    EXPECT_EQ(VscrnGetCurPos()->y, vscrn_rows - 1);
}

// Entering and leaving mark mode gives the arrow keys back as they were, definitions too.
TEST_F(screen, TheArrowKeysAreTheUsersAgainAfterMarkMode)
{
    macrotab[0x248] = strdup("my up");
    // The second key has no macro and checks that the plain keymap entry comes back too.
    unsigned short was = keymap[0x14B];
    markmode(K_MARKSTART);
    EXPECT_EQ(macrotab[0x248], nullptr);
    EXPECT_EQ(keymap[0x248], KVERB | K_UPARR);
    markmode(K_MARKCANCEL);
    EXPECT_EQ(markstate, 0);
    ASSERT_NE(macrotab[0x248], nullptr);
    EXPECT_STREQ(macrotab[0x248], "my up");
    EXPECT_EQ(keymap[0x14B], was);
    // The definition was allocated by this test and the table outlives it, so it is freed and the
    // slot cleared here.
    free(macrotab[0x248]);
    macrotab[0x248] = nullptr;
}

TEST_F(screen, AnActionConsumesTheRegionAndEndsMarkMode)
{
    // The fixture's TearDown frees this string, so it must come from the heap.
    printfile = strdup((dir + "/prt").c_str());
    put(0, "printed   ");
    put(1, "text  ");
    markmode(K_MARKSTART);
    VscrnSetCurPos(0, 0);
    markmode(K_MARKSTART);
    markmode(K_DNARR);
    // The cursor ends at column 9 of row 1, well past "text", so the marked region includes blanks
    // that must not reach the printer.
    for (int i = 0; i < 9; i++)
        markmode(K_RTARR);
    markmode(K_DUMP);
    EXPECT_EQ(markstate, 0);
    EXPECT_EQ(vscrn.marktop, -1);
    EXPECT_FALSE(scrollbackon);
    EXPECT_EQ(readfile(dir + "/prt"), "printed\r\ntext") << "no trailing blanks, no CR LF at the end";
}

TEST_F(screen, ActionsWithoutAMarkChangeNothing)
{
    // Mark mode is entered but no anchor is set, so there is no region for an action to take.
    markmode(K_MARKSTART);
    markmode(K_MARKCOPYCLIP);
    EXPECT_EQ(markstate, 1) << "mark mode goes on without a region";
    EXPECT_EQ(markprint(), -1);
    EXPECT_EQ(markhost(), -1);
}

// --- printing ---

TEST_F(screen, AScreenPrintHasNoTrailingBlanksAndItsFormFeed)
{
    printfile = strdup((dir + "/prt").c_str());
    ASSERT_TRUE(writefile(dir + "/prt", "before\n"));
    put(0, "row one   ");
    put(2, "row three");
    printffon = 1;
    // prtscreen counts rows from 1 and includes both ends, so 1 to 3 are the rows put at 0 to 2.
    // The empty middle row still prints as a bare CR LF.
    prtscreen(1, 3);
    EXPECT_EQ(readfile(dir + "/prt"), "before\nrow one\r\n\r\nrow three\r\n\f") << "appended";
    EXPECT_FALSE(printon) << "a print of its own turns the printer off again";
}

TEST_F(screen, TheDefaultPrinterIsThePrintCommandAndNoFileNamedPrn)
{
    std::string bin = dir + "/bin", out = dir + "/lpr.out";
    ASSERT_EQ(mkdir(bin.c_str(), 0700), 0);
    ASSERT_TRUE(writefile(bin + "/lpr", "#!/bin/sh\ncat >> '" + out + "'\n"));
    ASSERT_EQ(chmod((bin + "/lpr").c_str(), 0700), 0);
    std::string path = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", (bin + ":" + path).c_str(), 1);
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // From inside the scratch directory, a file wrongly created under the relative name prn would
    // show up where the test looks for it.
    ASSERT_EQ(chdir(dir.c_str()), 0);
    put(0, "to lpr");
    prtscreen(1, 1);
    EXPECT_EQ(readfile(out), "to lpr\r\n");
    EXPECT_NE(access((dir + "/prn").c_str(), F_OK), 0);
    // Without a print command nothing is printed, and the failure is told.
    setenv("PATH", (dir + "/none").c_str(), 1);
    conmsg[0] = '\0';
    prtscreen(1, 1);
    EXPECT_NE(std::string(conmsg).find("?Printer not available"), std::string::npos);
    EXPECT_NE(access((dir + "/prn").c_str(), F_OK), 0);
    // PATH and the working directory belong to the whole process, so both are put back for the
    // tests that follow.
    setenv("PATH", path.c_str(), 1);
    ASSERT_EQ(chdir(cwd), 0);
}

TEST_F(screen, TheStatusShowsThePrintModeThatIsStillOn)
{
    printfile = strdup((dir + "/prt").c_str());
    snprintf(stmode, sizeof stmode, "Serial 9600");
    // Each step changes the flags first and then calls printeron or printeroff, after which the
    // field is checked: control print shows first, then the auto print still left on, then the
    // connection once both flags are clear.
    ctrlprint = 1;
    printeron();
    EXPECT_STREQ(stmode, "CTRL PRINT");
    autoprint = 1;
    ctrlprint = 0;
    printeroff();
    EXPECT_STREQ(stmode, "AUTO PRINT");
    autoprint = 0;
    printeron();
    printeroff();
    EXPECT_STREQ(stmode, "Serial 9600") << "with no mode left the connection is shown again";
}

TEST_F(screen, TheHostsPrintControlsCanBeRefused)
{
    printfile = strdup((dir + "/prt").c_str());
    put(0, "secret");
    tt_hostprint = 0;
    ctrlprint = 1;
    hostprinteron();
    EXPECT_FALSE(printon);
    EXPECT_FALSE(ctrlprint) << "the host's mode does not stay behind";
    hostprtscreen(1, 1);
    hostprtline(1, 10);
    EXPECT_NE(access((dir + "/prt").c_str(), F_OK), 0) << "nothing was printed";
    tt_hostprint = 1;
    // The same call now prints, which shows that the switch caused the refusal above and not the
    // printer setup.
    hostprtline(1, 10);
    EXPECT_EQ(readfile(dir + "/prt"), "secret\r\n");
}

TEST_F(screen, ReverseScreenTwiceLosesOnlyBrightAndBlink)
{
    conactive = 1;
    colorterm = 0x17;
    colorunder = 0x47;
    defaultattr = attribute = 0x17;
    VscrnPutCell(0, 0, {'a', 0x17}, 0);
    // The low four bits are the foreground and the high four the background. Flipping swaps them
    // and drops the bits 0x08 and 0x80: 0x9E keeps 0x16, becomes 0x61, and comes back as 0x16.
    // 0x17 has neither bit, so it returns unchanged through 0x71.
    VscrnPutCell(0, 1, {'b', 0x9E}, 0);
    flipscreen();
    EXPECT_TRUE(revscreen);
    EXPECT_EQ(defaultattr, 0x71);
    EXPECT_EQ(VscrnLineFromTop(0)->cells[0].a, 0x71);
    flipscreen();
    EXPECT_FALSE(revscreen);
    EXPECT_EQ(defaultattr, 0x17);
    EXPECT_EQ(VscrnLineFromTop(0)->cells[0].a, 0x17);
    EXPECT_EQ(VscrnLineFromTop(0)->cells[1].a, 0x16) << "bright and blink are gone";
    conactive = 0;
    colorterm = 0x07;
}

}  // namespace
