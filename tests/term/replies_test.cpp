// What the terminal answers a host, byte for byte and per terminal type: identification,
// status and parameter reports, the answerback, the 8-bit introducers, and silence for
// the requests it does not know. Through the real program on a pty line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/fileio.h"
#include "session.h"

namespace {

struct replycase {
    const char *name;
    std::string request;
    std::string reply;           // "" none
};

struct typereplies {
    const char *name;
    std::vector<std::string> settings;   // SET commands before CONNECT
    bool parity;                 // the line has parity: the host reads 7 bits
    std::string sync;            // a request answered after every case, and its reply
    std::string syncreply;
    std::vector<replycase> cases;
};

const std::string vt220id = "\x1b[?62;1;2;6;9c";

const typereplies groups[] = {
    {"vt220",
     {"set terminal type vt220", "set speed 38400"},
     false,
     "\x1b[5n",
     "\x1b[0n",
     {
         {"DA", "\x1b[c", vt220id},
         {"DA 0", "\x1b[0c", vt220id},
         {"DECID", "\x1bZ", vt220id},
         {"DSR 5", "\x1b[5n", "\x1b[0n"},
         {"DSR 5 private alike", "\x1b[?5n", "\x1b[0n"},
         {"DSR 6", "\x1b[3;7H\x1b[6n", "\x1b[3;7R"},
         {"DSR 6 gives absolute rows", "\x1b[5;10r\x1b[?6h\x1b[2;3H\x1b[6n", "\x1b[6;3R"},
         {"DSR 15", "\x1b[?15n", "\x1b[?10n"},
         {"DSR 25", "\x1b[?25n", "\x1b[?21n"},
         {"DSR 26", "\x1b[?26n", "\x1b[?27;1n"},
         {"DSR 26 after British in G0", "\x1b(A\x1b[?26n", "\x1b[?27;2n"},
         {"DSR 26 after British in G1", "\x1b)A\x1b[?26n", "\x1b[?27;1n"},
         {"DECREQTPARM 0", "\x1b[x", "\x1b[2;1;1;120;120;1;0x"},
         {"DECREQTPARM 1", "\x1b[1x", "\x1b[3;1;1;120;120;1;0x"},
         {"DECREQTPARM 2", "\x1b[2x", ""},
         {"S8C1T", "\x1b G\x1b[c\x1b[6n\x1b F", "\x9b?62;1;2;6;9c\x9b" "1;1R"},
         {"S7C1T", "\x1b G\x1b F\x1b[c", vt220id},
         {"DECSCL to VT102", "\x1b[61\"p\x1b[c", "\x1b[?6c"},
         {"secondary DA", "\x1b[>c", ""},
         {"secondary DA 0", "\x1b[>0c", ""},
         {"DA 1", "\x1b[1c", ""},
         {"unknown DSR", "\x1b[99n", ""},
         {"unknown final", "\x1b[5y", ""},
         {"ENQ without answerback", "\x05", ""},
         {"a request inside a string", "\x1bP\x1b[c\x1b\\", ""},
     }},
    {"vt220 on a 7-bit line",
     {"set terminal type vt220", "set terminal bytesize 7"},
     false,
     "\x1b[5n",
     "\x1b[0n",
     {
         {"S8C1T refused", "\x1b G\x1b[c", vt220id},
     }},
    {"vt220 on a line with parity",
     {"set terminal type vt220", "set parity even"},
     true,
     "\x1b[5n",
     "\x1b[0n",
     {
         {"S8C1T refused", "\x1b G\x1b[c", vt220id},
     }},
    {"vt102",
     {"set terminal type vt102"},
     false,
     "\x1b[5n",
     "\x1b[0n",
     {
         {"DA", "\x1b[c", "\x1b[?6c"},
         {"DECID", "\x1bZ", "\x1b[?6c"},
         {"no S8C1T", "\x1b G\x1b[c", "\x1b[?6c"},
     }},
    {"vt100",
     {"set terminal type vt100", "set parity even", "set speed 9600"},
     true,
     "\x1b[5n",
     "\x1b[0n",
     {
         {"DA", "\x1b[c", "\x1b[?1c"},
         {"DECID", "\x1bZ", "\x1b[?1c"},
         {"DECREQTPARM with parity", "\x1b[0x", "\x1b[2;5;2;112;112;1;0x"},
     }},
    {"ansi",
     {"set terminal type ansi"},
     false,
     "\x1b[5n",
     "\x1b[0n",
     {
         {"DA is a lone ESC", "\x1b[c", "\x1b"},
         {"DECID is a lone ESC", "\x1bZ", "\x1b"},
         {"DSR 6", "\x1b[2;2H\x1b[6n", "\x1b[2;2R"},
     }},
    {"vt52",
     {"set terminal type vt52"},
     false,
     "\x1bZ",
     "\x1b/Z",
     {
         {"identify", "\x1bZ", "\x1b/Z"},
         {"no control sequences", "\x1b[5n\x1b[c", ""},
     }},
};

void PrintTo(const typereplies &t, std::ostream *os)
{
    *os << t.name;
}

class replies : public session, public ::testing::WithParamInterface<typereplies> {};

// Each request gets exactly its reply, then the sync request's: nothing more, nothing
// in between.
TEST_P(replies, EachRequestGetsItsExactReply)
{
    const typereplies &g = GetParam();
    prompt();
    typeconnect(g.settings);
    for (const replycase &c : g.cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(host.send("\x1b" "c" + c.request + g.sync));
        std::string want = c.reply + g.syncreply;
        std::string got;
        waitfor([&] {
            got += host.take(20);
            if (g.parity)
                for (char &b : got)
                    b &= 0x7F;
            return got.find(want) != std::string::npos;
        }, 5000);
        EXPECT_EQ(got, want);
    }
}

std::string name(const ::testing::TestParamInfo<typereplies> &i)
{
    std::string s;
    for (const char *p = i.param.name; *p; p++)
        s += isalnum((unsigned char)*p) ? *p : '_';
    return s;
}

INSTANTIATE_TEST_SUITE_P(types, replies, ::testing::ValuesIn(groups), name);

// On a serial line the identification reply waits 100 ms, and the answerback goes out a
// character at a time with the output pacing between them.
TEST_F(session, ASerialLinePausesBeforeReplies)
{
    prompt();
    typeconnect({"set terminal answerback on", "set terminal output-pacing 20"});
    long t0 = mono_ms();
    host.send("\x1b[c");
    EXPECT_EQ(host.takeuntil("c", 5000), vt220id);
    EXPECT_GE(mono_ms() - t0, 100) << "the identification came without its pause";
    t0 = mono_ms();
    host.send("\x05");
    std::string ab = host.takeuntil("\n", 5000);
    long took = mono_ms() - t0;
    EXPECT_EQ(ab.compare(0, 12, "OS/2 Palvex "), 0) << ab;
    EXPECT_GE(ab.size(), 19u) << ab;
    EXPECT_EQ(ab.substr(ab.size() > 6 ? ab.size() - 6 : 0), "VT220\n") << ab;
    EXPECT_GE(took, 20L * (long)ab.size()) << "the answerback was not paced";
}

}  // namespace

