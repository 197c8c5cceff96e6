// The console's cell screen: what reaches the user's terminal for the cells written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

#include "harness/ptypair.h"
#include "platform/video.h"

namespace {

struct screen : ::testing::Test {
    ptypair pty;
    int master = -1, slave = -1;
    std::string savedlocale;

    void SetUp() override
    {
        const char *l = getenv("LC_ALL");
        savedlocale = l ? l : "";
        setlocale_env("C.UTF-8");
        ASSERT_TRUE(pty.open());
        master = pty.master;
        slave = pty.slave;
        winsize ws{};
        ws.ws_row = 25;
        ws.ws_col = 80;
        ASSERT_EQ(ioctl(master, TIOCSWINSZ, &ws), 0);
        video_setfd(slave);
    }

    void TearDown() override
    {
        video_cmdscreen();
        video_setfd(-1);
        setlocale_env(savedlocale);
    }

    static void setlocale_env(const std::string &v)
    {
        if (v.empty())
            unsetenv("LC_ALL");
        else
            setenv("LC_ALL", v.c_str(), 1);
    }

    // What the terminal received so far.
    std::string got()
    {
        std::string s;
        for (;;) {
            pollfd p = {master, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0)
                break;
            char b[65536];
            ssize_t n = read(master, b, sizeof b);
            if (n <= 0)
                break;
            s.append(b, (size_t)n);
        }
        return s;
    }

    // The text in it: control sequences taken out; a control byte left over is a fault.
    static std::string text(const std::string &s)
    {
        std::string t;
        for (size_t i = 0; i < s.size(); i++) {
            unsigned char c = (unsigned char)s[i];
            if (c == 0x1B) {
                EXPECT_LT(i + 1, s.size());
                // ESC = and ESC > set the keypad's mode: whole sequences of their own
                if (i + 1 < s.size() && (s[i + 1] == '=' || s[i + 1] == '>')) {
                    i++;
                    continue;
                }
                EXPECT_EQ(s[i + 1], '[') << "an escape that starts no control sequence";
                size_t j = i + 2;
                while (j < s.size() && ((unsigned char)s[j] < 0x40 || (unsigned char)s[j] > 0x7E))
                    j++;
                i = j;
                continue;
            }
            EXPECT_TRUE(c >= 0x20 && c != 0x7F) << "control byte " << (int)c << " at " << i;
            t += (char)c;
        }
        return t;
    }

