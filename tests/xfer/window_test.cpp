// Sliding windows on a real pseudo-terminal: the test is the peer, sending
// packets out of order, losing and repeating them, and reads back every ACK,
// NAK and resend the engine produces.
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include "xfertest.h"
#include "cmd/settings.h"
#include "sys/line.h"
#include "xfer/buffers.h"
#include "xfer/packet.h"
#include "xfer/params.h"
#include "xfer/protostate.h"
#include "xfer/window.h"
#include "harness/sanitizer.h"

TEST(Window, ChkwinTable)
{
    struct { int n, bottom, slots, want; } cases[] = {
        {5, 5, 1, 0}, {4, 5, 1, 1}, {6, 5, 1, -1},
        {0, 62, 4, 0}, {1, 62, 4, 0}, {2, 62, 4, -1}, {61, 62, 4, 1}, {58, 62, 4, 1}, {57, 62, 4, -1},
        {64, 0, 4, -2}, {0, -1, 4, -2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + " in " + std::to_string(c.bottom) + "+" + std::to_string(c.slots));
        EXPECT_EQ(chkwin(c.n, c.bottom, c.slots), c.want);
    }
    // with 32 slots the two windows cover every sequence number
    for (int bottom = 0; bottom < 64; bottom++)
        for (int n = 0; n < 64; n++)
            EXPECT_NE(chkwin(n, bottom, 32), -1);
}

TEST(Window, PoolsAndSlots)
{
    xfer_reset();
    EXPECT_EQ(bigsbsiz, 90515);
    EXPECT_EQ(bigrbsiz, 90515);
    char *pool = bigbuf;
    EXPECT_EQ(inibufs(79, 90500), -1);
    EXPECT_EQ(bigbuf, pool);
    EXPECT_EQ(bigsbsiz, 90515);
    ASSERT_EQ(inibufs(1000, 3000), 0);
    EXPECT_EQ(bigsbsiz, 1005);    // of 4040 bytes, the send share in twentieths: 5/20
    EXPECT_EQ(bigrbsiz, 3025);
    ASSERT_EQ(inibufs(90500, 90500), 0);

    pktslot t[MAXWS];
    char buf[400];
    EXPECT_EQ(makebuf(0, 400, buf, t), -1);
    EXPECT_EQ(makebuf(33, 400, buf, t), -1);
    EXPECT_EQ(makebuf(32, 319, buf, t), -2);
    EXPECT_EQ(makebuf(4, 400, buf, t), 100);
    EXPECT_EQ(t[3].bf_adr, buf + 300);
    EXPECT_EQ(window(0), -1);
    EXPECT_EQ(window(33), -1);

    ASSERT_EQ(window(2), 0);
    EXPECT_EQ(getsbuf(64), -4);
    EXPECT_EQ(getsbuf(7), 7);
    EXPECT_EQ(encdata, s_pkt[sseqtbl[7]].bf_adr + 7);
    EXPECT_EQ(getsbuf(8), 8);
    EXPECT_EQ(getsbuf(9), -1);
    EXPECT_EQ(freesbuf(7), 0);
    EXPECT_EQ(freesbuf(7), -1);   // already free: nothing changes
    EXPECT_EQ(sbufnum, 1);
    EXPECT_EQ(getsbuf(9), 9);
    EXPECT_EQ(getrbuf(), 0);
    EXPECT_EQ(getrbuf(), 1);
    EXPECT_EQ(getrbuf(), -1);
    EXPECT_EQ(freerbuf(1), 0);
    EXPECT_EQ(freerbuf(1), -1);
    EXPECT_EQ(freerbuf(-1), -1);
    xfer_reset();
}

