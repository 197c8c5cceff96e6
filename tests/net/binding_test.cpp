// Binding a socket library at start-up: which library is taken from a
// directory holding some of them, what the status text says, and that a
// library that loads but is broken leaves TCP/IP off without trying the
// next. Each binding runs in a child of its own, as each start-up does.
#include "nettest.h"

#include "harness/fileio.h"
#include "harness/pty.h"

#include <cstdlib>
#include <sys/wait.h>

namespace {

struct bound {
    int rc = -99, avail = -1, nettype = -1;
    char status[TCPDLLSTATUSLEN] = {};
    char localname[NETLOCALNAMLEN] = {};
};

std::string builddir()
{
    std::string d = PALVEX_BIN;
    return d.substr(0, d.rfind('/') + 1);
}

// A directory with the named libraries: "QXO32I20.DLL" from the build,
// or "QXO32I20.DLL=stub_noentry.DLL" for a test library under that name.
std::string libdir(const std::vector<std::string> &files)
{
    std::string dir = scratch_dir();
    for (const std::string &f : files) {
        size_t eq = f.find('=');
        std::string as = f.substr(0, eq);
        std::string from = eq == std::string::npos ? builddir() + f : std::string(STUBDIR) + f.substr(eq + 1);
        bool ok;
        std::string data = readfile(from, &ok);
        EXPECT_TRUE(ok) << from;
        EXPECT_TRUE(writefile(dir + "/" + as, data));
    }
    return dir + "/";
}

// Network start-up in a fresh child with the program's directory dir.
bound startin(const std::string &dir, const char *var, bool whole)
{
    bound b;
    int p[2];
    if (pipe(p) != 0)
        return b;
    pid_t pid = fork();
    if (pid == 0) {
        close(p[0]);
        snprintf(startupdir, sizeof startupdir, "%s", dir.c_str());
        if (var)
            setenv("QXTCPIPDLL", var, 1);
        else
            unsetenv("QXTCPIPDLL");
        bound r;
        r.rc = whole ? os2_netinit() : os2_tcpipinit();
        r.avail = tcpip_avail;
        r.nettype = nettypesel;
        snprintf(r.status, sizeof r.status, "%s", tcpdllstatus);
        snprintf(r.localname, sizeof r.localname, "%s", netlocalname);
        _exit(write(p[1], &r, sizeof r) == (ssize_t)sizeof r ? 0 : 1);
    }
    close(p[1]);
    if (read(p[0], &b, sizeof b) != (ssize_t)sizeof b)
        b.rc = -98;
    close(p[0]);
    int st;
    waitpid(pid, &st, 0);
    return b;
}

}

