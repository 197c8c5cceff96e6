// The server's services, black-box: a real palvex serves on one end of a
// pty pair and the test, as a scripted client on the other end, sends G, C,
// R and S packets and compares every answer (the ACK's text, the error
// packet's, the text and files of the reply transfer). Each table runs its
// requests in order against one server, so every request after a refusal
// also shows that the server went back to idle and took the next one.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "harness/pty.h"
#include "srvpeer.h"

namespace {

std::string realdir(const std::string &d)
{
    char buf[PATH_MAX];
    return realpath(d.c_str(), buf) ? buf : d;
}

// One server in a scratch directory with a.txt, b.txt and sub/c.txt, HOME
// pointing at home/ below it.
struct served {
    ptypair line;
    std::string dir;
    peer p;
    pktend e;

    // commands: run before SERVER; empty: the server is started with -x
    bool start(const std::string &commands = "", std::vector<std::string> args = {})
    {
        dir = realdir(scratch_dir());
        if (!line.open() || mkdir((dir + "/sub").c_str(), 0700) || mkdir((dir + "/home").c_str(), 0700))
            return false;
        put("a.txt", "alpha\n");
        put("b.txt", "beta\n");
        put("sub/c.txt", "gamma\n");
        peerspec s;
        s.cwd = dir;
        s.env = {"HOME=" + dir + "/home"};
        s.args = {"-Y", "-l", line.name};
        s.args.insert(s.args.end(), args.begin(), args.end());
        if (commands.empty() && args.empty())
            s.args.push_back("-x");
        else if (!commands.empty())
            s.input = commands + "server\n";
        if (!p.start(s))
            return false;
        e.line = &line;
        return waitout(p, "Entering server mode");
    }
    void put(const std::string &name, const std::string &data)
    {
        ASSERT_TRUE(writefile(dir + "/" + name, data));
    }
    bool has(const std::string &name) const
    {
        return access((dir + "/" + name).c_str(), F_OK) == 0;
    }
    std::string get(const std::string &name) const { return readfile(dir + "/" + name); }
    // FINISH: the server ends as it should (its exit status carries the
    // bits of the requests that failed)
    void finish()
    {
        answer a = ask(e, 'G', "F");
        EXPECT_EQ(a.kind, 'Y') << a.text;
        EXPECT_GE(p.wait(20000), 0) << p.output();
        EXPECT_NE(p.output().find("Palvex server done"), std::string::npos) << p.output();
    }
};

// One request and what must come back: the kind of answer and its text
// exactly, or a pattern the text must match.
struct req {
    const char *what;
    int type;
    std::string data;
    char kind;
    std::string text;          // exact text; with match, a regular expression
    bool match = false;
    std::string title = "";    // the text transfer's header, when given
    bool encode = true;        // false: the data are parameters, sent as they stand
};

void run(served &s, const std::vector<req> &reqs)
{
    for (const req &r : reqs) {
        SCOPED_TRACE(r.what);
        answer a = ask(s.e, r.type, r.data, r.encode);
        EXPECT_EQ(a.kind, r.kind) << a.text << "\n" << s.p.output();
        if (r.match) {
            EXPECT_TRUE(std::regex_search(a.text, std::regex(r.text))) << a.text;
        } else {
            EXPECT_EQ(a.text, r.text);
        }
        if (!r.title.empty()) {
            EXPECT_EQ(a.title, r.title);
        }
    }
}

const char helptext[] =
    "Palvex Server REMOTE Commands:\r\n"
    "\r\n"
    "GET files  REMOTE CD [dir]         REMOTE DIRECTORY [files]\r\n"
    "SEND files REMOTE COPY [f1] [f2]   REMOTE HOST command\r\n"
    "FINISH     REMOTE PRINT files      REMOTE TYPE files\r\n"
    "BYE        REMOTE RENAME [f1] [f2] REMOTE SET parameter value\r\n"
    "           REMOTE SPACE [dir]      REMOTE QUERY type variable\r\n"
    "           REMOTE DELETE files     REMOTE ASSIGN variable value\r\n"
    "           REMOTE HELP\r\n"
    "\r\n";

}  // namespace

