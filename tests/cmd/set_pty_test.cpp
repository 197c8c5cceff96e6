// SET and SHOW where someone sits at the terminal: the real program on a
// pseudo-terminal, its line another pseudo-terminal that stty reads back.
// Catches a SET LINE that opens the wrong device or reports an open failure
// in other words, a SET SPEED that never reaches the port, and the
// questions (key to define, OK to exit, more?) that only a keyboard answers.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

#include "harness/ptypair.h"
#include "spine_env.h"

namespace {


// What stty says of the device.
std::string stty(const std::string &dev)
{
    // Standard error joins the pipe, so when stty cannot read the device its complaint comes back
    // as the result and shows up in the caller's failure message.
    std::string cmd = "stty -F " + dev + " 2>&1";
    FILE *f = popen(cmd.c_str(), "r");
    std::string out;
    if (!f)
        return out;
    std::array<char, 256> buf;
    size_t n;
    // One read need not bring the whole output. A return of 0 marks the end of the pipe, and the
    // last short block is appended at its own length n.
    while ((n = fread(buf.data(), 1, buf.size(), f)) > 0)
        out.append(buf.data(), n);
    pclose(f);
    return out;
}

// Runs the program at one pseudo-terminal, user, and offers a second one, line, as its serial
// device. Starting is left to each test, outside SetUp, so that a test can add to env or choose
// arguments first.
struct atkeyboard : ::testing::Test {
    spinerun env;
    ptyproc user;
    ptypair line;

    void SetUp() override
    {
        ASSERT_TRUE(line.open(false));
    }

    // Waits for the first prompt so that nothing is typed before the program is ready. A failed
    // ASSERT here ends start() but not the test that called it.
    void start(const std::vector<std::string> &args = {"-Y"})
    {
        env.startpty(user, args);
        ASSERT_TRUE(user.expect("Palvex>", 10000)) << user.output();
    }

    // Types one command and waits for text that must follow. When want comes before the prompt,
    // the caller may have to wait for the prompt itself. With exit, want is empty and wait_exit()
    // makes the real check.
    void cmd(const std::string &c, const std::string &want)
    {
        user.type(c + "\r");
        EXPECT_TRUE(user.expect(want, 5000)) << c << "\n" << user.fresh();
    }
};

}

TEST_F(atkeyboard, SpeedReachesThePort)
{
    start();
    cmd("set line " + line.name, "Palvex>");
    struct {
        const char *speed;
        const char *stty;      // what stty prints, "" when it cannot tell
    } cases[] = {
        {"9600", "speed 9600 baud"}, {"19200", "speed 19200 baud"}, {"75", "speed 75 baud"},
        {"115200", "speed 115200 baud"}, {"3600", ""}, {"76800", ""},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.speed);
        cmd(std::string("set speed ") + c.speed, line.name + ", " + c.speed + " bps\r\n");
        ASSERT_TRUE(user.expect("Palvex>", 5000));
        // For 3600 and 76800 stty is not asked, and the program's own two reports, from SET SPEED
        // and SHOW COMMUNICATIONS, are the whole check.
        if (*c.stty) {
            EXPECT_NE(stty(line.name).find(c.stty), std::string::npos) << stty(line.name);
        }
        cmd("show communications", std::string(" Line: ") + line.name + ", speed: " + c.speed + ", mode: local");
        ASSERT_TRUE(user.expect("Palvex>", 5000));
    }
    cmd("exit", "");
    EXPECT_EQ(user.wait_exit(5000), 0);
}

