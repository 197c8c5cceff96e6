// DIAL, REDIAL and HANGUP through the real program, its line a modem of the
// tests' own: the bytes each kind of modem receives, the replies taken as a
// completed call, the messages, Ctrl-C and time-outs during a dial.
#include "harness/fileio.h"
#include "dialrun.h"

#include <chrono>
#include <fstream>
#include "harness/sanitizer.h"

namespace {


struct kindcase {
    const char *option;      // the -m word
    const char *shown;       // the name the dialer prints
    bool hayes;              // a Hayes-style modem, else by the rules
    std::vector<simrule> rules;
    const char *onhangup;    // what the modem says when DTR comes back
    std::string bytes;       // everything the modem receives
};

hayescfg telebitcfg()
{
    hayescfg c;
    c.info[0] = "965";
    c.info[3] = "T3000 Version LA7.01";
    return c;
}

const kindcase kinds[] = {
    {"attdtdm", "attdtdm", false, {{"5551234\r", "ANSWERED\r\n"}}, "", "5551234\r"},
    {"attisn", "attisn", false, {{"\r\r\r\r", "DIAL\r\n"}, {"5551234\r", "ANSWERED\r\n"}}, "", "\r\r\r\r5551234\r"},
    {"attmodem", "attmodem", false, {{"at5551234\r", "Connected\r\n"}}, "", "+at5551234\r"},
    {"itu-t-v25bis", "ccitt-v25bis", false, {{"CRN5551234\r", "VAL\r\nCNX\r\n"}}, "VAL\r\n", "CRN5551234\r"},
    {"cermetek", "cermetek", false, {{"'5551234'\r", "A\r\n"}}, "",
     "  XY\x0eR\r\x0e" "D '5551234'\rU 1\r"},
    {"df03-ac", "df03-ac", false, {{"5551234", "A"}}, "", "\x01\x02" "5551234"},
    {"df100-series", "df100-series", false, {{"5551234#", "Attached\r\n"}}, "", "\x01" "5551234#"},
    {"df200-series", "df200-series", false, {{"d 5551234\r", "Attached\r\n"}}, "", "\x02   d 5551234\r"},
    {"gendatacomm", "gdc-212a/ed", false, {{"\r\r", "$"}, {"D\r", ":"}, {"T5551234\r", "ON LINE\r\n"}}, "",
     "\r\rD\rT5551234\r"},
    {"hayes", "hayes", true, {}, "", "+++ATQ0H0\rATQ0S2=43\rATS7=37\rATD5551234\r"},
    {"penril", "penril", false, {{"\r\r", ">"}, {"k\r", ":"}, {"5551234\r", "OK\r\n"}}, "", "\r\rk\r5551234\r"},
    {"racalvadic", "racalvadic", false, {{"\x05\r", "*"}, {"D\r", "?"}, {"4\r\r", "ON LINE\r\n"}}, "",
     "\x03\x04\x05\x05\rD\r5551234\r\r"},
    {"usrobotics-212a", "usrobotics-212a", true, {}, "", "+++ATQ0H0\rATQ0S2=43\rATTD5551234\r"},
    {"ventel", "ventel", false,
     {{"\r\r\r", "$"}, {"K\r", "Number to call: "}, {"5551234\r", "\n\nONLINE!\r\n"}}, "", "\r\r\rK\r5551234\r"},
    {"concord", "concord", false, {{"\r\r", "CDS >"}, {"M5551234\r>", "INITIATING\r\n"}}, "", "\r\r<D M5551234\r>"},
    {"rolm", "rolm", false, {{"\r\r", "MODIFY?"}, {"CALL 5551234\r", "CALLING\r\nCOMPLETE\r\n"}}, "",
     "\r\rCALL 5551234\r"},
    {"microcom", "microcom", false, {{"APM0\r", "APM0\r\n"}, {"!d5551234\r", "CONNECT\r\n"}, {"\r", "!"}}, "",
     "\rAPM0\r!d5551234\r"},
    {"hst", "courier", true, {}, "", "+++ATQ0H0\rATQ0S2=43X4&M4\rATS7=37\rAT&M4&K1\rATD5551234\r"},
    {"telebit", "telebit", true, {}, "",
     "+++ATQ0H0\r\x11" "AAAAATQ0X1S12=50 S2=43 I\rATI3\rATS7=62 S48=1 S50=0 S68=255\r"
     "ATX2 S61=0 S63=0\rATS180=3 S50=0 S111=0\rATD5551234\r"},
    {"digitel-dt22", "digitel-dt22", false, {{"HUP\r", "VAL\r\n"}, {"CRN5551234\r", "VAL\r\nCNX\r\n"}}, "",
     "+++HUP\rHUP\rCRN5551234\r"},
};

void PrintTo(const kindcase &k, std::ostream *os)
{
    *os << k.option;
}

struct DialKind : ::testing::TestWithParam<kindcase> {};

// Catches a record field out of place (wake, prompt, dial-mode or dial
// string, a rate), a kind initialised the wrong way, a reply word that does
// not complete the call, and a -m name that picks the wrong kind.
TEST_P(DialKind, ModemGetsItsCommandsAndTheCallCompletes)
{
    const kindcase &k = GetParam();
    modemsim m;
    if (k.hayes)
        m.hayes(std::string(k.option) == "telebit" ? telebitcfg() : hayescfg());
    else
        m.rules(k.rules);
    m.onhangup(k.onhangup);
    ASSERT_TRUE(m.start());
    dialrun r;
    ASSERT_TRUE(r.start(m, k.option)) << r.p.output();
    ASSERT_TRUE(r.run("dial 5551234", " Call complete.", 60000)) << r.p.output() << "\nmodem got: " << m.received();
    EXPECT_NE(r.p.output().find(std::string("modem-dialer: ") + k.shown + ", speed: 38400"), std::string::npos)
        << r.p.output();
    EXPECT_TRUE(m.waitfor(k.bytes, 3000));
    EXPECT_EQ(m.received(), k.bytes);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DialKind, ::testing::ValuesIn(kinds), [](const auto &info) {
    std::string n;
    for (const char *p = info.param.shown; *p; p++)
        n += std::isalnum((unsigned char)*p) ? *p : '_';
    return n;
});

// Catches REDIAL without a number to repeat, DIAL without a number, and a
// number taken as a format: its "%" signs reach the modem as they are.
TEST(DialCommand, RefusalsAndRedial)
{
    modemsim m;
    m.hayes({});
    ASSERT_TRUE(m.start());
    dialrun r;
    ASSERT_TRUE(r.start(m, "hayes")) << r.p.output();
    ASSERT_TRUE(r.run("redial", "?No DIAL command given yet")) << r.p.output();
    ASSERT_TRUE(r.run("dial", "?You must specify a number to dial")) << r.p.output();
    ASSERT_TRUE(r.p.expect("Palvex>"));
    EXPECT_EQ(m.received(), "");
    ASSERT_TRUE(r.run("dial 555%s%d%n", " Call complete.")) << r.p.output();
    EXPECT_NE(m.received().find("ATD555%s%d%n\r"), std::string::npos) << m.received();
    size_t at = m.received().size();
    ASSERT_TRUE(r.run("redial", " Call complete.")) << r.p.output();
    EXPECT_NE(m.received().find("ATD555%s%d%n\r", at), std::string::npos) << m.received();
}

// Catches a dial that goes ahead without a modem type or without a line
// of its own.
TEST(DialCommand, ChecksBeforeDialing)
{
    modemsim m;
    m.hayes({});
    ASSERT_TRUE(m.start());
    {
        dialrun r;
        ASSERT_TRUE(r.start(m, "none")) << r.p.output();
        ASSERT_TRUE(r.run("dial 5551234", "Sorry, you must SET MODEM first")) << r.p.output();
    }
    dialrun r;
    r.p.env = {"PALVEX_COM1=/nonexistent/palvex-com1", "HOME=" + r.dir};
    r.p.cwd = r.dir;
    ASSERT_TRUE(r.p.start({"-Y", "-m", "hayes"}) && r.p.expect("Palvex>", 10000)) << r.p.output();
    ASSERT_TRUE(r.run("dial 5551234", "Sorry, you must SET LINE or SET HOST first")) << r.p.output();
    EXPECT_EQ(m.received(), "");
}

// Catches failure replies taken as a completed call and the modem's message
// lost from the report. A modem of unknown kind is polled for carrier, and
// whatever it has sent by a poll becomes the message; it echoes nothing here,
// so the message is the dialer's own whenever the first poll comes.
TEST(DialCommand, FailedCallsShowTheModemMessage)
{
    struct {
        const char *kind;
        bool words;
        bool echo;
        const char *result;
        const char *report;
    } cases[] = {
        {"hayes", true, true, "BUSY", "DIAL Failure: Call not completed.  Modem message: \"BUSY\""},
        {"hayes", true, true, "NO DIALTONE", "DIAL Failure: Call not completed.  Modem message: \"NO DIALTONE\""},
        {"hayes", false, true, "7", "DIAL Failure: Call not completed.  Modem message: \"7\""},
        {"unknown", true, false, "", "DIAL Failure: Call not completed.  Modem message: \"No Connection\""},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.result);
        modemsim m;
        hayescfg h;
        h.words = c.words;
        h.echo = c.echo;
        h.dialresult = c.result;
        h.connects = false;
        m.hayes(h);
        ASSERT_TRUE(m.start());
        dialrun r;
        ASSERT_TRUE(r.start(m, c.kind)) << r.p.output();
        ASSERT_TRUE(r.run("dial 5551234", c.report)) << r.p.output();
        EXPECT_TRUE(r.p.expect("Palvex>"));
    }
}