TEST(binding, TakesTheFirstLibraryThatWorks)
{
    const std::string all[] = {"QXO32I20.DLL", "QXO32F13.DLL", "QXO32I12.DLL", "TCPIPDLL.DLL"};
    struct {
        const char *name;
        std::vector<std::string> files;
        const char *var;
        int rc, avail;
        std::string status;      // "%s" stands for the directory
    } cases[] = {
        {"all three", {all[0], all[1], all[2], all[3]}, nullptr, 0, 1, "%sQXO32I20.DLL = 32-bit IBM TCP/IP 2.0"},
        {"FTP stack next", {all[1], all[2], all[3]}, nullptr, 0, 1, "%sQXO32F13.DLL = 32-bit FTP PC/TCP 1.3"},
        {"16-bit stack last", {all[2], all[3]}, nullptr, 0, 1,
         "%sQXO32I12.DLL = 32-bit IBM TCP/IP 1.2 (or compatible)"},
        {"16-bit library without its stack", {all[2]}, nullptr, -1, 0, " - ERROR: Unable to load a DLL"},
        {"none", {}, nullptr, -1, 0, " - ERROR: Unable to load a DLL"},
        {"QXTCPIPDLL first", {all[0], all[1]}, "QXO32F13.DLL", 0, 1, "QXTCPIPDLL=QXO32F13.DLL"},
        {"QXTCPIPDLL missing", {all[0]}, "nosuch.DLL", 0, 1, "%sQXO32I20.DLL = 32-bit IBM TCP/IP 2.0"},
        {"an entry point missing", {"QXO32I20.DLL=stub_noentry.DLL", all[1]}, nullptr, -1, 0,
         "%sQXO32I20.DLL = 32-bit IBM TCP/IP 2.0 - ERROR: Missing Entry DLL Points"},
        {"initialisation fails", {"QXO32I20.DLL=stub_initfails.DLL", all[1]}, nullptr, -1, 0,
         "%sQXO32I20.DLL = 32-bit IBM TCP/IP 2.0 - ERROR: Initialization Failed"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string dir = libdir(c.files);
        bound b = startin(dir, c.var, false);
        EXPECT_EQ(b.rc, c.rc);
        EXPECT_EQ(b.avail, c.avail);
        std::string want = c.status;
        size_t at = want.find("%s");
        if (at != std::string::npos)
            want.replace(at, 2, dir);
        EXPECT_EQ(std::string(b.status), want);
    }
}

// Without TCP/IP and DECnet the default network is a named pipe called palvex.
TEST(binding, DefaultNetworkFollowsWhatCameUp)
{
    bound none = startin(libdir({}), nullptr, true);
    EXPECT_EQ(none.nettype, NT_PIPE);
    EXPECT_STREQ(none.localname, "palvex");
    EXPECT_EQ(none.rc, 0);
    bound tcp = startin(libdir({"QXO32I20.DLL"}), nullptr, true);
    EXPECT_EQ(tcp.nettype, NT_TCPIP);
    EXPECT_EQ(tcp.rc, 0);
}

// With the debug log open, start-up shows its progress and logs it.
TEST(binding, StartupProgressWithTheDebugLog)
{
    struct {
        const char *name;
        bool libs;
        const char *shown;
        const char *logged;
    } cases[] = {
        {"libraries beside the program", true, "  TCP/IP support...initialized\n", "TCP/IP sockinit() successful"},
        {"no libraries", false, "  TCP/IP support...Not installed\n", "32bit IBM TCP/IP 1.2 (or compatible) load failed"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string cwd = scratch_dir();
        std::string prog = PALVEX_BIN;
        if (!c.libs) {
            prog = cwd + "/palvex";
            ASSERT_TRUE(writefile(prog, readfile(PALVEX_BIN)));
            ASSERT_EQ(chmod(prog.c_str(), 0755), 0);
        }
        std::string out;
        EXPECT_EQ(runpiped({"-Y", "-d"}, "exit\n", out, 10000, {}, cwd, prog.c_str()), 0);
        EXPECT_NE(out.find("Initializing Network Support:\n"), std::string::npos) << out;
        // Beside the build the LAT and NetBIOS layers are installed too.
        const char *layers = c.libs ? "ACSNETB.DLL loaded OK\nNetBIOS Adapter Reset successful\n  DECNet support...OK\n"
                                    : "Initializing Network Support:\nNot installed\n  DECNet support...Not installed\n";
        EXPECT_NE(out.find(layers), std::string::npos) << out;
        EXPECT_NE(out.find(c.shown), std::string::npos) << out;
        std::string log = readfile(cwd + "/debug.log");
        EXPECT_NE(log.find("TCP/IP support..."), std::string::npos);
        EXPECT_NE(log.find("QXTCPIPDLL not defined"), std::string::npos);
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        std::string quiet;
        EXPECT_EQ(runpiped({"-Y"}, "telnet\nexit\n", quiet, 10000, {}, cwd, prog.c_str()), 0);
        EXPECT_EQ(quiet.find("TCP/IP support"), std::string::npos);
        // Without TCP/IP the TELNET command says why.
        const char *sorry = "?Sorry, either TCP/IP is not available on this system or\n"
                            "necessary DLLs did not load.  Use SHOW NETWORK to check network status.\n";
        EXPECT_EQ(quiet.find(sorry) != std::string::npos, !c.libs) << quiet;
    }
}
