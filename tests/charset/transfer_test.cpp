// Text files between two real palvex processes whose file character sets
// differ, set up by SET commands as a user would. Catches a translation
// applied on one side only, a receiver that ignores the transfer set named
// in the attribute packet, a two-letter spelling lost between packets, and
// a Japanese file cut short or changed on its way.
#include <gtest/gtest.h>

#include <string>

#include "cstest.h"
#include "transfer_harness.h"

namespace {

peerspec driven(const std::string &commands)
{
    peerspec p;
    p.args = {"-Y"};
    p.input = commands;
    return p;
}

// One file from side 0 to side 1; what arrived.
std::string transfer(const std::string &data, const std::string &sender, const std::string &receiver,
                     bool *ok)
{
    duo d;
    *ok = false;
    if (!d.open() || !d.put(0, "t.txt", data))
        return "";
    d.start(driven(sender + "send t.txt\nexit\n"), driven(receiver + "receive\nexit\n"));
    int s = d.p[0].wait(), r = d.p[1].wait();
    EXPECT_EQ(s, 0) << d.p[0].output();
    EXPECT_EQ(r, 0) << d.p[1].output();
    std::string got = d.file(1, "t.txt", ok);
    EXPECT_TRUE(*ok) << d.p[1].output();
    return got;
}

}

// Every byte from a Latin-1 file into a CP850 one lands where the charts
// say, and a CP850 file sent back into Latin-1 is the first file again: all
// 256 bytes, then a file of many buffers with runs of equal bytes.
TEST(CharsetTransfers, EveryByteIntoAnotherSetAndBack)
{
    std::string many;
    for (int i = 0; i < 400; i++)
        many += cstest::allbytes() + std::string(i % 50, (char)(0x80 + i % 128));
    auto l1 = cstest::chart("ISO-8859-1"), pc = cstest::chart("IBM850");
    for (const std::string &data : {cstest::allbytes(), many}) {
        SCOPED_TRACE(data.size());
        bool ok;
        std::string there = transfer(data, "set file character-set latin1-iso\n"
                                           "set transfer character-set latin1-iso\n",
                                     "set file character-set cp850\n", &ok);
        ASSERT_TRUE(ok);
        ASSERT_EQ(there.size(), data.size());
        int bad = 0;
        for (size_t i = 0; i < data.size(); i++) {
            int c = (unsigned char)data[i];
            int want = c < 0x80 ? c : cstest::byteof(pc, l1[c]);
            if (want >= 0 && (unsigned char)there[i] != want && bad++ < 5)
                ADD_FAILURE() << "byte " << i << " (0x" << std::hex << c << ")";
        }
        std::string back = transfer(there, "set file character-set cp850\n"
                                           "set transfer character-set latin1-iso\n",
                                    "set file character-set latin1-iso\n", &ok);
        ASSERT_TRUE(ok);
        EXPECT_TRUE(back == data);
    }
}

namespace {

struct xcase {
    const char *what;
    std::string data;
    const char *sender, *receiver;
    std::string want;
};

const xcase xcases[] = {
    // the sender spells out into ASCII: the second letter goes back into its input
    {"spelled by the sender", "K\x84se\n",
     "set language german\nset file character-set cp437\nset transfer character-set ascii\n",
     "set file character-set ascii\n", "Kaese\n"},
    // the receiver spells out: the second letter is decoded next
    {"spelled by the receiver", "K\xe4se \xdf\n",
     "set file character-set latin1-iso\nset transfer character-set latin1-iso\n",
     "set language german\nset file character-set ascii\n", "Kaese ss\n"},
    // a run of spelled characters crosses packet boundaries
    {"spellings across packets", std::string(3000, '\xe4') + "\n",
     "set file character-set latin1-iso\nset transfer character-set latin1-iso\n",
     "set language german\nset file character-set ascii\n", [] {
         std::string s;
         for (int i = 0; i < 3000; i++)
             s += "ae";
         return s + "\n";
     }()},
    // the receiver takes the transfer set from the attribute packet
    {"transfer set from the attribute packet", "\xb1\xe6\n",
     "set file character-set latin2-iso\nset transfer character-set latin2-iso\n",
     "set file character-set ascii\n", "ac\n"},
    {"national set to national set", "{|}\n",
     "set file character-set german\nset transfer character-set latin1-iso\n",
     "set file character-set swedish\n", "{|~\n"},
    {"cyrillic through ASCII in Russian", "\x8f\xe0\xa8\xa2\xa5\xe2\n",
     "set language russian\nset file character-set cp866-cyrillic\nset transfer character-set ascii\n",
     "set language russian\nset file character-set koi8-cyrillic\n", "\xf0\xf2\xe9\xf7\xe5\xf4\n"},
    {"Shift-JIS into JIS7", "\x88\x9f\xb1" "A\n",
     "set file character-set shift-jis-kanji\nset transfer character-set japanese-euc\n",
     "set file character-set jis7-kanji\n", "\x1b$B0!\x1b(J\x0e\x31\x0f" "A\n"},
    {"JIS7 into Shift-JIS", "\x1b$B0!\x1b(BA\n",
     "set file character-set jis7-kanji\nset transfer character-set japanese-euc\n",
     "set file character-set shift-jis-kanji\n", "\x88\x9f" "A\n"},
    {"EUC into Shift-JIS", "\xb0\xa1\x8e\xb1\n",
     "set file character-set japanese-euc\nset transfer character-set japanese-euc\n",
     "set file character-set shift-jis-kanji\n", "\x88\x9f\xb1\n"},
    // invalid and cut pairs arrive as they were
    {"invalid Shift-JIS kept", "\x88\x9f\x88\n\x81\x7f" "x\xe0",
     "set file character-set shift-jis-kanji\nset transfer character-set japanese-euc\n",
     "set file character-set shift-jis-kanji\n", "\x88\x9f\x88\n\x81\x7f" "x\xe0"},
};

class Between : public testing::TestWithParam<xcase> {};

}

TEST_P(Between, ArrivesAsTheTablesSay)
{
    const xcase &c = GetParam();
    bool ok;
    std::string got = transfer(c.data, c.sender, c.receiver, &ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(got == c.want) << "got [" << got << "]";
}

INSTANTIATE_TEST_SUITE_P(Sets, Between, testing::ValuesIn(xcases),
                         cstest::casename<xcase>);