// Catches a service that answers in the wrong form (ACK, text transfer,
// error), with the wrong text, or leaves the server somewhere other than idle.
TEST(Server, EveryGenericCommand)
{
    served s;
    ASSERT_TRUE(s.start());
    const std::string d = s.dir;
    run(s, {
        {"help", 'G', "H", 'X', helptext},
        {"pwd", 'G', "A", 'Y', d},
        {"cd", 'G', gcmd('C', {"sub"}), 'Y', d + "/sub"},
        {"pwd after cd", 'G', "A", 'Y', d + "/sub"},
        {"cd up", 'G', gcmd('C', {".."}), 'Y', d},
        {"cd nowhere", 'G', gcmd('C', {"none"}), 'E', "Can't change directory"},
        {"directory", 'G', "D", 'X', "a\\.txt[\\s\\S]*b\\.txt[\\s\\S]*sub", true, "ls -l"},
        {"directory of a wildcard", 'G', gcmd('D', {"*.txt"}), 'X',
         "^total [0-9]+\r\n[^\r]* a\\.txt\r\n[^\r]* b\\.txt\r\n$|^[^\r]* a\\.txt\r\n[^\r]* b\\.txt\r\n$",
         true, "ls -l -- a.txt b.txt"},
        {"type", 'G', gcmd('T', {"a.txt"}), 'X', "alpha\r\n", false, "cat -- a.txt"},
        {"type of two", 'G', gcmd('T', {"?.txt"}), 'X', "alpha\r\nbeta\r\n"},
        {"type of no file", 'G', gcmd('T', {"none.txt"}), 'X', "No such file", true},
        {"space", 'G', "U", 'X', "^ Free space: [0-9]+K\n$", true, "free space"},
        {"space of a drive", 'G', gcmd('U', {"C:"}), 'X', "^ Free space: [0-9]+K\n$", true},
        {"rename", 'G', gcmd('R', {"a.txt", "x.txt"}), 'Y', ""},
        {"rename onto a file", 'G', gcmd('R', {"b.txt", "x.txt"}), 'E', "Can't rename file"},
        {"rename one name", 'G', gcmd('R', {"b.txt"}), 'E', "Can't rename file"},
        {"copy", 'G', gcmd('K', {"x.txt", "y.txt"}), 'Y', ""},
        {"copy onto a file", 'G', gcmd('K', {"b.txt", "y.txt"}), 'E', "Can't copy file"},
        {"copy into a directory", 'G', gcmd('K', {"b.txt", "sub"}), 'Y', ""},
        {"delete", 'G', gcmd('E', {"y.txt"}), 'X', ""},
        {"delete of no file", 'G', gcmd('E', {"y.txt"}), 'X', "y.txt", true},
        {"who of nobody", 'G', gcmd('W', {"nobody-at-all"}), 'X', "", false, "who"},
        {"who", 'G', "W", 'X', ".*", true},
        {"unknown letter", 'G', "Z", 'E', "Unimplemented REMOTE command"},
        {"login", 'G', gcmd('I', {"u", "p"}), 'E', "Unimplemented REMOTE command"},
        {"empty command", 'G', "", 'E', "Badly formed server command"},
        {"still serving", 'G', "A", 'Y', d},
    });
    EXPECT_EQ(s.get("x.txt"), "alpha\n");
    EXPECT_EQ(s.get("sub/b.txt"), "beta\n");
    EXPECT_FALSE(s.has("y.txt"));
    EXPECT_FALSE(s.has("a.txt"));
    s.finish();
}

// Catches CD without a name that does not go home, and a new directory
// that later requests do not use.
TEST(Server, CdHomeAndWhereFilesAre)
{
    served s;
    ASSERT_TRUE(s.start());
    s.put("home/h.txt", "at home\n");
    run(s, {
        {"cd home", 'G', "C", 'Y', s.dir + "/home"},
        {"type there", 'G', gcmd('T', {"h.txt"}), 'X', "at home\r\n"},
        {"cd back", 'G', gcmd('C', {s.dir}), 'Y', s.dir},
    });
    s.finish();
}

