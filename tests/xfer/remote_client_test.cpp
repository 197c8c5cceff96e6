// REMOTE, black-box from the client's side: the real palvex runs the REMOTE
// commands and the test, as a fake server on the other end of the line,
// records every command packet byte for byte and answers it in the way the
// case asks (an ACK with text, an error packet, a text transfer); the
// client's output must show each answer as it should.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "harness/pty.h"
#include "srvpeer.h"

namespace {

// A server's parameters: as ours, and with attribute packets for the sends
// that carry a disposition.
const std::string srvpars = plainpars;
const std::string srvparsattr = plainpars + "(";

struct reply {
    char kind;          // 'Y' ACK, 'E' error, 'X' text transfer
    std::string text;
};

// What the fake server saw: each command packet's type and decoded data,
// and the attribute packets of sends.
struct fakeserver {
    ptypair line;
    pktend e;
    std::vector<std::pair<char, std::string>> got;
    std::vector<std::string> attrs;
    std::vector<std::string> sent;     // names of files sent to it

    bool open()
    {
        if (!line.open())
            return false;
        e.line = &line;
        return true;
    }

    bool step(int type, int seq, const std::string &data, bool raw = false)
    {
        if (!(raw ? e.putdata(type, seq, data) : e.put(type, seq, data)))
            return false;
        pktfields f = e.get();
        return f.ok && f.type == 'Y';
    }

    void answer(const reply &r)
    {
        if (r.kind != 'X') {
            e.put(r.kind, 0, r.text);
            return;
        }
        if (!step('S', 0, srvpars, true) || !step('X', 1, "reply"))
            return;
        int seq = 2;
        for (size_t off = 0; off < r.text.size(); off += 40)
            if (!step('D', seq++, r.text.substr(off, 40)))
                return;
        if (step('Z', seq, ""))
            step('B', seq + 1, "");
    }

    // A file sent to us (REMOTE PRINT): its attributes are kept.
    void receive()
    {
        e.putdata('Y', 0, srvparsattr);
        for (;;) {
            pktfields f = e.get();
            if (!f.ok)
                return;
            if (f.type == 'F')
                sent.push_back(f.data);
            if (f.type == 'A')
                attrs.push_back(e.lastraw);     // attributes travel as they stand
            e.put('Y', f.seq, "");
            if (f.type == 'B' || f.type == 'E')
                return;
        }
    }

    // Serves until every reply was given (a send counts as one request).
    void serve(const std::vector<reply> &replies)
    {
        size_t i = 0;
        while (i < replies.size()) {
            pktfields f = e.get(20000);
            if (!f.ok)
                return;
            switch (f.type) {
            case 'I':
                e.putdata('Y', f.seq, srvpars);
                break;
            case 'G':
            case 'C':
            case 'K':
                got.push_back({(char)f.type, f.data});
                answer(replies[i++]);
                break;
            case 'S':
                got.push_back({'S', ""});
                receive();
                i++;
                break;
            }
        }
    }
};

// One REMOTE command: the packet it must send (type 0: none at all), the
// answer it gets, and what the client must show.
struct rcase {
    std::string cmd;
    char type;
    std::string data;
    reply answer;
    std::string shows;
};

// Runs the commands in one client; every case's packet and display checked.
void runclient(const std::vector<rcase> &cases, const std::string &after = "",
               std::string *out = nullptr)
{
    fakeserver s;
    ASSERT_TRUE(s.open());
    peerspec spec;
    spec.cwd = scratch_dir();
    ASSERT_TRUE(writefile(spec.cwd + "/a.txt", "alpha\n"));
    spec.args = {"-Y", "-l", s.line.name};
    std::vector<reply> replies;
    for (const rcase &c : cases) {
        spec.input += c.cmd + "\n";
        if (c.type)
            replies.push_back(c.answer);
    }
    spec.input += after;
    peer p;
    ASSERT_TRUE(p.start(spec));
    s.serve(replies);
    EXPECT_GE(p.wait(20000), 0) << p.output();
    std::string output = p.output();
    size_t k = 0;
    for (const rcase &c : cases) {
        SCOPED_TRACE(c.cmd);
        if (c.type) {
            ASSERT_LT(k, s.got.size()) << output;
            EXPECT_EQ(s.got[k].first, c.type);
            EXPECT_EQ(s.got[k].second, c.data);
            k++;
        }
        if (!c.shows.empty()) {
            EXPECT_NE(output.find(c.shows), std::string::npos) << output;
        }
    }
    EXPECT_EQ(k, s.got.size());
    if (out)
        *out = output;
}

const reply ack{'Y', ""};

}  // namespace

