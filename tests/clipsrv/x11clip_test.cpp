// The clipboard server on an X display: what palvex puts is what other programs read from
// the display's clipboard, and what they put palvex gets, cut to the block.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "clipsrv/clipproto.h"
#include "clipsrv/xvfb.h"
#include "harness/fileio.h"
#include "harness/pty.h"
#include "term/clipboard.h"

namespace {

// Gives each test a display and a runtime directory of its own, with a server process started on
// that display. SetUp returns only once the server's title line has been read, so a test can make
// its requests at once. The tests use clipputsrv and clipgetsrv on one side and xclip on the
// other.
struct x11clip : ::testing::Test {
    xserver x;
    pid_t srv = -1;

    void SetUp() override
    {
        ASSERT_TRUE(x.start()) << "Xvfb";
        setenv("XDG_RUNTIME_DIR", scratch_dir().c_str(), 1);
        clipclose();
        int p[2];
        ASSERT_EQ(pipe(p), 0);
        srv = fork();
        if (srv == 0) {
            dup2(p[1], 1);
            close(p[0]);
            setenv("DISPLAY", x.display.c_str(), 1);
            execl(QXCLPSRV_BIN, "qxclpsrv", (char *)nullptr);
            _exit(127);
        }
        // With the parent's write end still open, the read loop below would never see end of file
        // and would hang on a server that ended without a title.
        close(p[1]);
        std::string said;
        char c;
        while (said.find('\n') == std::string::npos && read(p[0], &c, 1) == 1)
            said += c;
        close(p[0]);
        ASSERT_NE(said.find("Clipboard Server"), std::string::npos) << said;
    }

    void TearDown() override
    {
        clipclose();
        if (srv > 0) {
            kill(srv, SIGTERM);
            EXPECT_EQ(waitchild(srv, 10000), 0);
        }
    }
};

TEST_F(x11clip, WhatIsPutOtherProgramsRead)
{
    ASSERT_EQ(clipputsrv("on the display"), 1);
    std::string got;
    ASSERT_TRUE(xclipout(x, &got));
    EXPECT_EQ(got, "on the display");
}

TEST_F(x11clip, WhatOtherProgramsPutIsGotCutToTheBlock)
{
    ASSERT_TRUE(xclipin(x, "from xclip"));
    char *t = nullptr;
    ASSERT_TRUE(waitfor([&] { free(t); t = clipgetsrv(); return t && std::string(t) == "from xclip"; }, 5000))
        << (t ? t : "<none>");
    free(t);
    std::string big(100000, 'b');
    ASSERT_TRUE(xclipin(x, big));
    t = nullptr;
    // Until the new text arrives the old "from xclip" may still be got; its 10 characters fail the
    // test for more than 20, and the exact length is checked afterwards.
    ASSERT_TRUE(waitfor([&] { free(t); t = clipgetsrv(); return t && strlen(t) > 20; }, 5000));
    EXPECT_EQ(strlen(t), (size_t)CLIP_TEXTMAX);
    free(t);
}

}  // namespace
