// The virtual screen's ring: lines into the scrollback, growth, rebuilding, the view's
// moves, marks and the wait over a full buffer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "cmd/settings.h"
#include "sys/alarm.h"
#include "sys/startup.h"
#include "term/connect.h"
#include "term/emulator.h"
#include "term/scrollback.h"
#include "term/vscrn.h"
#include "ringtext.h"

namespace {

struct ring : ::testing::Test {
    void SetUp() override
    {
        for (hmtx *m : {&hmtx_scr, &hmtx_conn, &hmtx_upd}) {
            if (!*m) {
                ASSERT_EQ(mutex_create(m, 0), SEM_OK);
            }
        }
        vscrn_rows = tt_rows = 24;
        vscrn_cols = tt_cols = 80;
        VscrnSetBufferSize(0);
        scrolledback = scrollbackon = 0;
        conactive = 0;
        defaultattr = attribute = 0x07;
    }

    void TearDown() override
    {
        VscrnSetBufferSize(0);
        scrolledback = scrollbackon = 0;
        conactive = 0;
    }

    static void put(int row, const std::string &s)
    {
        for (size_t i = 0; i < s.size(); i++)
            ASSERT_EQ(VscrnPutCell(row, (int)i, {(unsigned char)s[i], 0x07}, 0), 0);
    }


    static std::string rowtext(int row)
    {
        return ringtext((long)vscrn.top + row);
    }

    // What the host sends: lines numbered from first, each written on the bottom row
    // and then scrolled up into the scrollback, as the emulator's line feed does.
    static void lines(int first, int n)
    {
        for (int k = first; k < first + n; k++) {
            put(vscrn_rows - 1, "L" + std::to_string(k));
            ASSERT_EQ(VscrnScroll(VSCRN_UP, 0, vscrn_rows - 1, 1, 1), 0);
        }
    }

    // Every line in use, oldest first.
    static std::vector<std::string> inuse()
    {
        std::vector<std::string> v;
        for (uint32_t i = vscrn.beg;; i = (i + 1) % vscrn.linecount) {
            v.push_back(ringtext(i));
            if (i == vscrn.end)
                break;
        }
        return v;
    }