// Catches Ctrl-C that does not abandon a call in progress, a modem left
// dialing (an AT modem is sent a CR), and a dial after the interrupt that
// no longer works as the first did.
TEST(DialCommand, InterruptWhileDialing)
{
    modemsim m;
    hayescfg h;
    h.dialresult = "";
    m.hayes(h);
    ASSERT_TRUE(m.start());
    dialrun r;
    ASSERT_TRUE(r.start(m, "hayes")) << r.p.output();
    r.p.type("dial 5551234\r");
    ASSERT_TRUE(m.waitfor("ATD5551234\r", 30000)) << r.p.output();
    r.p.interrupt();
    ASSERT_TRUE(r.p.expect("DIAL Failure: Interrupted.", 5000)) << r.p.output();
    ASSERT_TRUE(r.p.expect("Palvex>"));
    EXPECT_TRUE(m.waitfor("ATD5551234\r\r", 3000)) << m.received();

    m.hayes({});
    ASSERT_TRUE(r.run("redial", " Call complete.")) << r.p.output();
    EXPECT_EQ(r.p.output().find("^C..."), std::string::npos) << r.p.output();
}

// Catches Ctrl-C that waits for the modem's answer (or its next try)
// before it takes effect while the modem is being initialised, and one that
// is lost when it comes while a command is being sent.
TEST(DialCommand, InterruptWhileInitializing)
{
    SKIP_UNDER_THREAD_SANITIZER("the time-out's signal, held back in a must-complete section, never comes");
    struct {
        const char *kind;
        const char *interruptafter;  // what the modem has received by then
        const char *never;           // what it then must not receive
    } cases[] = {
        {"hayes", "+++ATQ0H0\rATQ0S2=43\r", "ATQ0S2=43\rATQ0S2=43"},
        {"telebit", "\x11" "AAA", "S2=43 I\r"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.kind);
        modemsim m;
        m.rules({});             // a modem that never answers
        ASSERT_TRUE(m.start());
        dialrun r;
        ASSERT_TRUE(r.start(m, c.kind)) << r.p.output();
        r.p.type("dial 5551234\r");
        ASSERT_TRUE(m.waitfor(c.interruptafter, 30000)) << r.p.output();
        r.p.interrupt();
        ASSERT_TRUE(r.p.expect("DIAL Failure: Interrupted.", 5000)) << r.p.output();
        ASSERT_TRUE(r.p.expect("Palvex>"));
        r.p.pause(4500);
        std::string got = m.received();
        EXPECT_EQ(got.find(c.never), std::string::npos) << got;
        EXPECT_EQ(got.back(), '\r') << "an AT modem is sent a CR";
    }
}

