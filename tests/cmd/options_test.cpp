// Command-line options: every refusal with its message and status, and the
// options that end the program or leave it interactive.
#include <gtest/gtest.h>
#include "spine_env.h"

namespace {

std::string joined(const std::vector<std::string> &args)
{
    std::string s;
    for (const auto &a : args)
        s += a + " ";
    return s;
}

// The fatal line: "?" and the message, then the line end.
bool hasfatal(const std::string &out, const std::string &msg)
{
    size_t p = out.find("?" + msg);
    if (p == std::string::npos)
        return false;
    char next = p + 1 + msg.size() < out.size() ? out[p + 1 + msg.size()] : 0;
    return next == '\r' || next == '\n';
}

struct optcase {
    std::vector<std::string> args;
    const char *msg;       // the text after "?" on the fatal line
    int status;
};

// Catches an option refused with the wrong text, the wrong order of checks,
// an error that does not stop the program, or a wrong exit status.
TEST(Options, RefusalsStopWithTheirMessage)
{
    const optcase cases[] = {
        {{"-r", "-x"}, "conflicting actions", 1},
        {{"-k", "-s", "a"}, "conflicting actions", 1},
        {{"-C"}, "No commands given for -C", 1},
        {{"-C", "-q"}, "No commands given for -C", 1},
        {{"-s", "-", "a"}, "invalid mixture of filenames and '-' in -s", 1},
        {{"-sq", "a"}, "invalid argument bundling after -s", 1},
        {{"-s"}, "No files for -s", 1},
        {{"-s", "nosuch", "-q"}, "No files for -s", 1},
        {{"-s", "-", "-"}, "-s: too many -'s", 1},
        {{"-e", "10"}, "Unsupported packet length", 1},
        {{"-e", "9025"}, "Unsupported packet length", 1},
        {{"-e"}, "missing length", 1},
        {{"-ei", "200"}, "invalid argument bundling after -e", 1},
        {{"-g"}, "missing filename for -g", 1},
        {{"-g", "-q"}, "missing filename for -g", 1},
        {{"-a"}, "missing name in -a", 1},
        {{"-x", "-a", "y"}, "-a without -s, -r, or -g", 1},
        {{"-l", "_12x"}, "invalid format for file handle", 1},
        {{"-l", "_"}, "invalid format for file handle", 1},
        {{"-l"}, "communication line device name missing", 1},
        {{"-lq", "com2"}, "invalid argument bundling after -l or -j", 1},
        {{"-l", "/nonexistent/tty"}, "can't open device", 1},
        {{"-j"}, "communication line device name missing", 1},
        {{"-N", "4"}, "invalid NetBios Adapter specified\nadapters 0 to 3 are valid", 1},
        {{"-N", "12"}, "invalid NetBios Adapter specified\nadapters 0 to 3 are valid", 1},
        {{"-N"}, "missing NetBios Adapter number", 1},
        {{"-Nq", "1"}, "invalid argument bundling after -N", 1},
        {{"-c"}, "-l or -j or -X required", 1},
        {{"-p", "x"}, "invalid parity", 1},
        {{"-p"}, "missing parity", 1},
        {{"-b", "abc"}, "unsupported transmission rate", 1},
        {{"-b"}, "missing bps", 1},
        {{"-bq", "9600"}, "invalid argument bundling", 1},
        {{"-D", "x"}, "bad delay value", 1},
        {{"-D", "-1"}, "missing delay value", 1},
        {{"-v", "32"}, "missing or bad window size", 1},
        {{"-v"}, "missing or bad window size", 1},
        {{"-m", "zzz"}, "unknown modem type", 1},
        {{"-m"}, "modem type missing", 1},
        {{"-mq", "hayes"}, "invalid argument bundling after -m", 1},
        {{"-y"}, "missing name in -y", 1},
        {{"-yq", "x.ini"}, "invalid argument bundling after -y", 1},
        {{"-Q"}, "\"-Q\" - invalid command-line option, type \"palvex -h\" for help", 1},
        {{"-qQ"}, "\"-qQ\" - invalid command-line option, type \"palvex -h\" for help", 1},
        {{"-q", "word"}, "\"word\" - invalid command-line option, type \"palvex -h\" for help", 1},
        {{"empty.cmd", "-q"}, "\"empty.cmd\" - invalid command-line option, type \"palvex -h\" for help", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(joined(c.args));
        spinerun r;
        r.file("a", "some text\n");
        r.file("empty.cmd", "");
        EXPECT_EQ(r.run(c.args, "exit 9\n"), c.status);
        EXPECT_TRUE(hasfatal(r.out, c.msg)) << r.out;
        EXPECT_EQ(r.out.find("Palvex>"), std::string::npos) << r.out;
    }
}

// Catches options that should be accepted but stop the program, and the
// ending of the program after an action: without -S it exits with the
// failure bits of the transfer, before any -C commands; with -S it stays.
TEST(Options, AcceptedOptionsAndActions)
{
    struct okcase {
        std::vector<std::string> args;
        const char *input;
        int status;
        bool prompt;        // the interactive loop was reached
    };
    const okcase cases[] = {
        {{"-Y", "-q", "-i", "-w", "-t", "-z", "-H", "-R", "-P"}, "exit 4\n", 4, true},
        {{"-e", "200", "-v", "31", "-D", "0", "-p", "e", "-m", "hay"}, "exit 0\n", 0, true},
        {{"-N", "3", "-m", "none"}, "exit 6\n", 6, true},
        {{"-b", "9600"}, "exit 1\n", 1, true},
        {{"-r", "=", "b", "c"}, "exit 7\n", 7, true},
        {{"-D", "0", "-s", "a", "b", "-q"}, "", 2, false},
        {{"-D", "0", "-s", "a", "nosuch"}, "", 2, false},
        {{"-D", "0", "-s", "a", "=", "-q"}, "", 2, false},
        {{"-D", "0", "-s", "a*"}, "", 2, false},
        {{"-r"}, "", 4, false},
        {{"-k"}, "", 4, false},
        {{"-g", "x"}, "", 4, false},
        {{"-f"}, "", 8, false},
        // in remote mode the line is standard input: the server ends at the FINISH it
        // reads there, and a send starts without the delay for escaping back
        {{"-x"}, "\001$ GF4\r", 0, false},
        {{"-D", "0", "-s", "a", "-S"}, "exit\n", 2, true},
        {{"-D", "0", "-s", "a", "-S", "-C", "exit 0"}, "", 0, false},
        {{"-D", "0", "-s", "a", "-C", "exit 5"}, "", 2, false},
        {{"-D", "0", "-s", "a", "-S", "-C", "exit 5"}, "", 5, false},
        {{"-D", "0", "-s", "-"}, "", 2, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(joined(c.args));
        spinerun r;
        r.file("a", "some text\n");
        r.file("b", "more text\n");
        EXPECT_EQ(r.run(c.args, c.input), c.status) << r.out;
        EXPECT_EQ(r.out.find("Palvex>") != std::string::npos, c.prompt) << r.out;
        EXPECT_EQ(r.out.find("\n?"), std::string::npos) << r.out;
    }
}

// Catches a usage text that is missing, does not name the program, or does
// not end the program; -S before -h keeps it running.
TEST(Options, UsageText)
{
    spinerun r;
    EXPECT_EQ(r.run({"-h"}, "exit 3\n"), 0);
    EXPECT_EQ(r.out.rfind("Usage: palvex [cmdfile] [-x arg [-x arg]...[-yyy]..] [ = text ] ]\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("If no action command is included, or -S is, enter interactive dialog.\n"), std::string::npos);
    EXPECT_EQ(r.out.find("Palvex>"), std::string::npos);

    spinerun s;
    EXPECT_EQ(s.run({"-S", "-h"}, "exit 3\n"), 3);
    EXPECT_NE(s.out.find("Usage: palvex"), std::string::npos);
    EXPECT_NE(s.out.find("Palvex>"), std::string::npos) << s.out;
}

// Catches a first argument that is taken as a command file when it is not
// one, or not taken when it is: its commands run before the options.
TEST(Options, CommandFileFirst)
{
    spinerun r;
    r.file("x.cmd", "echo from x.cmd\n");
    EXPECT_EQ(r.run({"x.cmd", "-q"}, "echo typed\nexit 2\n"), 2);
    EXPECT_TRUE(inorder(r.out, {"from x.cmd\n", "typed\n"})) << r.out;
}

// Catches -C commands that do not run as one macro, that run after the
// herald instead of before it, or a herald that -q suppresses.
TEST(Options, CommandsOfMinusC)
{
    spinerun r;
    EXPECT_EQ(r.run({"-q", "-C", "echo one, echo {two, three}, echo (four, five)"}, "exit\n"), 0);
    EXPECT_TRUE(inorder(r.out, {"one\n", "two, three\n", "(four, five)\n", "Palvex 1.0, for OS/2\n",
                                "Type ? or HELP for help.\n"})) << r.out;

    spinerun h;
    EXPECT_EQ(h.run({"-H", "-C", "echo x"}, "exit\n"), 0);
    EXPECT_EQ(h.out.find("Palvex 1.0, for"), std::string::npos) << h.out;
}

}

namespace {

// Catches -d taken too late: the debug log is open before the system
// starts, so the main program's first record is in it, and the exit
// closes it with the status.
TEST(Options, DebugLogFromTheFirstScan)
{
    spinerun r;
    EXPECT_EQ(r.run({"-d", "-Y"}, "exit 5\n"), 5);
    std::string log = readfile(r.path("debug.log"));
    EXPECT_TRUE(inorder(log, {"Debug Log [Palvex 1.0]", "main argc after prescan()=3", "KbdHandlerInit called",
                              "doexit exitstat=5", "Palvex EXIT status=5"}))
        << log;
}

}

namespace {

// Catches a fatal error that is not written to the transaction log, an
// exit that does not close that log, or failure bits of an earlier
// transfer lost from the status (2 from the send, 1 from the error).
TEST(Options, FatalAfterAFailedSend)
{
    spinerun r;
    r.file("a", "some text\n");
    r.file("init.ini", "log transactions t.log\nsend a\n");
    EXPECT_EQ(r.run({"-y", "init.ini", "-Q"}, ""), 3) << r.out;
    std::string log = readfile(r.path("t.log"));
    EXPECT_TRUE(inorder(log, {"Transaction Log: Palvex 1.0\n",
                              "Fatal: \"-Q\" - invalid command-line option, type \"palvex -h\" for help\n",
                              "Transaction Log Closed\n"}))
        << log;
}

}