    static std::vector<std::string> live()
    {
        std::vector<std::string> v;
        for (int r = 0; r < vscrn_rows; r++)
            v.push_back(rowtext(r));
        return v;
    }
};

TEST_F(ring, AFreshRingHoldsTheLiveScreenOnly)
{
    EXPECT_EQ(VscrnSetBufferSize(300), 1);
    EXPECT_EQ(vscrn.linecount, 300u);
    EXPECT_EQ(vscrn.beg, 0u);
    EXPECT_EQ(vscrn.top, 0u);
    EXPECT_EQ(vscrn.end, 23u);
    EXPECT_EQ(VscrnSetBufferSize(300), 0) << "the same size again changes nothing";
}

// However much is sent, the ring keeps linecount lines, the newest ones in order.
TEST_F(ring, AFullRingGivesUpItsOldestLines)
{
    VscrnSetBufferSize(300);
    lines(1, 1000);
    EXPECT_EQ(vscrn.linecount, 300u);
    EXPECT_EQ((vscrn.end + 1) % vscrn.linecount, vscrn.beg) << "the buffer is full";
    auto v = inuse();
    ASSERT_EQ(v.size(), 300u);
    // The last 23 lines are on the live screen above its blank bottom row.
    for (size_t i = 0; i < 299; i++)
        EXPECT_EQ(v[i], "L" + std::to_string(1000 - 298 + (int)i)) << i;
    EXPECT_EQ(v[299], "");
    EXPECT_EQ(rowtext(22), "L1000");
}

// Growing keeps every line, oldest first, and the live screen where it was, also when
// the ring had wrapped round (its start no longer at index 0).
TEST_F(ring, GrowingKeepsTheLinesAndTheLiveScreen)
{
    for (int sent : {100, 290, 1000, 1117}) {
        SCOPED_TRACE("lines sent " + std::to_string(sent));
        VscrnSetBufferSize(0);
        VscrnSetBufferSize(300);
        lines(1, sent);
        auto before = inuse();
        auto screen = live();
        EXPECT_EQ(VscrnSetBufferSize(500), 0);
        EXPECT_EQ(vscrn.linecount, 500u);
        EXPECT_EQ(vscrn.beg, 0u);
        EXPECT_EQ(inuse(), before);
        EXPECT_EQ(live(), screen);
        // It goes on as a ring of the new size.
        lines(sent + 1, 600);
        EXPECT_EQ(rowtext(22), "L" + std::to_string(sent + 600));
        EXPECT_EQ(inuse().size(), 500u);
    }
}

TEST_F(ring, ShrinkingRebuildsItEmpty)
{
    VscrnSetBufferSize(2000);
    lines(1, 50);
    EXPECT_EQ(VscrnSetBufferSize(300), 1);
    EXPECT_EQ(vscrn.linecount, 300u);
    for (uint32_t i = 0; i < vscrn.linecount; i++)
        EXPECT_EQ(ringtext(i), "") << i;
}

// CLEAR SCROLLBACK empties the ring at every size, the smallest included.
TEST_F(ring, ClearScrollbackEmptiesItAtEverySize)
{
    for (long n : {256L, 300L, 2000L}) {
        SCOPED_TRACE("lines " + std::to_string(n));
        VscrnSetBufferSize(0);
        VscrnSetBufferSize(n);
        lines(1, 400);
        resetvscrn();
        EXPECT_EQ(vscrn.linecount, (uint32_t)n);
        EXPECT_EQ(vscrn.beg, 0u);
        EXPECT_EQ(vscrn.top, 0u);
        EXPECT_EQ(inuse().size(), 24u);
        for (uint32_t i = 0; i < vscrn.linecount; i++)
            EXPECT_EQ(ringtext(i), "") << i;
        EXPECT_EQ(wherex, 1);
        EXPECT_EQ(wherey, 1);
    }
}

TEST_F(ring, ClearingBeforeTheFirstSessionDoesNothing)
{
    resetvscrn();
    clearvscrn();
    EXPECT_EQ(vscrn.linecount, 0u);
    EXPECT_EQ(vscrn.lines, nullptr);
}

// The view moves within the lines kept: not before the oldest, not past the last full screen.
TEST_F(ring, MovesStayWithinTheLinesKept)
{
    VscrnSetBufferSize(300);
    lines(1, 100);
    uint32_t top = vscrn.top;
    EXPECT_EQ(VscrnMoveTop(1), -1) << "beyond the newest lines";
    EXPECT_EQ(vscrn.top, top);
    EXPECT_EQ(VscrnMoveTop(-(long)top - 1), -1) << "before the oldest line";
    EXPECT_EQ(VscrnMoveTop(-10), (long)top - 10);
    EXPECT_EQ(VscrnMoveTop(10), (long)top);
    // In a wrapped ring the same limits hold across the wrap.
    lines(101, 500);
    top = vscrn.top;
    EXPECT_EQ(VscrnMoveTop(1), -1);
    long back = VscrnMoveTop(-(300 - 24));
    EXPECT_EQ(back, (long)vscrn.beg);
    EXPECT_EQ(VscrnMoveTop(-1), -1);
    EXPECT_EQ(VscrnSetTop(top), (long)top);
    EXPECT_EQ(VscrnMoveScrolltop(-5), (long)((top + 300 - 5) % 300));
}

TEST_F(ring, CellsOutsideTheScreenAreRefused)
{
    VscrnSetBufferSize(300);
    put(0, "kept");
    struct { int row, col, rc; } cases[] = {
        {24, 0, VIO_BADROW}, {-1, 0, VIO_BADROW}, {0, 80, VIO_BADCOL}, {0, -1, VIO_BADCOL},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.col));
        EXPECT_EQ(VscrnPutCell(c.row, c.col, {'X', 0x07}, 0), c.rc);
    }
    for (uint32_t i = 0; i < vscrn.linecount; i++)
        EXPECT_EQ(ringtext(i).find('X'), std::string::npos);
    EXPECT_EQ(rowtext(0), "kept");
}