// Catches a request whose letter, fields or length characters are wrong,
// a field after an empty one that is still sent, and a local refusal that
// sends something anyway.
TEST(RemoteClient, GenericCommandsByteForByte)
{
    std::string f95(95, 'n');
    runclient({
        {"remote cd", 'G', "C", {'Y', "/srv"}, "/srv\n"},
        {"remote cd /tmp/x", 'G', "C&/tmp/x", ack, ""},
        {"remote cwd dir", 'G', "C#dir", ack, ""},
        {"remote pwd", 'G', "A", {'Y', "/srv/here"}, "/srv/here\n"},
        {"remote directory", 'G', "D", {'X', "total 0\r\n"}, "total 0"},
        {"remote directory *.c", 'G', "D#*.c", ack, ""},
        {"remote delete x.txt", 'G', "E%x.txt", ack, ""},
        {"remote delete", 0, "", ack, "?Name of remote file(s) required"},
        {"remote help", 'G', "H", {'X', "Some help\r\n"}, "Some help"},
        {"remote login u p acct", 'G', "I!u!p$acct", ack, ""},
        {"remote login u", 'G', "I!u", ack, ""},
        {"remote logout", 'G', "I", ack, ""},
        {"remote copy a b", 'G', "K!a!b", ack, ""},
        {"remote copy a", 0, "", ack, "?Name of remote file or directory required"},
        {"remote rename old new", 'G', "R#old#new", ack, ""},
        {"remote rename old", 0, "", ack, "?Name of remote file required"},
        {"remote type a.txt", 'G', "T%a.txt", {'X', "alpha\r\n"}, "alpha"},
        {"remote type", 0, "", ack, "?Remote filename required"},
        {"remote type " + f95, 0, "", ack, "?Too long for the server"},
        {"remote space", 'G', "U", {'X', " Free space: 9K\n"}, " Free space: 9K\n"},
        {"remote space C:", 'G', "U\"C:", ack, ""},
        {"remote who", 'G', "W", ack, ""},
        {"remote who bob", 'G', "W#bob", ack, ""},
        {"remote query palvex version", 'G', "V!Q!K'version", {'Y', "100"}, "100\n"},
        {"remote query system HOME", 'G', "V!Q!S$HOME", ack, ""},
        {"remote query user x", 'G', "V!Q!G!x", ack, ""},
        {"remote query global x", 'G', "V!Q!G!x", ack, ""},
        {"remote assign x 1 2", 'G', "V!S!x#1 2", ack, ""},
        {"remote assign x", 'G', "V!S!x", ack, ""},
        {"remote host ls -l", 'C', "ls -l", {'X', "listing\r\n"}, "listing"},
        {"remote host", 0, "", ack, "?Remote host command required"},
        {"remote palvex show version", 'K', "show version", ack, ""},
        {"remote palvex", 0, "", ack, "?Remote Palvex command required"},
        {"remote", 0, "", ack, "?You must specify a command for the remote server"},
        {"bye", 'G', "L", ack, ""},
        {"finish", 'G', "F", ack, ""},
        {"remote pwd", 'G', "A", {'E', "Access denied"}, "?Access denied"},
        {"remote pwd", 'G', "A", {'Y', "after an error"}, "after an error\n"},
    });
}

// Catches REMOTE SET codes or values other than the server expects, a
// local setting that is not changed with the request (or changed when it
// must not be), and values refused locally that are sent anyway.
TEST(RemoteClient, RemoteSetSendsCodesAndSetsWhatItShould)
{
    std::string out;
    runclient(
        {
            {"remote set window 4", 'G', "S#406!4", ack, ""},
            {"remote set block-check blank-free-2", 'G', "S#400!B", ack, ""},
            {"remote set block-check 3", 'G', "S#400!3", ack, ""},
            {"remote set retry 20", 'G', "S#403\"20", ack, ""},
            {"remote set retry 95", 0, "", ack, "?Sorry, 94 is the maximum"},
            {"remote set transfer character-set ascii", 'G', "S#405", ack, ""},
            {"remote set transfer character-set latin1-iso", 'G', "S#405&I6/100", ack, ""},
            {"remote set transfer character-set japanese-euc", 'G', "S#405)I14/87/13", ack, ""},
            {"remote set file type binary", 'G', "S#300!1", ack, ""},
            {"remote set file names literal", 'G', "S#301!1", ack, ""},
            {"remote set file collision overwrite", 'G', "S#302!1", ack, ""},
            {"remote set file record-length 80", 'G', "S#312\"80", ack, ""},
            {"remote set incomplete keep", 'G', "S#310!1", ack, ""},
            {"remote set receive packet-length 1000", 'G', "S#401$1000", ack, ""},
            {"remote set receive packet-length 9", 0, "", ack, "Sorry, 10 is the minimum"},
            {"remote set receive timeout 20", 'G', "S#402\"20", ack, ""},
            {"remote set server timeout 30", 'G', "S#404\"30", ack, ""},
            {"remote set attributes date off", 'G', "S#135!0", ack, ""},
            {"remote set attributes off", 'G', "S#132!0", ack, ""},
            {"remote set attributes all off", 0, "", ack, "Sorry, command not available"},
            {"remote set", 0, "", ack, "?Parameter name required"},
        },
        "show protocol\nshow file\n", &out);
    // the local side changed with them, and only these
    EXPECT_NE(out.find("Window Size:      4 set"), std::string::npos) << out;
    EXPECT_NE(out.find("Max Retries:     20"), std::string::npos) << out;
    EXPECT_NE(out.find(" Type:    binary"), std::string::npos) << out;
    EXPECT_NE(out.find(" Attributes:       off"), std::string::npos) << out;
    EXPECT_NE(out.find("overwrite"), std::string::npos) << out;
}