// Catches names from the peer that reach a command processor or read as an
// option: none of these may run anything, and "-n" is a file name.
TEST(Server, NamesRunNothing)
{
    served s;
    ASSERT_TRUE(s.start());
    s.put("-n", "dash\n");
    const char *names[] = {
        "a;touch pwned1", "$(touch pwned2)", "`touch pwned3`", "a > pwned4", "a | touch pwned5",
        "a' 'b\"c", "a && touch pwned6",
    };
    for (const char *n : names) {
        SCOPED_TRACE(n);
        for (char letter : {'T', 'D', 'E'}) {
            answer a = ask(s.e, 'G', gcmd(letter, {n}));
            EXPECT_EQ(a.kind, 'X') << a.text;
        }
        answer a = ask(s.e, 'G', gcmd('W', {n}));
        EXPECT_EQ(a.kind, 'X');
        EXPECT_EQ(a.text, "");
    }
    for (int i = 1; i <= 6; i++)
        EXPECT_FALSE(s.has("pwned" + std::to_string(i))) << i;
    run(s, {
        {"an option's name", 'G', gcmd('T', {"-n"}), 'X', "dash\r\n"},
        {"directory of it", 'G', gcmd('D', {"-n"}), 'X', " -n\r\n$", true},
        {"delete it", 'G', gcmd('E', {"-n"}), 'X', ""},
    });
    EXPECT_FALSE(s.has("-n"));
    EXPECT_TRUE(s.has("a.txt"));
    s.finish();
}

// Catches a host command that is not run by the command processor, whose
// output is not the reply, or that runs while it is disabled.
TEST(Server, HostCommand)
{
    served s;
    ASSERT_TRUE(s.start());
    run(s, {
        {"two commands", 'C', "echo one; echo two >&2", 'X', "one\r\ntwo\r\n", false,
         "echo one; echo two >&2"},
        {"its directory", 'C', "pwd", 'X', s.dir + "\r\n"},
        {"empty", 'C', "", 'E', "Can't do system command"},
    });
    s.finish();

    served off;
    ASSERT_TRUE(off.start("disable host\n"));
    run(off, {
        {"disabled", 'C', "touch ran", 'E', "REMOTE HOST disabled"},
        {"still serving", 'G', "A", 'Y', off.dir},
    });
    EXPECT_FALSE(off.has("ran"));
    off.finish();
}

// Catches a service that runs while its switch is off, or whose refusal
// leaves the server anywhere but idle.
TEST(Server, DisabledServices)
{
    served s;
    ASSERT_TRUE(s.start("disable all\nenable finish\n"));
    run(s, {
        {"cd", 'G', gcmd('C', {"sub"}), 'E', "REMOTE CD disabled"},
        {"pwd", 'G', "A", 'E', "REMOTE CD disabled"},
        {"directory", 'G', "D", 'E', "REMOTE DIRECTORY disabled"},
        {"delete", 'G', gcmd('E', {"a.txt"}), 'E', "REMOTE DELETE disabled"},
        {"bye", 'G', "L", 'E', "BYE disabled"},
        {"rename", 'G', gcmd('R', {"a.txt", "x"}), 'E', "REMOTE RENAME disabled"},
        {"copy", 'G', gcmd('K', {"a.txt", "x"}), 'E', "REMOTE COPY disabled"},
        {"set", 'G', gcmd('S', {"406", "4"}), 'E', "REMOTE SET disabled"},
        {"type", 'G', gcmd('T', {"a.txt"}), 'E', "REMOTE TYPE disabled"},
        {"space", 'G', "U", 'E', "REMOTE SPACE disabled"},
        {"who", 'G', "W", 'E', "REMOTE WHO disabled"},
        {"query", 'G', gcmd('V', {"Q", "K", "version"}), 'E', "REMOTE QUERY disabled"},
        {"assign", 'G', gcmd('V', {"S", "x", "1"}), 'E', "REMOTE ASSIGN disabled"},
        {"host", 'C', "touch ran", 'E', "REMOTE HOST disabled"},
        {"get", 'R', "a.txt", 'E', "GET disabled"},
        {"send", 'S', plainpars, 'E', "SEND disabled", false, "", false},
        {"help has no switch", 'G', "H", 'X', helptext},
    });
    EXPECT_TRUE(s.has("a.txt"));
    EXPECT_FALSE(s.has("x"));
    EXPECT_FALSE(s.has("ran"));
    s.finish();

    served f;
    ASSERT_TRUE(f.start("disable finish\n"));
    run(f, {{"finish", 'G', "F", 'E', "FINISH disabled"}});
    answer a = ask(f.e, 'G', "L");
    EXPECT_EQ(a.kind, 'Y');
    EXPECT_EQ(f.p.wait(20000), 3) << f.p.output();
}