// Catches a time-out that fires only once: the second dial's wait for the
// modem must end as the first did, after its three seconds.
TEST(DialCommand, EveryInitTimeoutFires)
{
    SKIP_UNDER_THREAD_SANITIZER("the time-out's signal, held back in a must-complete section, never comes");
    modemsim m;
    m.rules({});
    ASSERT_TRUE(m.start());
    dialrun r;
    ASSERT_TRUE(r.start(m, "microcom")) << r.p.output();
    for (int i = 0; i < 2; i++) {
        SCOPED_TRACE(i);
        long t0 = mono_ms();
        ASSERT_TRUE(r.run(i ? "redial" : "dial 5551234",
                          "DIAL Failure: Timed out while trying to initialize modem.", 20000))
            << r.p.output();
        long ms = mono_ms() - t0;
        EXPECT_GE(ms, 3000);
        ASSERT_TRUE(r.p.expect("Palvex>"));
    }
}

// Catches HANGUP that skips the modem's escape (its guard times before and
// after "+++") or its hang-up command, and a modem without hang-up command
// that is not hung up by dropping DTR.
TEST(DialCommand, HangupByModemCommandsOrDtr)
{
    {
        modemsim m;
        m.hayes({});
        ASSERT_TRUE(m.start());
        dialrun r;
        ASSERT_TRUE(r.start(m, "hayes")) << r.p.output();
        ASSERT_TRUE(r.run("dial 5551234", " Call complete.")) << r.p.output();
        ASSERT_TRUE(m.datamode());
        size_t at = m.received().size();
        r.p.type("hangup\r");
        ASSERT_TRUE(m.waitfor("+++ATQ0H0\r", 10000, at)) << m.received();
        ASSERT_TRUE(r.p.expect("Palvex>"));
        std::vector<simbyte> log = m.log();
        std::vector<long> t = m.times("+++ATQ0H0\r", at);
        ASSERT_EQ(t.size(), 10u);
        // A byte is stamped when the simulator reads it, which on a loaded machine
        // can be some milliseconds after it came: a late stamp shortens a gap.
        const long stamp = 50;
        EXPECT_GE(t[0] - log[at - 1].ms, 1100 - stamp) << "guard time before the escape";
        EXPECT_GE(t[3] - t[2], 1100 + 500 - stamp) << "guard time after the escape";
        EXPECT_FALSE(m.datamode());
        EXPECT_EQ(m.hangups(), 0) << "the modem hung up by its commands; DTR stays";
    }
    modemsim m;
    m.rules({{"5551234\r", "ANSWERED\r\n"}});
    ASSERT_TRUE(m.start());
    dialrun r;
    ASSERT_TRUE(r.start(m, "attdtdm")) << r.p.output();
    ASSERT_TRUE(r.run("dial 5551234", " Call complete.")) << r.p.output();
    int before = m.hangups();
    ASSERT_TRUE(r.run("hangup", "Palvex>", 10000));
    for (int w = 0; w < 200 && m.hangups() == before; w++)
        usleep(10000);
    EXPECT_EQ(m.hangups(), before + 1);
}

