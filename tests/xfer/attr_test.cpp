// Attribute packets: the bytes a sender puts in its A packet, what a
// receiver answers to an A packet, and what a sender makes of that answer.
#include <cstring>
#include "xfiles_fixture.h"
#include "cmd/settings.h"
#include "platform/fs.h"
#include "sys/files/files.h"
#include "xfer/attr.h"
#include "xfer/buffers.h"
#include "xfer/packet.h"
#include "xfer/params.h"
#include "xfer/protocol.h"
#include "xfer/protostate.h"
#include "xfer/recv.h"
#include "xfer/send.h"
#include "xfer/xfiles.h"

using Attributes = XferFiles;

// Pinned on the test file with fs_settime(), so that the date entry comes out the same in each
// run. DATE holds the same moment as an attribute entry, and the two have to change together.
static const int64_t JAN2 = 1704164645;   // 20240102 03:04:05 UTC
// A complete entry: the tag '#', then the length as a printable character (the number plus 32),
// then the value. '1' is 49, so 49 - 32 = 17, the length of "20240102 03:04:05".
static const char *const DATE = "#120240102 03:04:05";

// One row of the sender's table. setup runs after the loop has put the modes back to text with no
// character set, so it names only what differs from that.
struct sattrcase {
    const char *what;
    int size;           // bytes of the file sent
    int flag;           // standard input or X text
    void (*setup)();
    std::string want;   // the A packet's data
};

// The disposition value is the letter M plus this text, so mail(43) makes 44 bytes, and 44 + 32 is
// 'L', the length character in the row that just fits. That packet holds 38 + 3 + 43 = 84 bytes;
// with mail(44) it would hold 85, and it goes out empty.
static std::string mail(int n) { return std::string(n, 'm'); }

