// The transfer display: the lines of the serial and crt styles, the
// fullscreen form as a terminal shows it, what is shown with the display off
// or quiet, and the keys read between packets.
#include <cstring>
#include <vector>
#include "xfiles_fixture.h"
#include "cmd/exit.h"
#include "cmd/settings.h"
#include "net/netline.h"
#include "sys/console.h"
#include "xfer/attr.h"
#include "xfer/buffers.h"
#include "xfer/display.h"
#include "xfer/encode.h"
#include "xfer/packet.h"
#include "xfer/protocol.h"
#include "xfer/protostate.h"
#include "xfer/send.h"
#include "xfer/window.h"
#include "xfer/xfiles.h"


struct Display : XferFiles {
    fdcapture out;
    void SetUp() override
    {
        XferFiles::SetUp();
        static int queue = evtq_init();
        (void)queue;
        dispflag = 1;
        speed = 9600;
        strcpy(ttname, "/dev/ttyS0");
        myhost[0] = '\0';
        pktssent = pktretrans = 0;
        xfersecs = 0;
        fsecs = 0;
        timer_start();
        screen(XD_CLOSE, 0, 0, "");   // any form of an earlier test is gone
    }
    void TearDown() override
    {
        out.stop();
        out.start(1);
        screen(XD_CLOSE, 0, 0, "");
        out.stop();
        XferFiles::TearDown();
    }
    std::string shown() { return out.stop(); }
};

// A packet's text as it goes over the line: n bytes ending in CR.
static std::string pkt(int n) { return std::string((size_t)n - 1, 'x') + "\r"; }

// The calls a send of one 3000-byte file makes, in their order.
static void sendone(const char *name, const char *asname, int64_t size)
{
    nakstate = 0;
    whatdoing = ACT_SEND;
    fsize = size;
    screen(XD_PACKET, 'S', 0, pkt(30).c_str());
    screen(XD_NAME, 'F', 1, name);
    screen(XD_ASNAME, 0, 0, asname);
    screen(XD_SIZE, 0, size, "");
    screen(XD_PACKET, 'F', 1, pkt(12).c_str());
    screen(XD_PACKET, 'A', 2, pkt(40).c_str());
    for (int64_t done = 1000; done < size + 1000; done += 1000) {
        filechars = done < size ? done : size;
        screen(XD_PACKET, 'D', 3, pkt(90).c_str());
        screen(XD_PACKET, 'Y', 3, pkt(6).c_str());
    }
    filechars = size;
    screen(XD_STATUS, XS_OK, 0, "");
    screen(XD_PACKET, 'Z', 6, pkt(6).c_str());
    screen(XD_PACKET, 'B', 7, pkt(6).c_str());
    screen(XD_DONE, 0, 0, "");
}

