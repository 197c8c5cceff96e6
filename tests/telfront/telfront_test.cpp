// The telnet front-end with the real palvex behind it: each option of the
// telnet client's command line becomes the palvex command it stands for
// (read back from palvex's own debug log, which records every command it
// runs), palvex's exit status comes back, option values that would add
// commands are refused before palvex starts, and a session reaches a real
// telnet daemon on loopback. Catches an option mapped to the wrong
// command or in the wrong order, an option value that changes palvex's
// command text, and a failure reported as success.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "harness/fileio.h"
#include "harness/pty.h"
#include "net/nettest.h"

namespace {

// The directory that holds palvex, first on the command search path.
std::string palvexpath()
{
    std::string bin = PALVEX_BIN;
    const char *path = getenv("PATH");
    return "PATH=" + bin.substr(0, bin.rfind('/')) + ":" + (path ? path : "/usr/bin:/bin");
}

struct frontrun {
    std::string dir = scratch_dir();
    std::vector<std::string> env{palvexpath(), "HOME=" + dir, "PALVEX_COM1=/nonexistent/palvex-com1"};
    std::string out;

    std::string path(const std::string &name) const { return dir + "/" + name; }

    int run(const std::vector<std::string> &args, const std::string &input = "exit\n", int ms = 20000)
    {
        return runpiped(args, input, out, ms, env, dir, QXOTEL_BIN);
    }

    void start(ptyproc &p, const std::vector<std::string> &args) const
    {
        p.env = env;
        p.cwd = dir;
        p.start(args, QXOTEL_BIN);
    }

    // The commands palvex ran, as its debug log recorded them.
    std::vector<std::string> commands(const std::string &log) const
    {
        std::vector<std::string> cmds;
        std::ifstream f(path(log));
        std::string l;
        while (std::getline(f, l)) {
            if (l.rfind("cmdbuf[", 0) != 0)
                continue;
            std::string c = l.substr(7, l.rfind(']') - 7);
            while (!c.empty() && (c[0] == ' '))
                c.erase(0, 1);
            while (!c.empty() && (c.back() == '\r' || c.back() == '\n' || c.back() == ' '))
                c.pop_back();
            cmds.push_back(c);
        }
        return cmds;
    }
};

// The palvex that the front-end runs, 0 when none.
pid_t palvexof(pid_t front)
{
    std::ifstream kids("/proc/" + std::to_string(front) + "/task/" + std::to_string(front) + "/children");
    pid_t child = 0;
    kids >> child;
    return child;
}

// palvex runs in a process group of its own, which the end of the
// front-end leaves behind: a test that fails while it runs stops it here.
struct palvexguard {
    const ptyproc &front;
    ~palvexguard()
    {
        pid_t c = front.pid > 0 ? palvexof(front.pid) : 0;
        if (c > 0)
            kill(c, SIGKILL);
    }
};

std::string joined(const std::vector<std::string> &v)
{
    std::string s;
    for (const auto &x : v)
        s += "[" + x + "]";
    return s;
}

const char *const usage[] = {
    "OS/2 Palvex Telnet Stub - allows calls to IBM Telnet or IBM TelnetPM\n",
    "                            to be redirected to OS/2 Palvex.\n",
    "\n",
    "Usage: telnet [-c codepage] [-d filename] [-e envlist]\n",
    "              [-f config]   [-h height]   [-k keyboard]\n",
    "              [-l filename] [-o printer]  [-p port]\n",
    "              [-t termtype] [-u color]    [-w width]   [hostname]\n",
    "Option:\n",
    "  -?            display this help message\n",
    "  -c codepage   specify code page translation table\n",
    "  -d filename   specify debugging filename\n",
    "  -e envlist    specify environment variables\n",
    "  -f config     specify configuration filename in <ETC> directory\n",
    "  -h height     specify screen height\n",
    "  -k keyboard   specify keyboard type\n",
    "  -l filename   specify logging filename\n",
    "  -o printer    specify local printer port name\n",
    "  -p port       specify remote port number\n",
    "  -t termtype   specify terminal emulator type\n",
    "  -u color      specify color for underline\n",
    "  -w width      specify screen width\n",
};

std::string usagebody()
{
    std::string s;
    for (const char *l : usage)
        s += l;
    return s;
}

}

