// The terminal's mouse in this process: reports in both of xterm's forms decoded from the
// keyboard's bytes into mouse events (never keys), and a drag held on the top row, whose
// scrolling keeps to its rate.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/clock.h"
#include "harness/ptypair.h"
#include "platform/keys.h"
#include "platform/mouse.h"
#include "platform/video.h"
#include "sys/console.h"
#include "sys/startup.h"
#include "term/keys.h"
#include "term/mouse.h"
#include "term/vscrn.h"

namespace {

struct mouse : ::testing::Test {
    ptypair tty;              // the user's terminal: the mouse modes are asked of it

    void SetUp() override
    {
        ASSERT_TRUE(tty.open());
        video_setfd(tty.slave);
        ASSERT_EQ(mou_open(), 0);
        EXPECT_NE(tty.until("\033[?1006h", 2000), "") << "the reports are asked for";
    }

    void TearDown() override
    {
        mou_close();
        video_setfd(-1);
    }

    // The key codes the bytes give, and the mouse events they leave.
    static std::vector<int> feed(const std::string &bytes, std::vector<mouevent> *events)
    {
        keydec d;
        keydec_init(&d, 1);
        std::vector<int> keys;
        int codes[KEYDEC_MAX];
        for (unsigned char c : bytes) {
            int n = keydec_feed(&d, c, codes);
            keys.insert(keys.end(), codes, codes + n);
        }
        mouevent e;
        while (mou_read(&e, 0))
            events->push_back(e);
        return keys;
    }
};

struct reportcase {
    const char *name;
    const char *bytes;
    std::vector<int> flags;   // of the events, in order
    int row, col, mods;       // of the last event
};

TEST_F(mouse, ReportsBecomeMouseEventsAndNoKeys)
{
    const reportcase cases[] = {
        {"SGR click of the left button", "\033[<0;5;3M\033[<0;5;3m", {MOU_B1DOWN, 0}, 2, 4, 0},
        {"SGR drag", "\033[<0;1;1M\033[<32;2;1M\033[<0;2;1m", {MOU_B1DOWN, MOU_B1MOVE, 0}, 0, 1, 0},
        {"right button with Ctrl", "\033[<18;10;2M", {MOU_B2DOWN}, 1, 9, MOU_CTRL},
        {"middle button with Shift and Alt", "\033[<13;1;1M", {MOU_B3DOWN}, 0, 0, MOU_SHIFT | MOU_ALT},
        {"a move with no button is none", "\033[<35;4;4M", {}, 0, 0, 0},
        {"the wheel is none", "\033[<64;4;4M", {}, 0, 0, 0},
        {"the old form", "\033[M #$\033[M##$", {MOU_B1DOWN, 0}, 3, 2, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        mou_close();                      // no button held from the case before
        ASSERT_EQ(mou_open(), 0);
        std::vector<mouevent> ev;
        std::vector<int> keys = feed(std::string(c.bytes) + "k", &ev);
        EXPECT_EQ(keys, std::vector<int>{'k'}) << "a report is no key, and the next key is one";
        ASSERT_EQ(ev.size(), c.flags.size());
        for (size_t i = 0; i < ev.size(); i++)
            EXPECT_EQ(ev[i].flags, c.flags[i]) << i;
        if (!ev.empty()) {
            EXPECT_EQ(ev.back().row, c.row);
            EXPECT_EQ(ev.back().col, c.col);
            EXPECT_EQ(ev[0].mods, c.mods);
        }
    }
}

// A drag held on the top row scrolls the view back a line at a time, at a rate the
// keyboard handler keeps up with, never as fast as the thread can go round.
TEST_F(mouse, AHeldDragScrollsAtABoundedRate)
{
    for (hmtx *m : {&hmtx_scr, &hmtx_conn, &hmtx_upd}) {
        if (!*m) {
            ASSERT_EQ(mutex_create(m, 0), SEM_OK);
        }
    }
    if (!hmtx_evtq) {
        ASSERT_EQ(evtq_init(), 0);
    }
    conevent ev;
    while (evtq_get(&ev))
        ;
    vscrn_rows = tt_rows = 24;
    vscrn_cols = tt_cols = 80;
    VscrnSetBufferSize(0);
    VscrnSetBufferSize(300);
    for (int i = 0; i < 100; i++)
        VscrnScroll(VSCRN_UP, 0, 23, 1, 1);
    // As mark mode has it once the drag began: the view at the live screen, the cursor on
    // the pointer's row.
    VscrnSetScrolltop(VscrnGetTop());
    VscrnSetCurPos(0, 0);
    mou_close();
    ASSERT_EQ(os2_mouseon(), 0);
    mou_report(0, 1, 5, 0);
    mou_report(32, 1, 1, 0);              // dragged to the top row, and held there
    long t0 = mono_ms();
    while (mono_ms() - t0 < 1000)
        usleep(10000);
    os2_mouseoff();
    int upone = 0, starts = 0;
    while (evtq_get(&ev)) {
        if (ev.type != CE_KVERB)
            continue;
        int v = (int)(conevent_value(&ev) & ~KVERB);
        upone += v == K_UPONE;
        starts += v == K_MARKSTART;
    }
    EXPECT_EQ(starts, 2) << "mark mode, then the anchor where the button went down";
    EXPECT_GE(upone, 5);
    EXPECT_LE(upone, 25) << "one line per 50 ms at most";
    VscrnSetBufferSize(0);
}

}  // namespace