    static std::string glyph(uint8_t b)
    {
        char g[4];
        return std::string(g, (size_t)video_glyph(b, g));
    }
};

// Every cell byte goes out as its glyph in the code page: the controls and DEL too.
TEST_F(screen, EveryCellByteIsShownAsItsGlyphNeverAsAControl)
{
    uint8_t cells[512];
    std::string want;
    for (int b = 0; b < 256; b++) {
        cells[2 * b] = (uint8_t)b;
        cells[2 * b + 1] = 0x07;
        want += glyph((uint8_t)b);
    }
    ASSERT_EQ(video_wrtcells(cells, 256, 0, 0), 0);
    // The first draw sends the whole screen: the rest of it is blank.
    std::string t = text(got());
    EXPECT_EQ(t.substr(0, want.size()), want);
    EXPECT_EQ(t.substr(want.size()), std::string(25 * 80 - 256, ' '));
    struct { uint8_t b; const char *utf8; } spots[] = {
        {0x00, " "}, {0x07, "\u2022"}, {0x1B, "\u2190"}, {0x7F, "\u2302"},
        {0x9B, "\u00A2"}, {0xB3, "\u2502"}, {0xE9, "\u0398"}, {0xFE, "\u25A0"},
    };
    for (const auto &s : spots)
        EXPECT_EQ(glyph(s.b), s.utf8) << (int)s.b;
}

// A terminal without UTF-8 gets single bytes, none of them a C1 control.
TEST_F(screen, ATerminalWithoutUtf8GetsNoC1Controls)
{
    setlocale_env("C");
    video_setfd(slave);
    uint8_t cells[512];
    for (int b = 0; b < 256; b++) {
        cells[2 * b] = (uint8_t)b;
        cells[2 * b + 1] = 0x07;
    }
    ASSERT_EQ(video_wrtcells(cells, 256, 0, 0), 0);
    std::string t = text(got());
    EXPECT_EQ(t.size(), 25u * 80u);
    for (unsigned char c : t)
        EXPECT_FALSE(c >= 0x80 && c < 0xA0) << (int)c;
}

// Only the cells that changed are sent again.
TEST_F(screen, OnlyChangedCellsAreWritten)
{
    uint8_t cells[2 * 25 * 80];
    for (int i = 0; i < 25 * 80; i++) {
        cells[2 * i] = (uint8_t)('a' + i % 26);
        cells[2 * i + 1] = 0x07;
    }
    ASSERT_EQ(video_wrtcells(cells, 25 * 80, 0, 0), 0);
    EXPECT_EQ(text(got()).size(), 25u * 80u);
    ASSERT_EQ(video_wrtcells(cells, 25 * 80, 0, 0), 0);
    EXPECT_EQ(text(got()), "") << "an unchanged screen was sent again";
    cells[2 * (12 * 80 + 40)] = 'Q';
    ASSERT_EQ(video_wrtcells(cells, 25 * 80, 0, 0), 0);
    std::string out = got();
    EXPECT_EQ(text(out), "Q");
    EXPECT_NE(out.find("\033[13;41H"), std::string::npos) << "Q went elsewhere";
}

// PC colours in their own order become the terminal's colours.
TEST_F(screen, AttributesBecomeTerminalColours)
{
    struct { uint8_t attr; int brightbg; const char *sgr; } cases[] = {
        {0x07, 0, "\033[0;37;40m"}, {0x1E, 0, "\033[0;93;44m"}, {0x47, 0, "\033[0;37;41m"},
        {0x30, 0, "\033[0;30;46m"}, {0xC2, 0, "\033[0;32;41;5m"}, {0xC2, 1, "\033[0;32;101m"},
    };
    char ch = 'a';
    for (const auto &c : cases) {
        SCOPED_TRACE((int)c.attr);
        video_brightbg(c.brightbg);
        ASSERT_EQ(video_wrtncell((uint8_t)ch++, c.attr, 1, 5, 5), 0);
        EXPECT_NE(got().find(c.sgr), std::string::npos);
    }
    video_brightbg(0);
}

// The user's screen is kept on the terminal's own: the first write goes to the alternate
// screen, and the way back returns to the user's screen.
TEST_F(screen, TheUsersScreenIsKeptByTheAlternateScreen)
{
    ASSERT_EQ(video_setcurpos(3, 4), 0);
    EXPECT_EQ(got(), "") << "nothing goes out before the terminal screen is drawn";
    ASSERT_EQ(video_wrtncell('x', 0x07, 1, 0, 0), 0);
    std::string out = got();
    EXPECT_EQ(out.find("\033[?1049h"), 0u);
    EXPECT_NE(out.find("\033[4;5H"), std::string::npos) << "the cursor goes out with the cells";
    ASSERT_EQ(video_cmdscreen(), 0);
    out = got();
    EXPECT_NE(out.find("\033[?1049l"), std::string::npos);
    EXPECT_NE(out.find("\033[?25h"), std::string::npos) << "the cursor is shown again";
}

// The three cursor shapes reach the terminal as its cursor styles, each once, a hidden
// cursor is hidden there, and the user's style is back on the command screen.
TEST_F(screen, CursorShapesBecomeTheTerminalsCursorStyles)
{
    struct { int shape, visible; const char *seq; } cases[] = {
        {VIDEO_CUR_FULL, 1, "\033[2 q"}, {VIDEO_CUR_HALF, 1, "\033[6 q"},
        {VIDEO_CUR_UNDERLINE, 1, "\033[4 q"}, {VIDEO_CUR_UNDERLINE, 0, "\033[?25l"},
    };
    char ch = 'a';
    for (const auto &c : cases) {
        SCOPED_TRACE(c.seq + 1);
        ASSERT_EQ(video_setcursor(c.shape, c.visible), 0);
        ASSERT_EQ(video_wrtncell((uint8_t)ch++, 0x07, 1, 0, 0), 0);
        std::string out = got();
        EXPECT_NE(out.find(c.seq), std::string::npos);
        ASSERT_EQ(video_wrtncell((uint8_t)ch++, 0x07, 1, 0, 0), 0);
        EXPECT_EQ(got().find(" q"), std::string::npos) << "an unchanged shape is not sent again";
    }
    EXPECT_EQ(video_setcursor(3, 1), -1);
    video_setcursor(VIDEO_CUR_UNDERLINE, 1);
    ASSERT_EQ(video_cmdscreen(), 0);
    EXPECT_NE(got().find("\033[0 q"), std::string::npos) << "the user's own cursor style is back";
}

// The logical size is the program's: a resized terminal does not change it.
TEST_F(screen, TheLogicalSizeIgnoresATerminalResize)
{
    int r, c;
    video_getmode(&r, &c);
    EXPECT_EQ(r, 25);
    EXPECT_EQ(c, 80);
    winsize ws{};
    ws.ws_row = 40;
    ws.ws_col = 132;
    ASSERT_EQ(ioctl(master, TIOCSWINSZ, &ws), 0);
    ASSERT_EQ(video_wrtncell('x', 0x07, 1, 0, 0), 0);
    video_getmode(&r, &c);
    EXPECT_EQ(r, 25);
    EXPECT_EQ(c, 80);
    ASSERT_EQ(video_setmode(31, 90), 0);
    video_getmode(&r, &c);
    EXPECT_EQ(r, 31);
    EXPECT_EQ(c, 90);
    EXPECT_EQ(video_setmode(0, 80), -1);
    EXPECT_EQ(video_setmode(25, 256), -1);
}

// Cells the terminal cannot show (it is smaller than the screen) are drawn once it grows.
TEST_F(screen, ACellOutsideASmallTerminalIsDrawnWhenItGrows)
{
    int r, c;
    video_getmode(&r, &c);
    winsize ws{};
    ws.ws_row = 10;
    ws.ws_col = 40;
    ASSERT_EQ(ioctl(master, TIOCSWINSZ, &ws), 0);
    ASSERT_EQ(video_wrtncell('Z', 0x07, 1, 20, 60), 0);
    EXPECT_EQ(text(got()).find('Z'), std::string::npos);
    ws.ws_row = 25;
    ws.ws_col = 80;
    ASSERT_EQ(ioctl(master, TIOCSWINSZ, &ws), 0);
    ASSERT_EQ(video_checksize(), 0);
    // The grown terminal gets the whole screen again, Z in its place.
    std::string t = text(got());
    EXPECT_EQ(t.size(), 25u * 80u);
    EXPECT_EQ(t.find('Z'), 20u * 80u + 60u);
}

}