// The receiving side: packets early, lost and repeated.
class Receiving : public ::testing::Test {
protected:
    ptyline line;
    void SetUp() override
    {
        xfer_reset();
        ASSERT_TRUE(line.open());
        ASSERT_EQ(window(4), 0);
        nakstate = 1;
        winlo = 0;
        timint = 2;
    }
    void TearDown() override
    {
        holdanswers = 0;
        ttdropheld();
        xfer_reset();
    }
    // the next packet the engine sent: its type and number
    std::string sent()
    {
        pktfields f = parse(line.getpkt(1000));
        if (!f.ok)
            return "none";
        return std::string(1, (char)f.type) + std::to_string(f.seq) + (f.data.empty() ? "" : ":" + f.data);
    }
};

TEST_F(Receiving, EarlyLostAndRepeatedPackets)
{
    // 1 arrives before 0: it is kept, and 0 (missing, never NAKed) is NAKed
    line.put(frame('D', 1, "one"));
    line.put(frame('D', 0, "zero"));
    EXPECT_EQ(input(), 'D');
    EXPECT_EQ(rsn, 0);
    EXPECT_STREQ(rdatap, "zero");
    EXPECT_EQ(sent(), "N0");
    ackempty();
    EXPECT_EQ(sent(), "Y0");
    EXPECT_EQ(winlo, 1);
    // 1 is already here: handed out without a read
    EXPECT_EQ(input(), 'D');
    EXPECT_EQ(rsn, 1);
    EXPECT_STREQ(rdatap, "one");
    ackempty();
    EXPECT_EQ(sent(), "Y1");

    // 2 is lost: 3 makes us NAK 2; the resent 2 comes, then 3 from its slot
    line.put(frame('D', 3, "three"));
    line.put(frame('D', 2, "two"));
    EXPECT_EQ(input(), 'D');
    EXPECT_STREQ(rdatap, "two");
    EXPECT_EQ(sent(), "N2");
    ackempty();
    EXPECT_EQ(sent(), "Y2");
    EXPECT_EQ(input(), 'D');
    EXPECT_STREQ(rdatap, "three");
    ackempty();
    EXPECT_EQ(sent(), "Y3");

    // 3 again (our ACK was lost): ACKed again and read past
    line.put(frame('D', 3, "three"));
    line.put(frame('D', 4, "four"));
    EXPECT_EQ(input(), 'D');
    EXPECT_EQ(rsn, 4);
    EXPECT_EQ(sent(), "Y3");
    ackempty();
    EXPECT_EQ(sent(), "Y4");
    EXPECT_EQ(rbufnum, 4);
    EXPECT_EQ(sbufnum, 4);
}

// Inside the state machine's loop the answers to a burst wait for each other,
// but never more than half the window of them, so the sender goes on.
TEST_F(Receiving, AtMostHalfTheWindowOfAnswersWait)
{
    for (int i = 0; i < 4; i++)
        line.put(frame('D', i, "data"));
    holdanswers = 1;
    lasttype = 'D';
    for (int i = 0; i < 3; i++) {
        ASSERT_EQ(rpack(), 'D');
        ASSERT_GT(spack('Y', i, 0, ""), 0);
    }
    EXPECT_EQ(sent(), "Y0");
    EXPECT_EQ(sent(), "Y1");
    EXPECT_EQ(sent(), "Y2");
}

TEST_F(Receiving, DamagedPacketNaksTheFirstMissingOne)
{
    std::string bad = frame('D', 1, "one");
    bad[5] ^= 2;
    line.put(frame('D', 1, "one"));   // 0 missing: NAK 0
    line.put(bad);                    // 0 already NAKed, 1 here: NAK 2
    line.put(frame('D', 0, "zero"));
    EXPECT_EQ(input(), 'D');
    EXPECT_EQ(rsn, 0);
    EXPECT_EQ(sent(), "N0");
    EXPECT_EQ(sent(), "N2");
    EXPECT_EQ(pktdamaged, 1);
}