// Catches a header, progress or status that is missing, misplaced or worded
// otherwise than the user is used to, in the two line styles.
TEST_F(Display, LineStyles)
{
    const struct {
        const char *what;
        int style;
        int type;
        std::string want;
    } cases[] = {
        {"serial", XDS_SERIAL, 1,
         "SFA\n\nSending: a.txt => A.TXT\nSize: 3000, Type: binary\n.. [OK]\nZB\a\n"},
        {"crt", XDS_CRT, 1,
         "SFA\n\nSending: a.txt => A.TXT\nSize: 3000, Type: binary\n"
         "    File   Percent       Packet\n    Bytes  Done     CPS  Length\n"
         "\r      1000   33%       0      90 "
         "\r      2000   66%       0      90 "
         "\r      3000  100%       0      90 "
         "\r      3000  100%       0      90  [OK]\nZB\a\n"},
        {"serial, text", XDS_SERIAL, 0,
         "SFA\n\nSending: a.txt => A.TXT\nSize: 3000, Type: text, cp850 => latin1-iso\n.."
         " [OK]\nZB\a\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        dispstyle = c.style;
        binary = c.type;
        tcharset = 2;
        fcharset = 19;
        ASSERT_TRUE(out.start(1));
        sendone("a.txt", "A.TXT", 3000);
        EXPECT_EQ(shown(), c.want);
    }
}

// Catches a receiver whose header names the sets the wrong way round, or
// that shows its ACKs.
TEST_F(Display, ReceivingHeader)
{
    nakstate = 1;
    whatdoing = ACT_RECEIVE;
    binary = 0;
    tcharset = 2;
    fcharset = 19;
    fsize = 10;
    ASSERT_TRUE(out.start(1));
    screen(XD_PACKET, 'F', 1, pkt(12).c_str());
    screen(XD_PACKET, 'Y', 1, pkt(12).c_str());
    screen(XD_NAME, 0, 0, "IN.TXT");
    screen(XD_ASNAME, 0, 0, "in.txt");
    filechars = 10;
    screen(XD_PACKET, 'D', 2, pkt(20).c_str());
    screen(XD_PACKET, 'Z', 3, pkt(6).c_str());
    screen(XD_STATUS, XS_OK, 0, "");
    EXPECT_EQ(shown(), "F\n\nReceiving: IN.TXT => in.txt\nSize: 10, Type: text, latin1-iso => cp850\n"
                       "Z [OK]\n");
}

// Catches a status word that is missing or wrong, a line that runs past the
// screen's width, and texts that lose their line ends.
TEST_F(Display, StatusWordsAndTexts)
{
    const struct {
        const char *what;
        int f, c;
        int64_t n;
        const char *s;
        const char *want;
    } cases[] = {
        {"discarded", XD_STATUS, XS_DISCARDED, 0, "", " [discarded]"},
        {"interrupted", XD_STATUS, XS_INTERRUPTED, 0, "", " [interrupted]"},
        {"skipped", XD_STATUS, XS_SKIPPED, 0, "f", " [skipped]"},
        {"error", XD_STATUS, XS_ERROR, 0, "Failure to close", "\nError: Failure to close"},
        {"refused", XD_STATUS, XS_REFUSED, 0, "size", "\nRefused: size"},
        {"incomplete", XD_STATUS, XS_INCOMPLETE, 0, "", " [incomplete]"},
        {"bad status", XD_STATUS, 9, 0, "", "*** screen() called with bad status ***"},
        {"error message", XD_ERROR, 0, 0, "Can't open file", "\n?Can't open file\n"},
        {"warning", XD_WARN, 0, 0, "Careful", "\nCareful\n"},
        {"text", XD_TEXT, 0, 0, "abc", "abc"},
        {"text after a line end", XD_NLTEXT, 0, 0, "abc", "\nabc"},
        {"text and a line end", XD_TEXTNL, 0, 0, "abc", "abc\n"},
        {"number", XD_NUMBER, 0, 1234567890123LL, " size", " size: 1234567890123\n"},
        {"size, close, directory", XD_SIZE, 0, 5, "", ""},
        {"bad object", 6, 0, 0, "", "*** screen() called with bad object ***"},
        {"retransmission letters", XD_PACKET, 'N', 0, "", "N"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(out.start(1));
        screen(c.f, c.c, c.n, c.s);
        EXPECT_EQ(shown(), c.want);
    }
    // a long run of letters wraps before the screen's edge
    ASSERT_TRUE(out.start(1));
    screen(XD_TEXTNL, 0, 0, "");
    for (int i = 0; i < 80; i++)
        screen(XD_PACKET, 'T', 0, "");
    std::string got = shown();
    EXPECT_EQ(got, "\n" + std::string(78, 'T') + "\n" + "TT");
}

// Catches output when the display is not wanted (quiet, off, a server
// without its display), except for the error line, which shows always.
TEST_F(Display, NothingWhenOffOrQuiet)
{
    const struct {
        const char *what;
        void (*setup)();
        const char *want;
    } cases[] = {
        {"quiet", [] { quiet = 1; }, "\n?broken\n"},
        {"display flag off", [] { dispflag = 0; }, "\n?broken\n"},
        // the key help goes by the display flag alone
        {"style none", [] { dispstyle = XDS_NONE; },
         "\nX to cancel file,  CR to resend current packet\nZ to cancel group, A for status report"
         "\nE to send Error packet, Ctrl-C to quit immediately: \n?broken\n"},
        {"server without display", [] { server = 1; }, "\n?broken\n"},
        {"fullscreen, flag off", [] { dispflag = 0; dispstyle = XDS_FULLSCREEN; }, "\n?broken\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        dispflag = 1;
        quiet = server = 0;
        dispstyle = XDS_SERIAL;
        c.setup();
        ASSERT_TRUE(out.start(1));
        sendone("a.txt", "A.TXT", 3000);
        xfrkeyhelp(1);
        screen(XD_ERROR, 0, 0, "broken");
        EXPECT_EQ(shown(), c.want);
    }
    quiet = server = 0;
}

// Catches key help shown at the wrong time.
TEST_F(Display, KeyHelp)
{
    const char *help = "\nX to cancel file,  CR to resend current packet"
                       "\nZ to cancel group, A for status report"
                       "\nE to send Error packet, Ctrl-C to quit immediately: ";
    const struct {
        const char *what;
        int srv, srvdisp, n;
        const char *want;
    } cases[] = {
        {"first file", 0, 0, 1, help},
        {"later file", 0, 0, 2, ""},
        {"server, no display", 1, 0, -1, ""},
        {"server with display", 1, 1, -1, help},
        {"server, first file", 1, 1, 1, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        server = c.srv;
        srvdisplay = c.srvdisp;
        ASSERT_TRUE(out.start(1));
        xfrkeyhelp(c.n);
        EXPECT_EQ(shown(), c.want);
    }
    server = srvdisplay = 0;
}

TEST_F(Display, ElapsedTimeText)
{
    EXPECT_STREQ(hhmmss(0), "00:00:00");
    EXPECT_STREQ(hhmmss(3723), "01:02:03");
    EXPECT_STREQ(hhmmss(360000), "100:00:00");
    EXPECT_STREQ(hhmmss(-1), "");
}

// Catches fields painted in the wrong place or with the wrong words, a bar
// that does not reach the end or is drawn in bytes a UTF-8 terminal cannot
// show, and totals that miss the file.
TEST_F(Display, FullscreenForm)
{
    const struct {
        const char *what;
        const char *lang;
        int net;
        const char *full;       // the bar's full cell as the terminal gets it
        const char *row4;
        const char *row5;
        const char *row21;
    } cases[] = {
        {"serial line, UTF-8", "C.UTF-8", 0, "\xE2\x96\x88",
         "Communication Device: /dev/ttyS0", " Communication Speed: 9600",
         "        Last Message: Files: 1, Total Bytes: 3000, Efficiency: 156%"},
        {"serial line, 8-bit terminal", "C", 0, "\xDB",
         "Communication Device: /dev/ttyS0", " Communication Speed: 9600",
         "        Last Message: Files: 1, Total Bytes: 3000, Efficiency: 156%"},
        {"network: no efficiency", "C.UTF-8", 1, "\xE2\x96\x88", "        Network Host: /dev/ttyS0",
         "        Network Type: TCP/IP", "        Last Message: Files: 1, Total Bytes: 3000"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        setenv("LC_ALL", c.lang, 1);
        dispstyle = XDS_FULLSCREEN;
        netconn = c.net;
        modemtype = c.net ? -NT_TCPIP : 0;
        binary = 1;
        xfersecs = 2;
        pktssent = 7;
        strcpy(myhost, "testhost");
        ASSERT_TRUE(out.start(1));
        sendone("a.txt", "A.TXT", 3000);
        vt t(strcmp(c.lang, "C") != 0);
        t.put(shown());
        std::string bar;
        for (int i = 0; i < 50; i++)
            bar += c.full;
        EXPECT_EQ(t.line(1), "Palvex 1.0, testhost");
        EXPECT_EQ(t.line(3), "   Current Directory: " + dir);
        EXPECT_EQ(t.line(4), c.row4);
        EXPECT_EQ(t.line(5), c.row5);
        EXPECT_EQ(t.line(6), "              Parity: none");
        EXPECT_EQ(t.line(8), "             Sending: a.txt => A.TXT");
        EXPECT_EQ(t.line(9), "           File Type: BINARY");
        EXPECT_EQ(t.line(10), "           File Size: 3000");
        EXPECT_EQ(t.line(11), "        Percent Done: 100 " + bar);
        EXPECT_EQ(t.line(12), "                          ...10...20...30...40...50...60...70...80...90..100");
        EXPECT_EQ(t.line(13), "        Elapsed Time: 00:00:02");
        EXPECT_EQ(t.line(14), "  Transfer Rate, CPS: 1500");
        EXPECT_EQ(t.line(15), "        Window Slots: 1 of 1");
        EXPECT_EQ(t.line(16), "         Packet Type: B");
        EXPECT_EQ(t.line(17), "        Packet Count: 7");
        EXPECT_EQ(t.line(18), "       Packet Length: 5");
        EXPECT_EQ(t.line(19), "         Error Count: 0");
        EXPECT_EQ(t.line(20), "          Last Error:");
        EXPECT_EQ(t.line(21), c.row21);
        EXPECT_EQ(t.line(23), "");
        EXPECT_EQ(t.line(24), "");
        EXPECT_EQ(fullscreenon, 0);
    }
    unsetenv("LC_ALL");
}

// Catches a long name that runs over the form, and a small file's percent
// that jumps before its end.
TEST_F(Display, FullscreenNamesAndPercent)
{
    dispstyle = XDS_FULLSCREEN;
    whatdoing = ACT_RECEIVE;
    nakstate = 1;
    std::string longname(58, 'n');
    ASSERT_TRUE(out.start(1));
    screen(XD_NAME, 0, 0, longname.c_str());
    fsize = 50;
    filechars = 20;
    screen(XD_PACKET, 'D', 2, pkt(40).c_str());
    vt t;
    std::string first = shown();
    t.put(first);
    EXPECT_EQ(t.line(8), "           Receiving: " + std::string(55, 'n') + "..");
    EXPECT_EQ(t.line(11), "        Percent Done: 0");
    EXPECT_EQ(t.line(16), "         Packet Type: D");
    EXPECT_EQ(fullscreenon, 1);
    ASSERT_TRUE(out.start(1));
    filechars = 50;
    screen(XD_STATUS, XS_OK, 0, "");
    screen(XD_ERROR, 0, 0, "Disk full");
    t.put(shown());
    EXPECT_EQ(t.line(11).substr(0, 26), "        Percent Done: 100 ");
    EXPECT_EQ(t.line(20), "          Last Error: ? Disk full");
    EXPECT_EQ(t.line(21), "        Last Message: Transfer OK");
    // an as-name that does not fit beside the name takes the name's place
    ASSERT_TRUE(out.start(1));
    screen(XD_ASNAME, 0, 0, "short");
    t.put(shown());
    EXPECT_EQ(t.line(8), "           Receiving:  => short");
}

// Catches an error that is lost because the form is not up yet: it shows
// as a line, and the form is not painted for it.
TEST_F(Display, FullscreenErrorBeforeTheForm)
{
    dispstyle = XDS_FULLSCREEN;
    ASSERT_TRUE(out.start(1));
    screen(XD_ERROR, 0, 0, "Can't open line");
    EXPECT_EQ(shown(), "\n?Can't open line\n");
    EXPECT_EQ(fullscreenon, 0);
}

// The keys the user types during a transfer, as the console queue holds
// them. Catches a key that does not cancel what it says, a resend that is not
// counted, and an error packet that is not asked for.
TEST_F(Display, TransferKeys)
{
    dispstyle = XDS_SERIAL;
    const struct {
        const char *what;
        int key;
        int result;
        int cx, cz;
        const char *shows;
    } cases[] = {
        {"X cancels the file", 'X', 0, 1, 0, "\nCancelling File "},
        {"Ctrl-F cancels the file", 6, 0, 1, 0, "\nCancelling File "},
        {"Z cancels the batch", 'z', 0, 0, 1, "\nCancelling Batch "},
        {"Ctrl-B cancels the batch", 2, 0, 0, 1, "\nCancelling Batch "},
        {"E asks for an error packet", 'e', -1, 0, 0, ""},
        {"Enter resends", 13, 1, 0, 0, "\nResending packet "},
        {"L repaints", 'L', 0, 0, 0, ""},
        {"8th bit is ignored", 'X' | 0x80, 0, 1, 0, "\nCancelling File "},
        {"anything else gives help", 'q', 0, 0, 0,
         "\nX to cancel file,  CR to resend current packet"
         "\nZ to cancel group, A for status report"
         "\nE to send Error packet, Ctrl-C to quit immediately: "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        cxseen = czseen = 0;
        numerrs = 0;
        ASSERT_EQ(putkey(c.key), 0);
        ASSERT_TRUE(out.start(1));
        int r = chkxferkey();
        std::string got = shown();
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(cxseen, c.cx);
        EXPECT_EQ(czseen, c.cz);
        EXPECT_EQ(numerrs, c.result == 1 ? 1 : 0);
        EXPECT_EQ(got, c.shows);
        EXPECT_EQ(conchk(), 0);
    }
    cxseen = czseen = 0;
    // no key waiting, remote mode, or quiet: nothing is read
    ASSERT_EQ(chkxferkey(), 0);
    local = 0;
    putkey('X');
    EXPECT_EQ(chkxferkey(), 0);
    EXPECT_EQ(cxseen, 0);
    local = 1;
    quiet = 1;
    EXPECT_EQ(chkxferkey(), 0);
    EXPECT_EQ(cxseen, 0);
    quiet = 0;
    ASSERT_TRUE(out.start(1));
    int r = chkxferkey();
    shown();
    EXPECT_EQ(r, 0);
    EXPECT_EQ(cxseen, 1);
    cxseen = 0;
}

// Catches a status report that leaves out what the user asked for, or is
// not shown when the display is off.
TEST_F(Display, StatusReport)
{
    dispflag = 0;
    binary = 1;
    filecount = 2;
    fsize = 4000;
    filechars = 1000;
    bctu = 3;
    whatdoing = ACT_SEND;
    spsiz = 500;
    wslots = 4;
    ASSERT_EQ(putkey('a'), 0);
    ASSERT_TRUE(out.start(1));
    int r = chkxferkey();
    std::string got = shown();
    EXPECT_EQ(r, 0);
    EXPECT_EQ(got, "\nStatus report:\n file type: binary\n file number: 2\n size: 4000\n"
                       " characters so far: 1000\n percent done: 25\n block check: 3\n"
                       " compression: 0\n 8th-bit prefixing: 0\n locking shifts: 0\n"
                       " speed: 9600\n packet length: 500\n window slots: 4\n");
    bctu = 1;
    wslots = 1;
}

// Catches byte counts and percentages cut to 32 bits.
TEST_F(Display, SizesPastFourGigabytes)
{
    dispstyle = XDS_CRT;
    nakstate = 0;
    binary = 1;
    fsize = INT64_C(6000000000);
    ASSERT_TRUE(out.start(1));
    screen(XD_NAME, 'F', 1, "big");
    filechars = INT64_C(4500000000);
    screen(XD_PACKET, 'D', 2, pkt(90).c_str());
    std::string got = shown();
    EXPECT_NE(got.find("Size: 6000000000, Type: binary\n"), std::string::npos) << got;
    EXPECT_NE(got.find("\r 4500000000   75%"), std::string::npos) << got;
    dispstyle = XDS_FULLSCREEN;
    ASSERT_TRUE(out.start(1));
    screen(XD_SIZE, 0, fsize, "");
    screen(XD_PACKET, 'D', 3, pkt(90).c_str());
    vt t;
    t.put(shown());
    EXPECT_EQ(t.line(10), "           File Size: 6000000000");
    EXPECT_EQ(t.line(11).substr(0, 25), "        Percent Done: 75 ");
}