// Catches a name with a directory part that slips through while CD is
// disabled, in any service, in GET and in files the client sends.
TEST(Server, PlainNamesWhileCdIsDisabled)
{
    served s;
    ASSERT_TRUE(s.start("disable cd\n"));
    run(s, {
        {"directory below", 'G', gcmd('D', {"sub/*"}), 'E', "Access denied"},
        {"directory of a plain subdirectory", 'G', gcmd('D', {"sub"}), 'X', "c\\.txt", true},
        {"directory above", 'G', gcmd('D', {".."}), 'E', "Access denied"},
        {"directory of a plain name", 'G', gcmd('D', {"a.txt"}), 'X', "a\\.txt", true},
        {"type by path", 'G', gcmd('T', {"sub/c.txt"}), 'E', "Access denied"},
        {"type by a peer's path", 'G', gcmd('T', {"sub\\c.txt"}), 'E', "Access denied"},
        {"type by drive", 'G', gcmd('T', {"C:a.txt"}), 'E', "Access denied"},
        {"type absolute", 'G', gcmd('T', {"/etc/passwd"}), 'E', "Access denied"},
        {"type plain", 'G', gcmd('T', {"a.txt"}), 'X', "alpha\r\n"},
        {"delete by path", 'G', gcmd('E', {"sub/c.txt"}), 'E', "Access denied"},
        {"rename into", 'G', gcmd('R', {"a.txt", "sub/a.txt"}), 'E', "Access denied"},
        {"rename up", 'G', gcmd('R', {"a.txt", ".."}), 'E', "Access denied"},
        {"copy from", 'G', gcmd('K', {"sub/c.txt", "c.txt"}), 'E', "Access denied"},
        {"space of a directory", 'G', gcmd('U', {"sub"}), 'E', "Access denied"},
        {"space of a drive", 'G', gcmd('U', {"c:"}), 'X', "Free space", true},
        {"space of one character", 'G', gcmd('U', {"x"}), 'X', "Free space", true},
        {"get by path", 'R', "sub/c.txt", 'E', "Can't open file"},
        {"delete plain", 'G', gcmd('E', {"b.txt"}), 'X', ""},
    });
    EXPECT_TRUE(s.has("sub/c.txt"));
    EXPECT_FALSE(s.has("sub/a.txt"));
    EXPECT_FALSE(s.has("c.txt"));
    EXPECT_FALSE(s.has("b.txt"));
    answer a = sendfiles(s.e, {{"sub/up.txt", "uploaded\n"}});
    EXPECT_EQ(a.kind, 'E') << a.text;
    EXPECT_FALSE(s.has("sub/up.txt"));
    s.finish();

    // with CD enabled the same names are served
    served on;
    ASSERT_TRUE(on.start());
    run(on, {
        {"type by path", 'G', gcmd('T', {"sub/c.txt"}), 'X', "gamma\r\n"},
        {"space of a directory", 'G', gcmd('U', {"sub"}), 'X', "Free space", true},
    });
    on.finish();
}

// Catches GET lists split wrongly (runs of blanks, escaped blanks,
// wildcards), a list longer than the names table that is not cut, and a
// server that stops serving after a GET of nothing.
TEST(Server, GetLists)
{
    served s;
    ASSERT_TRUE(s.start());
    s.put("a b.txt", "spaced\n");
    answer a = ask(s.e, 'R', "  a.txt   b.txt  ");
    ASSERT_EQ(a.kind, 'F');
    ASSERT_EQ(a.files.size(), 2u);
    EXPECT_EQ(a.files[0].second, "alpha\r\n");
    EXPECT_EQ(a.files[1].second, "beta\r\n");

    a = ask(s.e, 'R', "a\\ b.txt");
    ASSERT_EQ(a.files.size(), 1u);
    EXPECT_EQ(a.files[0].second, "spaced\r\n");

    a = ask(s.e, 'R', "*.txt");
    EXPECT_EQ(a.files.size(), 3u);

    a = ask(s.e, 'R', "none.txt");
    EXPECT_EQ(a.kind, 'E');
    EXPECT_EQ(a.text, "File not found");

    a = ask(s.e, 'R', "   ");
    EXPECT_EQ(a.kind, 'E');

    // 99 names are kept; the hundredth is never read
    std::string many;
    for (int i = 0; i < 98; i++)
        many += "n" + std::to_string(i) + " ";
    a = ask(s.e, 'R', many + "n98 a.txt");
    EXPECT_EQ(a.kind, 'E') << a.files.size();
    a = ask(s.e, 'R', many + "a.txt");
    ASSERT_EQ(a.kind, 'F');
    EXPECT_EQ(a.files.size(), 1u);

    run(s, {{"still serving", 'G', "A", 'Y', s.dir}});
    s.finish();
}