TEST(telfront, HelpIsTheUsageText)
{
    for (const char *opt : {"-?", "/?"}) {
        SCOPED_TRACE(opt);
        frontrun r;
        EXPECT_EQ(r.run({opt}), 1);
        // The program's name, then its version.
        size_t nl = r.out.find('\n');
        ASSERT_NE(nl, std::string::npos) << r.out;
        std::string first = r.out.substr(0, nl);
        size_t v = first.find(" -? - Version ");
        ASSERT_NE(v, std::string::npos) << first;
        EXPECT_GT(v, 0u) << first;
        EXPECT_GT(first.size(), v + 14) << "a version number follows";
        EXPECT_EQ(r.out.substr(nl + 1), usagebody());
        EXPECT_EQ(r.out.find("Palvex>"), std::string::npos) << "palvex did not run";
    }
}

// An unknown option shows what was given and the usage text, and leaves
// them on the screen for ten seconds before it fails.
TEST(telfront, UnknownOptionIsRefused)
{
    frontrun r;
    ptyproc p;
    r.start(p, {"-x", "myhost"});
    ASSERT_TRUE(p.expect("ERROR: Illegal flag \"-x\"\r\n", 5000)) << p.output();
    ASSERT_TRUE(p.expect(" -x myhost \r\n", 5000)) << p.output();
    ASSERT_TRUE(p.expect("  -w width      specify screen width\r\n", 5000)) << p.output();
    p.pause(1000);
    int status;
    EXPECT_EQ(waitpid(p.pid, &status, WNOHANG), 0) << "it waits before it ends";
    EXPECT_EQ(p.wait_exit(15000), 1) << p.output();
    EXPECT_EQ(p.output().find("Palvex>"), std::string::npos);
}