// Catches entries that are missing, misordered or wrongly counted, settings
// that do not leave their group out, and an A packet that passes the length
// the peer accepts (it is then sent empty).
TEST_F(Attributes, SenderPacketBytes)
{
    static std::string longmail;
    // The wanted strings are runs of tag, length character and value, closed by "@ ", an entry of
    // length zero. "!!3" is the size in K, rounded up: 3000 bytes give 3, exactly 1024 give 1,
    // none give 0. "1$3000" is the size in bytes, '$' standing for 4 digits. Order matters, as the
    // whole string is compared. Turning the type off drops the encoding entry too, while turning
    // the encoding off leaves "AMJ" in place. Standard input has neither date nor size.
    const sattrcase cases[] = {
        {"binary", 3000, 0, [] { binary = 1; }, std::string(".\"UO\"\"B8") + DATE + "!!31$3000@ "},
        {"text, transparent", 3000, 0, [] {},
         std::string(".\"UO\"#AMJ*!A") + DATE + "!!31$3000@ "},
        {"text, latin-1", 3000, 0, [] { tcharset = 2; },
         std::string(".\"UO\"#AMJ*'CI6/100") + DATE + "!!31$3000@ "},
        {"text, japanese-euc", 10, 0, [] { tcharset = 5; },
         std::string(".\"UO\"#AMJ**CI14/87/13") + DATE + "!!11\"10@ "},
        {"empty file", 0, 0, [] { binary = 1; }, std::string(".\"UO\"\"B8") + DATE + "!!01!0@ "},
        {"exactly 1K", 1024, 0, [] { binary = 1; },
         std::string(".\"UO\"\"B8") + DATE + "!!11$1024@ "},
        {"standard input", 3000, 1, [] { binary = 1; }, ".\"UO\"\"B8@ "},
        {"image goes as binary", 3000, 0, [] { binary = 2; },
         std::string(".\"UO\"\"B8") + DATE + "!!31$3000@ "},
        {"no type", 3000, 0, [] { attr_type_out = 0; }, std::string(".\"UO") + DATE + "!!31$3000@ "},
        {"no encoding", 3000, 0, [] { attr_enc_out = 0; },
         std::string(".\"UO\"#AMJ") + DATE + "!!31$3000@ "},
        {"no system id", 3000, 0, [] { binary = 1; attr_sysid_out = 0; },
         std::string("\"\"B8") + DATE + "!!31$3000@ "},
        {"no date", 3000, 0, [] { binary = 1; attr_date_out = 0; }, ".\"UO\"\"B8!!31$3000@ "},
        {"no length", 3000, 0, [] { binary = 1; attr_len_out = 0; },
         std::string(".\"UO\"\"B8") + DATE + "@ "},
        {"block size", 3000, 0, [] { binary = 1; fblksiz = 512; },
         std::string(".\"UO\"\"B8") + DATE + "!!31$3000(#512@ "},
        {"block size off", 3000, 0, [] { binary = 1; fblksiz = 512; attr_blk_out = 0; },
         std::string(".\"UO\"\"B8") + DATE + "!!31$3000@ "},
        {"mail", 3000, 0, [] { binary = 1; sndmail = 1; strcpy(dispparm, "joe@host"); },
         std::string(".\"UO\"\"B8") + DATE + "!!31$3000+)Mjoe@host@ "},
        {"print", 3000, 0, [] { binary = 1; sndprint = 1; strcpy(dispparm, "/copies=2"); },
         std::string(".\"UO\"\"B8") + DATE + "!!31$3000+*P/copies=2@ "},
        {"disposition off", 3000, 0,
         [] { binary = 1; sndmail = 1; attr_disp_out = 0; strcpy(dispparm, "joe"); },
         std::string(".\"UO\"\"B8") + DATE + "!!31$3000@ "},
        {"resend", 3000, 0, [] { binary = 1; sndkind = 2; },
         std::string(".\"UO\"\"B8") + DATE + "!!31$3000+!R@ "},
        // 38 bytes without the mail entry; 3 more for its tag, length and letter
        {"fills a data packet's capacity", 3000, 0,
         [] { binary = 1; sndmail = 1; strcpy(dispparm, mail(43).c_str()); },
         std::string(".\"UO\"\"B8") + DATE + "!!31$3000+LM" + mail(43) + "@ "},
        {"one past a data packet's capacity", 3000, 0,
         [] { binary = 1; sndmail = 1; strcpy(dispparm, mail(44).c_str()); }, ""},
        {"would pass the peer's length", 3000, 0,
         [] { binary = 1; sndmail = 1; strcpy(dispparm, mail(47).c_str()); }, ""},
        {"short packets", 3000, 0, [] { binary = 1; spsiz = 30; }, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        binary = 0;
        tcharset = 0;
        tinit();
        freesbuf(0);   // the S packet was acknowledged
        // Must follow the resets and tinit(), or a value the case sets, such as spsiz, could be
        // overwritten before sattr() sees it.
        c.setup();
        ASSERT_TRUE(writefile("f", std::string((size_t)c.size, 'x')));
        ASSERT_EQ(fs_settime("f", JAN2), 0);
        // sattr() is given no file name, so what it says of the file has to come from state set up
        // beforehand; the file is therefore written, dated and looked up in this order first.
        ASSERT_EQ(zchki("f"), c.size);
        // The result is 0 for the oversized cases as well: an attribute list that does not fit is
        // no error, it only leaves the packet's data empty.
        EXPECT_EQ(sattr(c.flag), 0);
        // Read back from the line rather than from a buffer, so that the framing is tested along
        // with the data.
        std::string pkt = line.getpkt();
        pktfields p = parse(pkt);
        ASSERT_TRUE(p.ok) << pkt;
        EXPECT_EQ(p.type, 'A');
        EXPECT_EQ(p.data, c.want);
        // the whole packet stays within the length the peer accepts
        EXPECT_LE(unchar((unsigned char)pkt[1]), spsiz);
        // These are put back after the case, unlike binary and tcharset, which are set before it.
        // A new case that changes another setting needs it added to one of the two places, or the
        // change may carry over into the cases after it.
        sndmail = sndprint = sndkind = 0;
        fblksiz = 0;
        dispparm[0] = '\0';
        attr_type_out = attr_enc_out = attr_sysid_out = attr_date_out = attr_len_out = 1;
        attr_blk_out = attr_disp_out = 1;
    }
}

// Catches an image transfer that keeps its mode after the A packet said B8.
TEST_F(Attributes, ImageIsSentAsBinary)
{
    freesbuf(0);
    binary = 2;
    ASSERT_TRUE(writefile("f", "abc"));
    zchki("f");
    ASSERT_EQ(sattr(0), 0);
    // sattr() changes the mode itself from 2 to 1, not just the label in the packet, so that the
    // data that follows agrees with the "B8" the receiver was told.
    EXPECT_EQ(binary, 1);
}

// One row of the receiver's table: data goes to gattr() as it would arrive, and check looks at
// whatever the reply, the result and the log do not show.
struct gattrcase {
    const char *what;
    std::string data;
    void (*setup)();
    // Empty for plain acceptance. A refusal is 'N' followed by the refused tags, as in "N\"+" for
    // type and disposition. An accepted RESEND answers with a length entry instead: "1$1234" is
    // tag '1', 4 digits, 1234 bytes already here.
    std::string reply;
    // 0 when the file is accepted, -1 when it is refused; the loop also derives the expected
    // discardfile from it.
    int result;
    std::string logged;    // a line the transaction log must hold ("" none at all)
    void (*check)(const xfattr &a);
};

static void nocheck(const xfattr &) {}

// Catches refusals that are missed or give the wrong letter, an entry that
// is read past the end of the data, a RESEND answered in a mode that cannot
// continue the file, and a mode change that is not undone at the close.
TEST_F(Attributes, ReceiverAnswers)
{
    // Settings not named in a row are those the loop puts in place: text mode, fncact 2, unknown
    // character sets kept, length checks on. With fncact 6 a file is taken only if its date is
    // later than that of the existing copy; an equal date is refused.
    const gattrcase cases[] = {
        {"everything accepted", ".\"UO\"\"B8#120240102 03:04:05!!31$3000@ ", [] {}, "", 0, "",
         [](const xfattr &a) {
             // The sender's type overrides the receiver's text mode. Both sizes are kept, but
             // fsize takes the exact 3000 and not 3 * 1024 = 3072.
             EXPECT_EQ(binary, 1);
             EXPECT_EQ(a.lengthk, 3);
             EXPECT_EQ(a.length, 3000);
             EXPECT_EQ(fsize, 3000);
             EXPECT_EQ(std::string(a.date.val, (size_t)a.date.len), "20240102 03:04:05");
             EXPECT_EQ(std::string(a.systemid.val, (size_t)a.systemid.len), "UO");
         }},
        {"text switches a binary receiver", "\"#AMJ@ ", [] { binary = 1; }, "", 0, "",
         [](const xfattr &) {
             // The switch to text lasts for this file only: clsof() brings back the binary mode
             // that was set before it.
             EXPECT_EQ(binary, 0);
             clsof(0);
             EXPECT_EQ(binary, 1);
         }},
        {"image accepted, mode kept", "\"!I@ ", [] {}, "", 0, "",
         [](const xfattr &) { EXPECT_EQ(binary, 0); }},
        {"binary stays labeled", "\"\"B8@ ", [] { binary = 3; }, "", 0, "",
         [](const xfattr &) { EXPECT_EQ(binary, 3); }},
        {"text refused in labeled mode", "\"#AMJ@ ", [] { binary = 3; }, "N\"", -1,
         " refused: type", [](const xfattr &) { EXPECT_EQ(refusal, '"'); }},
        {"unknown type", "\"!X@ ", [] {}, "N\"", -1, " refused: type", nocheck},
        {"latin-1", "\"#AMJ*'CI6/100@ ", [] {}, "", 0, "",
         [](const xfattr &) { EXPECT_EQ(tcharset, 2); }},
        {"ascii's empty registration", "*!C@ ", [] {}, "", 0, "",
         [](const xfattr &) { EXPECT_EQ(tcharset, 1); }},
        {"no translation", "*!A@ ", [] { tcharset = 2; }, "", 0, "",
         [](const xfattr &) { EXPECT_EQ(tcharset, 0); }},
        {"unknown set, kept", "*'CI9/999@ ", [] {}, "", 0, "", nocheck},
        {"unknown set, refused", "*'CI9/999@ ", [] { unkcskeep = 0; }, "N*", -1,
         " refused: character set", nocheck},
        {"unknown encoding, refused", "*!Q@ ", [] { unkcskeep = 0; }, "N*", -1,
         " refused: encoding", nocheck},
        {"mail refused", "+)Mjoe@host@ ", [] {}, "N+", -1, " refused: disposition", nocheck},
        {"print accepted", "+\"P @ ", [] {}, "", 0, "",
         [](const xfattr &a) { EXPECT_EQ(std::string(a.disposition.val), "P "); }},
        {"update: not newer", "#120240102 03:04:05@ ",
         [] { fncact = 6; ASSERT_TRUE(writefile("in", "old")); fs_settime("in", JAN2); strcpy(filnam, "in"); },
         "N#", -1, " refused: date", nocheck},
        {"update: newer", "#120250101 00:00:00@ ",
         [] { fncact = 6; ASSERT_TRUE(writefile("in", "old")); fs_settime("in", JAN2); strcpy(filnam, "in"); },
         "", 0, "", nocheck},
        {"no room for the length", "12999999999999999999@ ", [] { strcpy(filnam, "in"); }, "N1",
         -1, " refused: length",
         [](const xfattr &) { EXPECT_EQ(fsize, INT64_C(999999999999999999)); }},
        {"no room for the K length", "!0999999999999999@ ", [] { strcpy(filnam, "in"); }, "N!",
         -1, " refused: length", nocheck},
        {"length checks off", "12999999999999999999@ ", [] { attr_len_in = 0; }, "", 0, "",
         [](const xfattr &a) { EXPECT_EQ(a.length, -1); }},
        {"resend of a text file", "\"#AMJ+!R@ ", [] { strcpy(filnam, "in"); }, "N+", -1, "",
         nocheck},
        {"resend continues", "\"\"B8+!R@ ",
         [] { ASSERT_TRUE(writefile("in", std::string(1234, 'a'))); strcpy(filnam, "in"); }, "1$1234", 0, "",
         [](const xfattr &) {
             // Resuming needs the existing copy kept, so the collision action goes from 2 to 3 and
             // resendlen takes the size of that copy. Closing the file must bring 2 back, or the
             // next file would be handled under the wrong action.
             EXPECT_EQ(fncact, 3);
             EXPECT_EQ(resendlen, 1234);
             clsof(1);
             EXPECT_EQ(fncact, 2);
         }},
        {"resend of a new file", "\"\"B8+!R@ ", [] { strcpy(filnam, "in"); }, "1!0", 0, "",
         [](const xfattr &) { EXPECT_EQ(fncact, 2); }},
        {"resend over a discarding collision",  "\"\"B8+!R@ ",
         [] { ASSERT_TRUE(writefile("in", "abc")); strcpy(filnam, "in"); discardfile = 1; }, "1!3", 0, "",
         [](const xfattr &) { EXPECT_EQ(discardfile, 0); }},
        {"discarded by the collision action", "\"\"B8@ ", [] { discardfile = 1; }, "N?", -1, "",
         [](const xfattr &) { EXPECT_EQ(refusal, '?'); }},
        {"several refusals, first one counts", "\"!X+)Mjoe@host@ ", [] {}, "N\"+", -1,
         " refused: disposition", [](const xfattr &) { EXPECT_EQ(refusal, '"'); }},
        {"refused at the name stage: nothing logged", "\"!X@ ", [] { rcvrefused = 1; }, "N\"",
         -1, "", nocheck},
        {"an entry past the end ends the list", "1$3000!~12", [] {}, "", 0, "",
         [](const xfattr &a) {
             // '~' claims 126 - 32 = 94 bytes where only 2 are left, so parsing stops there. The
             // length read before it stays valid, and lengthk keeps the -1 that marks an absent
             // value. In the next row \037 gives 31 - 32 = -1, which also ends the list, so the
             // "B8" behind it has no effect.
             EXPECT_EQ(a.length, 3000);
             EXPECT_EQ(a.lengthk, -1);
         }},
        {"a length below zero ends the list", "!\0373\"\"B8", [] {}, "", 0, "",
         [](const xfattr &) { EXPECT_EQ(binary, 0); }},
        {"long values cut", ".+ABCDEFGHIJKL@ ", [] {}, "", 0, "",
         [](const xfattr &a) { EXPECT_EQ(std::string(a.systemid.val), "ABCDEFGHIJ"); }},
        {"unknown tags skipped", "$#joe1#123@ ", [] {}, "", 0, "",
         [](const xfattr &a) { EXPECT_EQ(a.length, 123); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        binary = 0;
        tcharset = 0;
        fncact = 2;
        unkcskeep = 1;
        attr_len_in = 1;
        discardfile = rcvrefused = 0;
        // -1 stands for no refusal so far. It has to be reset for each case, because the first
        // refusal is the one that is kept.
        refusal = -1;
        filnam[0] = '\0';
        fsize = -1;
        // The log grows from case to case, so its text up to here is cut off below to leave what
        // this case added. Taken before setup, so anything setup logs would count too.
        std::string before = tlogtext();
        c.setup();
        xfattr a;
        // Marks the attributes as absent; the cases that expect a length of -1 depend on it.
        attrinit(&a);
        EXPECT_EQ(gattr(c.data.c_str(), &a), c.result);
        EXPECT_EQ(std::string(a.reply.val, (size_t)a.reply.len), c.reply);
        // A refusal sets discardfile even if the case began with 0, and acceptance must leave it
        // at 0 even if the case began with 1, as in the RESEND over a discarding collision.
        EXPECT_EQ(discardfile, c.result < 0 ? 1 : 0);
        std::string added = tlogtext().substr(before.size());
        if (c.logged.empty())
            EXPECT_EQ(added, "");
        else
            EXPECT_NE(added.find(c.logged + "\n"), std::string::npos) << added;
        // Has to come before clsof(), which undoes the mode changes that several checks look for.
        c.check(a);
        // Closes the file for the cases whose check has not done so, so that a changed mode or
        // collision action does not reach the next case.
        clsof(0);
        remove("in");
    }
}

// Catches a refusal that is not shown by the name of what was refused, and
// refusal codes that are not the refused tag.
TEST_F(Attributes, RefusalTexts)
{
    // The character after 'N' selects the text. A tag without a name of its own is shown as
    // itself, as with '2' and '@', while 'A' gives "unknown" though its code is still stored.
    // After "N " the rest is a message and no code is set. In the row that starts with refusal 1,
    // the earlier refusal wins over the '!' in the reply.
    const struct {
        const char *reply;
        int refusal;   // before
        const char *text;
        int after;
    } cases[] = {
        {"N!", -1, "size", '!'},         {"N\"", -1, "type", '"'},
        {"N#", -1, "date", '#'},         {"N(", -1, "blocksize", '('},
        {"N*", -1, "encoding", '*'},     {"N+", -1, "disposition", '+'},
        {"N,", -1, "protection", ','},   {"N.", -1, "origin", '.'},
        {"N0", -1, "sys-dependent", '0'}, {"N1", -1, "size", '1'},
        {"N2", -1, "2", '2'},            {"N>", -1, ">", '>'},
        {"N?", -1, "name", '?'},         {"N@", -1, "@", '@'},
        {"NA", -1, "unknown", 'A'},      {"N!", 1, "name", 1},
        {"N", -1, "", -1},               {"N could not", -1, " could not", -1},
        {"", -1, "", -1},                {"Y", -1, "", -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reply);
        // refusetxt() both reads and sets this, so each case needs its own starting value.
        refusal = c.refusal;
        EXPECT_STREQ(refusetxt(c.reply), c.text);
        EXPECT_EQ(refusal, c.after);
    }
}

// Catches a sender that misses the receiver's refusal, logs no reason, or
// trusts a RESEND reply whose digit count runs past its end.
TEST_F(Attributes, SenderTakesTheAnswer)
{
    // The letters repeat every 26 bytes, so the byte read after a resume tells where reading
    // began: offset 1234 is 47 * 26 + 12 and holds 'm', while offset 0 holds 'a'.
    std::string data;
    for (int i = 0; i < 5000; i++)
        data += (char)('a' + i % 26);
    ASSERT_TRUE(writefile("f", data));
    // "1%12" claims 37 - 32 = 5 digits but has 2, and "1 " claims none. Neither is an error: the
    // result stays 0 and the file is sent from its start. A length reply counts only when sndkind
    // is 2.
    const struct {
        const char *what;
        const char *reply;
        int kind;           // sndkind
        int result;
        int64_t start;      // sendstart after
        const char *refused;
    } cases[] = {
        {"accepted", "", 0, 0, 0, ""},
        {"refused for its size", "N1", 0, -1, 0, "size"},
        {"refused for its type", "N\"", 0, -1, 0, "type"},
        {"resend from 1234", "1$1234", 2, 0, 1234, ""},
        {"resend from nothing", "1!0", 2, 0, 0, ""},
        {"digits past the end", "1%12", 2, 0, 0, ""},
        {"digit count of zero", "1 ", 2, 0, 0, ""},
        {"a resend reply to a plain send", "1$1234", 0, 0, 0, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        sndkind = c.kind;
        sendstart = 0;
        refusal = -1;
        // The input must be open before rsattr(), which has to move the reading position for a
        // resend; the byte read at the end of the loop proves that it did.
        ASSERT_EQ(openi("f"), 1);
        std::string before = tlogtext();
        EXPECT_EQ(rsattr(c.reply), c.result);
        EXPECT_EQ(sendstart, c.start);
        EXPECT_STREQ(refusedtxt, c.refused);
        std::string added = tlogtext().substr(before.size());
        // Stricter than the receiver's test: the log must gain exactly this one line, or nothing
        // at all.
        if (c.refused[0])
            EXPECT_EQ(added, std::string(" refused: ") + c.refused + "\n");
        else
            EXPECT_EQ(added, "");
        // the input continues where the receiver's copy ends
        int ch = (--zinleft < 0) ? zinfill() : *zinnext++;
        EXPECT_EQ(ch, (unsigned char)data[(size_t)c.start]);
        // Closed so that the next case opens the file afresh and does not inherit an offset of
        // 1234.
        zclosefn(ZXINFN);
    }
}

// Catches lengths cut to 32 bits on the way in.
TEST_F(Attributes, LengthsPastFourGigabytes)
{
    xfattr a;
    attrinit(&a);
    // The '\'' announces 7 digits and the '*' 10. Cut to 32 bits, 6000000000 would turn into
    // 1705032704.
    gattr("!'58593751*6000000000@ ", &a);
    EXPECT_EQ(a.lengthk, INT64_C(5859375));
    EXPECT_EQ(a.length, INT64_C(6000000000));
    EXPECT_EQ(fsize, INT64_C(6000000000));
    attrinit(&a);
    gattr("!'5859375@ ", &a);
    // Only the size in K arrives this time. 5859375 * 1024 is exactly 6000000000, so the expected
    // fsize is the same as with a byte count.
    EXPECT_EQ(fsize, INT64_C(6000000000));
}