TEST_F(ring, MarksAndTheirShownEnds)
{
    VscrnSetBufferSize(300);
    put(3, "word   ");
    put(4, "       ");
    long l3 = vscrn.top + 3, l4 = vscrn.top + 4;
    VscrnMark(l3, 0, 6);
    EXPECT_EQ(vscrn.lines[l3].markshowend, 3) << "the trailing blanks are not shown marked";
    EXPECT_TRUE(VscrnIsLineMarked(l3));
    VscrnMark(l4, 0, 6);
    EXPECT_EQ(vscrn.lines[l4].markshowend, -1) << "a span of blanks only";
    EXPECT_EQ(vscrn.markbot, l4);
    VscrnUnmark(l4, 0, 6);
    EXPECT_EQ(vscrn.markbot, l3);
    VscrnUnmark(l3, 0, 6);
    EXPECT_EQ(vscrn.marktop, -1);
    EXPECT_EQ(vscrn.markbot, -1);
    EXPECT_FALSE(VscrnIsLineMarked(l3));
}

// Scrolls of a region leave the rows outside it alone.
TEST_F(ring, RegionScrollsKeepTheOtherRows)
{
    VscrnSetBufferSize(300);
    for (int r = 0; r < 24; r++)
        put(r, "R" + std::to_string(r));
    VscrnScroll(VSCRN_UP, 0, 9, 1, 1);
    EXPECT_EQ(rowtext(0), "R1");
    EXPECT_EQ(rowtext(8), "R9");
    EXPECT_EQ(rowtext(9), "");
    EXPECT_EQ(rowtext(10), "R10");
    EXPECT_EQ(rowtext(23), "R23");
    EXPECT_EQ(ringtext(vscrn.top - 1), "R0") << "the line left into the scrollback";
    VscrnScroll(VSCRN_DOWN, 12, 15, 2, 0);
    EXPECT_EQ(rowtext(11), "R11");
    EXPECT_EQ(rowtext(12), "");
    EXPECT_EQ(rowtext(13), "");
    EXPECT_EQ(rowtext(14), "R12");
    EXPECT_EQ(rowtext(15), "R13");
    EXPECT_EQ(rowtext(16), "R16");
    VscrnScroll(VSCRN_UP, 14, 15, 1, 0);
    EXPECT_EQ(rowtext(14), "R13");
    EXPECT_EQ(rowtext(15), "");
    put(20, "abcdef");
    VscrnScrollRt(20, 1, 20, 79, 2, {'-', 0x07});
    EXPECT_EQ(rowtext(20), "a--bcdef");
    VscrnScrollLf(20, 0, 20, 79, 3, {' ', 0x07});
    EXPECT_EQ(rowtext(20), "bcdef");
}

// Output waits while the user reads the oldest line of a full buffer, and it stops
// waiting when the session ends, so leaving CONNECT never hangs.
TEST_F(ring, AWaitOverAFullBufferEndsWithTheSession)
{
    VscrnSetBufferSize(300);
    lines(1, 400);
    scrollbackon = scrolledback = 1;
    vscrn.scrolltop = vscrn.beg;
    conactive = 1;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        VscrnScroll(VSCRN_UP, 0, 23, 1, 1);
        done = true;
    });
    // While it waits, the virtual screen stays free for the updater and the verbs.
    auto t0 = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - t0 < std::chrono::milliseconds(300)) {
        ASSERT_EQ(scrmtx_request(2000), 0);
        scrmtx_release();
    }
    EXPECT_FALSE(done) << "output went on over the line being read";
    setconactive(0);
    auto t1 = std::chrono::steady_clock::now();
    while (!done && std::chrono::steady_clock::now() - t1 < std::chrono::seconds(5))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    bool ended = done;
    if (!ended)
        scrolledback = 0;        // let the writer go, so the test can end
    writer.join();
    EXPECT_TRUE(ended) << "the wait outlived the session";
}

}