// Catches a directory entry not dialed by its number, a dial status that
// the script variable does not see, SHOW DIAL without the strings in effect
// or the number REDIAL would dial, and a number whose evaluated text holds
// a CR (a second modem command) sent to the modem.
TEST(DialCommand, DirectoryStatusAndShow)
{
    modemsim m;
    m.hayes({});
    ASSERT_TRUE(m.start());
    dialrun r;
    ASSERT_TRUE(writefile(r.dir + "/phones.dir", "work 123\nbusy 456\n"));
    ASSERT_TRUE(r.start(m, "hayes")) << r.p.output();
    ASSERT_TRUE(r.run("set dial directory phones.dir", "Palvex>"));
    ASSERT_TRUE(r.run("dial work", " Call complete.")) << r.p.output();
    EXPECT_NE(r.p.output().find(" From dialing directory phones.dir: work=123"), std::string::npos)
        << r.p.output();
    EXPECT_NE(m.received().find("ATD123\r"), std::string::npos) << m.received();
    ASSERT_TRUE(r.run("echo [\\v(dialstatus)]", "[0]")) << r.p.output();
    ASSERT_TRUE(r.run("show dial", "Redial number: 123")) << r.p.output();
    EXPECT_NE(r.p.output().find(" Dial init-string: ATQ0S2=43\\{13}"), std::string::npos) << r.p.output();
    EXPECT_NE(r.p.output().find(" Dial dial-command: ATD%s\\{13}"), std::string::npos) << r.p.output();

    hayescfg busy;
    busy.dialresult = "BUSY";
    busy.connects = false;
    m.hayes(busy);
    ASSERT_TRUE(r.run("dial busy", "Modem message: \"BUSY\"")) << r.p.output();
    ASSERT_TRUE(r.run("echo [\\v(dialstatus)]", "[22]")) << r.p.output();

    size_t at = m.received().size();
    ASSERT_TRUE(r.run("dial 555\\13ATH0", "?Control characters not allowed in phone number")) << r.p.output();
    r.p.type(xkey::ctrl('u'));     // the command is offered again for editing
    ASSERT_TRUE(r.run("show dial", "Redial number: 456")) << r.p.output();
    EXPECT_EQ(m.received().size(), at) << m.received();
}

}