// Each option, as the telnet client takes it, to the palvex commands it
// stands for, after the debug log's own command and in the fixed order.
TEST(telfront, OptionsBecomeCommands)
{
    struct {
        const char *what;
        std::vector<std::string> args;
        std::vector<std::string> cmds;      // after "log debug dbg.log"
    } cases[] = {
        {"nothing but the log", {}, {}},
        {"terminal type", {"-t", "vt100"}, {"set terminal type vt100"}},
        {"height, either prefix and case", {"/H", "30"}, {"set terminal height 30"}},
        {"width", {"-w", "100"}, {"set terminal width 100"}},
        {"printer", {"-o", "prn.txt"}, {"set printer prn.txt"}},
        {"session log", {"-l", "sess.log"}, {"log session sess.log"}},
        {"code page tcp8859", {"-C", "TCP8859"}, {"set terminal character-set latin1-iso"}},
        {"code page tcpdecmu", {"-c", "tcpdecmu"}, {"set terminal character-set dec-multinational"}},
        {"any other code page", {"-c", "437"}, {"set terminal character-set cp850"}},
        {"a port without a host adds nothing", {"-p", "2000"}, {}},
        {"options that are only accepted",
         {"-e", "A=1", "-f", "x.cfg", "-k", "us", "-u", "red", "-s"}, {}},
        {"a value that is missing leaves its option unset", {"-t"}, {}},
        {"every option, in the fixed order",
         {"-t", "vt220", "-o", "p.txt", "-w", "90", "-h", "40", "-c", "tcp8859", "-l", "s.log"},
         {"log session s.log", "set terminal character-set latin1-iso", "set terminal height 40",
          "set terminal width 90", "set printer p.txt", "set terminal type vt220"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        frontrun r;
        std::vector<std::string> args = {"-d", "dbg.log"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(r.run(args), 0) << r.out;
        std::vector<std::string> want = {"log debug dbg.log"};
        want.insert(want.end(), c.cmds.begin(), c.cmds.end());
        EXPECT_EQ(joined(r.commands("dbg.log")), joined(want)) << r.out;
        EXPECT_EQ(r.out.find("?No keywords match"), std::string::npos) << r.out;
    }
}

// The host, with the port after it; the last argument that is no option
// is the host. Nothing listens on the port, so palvex comes back to its
// prompt after the TELNET command fails.
TEST(telfront, HostAndPortBecomeTelnet)
{
    std::string port = std::to_string(freeport());
    struct { const char *what; std::vector<std::string> args; std::string cmd; } cases[] = {
        {"host and port", {"-t", "vt100", "-p", port, "127.0.0.1"},
         "telnet 127.0.0.1 " + port},
        {"the last host counts", {"localhost.invalid", "-p", port, "127.0.0.1"},
         "telnet 127.0.0.1 " + port},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        frontrun r;
        std::vector<std::string> args = {"-d", "dbg.log"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        r.run(args);
        auto cmds = r.commands("dbg.log");
        ASSERT_FALSE(cmds.empty()) << r.out;
        EXPECT_EQ(cmds.back(), c.cmd) << joined(cmds);
    }
}

// No arguments: palvex runs with the code page alone and no connection,
// and its exit status is the front-end's.
TEST(telfront, ExitStatusIsPalvexs)
{
    frontrun r;
    EXPECT_EQ(r.run({}, "exit 7\n"), 7) << r.out;
    EXPECT_NE(r.out.find("Palvex>"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("onnect"), std::string::npos) << r.out;
}

TEST(telfront, KilledPalvexIsNoSuccess)
{
    frontrun r;
    ptyproc p;
    palvexguard g{p};
    r.start(p, {});
    ASSERT_TRUE(p.expect("Palvex>", 10000)) << p.output();
    pid_t child = palvexof(p.pid);
    ASSERT_GT(child, 0) << "palvex runs as the front-end's child";
    ASSERT_EQ(kill(child, SIGKILL), 0);
    EXPECT_EQ(p.wait_exit(5000), 128 + SIGKILL);
}

TEST(telfront, MissingPalvexIsNoSuccess)
{
    frontrun r;
    r.env[0] = "PATH=" + r.dir;
    EXPECT_EQ(r.run({"-t", "vt100"}), 127) << r.out;
    EXPECT_NE(r.out.find("?Can't run palvex"), std::string::npos) << r.out;
}

// Values that would end a command early, add one, or be evaluated inside
// palvex are refused before palvex starts; so are hosts, ports and terminal
// types with characters that those cannot hold, and commands too long.
TEST(telfront, ValuesThatWouldAddCommandsAreRefused)
{
    struct { const char *what; std::vector<std::string> args; } cases[] = {
        {"comma", {"-o", "p.txt, run touch pwned"}},
        {"comma alone", {"-l", "a,run"}},
        {"brace", {"-d", "x{y}"}},
        {"parenthesis", {"-w", "80)"}},
        {"backslash", {"-h", "\\v(home)"}},
        {"double quote", {"-o", "a\"b"}},
        {"single quote", {"-l", "a'b"}},
        {"blank, a field of its own", {"-l", "s.log append"}},
        {"control character", {"-o", "a\rrun touch pwned"}},
        {"delete character", {"-o", "a\177b"}},
        {"host with a comma", {"host,run touch pwned"}},
        {"host with a blank", {"host 99"}},
        {"empty host", {""}},
        {"port with a comma", {"-p", "23,run", "host"}},
        {"terminal type with a blank", {"-t", "vt100 x"}},
        {"terminal type with a backslash", {"-t", "\\%a"}},
        {"too long for the command", {"-o", std::string(5000, 'a')}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        frontrun r;
        EXPECT_EQ(r.run(c.args), 1) << r.out;
        EXPECT_EQ(r.out.rfind("?", 0), 0u) << r.out;
        EXPECT_EQ(r.out.find("Palvex>"), std::string::npos) << "palvex did not run:\n" << r.out;
        EXPECT_NE(access(r.path("pwned").c_str(), F_OK), 0);
    }
}

// A session through the front-end to the system's telnet daemon: the host
// is reached on the port given and learns the terminal type given.
TEST(telfront, SessionWithATelnetDaemon)
{
    if (access(telnetd, X_OK) != 0)
        GTEST_SKIP() << "no telnet daemon (make deps installs it)";
    frontrun r;
    std::string login = r.path("login.sh");
    ASSERT_TRUE(writefile(login, "#!/bin/sh\n"
                                 "echo \"HOST-SAYS-TERM=$TERM\"\n"
                                 "exec /bin/sh\n"));
    ASSERT_EQ(chmod(login.c_str(), 0755), 0);
    int port = freeport();
    // A daemon for each caller, so that the wait for the port below leaves
    // the session its own.
    telnetdrun d;
    ASSERT_TRUE(d.start(port, login, true));
    bool up = false;
    for (int i = 0; i < 500 && !up; i++) {
        int s = socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(s, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(port);
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        up = connect(s, (sockaddr *)&sa, sizeof sa) == 0;
        close(s);
        if (!up)
            usleep(10000);
    }
    ASSERT_TRUE(up) << "the daemon did not listen";
    ptyproc p;
    palvexguard g{p};
    r.start(p, {"-t", "vt100", "-p", std::to_string(port), "127.0.0.1"});
    ASSERT_TRUE(p.expect("HOST-SAYS-TERM=vt100", 15000)) << p.output();
    p.type("echo ran-$((6*7))\r");
    ASSERT_TRUE(p.expect("ran-42", 5000)) << p.output();
    p.type("\035c");
    ASSERT_TRUE(p.expect("Palvex>", 5000)) << p.output();
    p.type("exit 3\r");
    EXPECT_EQ(p.wait_exit(5000), 3) << p.output();
}
