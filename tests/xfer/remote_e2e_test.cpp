// Two real palvex processes on one pty pair: a client running REMOTE
// commands against a server, both with transaction and packet logs, which
// are compared line by line.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "harness/fileio.h"
#include "transfer_harness.h"

namespace {

// The lines from the first that matches first (a pattern) on, against the
// patterns of want, one line each.
void block(const std::string &what, const std::string &text, const std::vector<std::string> &want)
{
    SCOPED_TRACE(what);
    std::vector<std::string> got = splitlines(text);
    size_t i = 0;
    while (i < got.size() && !std::regex_match(got[i], std::regex(want[0])))
        i++;
    ASSERT_LE(i + want.size(), got.size()) << text;
    for (size_t k = 0; k < want.size(); k++)
        EXPECT_TRUE(std::regex_match(got[i + k], std::regex(want[k])))
            << "[" << got[i + k] << "] against " << want[k] << "\n" << text;
}

const std::string date = "[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}";

}  // namespace

// Catches requests and answers that the two sides do not agree on, a
// server that loses its state between requests, and transaction or packet
// logs whose records do not follow their formats.
TEST(RemoteEndToEnd, ClientAndServerWithTheirLogs)
{
    duo d;
    ASSERT_TRUE(d.open());
    ASSERT_TRUE(d.put(1, "up.txt", "line one\nline two\n"));
    ASSERT_EQ(mkdir((d.dirs[0] + "/sub").c_str(), 0700), 0);
    ASSERT_TRUE(d.put(0, "sub/c.txt", "gamma\n"));
    peerspec server, client;
    server.input = "log transactions t.log\nlog packets p.log\nserver\n";
    // A request sent right after the last ACK of a reply can reach the
    // server in one read with that ACK, which the server drops with what
    // follows it: the client then sends it again after its time-out.
    client.input =
        "set send timeout 2\nlog transactions t.log\nlog packets p.log\n"
        "send up.txt\n"
        "remote cd sub\nremote pwd\nremote type c.txt\nremote cd ..\n"
        "remote rename up.txt moved.txt\nremote copy moved.txt copy.txt\n"
        "remote delete copy.txt\nremote directory *.txt\n"
        "remote query palvex version\n"
        "remote assign greeting hello there\nremote query user greeting\necho [\\v(query)]\n"
        "remote set file type binary\nremote host echo from-the-host\n"
        "remote space\nremote help\n"
        "finish\n";
    d.start(server, client);
    EXPECT_EQ(d.p[1].wait(), 0) << d.p[1].output();
    EXPECT_EQ(d.p[0].wait(20000), 0) << d.p[0].output();
    std::string out = d.p[1].output();
    char real[4096];
    ASSERT_NE(realpath(d.dirs[0].c_str(), real), nullptr);
    const std::string srvdir = real;
    const std::vector<std::string> answers = {
        srvdir + "/sub\n", "gamma", srvdir + "\n", "moved.txt", "100\n", "[hello there]\n",
        "from-the-host", " Free space: ", "Palvex Server REMOTE Commands:"};
    for (const std::string &shows : answers)
        EXPECT_NE(out.find(shows), std::string::npos) << shows << "\n" << out;
    EXPECT_EQ(d.file(0, "moved.txt"), "line one\nline two\n");
    bool there = true;
    d.file(0, "copy.txt", &there);
    EXPECT_FALSE(there);
    d.file(0, "up.txt", &there);
    EXPECT_FALSE(there);

    // the SEND as each side logged it
    std::string ct = d.file(1, "t.log"), st = d.file(0, "t.log");
    block("client", ct, {"Transaction Log: Palvex 1\\.0", " OS/2", date, "", "Transaction begins " + date,
                         "Global file mode: text", "", "Sending up\\.txt", " as UP\\.TXT",
                         " mode: text", " file character set .+", " xfer character set transparent",
                         " remote name: up\\.txt", " complete, size: 20", "",
                         "Transaction complete " + date, " elapsed time \\(seconds\\)  : [0-9]+",
                         ""});
    block("server", st, {"Transaction begins " + date, "Global file mode: text",
                         "Collision action: backup", "", "Receiving UP\\.TXT", " local name: up\\.txt",
                         " mode: text", " file character-set .+", " xfer character-set transparent",
                         " complete, size: 20", "", "Transaction complete " + date});
    block("server's reply", st, {"Sending from: cat -- c\\.txt", " complete, size: 7"});
    block("server's CD", st, {"Directory requested:  sub", "Changed directory to " + srvdir + "/sub"});
    EXPECT_EQ(splitlines(ct).back(), "Transaction Log Closed");
    EXPECT_EQ(splitlines(st).back(), "Transaction Log Closed");

    // every packet-log line is direction, sequence, seconds and the packet;
    // the SEND is S F A D Z B, each answered
    std::string cp = d.file(1, "p.log");
    std::vector<std::string> pl = splitlines(cp);
    ASSERT_GE(pl.size(), 12u) << cp;
    for (const std::string &l : pl)
        EXPECT_TRUE(std::regex_match(l, std::regex("[srS#]-([0-9]{2}|xx)-[0-9]{2}-[\\s\\S]+"))) << l;
    const char types[] = "SYFYAYDYZYBY";
    for (int i = 0; i < 12; i++) {
        SCOPED_TRACE(pl[i]);
        EXPECT_EQ(pl[i][0], i % 2 ? 'r' : 's');
        std::string seq = pl[i].substr(2, 2);
        EXPECT_EQ(std::stoi(seq), i / 2);
        // the type follows the start, length and sequence characters
        EXPECT_EQ(pl[i][11], types[i]);
    }
    EXPECT_FALSE(d.file(0, "p.log").empty());
}