// Catches a query evaluated with functions or the environment from the
// peer's text, a value that does not come back, an assignment that is not
// kept, and a long value that is not refused.
TEST(Server, QueryAndAssign)
{
    served s;
    // -C commands run as the macro cl_commands, whose definition is their text
    std::string big = "comment " + std::string(2100, 'x');
    ASSERT_TRUE(s.start("", {"-C", big + "," + big + ",server"}));
    run(s, {
        {"built-in variable", 'G', gcmd('V', {"Q", "K", "version"}), 'Y', "100"},
        {"environment", 'G', gcmd('V', {"Q", "S", "HOME"}), 'Y', s.dir + "/home"},
        {"no such macro", 'G', gcmd('V', {"Q", "G", "nothere"}), 'Y', ""},
        {"assign", 'G', gcmd('V', {"S", "greeting", "hello there"}), 'Y', ""},
        {"assigned", 'G', gcmd('V', {"Q", "G", "greeting"}), 'Y', "hello there"},
        {"expression", 'G', gcmd('V', {"Q", "G", "\\m(greeting)!"}), 'Y', "hello there!"},
        {"no functions", 'G', gcmd('V', {"Q", "K", "\\fupper(abc)"}), 'Y', ""},
        {"no environment", 'G', gcmd('V', {"Q", "K", "\\$(HOME)"}), 'Y', ""},
        {"injected function", 'G', gcmd('V', {"Q", "K", "version)\\fupper(abc"}), 'Y', "100"},
        {"too long", 'G', gcmd('V', {"Q", "G", "cl_commands"}), 'E', "Value too long"},
        {"bad form", 'G', gcmd('V', {"X", "a"}), 'E', "Badly formed server command"},
        {"bad assignment", 'G', gcmd('V', {"S", "", "v"}), 'E', "REMOTE ASSIGN failed"},
        // names the program runs by itself would run the peer's commands here
        {"exit macro", 'G', gcmd('V', {"S", "on_exit", "run touch pwned"}), 'E', "REMOTE ASSIGN failed"},
        {"loop macro", 'G', gcmd('V', {"S", "_FORX", "run touch pwned"}), 'E', "REMOTE ASSIGN failed"},
        {"loop body", 'G', gcmd('V', {"S", "_for1", "run touch pwned"}), 'E', "REMOTE ASSIGN failed"},
        {"still serving", 'G', "A", 'Y', s.dir},
    });
    s.finish();
}

// Catches codes outside their ranges that are taken, codes of the same
// family that are refused, and what our own client sends for 405 refused.
TEST(Server, RemoteSetRanges)
{
    served s;
    ASSERT_TRUE(s.start());
    struct {
        const char *code, *value;
        bool ok;
    } cases[] = {
        {"132", "1", true},      {"232", "0", true},     {"133", "1", true},   {"248", "1", true},
        {"147", "0", true},      {"247", "1", true},     {"300", "1", true},   {"300", "3", true},
        {"300", "4", false},     {"301", "1", true},     {"302", "6", true},   {"302", "7", false},
        {"310", "1", true},      {"311", "512", true},   {"315", "1", true},   {"400", "3", true},
        {"400", "B", true},      {"400", "5", false},    {"400", "x", false},  {"401", "9", false},
        {"401", "10", true},     {"401", "9024", true},  {"401", "9025", false}, {"402", "94", true},
        {"402", "95", false},    {"403", "94", true},    {"403", "95", false}, {"404", "0", true},
        {"404", "-1", false},    {"405", "I6/100", true}, {"405", "latin1-iso", true},
        {"405", "", true},       {"405", "I14/87/13", true}, {"405", "klingon", false},
        {"406", "0", true},      {"406", "32", true},    {"406", "40", false}, {"406", "", false},
        {"499", "1", false},     {"1x", "1", false},     {"", "1", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.value);
        answer a = ask(s.e, 'G', gcmd('S', {c.code, c.value}));
        EXPECT_EQ(a.kind, c.ok ? 'Y' : 'E') << a.text;
        if (!c.ok) {
            EXPECT_EQ(a.text, "Unknown REMOTE SET parameter");
        }
    }
    s.finish();
}

