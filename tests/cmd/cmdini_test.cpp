// Command-language initialisation through the real program: where the
// initialisation file is found, in which order, and that -Y suppresses it;
// the built-in macros and the command-line array.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "cmd/cmdini.h"
#include "cmd/cmdline.h"
#include "cmd/macros.h"
#include "harness/fileio.h"
#include "harness/pty.h"

namespace {


// Checks how the command language starts, from outside and from inside. The InitFile tests run the
// real program among scratch directories whose initialisation files echo different markers, so the
// output tells which file was taken. The Cmdini test sets the command-line globals, calls cmdini()
// in this process and compares what varlookup returns.
std::string mkdirs(const std::string &path)
{
    // Only the last part of the path is made, so the parent has to exist already.
    mkdir(path.c_str(), 0700);
    return path;
}

const char *const places[] = {"CWD", "ENV", "INIT", "DPATH", "PATH", "Y", "EXE"};

// Which initialisation files ran, by the marker each one echoes.
std::string ran(const std::string &out)
{
    std::string r;
    // The markers are joined in the order of places, not of the output: files from INIT and CWD
    // both run give "CWD INIT", which matches no single expected name. The "FROM-" in front keeps
    // PATH from being found inside DPATH.
    for (const char *p : places)
        if (out.find(std::string("FROM-") + p + "\n") != std::string::npos)
            r += r.empty() ? p : std::string(" ") + p;
    return r.empty() ? "none" : r;
}

// Catches a search in the wrong order, a search made although the name was
// given, and an initialisation file taken despite -Y.
TEST(InitFile, FoundInTheOrderOfTheSearch)
{
    std::string base = scratch_dir();
    // The directory "empty" never gets a palvex.ini; cases that start there get past the current
    // directory and test the later places.
    std::string cwd = mkdirs(base + "/cwd"), empty = mkdirs(base + "/empty");
    std::string envd = mkdirs(base + "/env"), init = mkdirs(base + "/init"),
                dpath = mkdirs(base + "/dpath"), path = mkdirs(base + "/path"),
                yd = mkdirs(base + "/y");
    ASSERT_TRUE(writefile(cwd + "/palvex.ini", "echo FROM-CWD\n"));
    ASSERT_TRUE(writefile(envd + "/x.ini", "echo FROM-ENV\n"));
    ASSERT_TRUE(writefile(init + "/palvex.ini", "echo FROM-INIT\n"));
    ASSERT_TRUE(writefile(dpath + "/palvex.ini", "echo FROM-DPATH\n"));
    ASSERT_TRUE(writefile(path + "/palvex.ini", "echo FROM-PATH\n"));
    ASSERT_TRUE(writefile(yd + "/given.ini", "echo FROM-Y\n"));
    // The PATH cases put their directory in front of the usual path instead of replacing it, so
    // programs on the usual path can still be found.
    std::string syspath = getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin";
    const std::string noline = "PALVEX_COM1=/nonexistent/palvex-test-line";

    // Most cases also offer a file that must lose, so a wrong order shows up as another marker.
    // With PALVEX.INI naming a missing file, for instance, the current directory still holds
    // palvex.ini, and "none" proves that it was not used instead.
    struct {
        const char *what;
        std::string dir;
        std::vector<std::string> args;
        std::vector<std::string> env;
        const char *want;
    } cases[] = {
        {"current directory first", cwd, {}, {"INIT=" + init}, "CWD"},
        {"PALVEX.INI names it", cwd, {}, {"PALVEX.INI=" + envd + "/x.ini", "INIT=" + init}, "ENV"},
        {"PALVEX.INI missing: no search", cwd, {}, {"PALVEX.INI=" + envd + "/none.ini"}, "none"},
        {"empty PALVEX.INI is absent", empty, {}, {"PALVEX.INI=", "INIT=" + init}, "INIT"},
        {"INIT before DPATH", empty, {}, {"INIT=" + empty + ":" + init, "DPATH=" + dpath}, "INIT"},
        {"DPATH before PATH", empty, {}, {"INIT=", "DPATH=" + dpath,
                                         "PATH=" + path + ":" + syspath}, "DPATH"},
        {"PATH last", empty, {}, {"INIT=", "DPATH=", "PATH=" + path + ":" + syspath}, "PATH"},
        {"-y takes the name as given", cwd, {"-y", yd + "/given.ini"}, {}, "Y"},
        {"-y with a missing name", cwd, {"-y", yd + "/none.ini"}, {}, "none"},
        {"-Y suppresses it", cwd, {"-Y"}, {"PALVEX.INI=" + envd + "/x.ini"}, "none"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> env = c.env;
        env.push_back(noline);
        std::string out;
        runpiped(c.args, "exit\n", out, 10000, env, c.dir);
        EXPECT_EQ(ran(out), c.want) << out;
    }
}

// Catches the last resort looking in the wrong place or under the wrong
// name: the program's own name with the extension ini, beside it.
TEST(InitFile, BesideTheProgramWhenNothingElseIsFound)
{
    std::string base = scratch_dir();
    std::string bin = mkdirs(base + "/bin"), work = mkdirs(base + "/work");
    std::string prog = bin + "/palvex";
    bool ok;
    // The program is copied so that the directory it lies in can hold an initialisation file of
    // the test's own; ok is filled in by the read and checked on the next line.
    ASSERT_TRUE(writefile(prog, readfile(PALVEX_BIN, &ok)));
    ASSERT_TRUE(ok);
    ASSERT_EQ(chmod(prog.c_str(), 0700), 0);
    ASSERT_TRUE(writefile(bin + "/palvex.ini", "echo FROM-EXE\n"));
    ptyproc p;
    // INIT and DPATH are emptied and the working directory has no palvex.ini, so a file found
    // there cannot hide the one beside the program.
    p.env = {"INIT=", "DPATH=", "PALVEX_COM1=/nonexistent/palvex-test-line"};
    p.cwd = work;
    ASSERT_TRUE(p.start({}, prog.c_str()));
    EXPECT_TRUE(p.expect("FROM-EXE", 5000)) << p.output();
    p.type("exit\r");
    EXPECT_EQ(p.wait_exit(5000), 0);
}

// Catches built-in macros stored with the wrong text, and a command-line
// array that is cut or shifted.
TEST(Cmdini, BuiltinMacrosAndTheCommandLineArray)
{
    // The words are static because xargv is a global that still points at them after the test has
    // returned.
    static char w0[] = "palvex", w1[] = "-q", w2[] = "a", w3[] = "b";
    static char *words[] = {w0, w1, w2, w3, nullptr};
    origargc = xargc = 4;
    xargv = words;
    // This has to be set before cmdini() is called, or an initialisation file on the machine could
    // change the macros compared below.
    noinit = 1;
    cmdini();
    // Backslashes are doubled for C++: "\\%1" is the text \%1, and the six in _forx leave three in
    // the stored definition.
    struct {
        const char *name;
        const char *want;
    } cases[] = {
        {"ibm-linemode", "set parity mark, set dupl half, set handsh xon, set flow none"},
        {"fatal", "if def \\%1 echo \\%1, if not = \\v(local) 0 hangup, stop 1"},
        {"_xif", "_assign _if\\v(cmdlevel) {_getargs,\\%1,_putargs},"
                 "do _if\\v(cmdlevel),_assign _if\\v(cmdlevel)"},
        {"_while", "_assign _whi\\v(cmdlevel) {_getargs,:inc,\\%1,\\%2,goto inc,:bot,_putargs},"
                   "_def break goto bot, _def continue goto inc,"
                   "do _whi\\v(cmdlevel),_assign _whi\\v(cmdlevel)"},
        {"_forx", "_assign _for\\v(cmdlevel) { _getargs,"
                  "define \\\\\\%1 \\%2,:top,if \\%5 \\\\\\%1 \\%3 goto bot,"
                  "\\%6,:inc,incr \\\\\\%1 \\%4,goto top,:bot,_putargs},"
                  "def break goto bot, def continue goto inc,"
                  "do _for\\v(cmdlevel) \\%1 \\%2 \\%3 \\%4 { \\%5 },_assign _for\\v(cmdlevel)"},
        {"\\&@[0]", "palvex"},
        {"\\&@[1]", "-q"},
        {"\\&@[2]", "a"},
        {"\\&@[3]", "b"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        const char *v = varlookup(c.name);
        ASSERT_NE(v, nullptr);
        EXPECT_STREQ(v, c.want);
    }
    // Four words fill elements 0 to 3, yet index 4 is still within the array's bounds: chkarray
    // accepts it while varlookup finds no value there. Index 5 is the first one refused, with -2.
    EXPECT_EQ(chkarray('@', 4), 4);
    EXPECT_EQ(varlookup("\\&@[4]"), nullptr);
    EXPECT_EQ(chkarray('@', 5), -2);
}

}  // namespace