// A wide window's sender may still be short of our window's top after lost
// ACKs; a NAK past what it has sent reads to it as one of the window before.
TEST_F(Receiving, DamagedPacketsNakNoFurtherThanWhatArrived)
{
    std::string bad = frame('D', 0, "zero");
    bad[5] ^= 2;
    for (int i = 0; i < 3; i++)
        line.put(bad);
    line.put(frame('D', 1, "one"));
    line.put(bad);
    line.put(frame('D', 0, "zero"));
    EXPECT_EQ(input(), 'D');
    EXPECT_EQ(rsn, 0);
    EXPECT_EQ(sent(), "N0");
    EXPECT_EQ(sent(), "N2");   // 1 is here, so 2 may have been sent
    EXPECT_EQ(sent(), "none");
    EXPECT_EQ(pktdamaged, 4);
}

TEST_F(Receiving, SendInitAckRebuiltWhenLost)
{
    // our ACK of the S packet carried our parameters: a repeated S gets them again
    window(1);
    winlo = 0;
    line.put(frame('S', 0, "~* @-#Y1~^! z0___D"));
    ASSERT_EQ(input(), 'S');
    rcvsinit(rdatap);
    pktfields first = parse(line.getpkt());
    ASSERT_TRUE(first.ok);
    EXPECT_EQ(first.type, 'Y');
    line.put(frame('S', 0, "~* @-#Y1~^! z0___D"));
    line.put(frame('F', 1, "A.TXT"));
    EXPECT_EQ(input(), 'F');
    pktfields again = parse(line.getpkt());
    EXPECT_TRUE(again.ok);
    EXPECT_EQ(again.seq, 0);
    EXPECT_EQ(again.data, first.data);
}

TEST_F(Receiving, TimeoutsNakUntilTheLimit)
{
    SKIP_UNDER_THREAD_SANITIZER("the time-out's signal, held back in a must-complete section, never comes");
    window(1);
    winlo = 0;
    timint = 1;
    retrylimit = 0;
    EXPECT_EQ(input(), 'E');
    EXPECT_STREQ(msgbuf, "Sent too many NAKs.");
    EXPECT_EQ(sent(), "N0");
    EXPECT_EQ(sent(), "E0:Too many retries.");
    EXPECT_EQ(pkttimeouts, 2);
}

// The sending side: ACKs early, repeated, for packets not sent; NAKs; the
// retry limit.
class Sending : public ::testing::Test {
protected:
    ptyline line;
    std::string sentpkts[64];
    void SetUp() override
    {
        xfer_reset();
        ASSERT_TRUE(line.open());
        timint = 2;
    }
    void TearDown() override { xfer_reset(); }
    // data packets 1..n in a window of slots, as the sender fills it
    void fill(int slots, int n)
    {
        ASSERT_EQ(window(slots), 0);
        nakstate = 0;
        winlo = 1;
        pktnum = 0;
        for (int i = 1; i <= n; i++) {
            ASSERT_EQ(nxtpkt(), i);
            std::string d = "data" + std::to_string(i);
            spack('D', i, (int)d.size(), d.c_str());
            sentpkts[i] = line.getpkt();
        }
    }
};

TEST_F(Sending, AcksInAnyOrder)
{
    fill(4, 4);
    // 2 before 1: remembered, then handed out as soon as the bottom gets there
    line.put(frame('Y', 2, ""));
    line.put(frame('Y', 1, ""));
    EXPECT_EQ(input(), 'Y');
    EXPECT_EQ(winlo, 2);
    EXPECT_EQ(input(), 'Y');
    EXPECT_EQ(winlo, 3);
    EXPECT_EQ(sbufnum, 2);

    // repeated ACKs of 2 (below the window) and of 4 (already counted), and
    // one for 6, which was never sent: none of them changes anything
    line.put(frame('Y', 4, ""));
    line.put(frame('Y', 2, ""));
    line.put(frame('Y', 4, ""));
    line.put(frame('Y', 6, ""));
    // a NAK for 3 sends it again, byte for byte
    line.put(frame('N', 3, ""));
    line.put(frame('Y', 3, ""));
    EXPECT_EQ(input(), 'Y');
    EXPECT_EQ(winlo, 4);
    EXPECT_EQ(line.getpkt(), sentpkts[3]);
    EXPECT_EQ(pktretrans, 1);
    EXPECT_EQ(input(), 'Y');
    EXPECT_EQ(winlo, 5);
    EXPECT_EQ(pktnum, 4);
    EXPECT_EQ(sbufnum, 4);
    EXPECT_EQ(rbufnum, 4);
    EXPECT_EQ(ackmark[6], 0);
    EXPECT_EQ(line.get(100), "");
}

