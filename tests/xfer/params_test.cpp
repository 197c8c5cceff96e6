// Initial parameters: our Send-Init string for given settings, and what is
// adopted from the peer's, including the strings a careless peer sends.
#include <gtest/gtest.h>
#include <string>
#include "xfertest.h"
#include "cmd/settings.h"
#include "sys/line.h"
#include "xfer/buffers.h"
#include "xfer/packet.h"
#include "xfer/params.h"
#include "xfer/protostate.h"
#include "xfer/window.h"

// Checks both halves of the parameter exchange. rpar turns the current settings into our Send-Init
// string, and spar reads the peer's string and stores what both sides can use in globals such as
// spsiz, wslotn and bctr. The table tests reset the state for each case, apply one change of
// settings, make the call and then compare. No packets travel, and the line is closed throughout.
// The last test covers tinit, which brings the state back to the start of a transaction.
class Params : public ::testing::Test {
protected:
    void SetUp() override
    {
        ttclose();   // no line: time-outs stay as set
        xfer_reset();
    }
    void TearDown() override { xfer_reset(); }
};

// Each position of the string is one field, numbers being written plus 32: 'z' is a length of 90,
// '(' a window of 8. The pad character has its 64 bit flipped instead, so 127 becomes '?'. The
// long length takes two base-95 digits and comes out one below urpsiz: '~' and '}' are 94 * 95 +
// 93 = 9023 for 9024, '=' and 'b' are 29 * 95 + 66 = 2821 for 2822.
TEST_F(Params, OurSendInit)
{
    struct rparcase {
        const char *name;
        // A lambda without captures converts to a plain function pointer, so a setting can be
        // changed from the table because it is a global.
        void (*set)();
        const char *want;
    } cases[] = {
        {"defaults", [] {}, "z* @-#Y1~^! z0___D"},
        {"block check 3", [] { bctr = 3; }, "z* @-#Y3~^! z0___D"},
        {"blank-free block check", [] { bctr = 4; }, "z* @-#YB~^! z0___D"},
        {"parity asks for 8th-bit prefixing", [] { parity = 'e'; }, "z* @-#&1~^! z0___D"},
        {"locking shifts forced", [] { lscapu = 2; }, "z* @-#N1~^! z0___D"},
        {"no repeat counts", [] { rptenable = 0; }, "z* @-#Y1 ^! z0___D"},
        {"padding, end and prefix", [] { mypadn = 3; mypadc = 127; eol = 10; myctlq = '!'; },
         "z*#?*!Y1~^! z0___D"},
        {"no capabilities", [] { lpcapr = swcapr = atcapr = rscapr = lscapr = 0; },
         "z* @-#Y1~ ! z0___D"},
        {"window of 8", [] { wslotr = 8; }, "z* @-#Y1~^( z0___D"},
        {"long packets", [] { urpsiz = 9024; rpsiz = 94; }, "~* @-#Y1~^!~}0___D"},
        // 32 slots of 9024 would not fit the receive pool: the length is refitted
        {"long packets in 32 slots", [] { urpsiz = 9024; rpsiz = 94; wslotr = 32; },
         "~* @-#Y1~^@=b0___D"},
        {"server, binary, literal names", [] { server = 1; binary = 1; fnconv = 0; },
         "z* @-#Y1~^! z0___C"},
        {"time-out to ask for", [] { rcvtimeout = 94; }, "z~ @-#Y1~^! z0___D"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The reset must come before set, or it would wipe the case's own settings; it also keeps
        // them from reaching the next case.
        xfer_reset();
        c.set();
        EXPECT_STREQ(rpar(), c.want);
        EXPECT_STREQ(initreply, c.want);
        // Offset 6 is the 8th-bit prefix field. What we offered there is remembered in sentqbin:
        // 'Y', '&' or 'N' in these cases.
        EXPECT_EQ(sentqbin, c.want[6]);
    }
    xfer_reset();
    urpsiz = 9024;
    wslotr = 32;
    rpar();
    // rpar lowers the setting itself, not just the number in the string, so later users of urpsiz
    // see the length that fits.
    EXPECT_EQ(urpsiz, 2822);
}

TEST_F(Params, AdjpklFitsTheSlots)
{
    // The slots share the pool equally, and the length ends up 6 below the share: 90515 / 32 is
    // 2828, giving 2822, and 8000 / 8 is 1000, giving 994. A length that already fits is returned
    // unchanged, so adjusting twice does no harm.
    EXPECT_EQ(adjpkl(9024, 32, 90515), 2822);
    EXPECT_EQ(adjpkl(90, 1, 90515), 90);
    EXPECT_EQ(adjpkl(2000, 8, 8000), 994);
    EXPECT_EQ(adjpkl(994, 8, 8000), 994);
}

TEST_F(Params, OnlyMaxlGivesTheDefaults)
{
    // These start away from their defaults, so the zeros and the window of 1 expected below can
    // only come from spar, not from the reset.
    ebqflg = rptflg = 1;
    wslotn = 4;
    spar("z");
    EXPECT_EQ(spsiz, 90);
    // Without a time-out from the peer, our own rtimo is used.
    EXPECT_EQ(timint, rtimo);
    EXPECT_EQ(npad, 0);
    EXPECT_EQ(seol, 13);
    EXPECT_EQ(ctlq, '#');
    EXPECT_EQ(ebqflg, 0);
    EXPECT_EQ(bctr, 1);
    EXPECT_EQ(rptflg, 0);
    // One sum covers five capability flags: 0 here means that none of them was left on.
    EXPECT_EQ(atcapu + lpcapu + swcapu + rscapu + lscapu, 0);
    EXPECT_EQ(wslotn, 1);
}

// set prepares our side before spar reads peer, and check looks at the globals afterwards. A
// string that ends early is how a peer leaves out the remaining fields.
struct sparcase {
    const char *name;
    void (*set)();
    std::string peer;
    void (*check)();
};

TEST_F(Params, AdoptedFromThePeer)
{
    // Characters are read as their code minus 32. '%' is 5 and below 10, so the length stays at
    // 80. '\xff' asks for 223 pad characters and gets PADBUFSIZ. '\x84' and a blank are 100 * 95 =
    // 9500, cut to 9024, whereas '~~' is exactly 94 * 95 + 94 = 9024. 'H' asks for a window of 40
    // and gets 32. With '_' the CAPAS value is 63, whose lowest bit announces another CAPAS byte,
    // so window and long length sit one place further on.
    const sparcase cases[] = {
        {"MAXL below 10 counts as missing", [] {}, "%", [] { EXPECT_EQ(spsiz, 80); }},
        {"the user's length caps the peer's", [] { longpktreq = 1; spsizuser = spsiz = 60; }, "z",
         [] { EXPECT_EQ(spsiz, 60); }},
        {"the peer's shorter length wins", [] { longpktreq = 1; spsizuser = spsiz = 60; }, "J",
         [] { EXPECT_EQ(spsiz, 42); }},
        {"a short MAXL is not taken even with a length of our own", [] { longpktreq = 1; spsizuser = spsiz = 60; }, "#",
         [] { EXPECT_EQ(spsiz, 60); }},
        {"the peer's time-out", [] {}, "z(", [] { EXPECT_EQ(timint, 8); }},
        {"our fixed time-out", [] { stimo_user = 1; rtimo = 3; }, "z(", [] { EXPECT_EQ(timint, 3); }},
        {"padding", [] {}, "z*#?", [] { EXPECT_EQ(npad, 3); EXPECT_EQ(padch, 127); EXPECT_EQ(padbuf[2], 127); }},
        {"padding clamped to the pad buffer", [] {}, "z*\xff@", [] { EXPECT_EQ(npad, PADBUFSIZ); }},
        {"end character 0 means CR", [] {}, "z* @ ", [] { EXPECT_EQ(seol, 13); }},
        {"end character above 31 means CR", [] {}, "z* @@", [] { EXPECT_EQ(seol, 13); }},
        {"end character LF", [] {}, "z* @*", [] { EXPECT_EQ(seol, 10); }},
        {"control prefix", [] {}, "z* @-!", [] { EXPECT_EQ(ctlq, '!'); }},
        {"a control prefix out of range", [] {}, "z* @-A", [] { EXPECT_EQ(ctlq, '#'); }},
        {"the peer wants 8th-bit prefixing", [] {}, "z* @-#&", [] { EXPECT_EQ(ebqflg, 1); EXPECT_EQ(ebq, '&'); }},
        {"with another prefix", [] {}, "z* @-#'", [] { EXPECT_EQ(ebqflg, 1); EXPECT_EQ(ebq, '\''); }},
        {"willing, without parity", [] {}, "z* @-#Y", [] { EXPECT_EQ(ebqflg, 0); }},
        {"willing, with parity", [] { parity = 'e'; }, "z* @-#Y", [] { EXPECT_EQ(ebqflg, 1); EXPECT_EQ(ebq, '&'); }},
        {"unwilling", [] { parity = 'e'; }, "z* @-#N", [] { EXPECT_EQ(ebqflg, 0); EXPECT_EQ(ebqstate, 0); }},
        {"locking shifts forced", [] { lscapu = 2; }, "z* @-#&1~~",
         [] { EXPECT_EQ(ebqflg, 0); EXPECT_EQ(ebq, 'N'); EXPECT_EQ(lscapu, 2); }},
        {"8th-bit prefix equal to the control prefix", [] {}, "z* @-&&",
         [] { EXPECT_EQ(ctlq, '&'); EXPECT_EQ(ebqflg, 0); }},
        {"block check B", [] {}, "z* @-#YB", [] { EXPECT_EQ(bctr, 4); }},
        {"block check 3", [] {}, "z* @-#Y3", [] { EXPECT_EQ(bctr, 3); }},
        {"block check 5", [] {}, "z* @-#Y5", [] { EXPECT_EQ(bctr, 1); }},
        {"repeat prefix from a Send-Init", [] {}, "z* @-#Y1*", [] { EXPECT_EQ(rptflg, 1); EXPECT_EQ(rptq, '*'); }},
        {"repeat prefix in an ACK, ours echoed", [] { lasttype = 'Y'; }, "z* @-#Y1~", [] { EXPECT_EQ(rptflg, 1); }},
        {"repeat prefix in an ACK, another", [] { lasttype = 'Y'; }, "z* @-#Y1*", [] { EXPECT_EQ(rptflg, 0); }},
        {"repeat counts disabled", [] { rptenable = 0; }, "z* @-#Y1~", [] { EXPECT_EQ(rptflg, 0); }},
        // prefixes that coincide would make the data ambiguous: repeat counts go
        {"repeat prefix equal to the peer's control prefix", [] {}, "z* @-~Y1~",
         [] { EXPECT_EQ(rptflg, 0); EXPECT_EQ(rpar()[8], ' '); }},
        {"repeat prefix equal to our control prefix", [] {}, "z* @-!Y1#", [] { EXPECT_EQ(rptflg, 0); }},
        {"repeat prefix equal to the 8th-bit prefix", [] {}, "z* @-#&1&",
         [] { EXPECT_EQ(ebqflg, 1); EXPECT_EQ(rptflg, 0); }},
        {"capabilities", [] {}, "z* @-#&1~^", [] {
             // '^' is 62, binary 111110: five capability bits, with the lowest clear to end the
             // list. swcapu still ends at 0 because the string stops before the window field, and
             // lscapu is 1 because '&' turned 8th-bit prefixing on.
             EXPECT_EQ(lpcapu, 1); EXPECT_EQ(swcapu, 0); EXPECT_EQ(atcapu, 1);
             EXPECT_EQ(rscapu, 1); EXPECT_EQ(lscapu, 1); }},
        {"locking shifts only with 8th-bit prefixing", [] {}, "z* @-#Y1~^", [] { EXPECT_EQ(lscapu, 0); }},
        {"what we did not ask for is not used", [] { atcapr = 0; }, "z* @-#Y1~^", [] { EXPECT_EQ(atcapu, 0); }},
        {"long packets", [] {}, "z* @-#Y1~^!-=", [] { EXPECT_EQ(spsiz, 1264); }},
        {"long packets cut to 9024", [] {}, "z* @-#Y1~^!\x84 ", [] { EXPECT_EQ(spsiz, 9024); EXPECT_EQ(spmax, 9024); }},
        {"long packets cut to the user's", [] { longpktreq = 1; spsizuser = 5000; }, "z* @-#Y1~^!\x84 ",
         [] { EXPECT_EQ(spsiz, 5000); }},
        {"a long length without its second byte", [] {}, "z* @-#Y1~^!~", [] { EXPECT_EQ(spsiz, 90); }},
        {"more CAPAS bytes", [] {}, "z* @-#Y1~_\"!~~", [] { EXPECT_EQ(spsiz, 9024); EXPECT_EQ(lpcapu, 1); }},
        {"window of 40 is 32", [] { wslotr = 32; }, "z* @-#Y1~^H", [] { EXPECT_EQ(wslotn, 32); }},
        {"window of 31 raises the retry limit", [] { wslotr = 31; }, "z* @-#Y1~^?",
         [] { EXPECT_EQ(wslotn, 31); EXPECT_EQ(swcapu, 1); EXPECT_EQ(retrylimit, 32); }},
        {"the smaller window", [] { wslotr = 4; }, "z* @-#Y1~^0", [] { EXPECT_EQ(wslotn, 4); }},
        {"a window of 0 is 1", [] { wslotr = 4; }, "z* @-#Y1~^ ", [] { EXPECT_EQ(wslotn, 1); }},
        {"no window field", [] { wslotr = 4; wslotn = 4; }, "z* @-#Y1~^",
         [] { EXPECT_EQ(wslotn, 1); EXPECT_EQ(swcapu, 0); }},
        {"a window the send pool cannot give full packets", [] { wslotr = 32; }, "z* @-#Y1~^@~~",
         [] { EXPECT_EQ(spsiz, 2822); EXPECT_EQ(spmax, 2822); }},
        {"WHATAMI", [] {}, "z* @-#Y1~^! z0___F", [] { EXPECT_EQ(whatru, 38); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        xfer_reset();
        c.set();
        // spar returns 0 for each of these strings, odd ones included: a field that is bad or
        // absent gets a fallback and does not fail the exchange.
        EXPECT_EQ(spar(c.peer.c_str()), 0);
        c.check();
    }
}

TEST_F(Params, TinitMakesOneSlotEach)
{
    // Leaves the state as in the middle of a transfer, with eight slots and numbers well past 0,
    // so that each value expected below needs tinit to set it.
    window(8);
    pktnum = 17;
    winlo = 16;
    nakstate = 1;
    spsizuser = 500;
    EXPECT_EQ(tinit(), 0);
    EXPECT_EQ(wslots, 1);
    EXPECT_EQ(wslotn, 1);
    EXPECT_EQ(pktnum, 0);
    EXPECT_EQ(winlo, 0);
    EXPECT_EQ(nakstate, 0);
    // The length the user asked for is in force from the start, before any peer has been heard.
    EXPECT_EQ(spsiz, 500);
    EXPECT_EQ(bctu, 1);
    EXPECT_GE(sseqtbl[0], 0);
    // The only send slot is already held for packet 0, so none is free, while the receive slot
    // still is.
    EXPECT_EQ(sbufnum, 0);
    EXPECT_EQ(rbufnum, 1);
    // The 7 bytes in front leave room for the longest header: start character, LEN, SEQ, TYPE, two
    // length digits and the header check. Data can thus be encoded in place before it is known
    // whether the packet will be long.
    EXPECT_EQ(encdata, s_pkt[0].bf_adr + 7);
    server = 1;
    srvtimeout = 30;
    // A second call on state that is already set up must work too; as a server it takes the
    // time-out from srvtimeout.
    tinit();
    EXPECT_EQ(timint, 30);
}