namespace {

// A host's application program command runs nothing unless the user turned APC on: with
// it off the session goes on and the text after it shows; with it on the session ends,
// the command language runs it with a notice, and the session comes back.
TEST_F(session, AHostsCommandNeedsAPCOn)
{
    prompt();
    typeconnect();
    host.send("\x1b_echo from the host\x1b\\after");
    ASSERT_TRUE(p.waitrow(1, "after")) << screen();
    EXPECT_NE(p.row(25).find(" Palvex "), std::string::npos) << "the session ended: " << screen();
    p.escape('c');
    ASSERT_TRUE(waitprompts(2)) << screen();
    EXPECT_EQ(screen().find("from the host"), std::string::npos) << "the command ran with APC off";
    // Even with APC on the host's command may not read a command file or write a log.
    ASSERT_TRUE(writefile(p.dir + "/cmds", "echo taken from a file\n"));
    typeconnect({"set terminal apc on"});
    host.send("\x1b_echo from the host, take " + p.dir + "/cmds, log session " + p.dir +
              "/apc.log\x1b\\");
    // A session that ended answers nothing: the answer, and a typed key reaching the host,
    // come from the session after it.
    std::string got;
    EXPECT_TRUE(waitfor([&] {
        host.send("\x1b[5n");
        got += host.takeuntil("\x1b[0n", 200);
        return got.find("\x1b[0n") != std::string::npos;
    }, 10000)) << screen();
    got.clear();
    EXPECT_TRUE(waitfor([&] {
        p.keys("k");
        got += host.takeuntil("k", 200);
        return got.find('k') != std::string::npos;
    }, 10000)) << screen();
    p.escape('c');
    ASSERT_TRUE(waitprompts(4)) << screen();
    std::string s = screen();
    EXPECT_NE(s.find("Running a command from the host."), std::string::npos) << s;
    EXPECT_NE(s.find("from the host"), std::string::npos) << s;
    EXPECT_EQ(s.find("taken from a file"), std::string::npos) << "the host's TAKE ran: " << s;
    EXPECT_FALSE(exists(p.dir + "/apc.log")) << "the host's LOG wrote a file";
}

// The settings the emulator starts with: a VT220 on an 8-bit line, fast updates every
// 100 ms, and APC off.
TEST_F(session, TheTerminalStartsAsAVT220WithAPCOff)
{
    prompt();
    command("show terminal");
    std::string s = screen();
    for (const char *want : {"Type: VT220", "terminal: 8 bits", "APC: off", "mode: fast",
                             "update freq: 100"})
        EXPECT_NE(s.find(want), std::string::npos) << want << "\n" << s;
}

}  // namespace