// Catches a text reply that leaves the server's file type at text, or that
// goes in binary: a reply is text, the files of the next GET binary again.
TEST(Server, TextRepliesLeaveTheFileType)
{
    served s;
    ASSERT_TRUE(s.start());
    run(s, {
        {"binary", 'G', gcmd('S', {"300", "1"}), 'Y', ""},
        {"a text reply", 'G', gcmd('T', {"a.txt"}), 'X', "alpha\r\n"},
        {"a host command's", 'C', "cat a.txt", 'X', "alpha\r\n"},
    });
    answer a = ask(s.e, 'R', "a.txt");
    ASSERT_EQ(a.files.size(), 1u);
    EXPECT_EQ(a.files[0].second, "alpha\n");
    s.finish();
}

// Catches fields read past the end of what the packet carried, and length
// characters that are no length.
TEST(Server, FieldsBoundedByThePacket)
{
    served s;
    ASSERT_TRUE(s.start());
    std::string shortfield = "T";
    shortfield += (char)(32 + 90);
    shortfield += "a.txt";
    std::string eightbit = "T";
    eightbit += (char)0xC5;
    eightbit += "a.txt";
    run(s, {
        {"cut at the packet's end", 'G', shortfield, 'X', "alpha\r\n"},
        {"no length", 'G', eightbit, 'E', "Badly formed server command"},
        {"a NUL in a name", 'G', gcmd('T', {std::string("a.txt\0x", 7)}), 'E',
         "Badly formed server command"},
        {"still serving", 'G', "A", 'Y', s.dir},
    });
    s.finish();
}

// Catches a command whose decoded text outgrows the server's buffer and is
// written past it, or served cut: repeat counts make a long packet of 9001
// characters decode to 282,001.
TEST(Server, CommandLongerThanTheBuffer)
{
    served s;
    ASSERT_TRUE(s.start());
    run(s, {{"long packets", 'G', gcmd('S', {"401", "9024"}), 'Y', ""}});
    // our parameters with repeat counts and long packets
    std::string pars = plainpars;
    pars.back() = '~';
    pars += (char)(32 + 2);
    pktfields f;
    for (int tries = 0; tries < 100 && !(f.ok && f.type == 'Y'); tries++) {
        ASSERT_TRUE(s.e.putdata('I', 0, pars));
        f = s.e.get(50);
    }
    ASSERT_TRUE(f.ok);
    std::string big = "T";
    for (int i = 0; i < 3000; i++)
        big += "~~x";
    ASSERT_TRUE(s.e.putdata('G', 0, big));
    f = s.e.get();
    EXPECT_EQ(f.type, 'E');
    EXPECT_EQ(f.data, "Badly formed server command");
    run(s, {{"still serving", 'G', "A", 'Y', s.dir}});
    s.finish();
}

// Catches BYE that does not end the program with status 3, or leaves the
// transaction log without its closing line.
TEST(Server, ByeEndsTheProgram)
{
    served s;
    ASSERT_TRUE(s.start("log transactions t.log\n"));
    answer a = ask(s.e, 'G', "L");
    EXPECT_EQ(a.kind, 'Y');
    EXPECT_EQ(a.text, "");
    EXPECT_EQ(s.p.wait(20000), 3) << s.p.output();
    std::string t = s.get("t.log");
    ASSERT_GE(t.size(), 23u);
    EXPECT_EQ(t.substr(t.size() - 23), "Transaction Log Closed\n") << t;
}