// Catches a NAK inside the window answered with the window's first packet
// instead of the one it names.
TEST_F(Sending, NakInsideTheWindowResendsThatPacket)
{
    fill(4, 4);
    line.put(frame('N', 3, ""));
    line.put(frame('Y', 1, ""));
    EXPECT_EQ(input(), 'Y');
    EXPECT_EQ(winlo, 2);
    EXPECT_EQ(line.getpkt(), sentpkts[3]);
    EXPECT_EQ(s_pkt[sseqtbl[3]].pk_rtr, 1);
    EXPECT_EQ(pktretrans, 1);
    EXPECT_EQ(line.get(100), "") << "only packet 3 goes again";
}

TEST_F(Sending, NakForTheNextPacketAcksThisOne)
{
    fill(1, 1);
    line.put(frame('N', 2, ""));
    EXPECT_EQ(input(), 'Y');
    EXPECT_EQ(winlo, 2);
    EXPECT_EQ(sseqtbl[1], -1);

    // except for the Send-Init: its parameters must come back in a real ACK
    xfer_reset();
    nakstate = 0;
    sipkt('S');
    std::string s = line.getpkt();
    line.put(frame('N', 1, ""));
    line.put(frame('Y', 0, "z* @-#Y1~^! z0___D"));
    EXPECT_EQ(input(), 'Y');
    EXPECT_EQ(line.getpkt(), s);
    EXPECT_STREQ(rdatap, "z* @-#Y1~^! z0___D");
}

TEST_F(Sending, RetryLimitOfTenSendsTwelveTimes)
{
    fill(1, 1);
    int copies = 1;
    for (int i = 0; i < 12; i++)
        line.put(frame('N', 1, ""));
    EXPECT_EQ(input(), 'E');
    EXPECT_STREQ(msgbuf, "Too many retries.");
    for (;;) {
        pktfields f = parse(line.getpkt(500));
        if (!f.ok)
            break;
        if (f.type == 'D')
            copies++;
        else
            EXPECT_EQ(f.data, "Too many retries.");
    }
    EXPECT_EQ(copies, 12);
}

TEST_F(Sending, TimeoutResendsTheBottom)
{
    fill(2, 2);
    timint = 1;
    line.put(frame('Y', 2, ""));
    // nothing for 1 within the time-out: it goes again
    std::thread peer([&] {
        std::string again = line.getpkt(3000);
        EXPECT_EQ(again, sentpkts[1]);
        line.put(frame('Y', 1, ""));
    });
    EXPECT_EQ(input(), 'Y');
    peer.join();
    EXPECT_EQ(pkttimeouts, 1);
    EXPECT_EQ(input(), 'Y');
    EXPECT_EQ(winlo, 3);
}

TEST(Window, PacketLengthFollowsErrors)
{
    xfer_reset();
    spsiz = spmax = 1000;
    pktssent = 2;
    numerrs = 1;
    rcalcpsiz();
    EXPECT_EQ(spsiz, 1000);
    pktssent = 3;
    struct { int errs, want; } steps[] = {{1, 500}, {1, 250}, {0, 310}, {0, 385}, {1, 192}, {1, 96},
                                          {1, 48}, {1, 24}, {1, 20}, {0, 25}};
    for (const auto &s : steps) {
        numerrs = s.errs;
        rcalcpsiz();
        EXPECT_EQ(spsiz, s.want);
        EXPECT_EQ(numerrs, 0);
    }
    spsiz = 990;
    rcalcpsiz();
    EXPECT_EQ(spsiz, 1000);
    xfer_reset();
}