// The names SET LINE knows, and each open failure in the system's words.
TEST_F(atkeyboard, LineNames)
{
    ptypair two;
    ASSERT_TRUE(two.open(false));
    // These go in before start(), since a process gets its environment when it is launched. COM2
    // stands for the second pair and COM3 for the fixture's line.
    env.env.push_back("PALVEX_COM2=" + two.name);
    env.env.push_back("PALVEX_COM3=" + line.name);
    start();
    cmd("set line 2", "Palvex>");
    cmd("show communications", " Line: com2, speed:");
    cmd("set line slipcom3", "Palvex>");
    cmd("show communications", " Line: com3, speed:");
    // This is the same device as com2, but SHOW must now give the path, because the name follows
    // what was typed.
    cmd("set line " + two.name, "Palvex>");
    cmd("show communications", " Line: " + two.name + ", speed:");
    // The test takes the lock through its own open of the device, which the program has just left
    // for the other pair. LOCK_NB makes a lock still held elsewhere fail the test at once instead
    // of hanging it.
    int fd = ::open(line.name.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    cmd("set line " + line.name, "Sorry, access to lock denied: " + line.name + "\r\n");
    // After the refusal the program is on neither the refused line nor the one it had before: it
    // reports com1 with speed unknown.
    cmd("show communications", " Line: com1, speed: unknown");
    close(fd);
    cmd("set line /nonexistent/tty", "Sorry, can't open connection: /nonexistent/tty: No such file or directory");
    cmd("set line _x", "?Invalid format for file handle");
    ASSERT_TRUE(user.expect("Palvex>set line ", 5000)) << "the refused line is offered again";
    // Clears the offered "set line ", which would otherwise stand in front of the exit typed next.
    user.type(xkey::ctrl('u'));
    cmd("exit", "");
    EXPECT_EQ(user.wait_exit(5000), 0);
}

// A line handed down by the parent as an open handle.
TEST(InheritedLine, ByHandle)
{
    ptypair line;
    ASSERT_TRUE(line.open(false));
    // A fixed number lets the command text name the handle as _40. The copy made by dup2 does not
    // carry close-on-exec, so it stays open across the exec of the program.
    int h = dup2(line.slave, 40);
    ASSERT_EQ(h, 40);
    spinerun r;
    int st = r.run({"-Y"}, "set line _40\nshow communications\nset speed 2400\n");
    close(40);
    EXPECT_EQ(st, 0);
    EXPECT_NE(r.out.find(" Line: _40, speed:"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("_40, 2400 bps"), std::string::npos) << r.out;
}

TEST_F(atkeyboard, ExitWarningAsksWhileTheLineIsOpen)
{
    start();
    cmd("set line " + line.name, "Palvex>");
    user.type("exit\r");
    EXPECT_EQ(user.wait_exit(5000), 0) << "no question while the warning is off";

    // The first program has ended, so the warning is tried in a second one, started from the same
    // env.
    ptyproc again;
    env.startpty(again, {"-Y"});
    ASSERT_TRUE(again.expect("Palvex>", 10000));
    again.type("set line " + line.name + "\r");
    ASSERT_TRUE(again.expect("Palvex>", 5000));
    again.type("set exit warning on\r");
    ASSERT_TRUE(again.expect("Palvex>", 5000));
    again.type("exit\r");
    ASSERT_TRUE(again.expect(" A serial connection might still be active on " + line.name + ".", 5000))
        << again.output();
    ASSERT_TRUE(again.expect("OK to exit? ", 5000));
    // An empty answer counts as neither yes nor no: the program must ask for one of them and not
    // leave.
    again.type("\r");
    ASSERT_TRUE(again.expect(" Please respond Yes or No", 5000)) << again.fresh();
    again.type("no\r");
    ASSERT_TRUE(again.expect("Palvex>", 5000)) << again.fresh();
    // Changing lines would close the open one, so it brings a question too. After "no", SHOW
    // COMMUNICATIONS must still name the old line.
    again.type("set line /dev/null\r");
    ASSERT_TRUE(again.expect("OK to close? ", 5000)) << again.fresh();
    again.type("no\r");
    ASSERT_TRUE(again.expect("Palvex>", 5000));
    again.type("show communications\r");
    ASSERT_TRUE(again.expect(" Line: " + line.name, 5000)) << again.fresh();
    again.type("exit\r");
    ASSERT_TRUE(again.expect("OK to exit? ", 5000));
    again.type("yes\r");
    EXPECT_EQ(again.wait_exit(5000), 0);
}

TEST_F(atkeyboard, RetryOffersTheRefusedLineOnlyWhenOn)
{
    start();
    // 33 is one above the maximum. The new prompt must hold the command up to the bad value, "set
    // window ", without the 33.
    user.type("set window 33\r");
    ASSERT_TRUE(user.expect("?Sorry, 32 is the maximum", 5000));
    ASSERT_TRUE(user.expect("Palvex>set window ", 5000)) << user.fresh();
    user.type(xkey::ctrl('u'));
    user.type("set command retry off\r");
    ASSERT_TRUE(user.expect("Palvex>", 5000));
    user.type("set window 33\r");
    ASSERT_TRUE(user.expect("?Sorry, 32 is the maximum", 5000));
    ASSERT_TRUE(user.expect("Palvex>", 5000));
    // The offered text would come after the prompt, so seeing the prompt proves nothing yet. The
    // test watches another 300 ms for it.
    EXPECT_TRUE(user.absent("set window", 300)) << user.fresh();
    user.type("exit\r");
    EXPECT_EQ(user.wait_exit(5000), 0);
}

TEST_F(atkeyboard, KeyDefinedAndShown)
{
    start();
    cmd("set key", " Press key to be defined: ");
    // The key is sent alone, with no carriage return, because the question takes a single
    // keystroke. Its code is the character's own, 97 for a.
    user.type("a");
    ASSERT_TRUE(user.expect(" Key code \\97 => Character: a \\97 (self, no translation)", 5000)) << user.fresh();
    ASSERT_TRUE(user.expect(" Enter new definition: ", 5000)) << user.fresh();
    user.type("hello\r");
    ASSERT_TRUE(user.expect("Palvex>", 5000));
    cmd("show key", " Press key: ");
    user.type("a");
    ASSERT_TRUE(user.expect(" Key code \\97 => String: hello", 5000)) << user.fresh();
    // A definition of one character is shown as a Character with its code, c being 99, whereas
    // "hello" above was shown as a String.
    cmd("set key 98 c", "Palvex>");
    cmd("show key", " Press key: ");
    user.type("b");
    ASSERT_TRUE(user.expect(" Key code \\98 => Character: c \\99\r\n", 5000)) << user.fresh();
    // Leaving out the definition puts key 98 back to sending itself.
    cmd("set key 98", "Palvex>");
    cmd("show key", " Press key: ");
    user.type("b");
    ASSERT_TRUE(user.expect("Character: b \\98 (self, no translation)", 5000)) << user.fresh();
    // Key 97 still holds "hello" here, so asking for a afterwards shows that clear removed it.
    cmd("set key clear", "Palvex>");
    cmd("show key", " Press key: ");
    user.type("a");
    ASSERT_TRUE(user.expect("Character: a \\97 (self, no translation)", 5000)) << user.fresh();
    cmd("exit", "");
    EXPECT_EQ(user.wait_exit(5000), 0);
}

// A listing longer than the screen stops at "more?" until answered.
TEST_F(atkeyboard, LongListingsAskMore)
{
    std::string cmds;
    for (int i = 0; i < 30; i++)
        cmds += (i ? ", " : "") + std::string("echo ") + std::to_string(i);
    // The text runs from "echo 0, echo 1" to "echo 29", and the program keeps it as the macro
    // cl_commands. Listed one command to a line, it is too long for the screen.
    start({"-Y", "-C", cmds});
    user.type("show macros cl_commands\r");
    ASSERT_TRUE(user.expect("more? (Y or space-bar for yes, N for no) ", 5000)) << user.fresh();
    // "echo 29" is the end of the listing, so its absence shows the stop and its arrival after "y"
    // shows that the rest was printed. Running the commands printed just "29", which cannot be
    // mistaken for it.
    EXPECT_EQ(user.fresh().find("echo 29"), std::string::npos);
    user.type("y");
    ASSERT_TRUE(user.expect("echo 29", 5000)) << user.fresh();
    ASSERT_TRUE(user.expect("Palvex>", 5000));
    user.type("show macros cl_commands\r");
    ASSERT_TRUE(user.expect("more? (Y or space-bar for yes, N for no) ", 5000)) << user.fresh();
    user.type("n");
    ASSERT_TRUE(user.expect("Palvex>", 5000));
    EXPECT_EQ(user.fresh().find("echo 29"), std::string::npos);
    cmd("exit", "");
    EXPECT_EQ(user.wait_exit(5000), 0);
}