// Catches a query whose answer is not kept for \v(query), and a capture
// that goes on into the next command.
TEST(RemoteClient, QueryReplyIsCaptured)
{
    std::string out;
    runclient(
        {
            {"remote query user x", 'G', "V!Q!G!x", {'Y', "the value"}, "the value\n"},
            {"echo [\\v(query)]", 0, "", ack, "[the value]\n"},
            {"remote query palvex y", 'G', "V!Q!K!y", {'X', "long\r\nvalue\r\n"}, ""},
            {"echo [\\v(query)]", 0, "", ack, "[long\r\nvalue\r\n]"},
            {"remote pwd", 'G', "A", {'Y', "/d"}, ""},
            {"echo [\\v(query)]", 0, "", ack, "[long\r\nvalue\r\n]"},
        },
        "", &out);
}

// Catches REMOTE PRINT that sends no disposition, or sends while the
// disposition attribute is off.
TEST(RemoteClient, PrintSendsTheDisposition)
{
    fakeserver s;
    ASSERT_TRUE(s.open());
    peerspec spec;
    spec.cwd = scratch_dir();
    ASSERT_TRUE(writefile(spec.cwd + "/a.txt", "alpha\n"));
    spec.args = {"-Y", "-l", s.line.name};
    // the SEND after a REMOTE PRINT is no print request
    spec.input = "remote print a.txt -P lp2 -#2\nsend a.txt\n"
                 "set attributes disposition off\nremote print a.txt\n";
    peer p;
    ASSERT_TRUE(p.start(spec));
    s.serve({ack, ack});
    EXPECT_GE(p.wait(20000), 0) << p.output();
    ASSERT_EQ(s.attrs.size(), 2u) << p.output();
    EXPECT_NE(s.attrs[0].find("++P-P lp2 -#2"), std::string::npos) << s.attrs[0];
    EXPECT_EQ(s.attrs[1].find('+'), std::string::npos) << s.attrs[1];
    EXPECT_NE(p.output().find("?Disposition Attribute is Off"), std::string::npos) << p.output();
}

// Catches a login password that reaches the debug or packet log, a login line kept
// for recall, and an omitted password that is echoed or not asked for.
TEST(RemoteClient, LoginPasswordStaysSecret)
{
    fakeserver s;
    ASSERT_TRUE(s.open());
    std::string dir = scratch_dir();
    std::thread srv([&] { s.serve({ack, ack, ack}); });
    ptyproc p;
    p.cwd = dir;
    ASSERT_TRUE(p.start({"-Y", "-l", s.line.name}));
    ASSERT_TRUE(p.expect("Palvex>"));
    p.type("log debugging d.log\r");
    ASSERT_TRUE(p.expect("Palvex>"));
    p.type("log packets p.log\r");
    ASSERT_TRUE(p.expect("Palvex>"));
    p.type("remote pwd\r");
    ASSERT_TRUE(p.expect("Palvex>"));
    p.type("remote login bob typedpw acct\r");
    ASSERT_TRUE(p.expect("Palvex>"));
    p.type("remote login alice\r");
    ASSERT_TRUE(p.expect("Password: "));
    p.type("hiddenpw\r");
    ASSERT_TRUE(p.expect("Palvex>"));
    srv.join();
    EXPECT_EQ(p.output().find("hiddenpw"), std::string::npos) << p.output();
    // recall: the line before the logins comes back, never a login
    p.type(xkey::up);
    EXPECT_TRUE(p.expect("remote pwd", 3000)) << p.output();
    p.type(xkey::up);
    EXPECT_TRUE(p.absent("login", 500)) << p.fresh();
    p.type(xkey::ctrl('u'));
    p.type("close debug-log\rclose packet-log\rexit\r");
    EXPECT_EQ(p.wait_exit(10000), 0);
    ASSERT_EQ(s.got.size(), 3u);
    EXPECT_EQ(s.got[1].second, "I#bob'typedpw$acct");
    EXPECT_EQ(s.got[2].second, "I%alice(hiddenpw");
    std::string log = readfile(dir + "/d.log");
    EXPECT_NE(log.find("setgen"), std::string::npos) << log;
    EXPECT_EQ(log.find("typedpw"), std::string::npos) << log;
    EXPECT_EQ(log.find("hiddenpw"), std::string::npos) << log;
    std::string plog = readfile(dir + "/p.log");
    EXPECT_NE(plog.find("I(login, not shown)"), std::string::npos) << plog;
    EXPECT_EQ(plog.find("typedpw"), std::string::npos) << plog;
    EXPECT_EQ(plog.find("hiddenpw"), std::string::npos) << plog;
}
