// The real program and its line (com1 named by PALVEX_COM1, or -l): held
// while the program runs, and back as it was when the program ends, by EXIT
// or by a termination request.
#include "harness/pty.h"
#include "linepty.h"

#include <csignal>
#include <sys/file.h>

TEST_F(linepty, ProgramHoldsItsLineAndPutsItBackAtExit)
{
    termios before = farend();
    struct {
        const char *how;
        std::string com1;
        std::vector<std::string> args;
        bool term;           // ended by SIGTERM instead of EXIT
    } cases[] = {
        {"start-up line com1", path, {"-Y"}, false},
        {"-l device", "/nonexistent/palvex-test-line", {"-Y", "-l", path}, false},
        {"-l device, SIGTERM", "/nonexistent/palvex-test-line", {"-Y", "-l", path}, true},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.how);
        ptyproc p;
        p.env = {"PALVEX_COM1=" + c.com1};
        ASSERT_TRUE(p.start(c.args));
        ASSERT_TRUE(p.expect("Palvex>", 10000));
        // The program has the port: raw for packets, and locked against a second user.
        EXPECT_EQ(farend().c_lflag & ICANON, 0u);
        int other = open(path, O_RDWR | O_NOCTTY);
        ASSERT_GE(other, 0);
        EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
        if (c.term) {
            ASSERT_TRUE(p.signal(SIGTERM));
            EXPECT_EQ(p.wait_exit(10000), 128 + SIGTERM);
        } else {
            p.type("exit\r");
            EXPECT_EQ(p.wait_exit(10000), 0);
        }
        termios after = farend();
        EXPECT_EQ(after.c_lflag, before.c_lflag);
        EXPECT_EQ(after.c_iflag, before.c_iflag);
        EXPECT_EQ(after.c_oflag, before.c_oflag);
        EXPECT_EQ(after.c_cflag, before.c_cflag);
        EXPECT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
        close(other);
    }
}
