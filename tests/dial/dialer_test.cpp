// The dialer in-process against the tests' modem: the time-out it computes,
// the replies it understands and the status each leaves, speed matching,
// numeric result codes, the user's strings, and the state a dial leaves.
#include "dialfixture.h"

#include <csignal>
#include <thread>
#include <unistd.h>

#include "net/telnet.h"
#include "harness/sanitizer.h"

namespace {


// Catches a time-out that forgets the number's length, its pauses or the
// PEP allowance, a DIAL TIMEOUT setting that does not win, and a
// wait-for-carrier register above what a modem takes.
TEST_F(DialTest, TimeoutFromTheNumberAndTheKind)
{
    struct {
        int type;
        const char *number;
        int timeout;             // DIAL TIMEOUT
        int shown;
        const char *s7;          // what the modem's register is set to, "" none
    } cases[] = {
        {MDM_HAYES, "555,12345", 0, 46, "ATS7=41\r"},
        {MDM_HAYES, "5551234", 5, 5, "ATS7=5\r"},
        {MDM_HAYES, "5551234", 300, 300, "ATS7=255\r"},
        {MDM_DF03, "55=5", 0, 27 + 4 + 15, ""},
        {MDM_TELEBIT | MDM_PEP, "5551234", 0, 7 + 60 + 30, ""},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.number);
        modemsim sim;
        if (c.type == MDM_DF03) {
            sim.rules({{"=5", "A"}});
        } else {
            hayescfg h;
            h.errorfor = "S12=50";   // the Telebit refuses its wake-up: a quick end
            sim.hayes(h);
        }
        ASSERT_TRUE(sim.start());
        useline(sim.path());
        modemtype = c.type;
        dial_timeout = c.timeout;
        dial(c.number);
        EXPECT_TRUE(shows(" Dial timeout: " + std::to_string(c.shown) + " seconds\n")) << out;
        if (*c.s7) {
            EXPECT_NE(sim.received().find(c.s7), std::string::npos) << sim.received();
        }
        ttclose();
    }
}

// Catches a refused initialisation that is retried without end or taken as
// success, and the retry messages.
TEST_F(DialTest, InitialisationRetriedFourTimes)
{
    hayescfg h;
    h.errorfor = "S2=43";
    m.hayes(h);
    line(MDM_HAYES);
    dial_display = 1;
    EXPECT_EQ(dial("5551234"), 0);
    EXPECT_EQ(dialstatus, DIA_INITFAIL);
    std::string got = m.received();
    int tries = 0;
    for (size_t p = 0; (p = got.find("ATQ0S2=43\r", p)) != std::string::npos; p++)
        tries++;
    EXPECT_EQ(tries, 4);
    EXPECT_TRUE(shows(" No response from modem, retrying...\n")) << out;
    EXPECT_TRUE(shows(" No response from modem, retrying again...\n")) << out;
    EXPECT_TRUE(shows("DIAL Failure: ")) << out;
    EXPECT_TRUE(shows("Error initializing modem.\n")) << out;
    EXPECT_EQ(got.find("ATD"), std::string::npos);
}

// Catches a time-out that fires only the first time, a modem left dialing,
// and handlers or an alarm that the dial does not give back.
TEST_F(DialTest, EveryDialTimeoutFiresAndTheCallersHandlersComeBack)
{
    SKIP_UNDER_THREAD_SANITIZER("the time-out's signal, held back in a must-complete section, never comes");
    m.rules({{"ATD5551234\r", ""}, {"\r", "\r\nOK\r\n"}});
    line(MDM_HAYES);
    dial_timeout = 2;
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        sig_install(SR_ALARM, sentinel_alarm);
        sig_install(SR_INT, sentinel_int);
        size_t at = m.received().size();
        long t0 = mono_ms();
        EXPECT_EQ(dial("5551234"), 0);
        EXPECT_GE((mono_ms() - t0), 2000);
        EXPECT_EQ(dialstatus, DIA_TIMEOUT);
        EXPECT_TRUE(shows("DIAL Failure: DIAL TIMEOUT interval expired.\n")) << out;
        EXPECT_TRUE(m.waitfor("ATD5551234\r\r", 2000, at)) << m.received();
        EXPECT_EQ(alarmtime, 0);
        EXPECT_EQ(sig_install(SR_ALARM, SIGH_IGN), sentinel_alarm);
        EXPECT_EQ(sig_install(SR_INT, SIGH_IGN), sentinel_int);
    }
}

// Catches a kind without reply words (or without readable carrier) that is
// taken as connected.
TEST_F(DialTest, KindsWithoutWords)
{
    m.rules({{"5551234\r", "CONNECT\r\n"}});
    line(MDM_ATT7300);
    dial_timeout = 2;
    EXPECT_EQ(dial("5551234"), 0);
    EXPECT_EQ(dialstatus, DIA_TIMEOUT);
    EXPECT_TRUE(shows("DIAL TIMEOUT interval expired.")) << out;
    ttclose();

    // A pseudo-terminal has no modem signals to poll for carrier.
    m.rules({});
    modemtype = MDM_UNKNOWN;
    EXPECT_EQ(dial("5551234"), 0);
    EXPECT_EQ(dialstatus, DIA_INCOMPLETE);
    EXPECT_TRUE(shows("Call not completed.  Modem message: \"No Connection\"\n")) << out;
}

struct wordcase {
    const char *what;
    int type;
    std::vector<simrule> rules;
    int status;              // dialstatus afterwards
    const char *shows;       // in the report ("" a completed call)
};

void PrintTo(const wordcase &c, std::ostream *os)
{
    *os << c.what;
}

const wordcase wordcases[] = {
    {"hayes_busy", MDM_HAYES, atrules("\r\nBUSY\r\n"), DIA_BUSY, "\"BUSY\""},
    {"hayes_nocarrier", MDM_HAYES, atrules("\r\nNO CARRIER\r\n"), DIA_NOCARRIER, "\"NO CARRIER\""},
    {"hayes_nodialtone", MDM_HAYES, atrules("\r\nNO DIAL TONE\r\n"), DIA_NODIALTONE, "\"NO DIAL TONE\""},
    {"hayes_noanswer", MDM_HAYES, atrules("\r\nNO ANSWER\r\n"), DIA_NOANSWER, "\"NO ANSWER\""},
    {"hayes_voice", MDM_HAYES, atrules("\r\nVOICE\r\n"), DIA_VOICE, "\"VOICE\""},
    {"hayes_ring", MDM_HAYES, atrules("\r\nRING\r\n"), DIA_RING, "\"RING\""},
    {"hayes_error", MDM_HAYES, atrules("\r\nERROR\r\n"), DIA_MODEMERR, "\"ERROR\""},
    {"hayes_ringing_then_connect", MDM_HAYES, atrules("\r\nRINGING\r\nRRING\r\nCONNECT\r\n"), DIA_OK, ""},
    {"courier_dialing_then_busy", MDM_COURIER, {{"ATD5551234\r", "\r\nDIALING\r\nBUSY\r\n"}, {"\r", "\r\nOK\r\n"}},
     DIA_BUSY, "\"BUSY\""},
    {"attdtdm_denied", MDM_ATTDTDM, {{"4\r", "DENIED\r\n"}}, DIA_DENIED, "\"DENIED\""},
    {"attisn_wrongaddress", MDM_ATTISN, {{"\r\r\r\r", "DIAL"}, {"4\r", "WRONG ADDRESS\r\n"}}, DIA_DENIED,
     "\"WRONG ADDRESS\""},
    {"attmodem_nodialtone", MDM_ATTMODEM, {{"4\r", "No Dial Tone\r\n"}}, DIA_NODIALTONE, "\"No Dial Tone\""},
    {"df100_speed", MDM_DF100, {{"4#", "Speed:)\r\n"}}, DIA_MODEMERR, "\"Speed:)\""},
    {"gdc_noconnect", MDM_GDC, {{"\r\r", "$"}, {"D\r", ":"}, {"4\r", "NO CONNECT\r\n"}}, DIA_INCOMPLETE,
     "\"NO CONNECT\""},
    {"penril_noring", MDM_PENRIL, {{"\r\r", ">"}, {"k\r", ":"}, {"4\r", "NO RING\r\n"}}, DIA_NOCARRIER,
     "\"NO RING\""},
    {"ventel_deadphone", MDM_VENTEL, {{"\r\r\r", "$"}, {"K\r", "Number to call: "}, {"4\r", "\n\nDEAD PHONE\r\n"}},
     DIA_DISCONNECT, "\"DEAD PHONE\""},
    {"concord_callfailed", MDM_CONCORD, {{"\r\r", "CDS >"}, {"4\r>", "CALL FAILED\r\n"}}, DIA_NOCARRIER,
     "\"CALL FAILED\""},
    {"rolm_calling_then_abandoned", MDM_ROLM, {{"\r\r", "MODIFY?"}, {"4\r", "CALLING\r\nABANDONDED\r\n"}},
     DIA_NOCARRIER, "\"ABANDONDED\""},
    {"rolm_permission", MDM_ROLM, {{"\r\r", "MODIFY?"}, {"4\r", "LACKS PERMISSION\r\n"}}, DIA_DENIED,
     "\"LACKS PERMISSION\""},
    {"microcom_inuse", MDM_MICROCOM, {{"APM0\r", "APM0\r\n"}, {"4\r", "IN USE\r\n"}, {"\r", "!"}}, DIA_DENIED,
     "\"IN USE\""},
    {"v25bis_cfi_et", MDM_V25BIS, {{"CRN5551234\r", "VAL\r\nCFI ET\r\n"}}, DIA_BUSY, "\"ET: Busy\""},
    {"v25bis_cfi_ab", MDM_V25BIS, {{"CRN5551234\r", "CFI AB\r\n"}}, DIA_TIMEOUT, "\"AB: Timed out\""},
    {"v25bis_cfi_cb", MDM_V25BIS, {{"CRN5551234\r", "CFI CB\r\n"}}, DIA_DCEBUSY, "\"CB: Local DCE Busy\""},
    {"v25bis_cfi_fc", MDM_V25BIS, {{"CRN5551234\r", "CFI FC\r\n"}}, DIA_DENIED, "\"FC: Forbidden call\""},
    {"v25bis_inv", MDM_V25BIS, {{"CRN5551234\r", "INV\r\n"}}, DIA_MODEMERR, "\"INV\""},
    {"v25bis_inc", MDM_V25BIS, {{"CRN5551234\r", "INC\r\n"}}, DIA_RING, "\"INC: Incoming call\""},
    {"v25bis_dlc", MDM_V25BIS, {{"CRN5551234\r", "DLC\r\n"}}, DIA_NOANSWER, "\"DLC: Delayed call\""},
    {"v25bis_other_waits_for_cnx", MDM_V25BIS, {{"CRN5551234\r", "VAL\r\nHELLO\r\nCNX\r\n"}}, DIA_OK, ""},
    {"dt22_val_then_any_line", MDM_DT22, {{"HUP\r", "VAL\r\n"}, {"CRN5551234\r", "VAL\r\nREADY\r\n"}}, DIA_OK, ""},
};

struct DialReplies : DialTest, ::testing::WithParamInterface<wordcase> {};

// Catches a reply word that leads to the wrong outcome or status, a word
// that waits taken for one it contains (RINGING for RING), and a V.25bis
// indication reported without its meaning.
TEST_P(DialReplies, OutcomeStatusAndMessage)
{
    const wordcase &c = GetParam();
    m.rules(c.rules);
    m.onhangup("VAL\r\n");   // a V.25bis modem is ready once DTR is back
    line(c.type);
    dial_hangup = c.type == MDM_V25BIS;
    dial_timeout = 20;
    dial("5551234");
    EXPECT_EQ(dialstatus, c.status) << out;
    if (*c.shows) {
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(shows(std::string("DIAL Failure: Call not completed.  Modem message: ") + c.shows)
                    || (c.status == DIA_TIMEOUT && shows(c.shows)))
            << out;
    } else {
        EXPECT_EQ(result, 1) << out;
        EXPECT_TRUE(shows(" Call complete.\n")) << out;
    }
}

INSTANTIATE_TEST_SUITE_P(Words, DialReplies, ::testing::ValuesIn(wordcases),
                         [](const auto &info) { return std::string(info.param.what); });

// Catches a CONNECT speed the line does not follow, and one it follows
// with speed matching off.
TEST_F(DialTest, SpeedMatching)
{
    struct {
        const char *what;
        bool words;
        const char *result;
        int match;
        long before, after;
        const char *shows;
    } cases[] = {
        {"words", true, "CONNECT 2400", 1, 9600, 2400, " Speed changed to 2400\r\n"},
        {"words, matching off", true, "CONNECT 2400", 0, 9600, 9600, " Call complete"},
        {"digits", false, "10", 1, 9600, 2400, " Speed changed to 2400.\r\n"},
        {"digits, reliable and compressed", false, "12RC", 1, 19200, 9600, "\r\nRELIABLE COMPRESSED\r\n"},
        {"digits, reliable", false, "12R", 1, 9600, 9600, "\r\nRELIABLE\r\n"},
        {"digits, the split speed 75/1200", false, "46", 1, 9600, 8880, " Speed changed to 8880.\r\n"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        modemsim sim;
        hayescfg h;
        h.words = c.words;
        h.dialresult = c.result;
        sim.hayes(h);
        ASSERT_TRUE(sim.start());
        useline(sim.path());
        modemtype = MDM_HAYES;
        speed = c.before;
        dial_spdmatch = c.match;
        dial_display = 1;
        EXPECT_EQ(dial("5551234"), 1) << out;
        EXPECT_EQ(speed, c.after);
        EXPECT_EQ(ttgetspeed(), c.after);
        EXPECT_TRUE(shows(c.shows)) << out;
        if (c.before == c.after) {
            EXPECT_FALSE(shows("Speed changed")) << out;
        }
        ttclose();
    }
}

// Catches a numeric result code with the wrong outcome, its message shown
// or lost, codes that must be ignored acted on, and Telebit-only codes
// acted on for another kind.
TEST_F(DialTest, NumericResultCodes)
{
    struct {
        const char *result;
        int status;
        const char *shows;
    } cases[] = {
        {"3", DIA_NOCARRIER, "\r\n No Carrier.\r\n"},
        {"7", DIA_BUSY, "\r\n Busy.\r\n"},
        {"2", DIA_RING, "\r\n Local phone is ringing!\r\n"},
        {"8", DIA_NOANSWER, "\r\n No Answer.\r\n"},
        {"47", DIA_OK, "CONNECT 1200/75 - Not support by Palvex\r\n"},
        {"1234\r75\r52\r1", DIA_OK, " Call complete"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.result);
        modemsim sim;
        hayescfg h;
        h.words = false;
        h.dialresult = c.result;
        sim.hayes(h);
        ASSERT_TRUE(sim.start());
        useline(sim.path());
        modemtype = MDM_HAYES;
        dial_display = 1;
        dial_timeout = 10;
        dial("5551234");
        EXPECT_EQ(dialstatus, c.status) << out;
        EXPECT_EQ(result, c.status == DIA_OK);
        EXPECT_TRUE(shows(c.shows)) << out;
        EXPECT_FALSE(shows("Ringing")) << out;
        ttclose();
    }
}

// Catches a dial command used as a format (the modem would get what printf
// makes of "%%" or "%d"), commands and prefixes that overrun their buffer,
// and the user's initialisation string not used.
TEST_F(DialTest, UserStringsPrefixAndLengths)
{
    m.rules(atrules("\r\nCONNECT\r\n"));
    line(MDM_HAYES);
    setstr(&dial_usercmd, "AT%d%%D%s\r");
    setstr(&dial_userinit, "ATZ\r");
    m.rules({{"AT%d%%D5551234\r", "\r\nCONNECT\r\n"}, {"\r", "\r\nOK\r\n"}});
    EXPECT_EQ(dial("5551234"), 1) << out << m.received();
    EXPECT_EQ(m.received(), "ATZ\rATS7=37\rAT%d%%D5551234\r");
    ttclose();

    setstr(&dial_usercmd, (std::string(250, 'A') + "%s\r").c_str());
    size_t at = m.received().size();
    EXPECT_EQ(dial("5551234"), 0);
    EXPECT_TRUE(shows("DIAL command + phone number too long!\n")) << out;
    EXPECT_EQ(m.received().find("AAAA", at), std::string::npos);
    setstr(&dial_usercmd, nullptr);
    ttclose();

    setstr(&dial_prefix, std::string(250, '9').c_str());
    EXPECT_EQ(dial("5551234"), 0);
    EXPECT_EQ(dialstatus, DIA_NONE);
    EXPECT_TRUE(shows("DIAL prefix + phone number too long!\n")) << out;

    setstr(&dial_prefix, "9,");
    setstr(&dial_userinit, nullptr);
    m.rules({{"ATD9,5551234\r", "\r\nCONNECT\r\n"}, {"\r", "\r\nOK\r\n"}});
    EXPECT_EQ(dial("5551234"), 1) << out;
    EXPECT_TRUE(shows(" Number: 9,5551234\n")) << out;
    EXPECT_TRUE(shows(" Dial timeout: 46 seconds\n")) << out;
}

// Catches progress messages missing with DIAL DISPLAY on, and the modem's
// hang-up before dialing not reported.
TEST_F(DialTest, DisplayShowsTheSteps)
{
    m.hayes({});
    line(MDM_HAYES);
    dial_display = 1;
    dial_hangup = 1;
    EXPECT_EQ(dial("5551234"), 1) << out;
    const char *steps[] = {" Modem hangup OK\r\n", " Initializing: ", " Dialing: ", "CONNECT", " Call complete: "};
    size_t at = 0;
    for (const char *s : steps) {
        SCOPED_TRACE(s);
        size_t p = out.find(s, at);
        ASSERT_NE(p, std::string::npos) << out;
        at = p;
    }
    EXPECT_TRUE(out.find(":") != std::string::npos);
}

// Catches a reply line copied past its 257-byte buffer: a modem that
// never ends its line is read in pieces of 256 characters.
TEST_F(DialTest, LongRepliesAreCutAtTheBuffer)
{
    m.rules(atrules(std::string(600, 'x') + "BUSY\r\n"));
    line(MDM_HAYES);
    dial_timeout = 10;
    EXPECT_EQ(dial("5551234"), 0);
    EXPECT_EQ(dialstatus, DIA_BUSY);
    std::string lead = "Modem message: \"";
    size_t p = out.find(lead);
    ASSERT_NE(p, std::string::npos) << out;
    size_t e = out.find('"', p + lead.size());
    ASSERT_NE(e, std::string::npos);
    EXPECT_EQ(out.substr(p + lead.size(), e - p - lead.size()), std::string(600 - 512, 'x') + "BUSY");
}

// Catches an interrupted dial that leaves the wrong status, its own
// handlers installed or an alarm armed; and a completed one that does.
TEST_F(DialTest, InterruptAndSuccessGiveTheCallersStateBack)
{
    m.rules({{"ATD5551234\r", ""}, {"\r", "\r\nOK\r\n"}});
    line(MDM_HAYES);
    sig_install(SR_ALARM, sentinel_alarm);
    sig_install(SR_INT, sentinel_int);
    std::thread ctrlc([this] {
        thread_block_signals();
        if (m.waitfor("ATD5551234\r", 20000))
            kill(getpid(), SIGINT);
    });
    EXPECT_EQ(dial("5551234"), 0);
    ctrlc.join();
    EXPECT_EQ(dialstatus, DIA_INTR);
    EXPECT_TRUE(shows("DIAL Failure: Interrupted.\n")) << out;
    EXPECT_EQ(alarmtime, 0);
    EXPECT_EQ(sig_install(SR_ALARM, sentinel_alarm), sentinel_alarm);
    EXPECT_EQ(sig_install(SR_INT, sentinel_int), sentinel_int);

    m.rules(atrules("\r\nCONNECT\r\n"));
    EXPECT_EQ(dial("5551234"), 1) << out;
    EXPECT_EQ(dialstatus, DIA_OK);
    EXPECT_EQ(alarmtime, 0);
    EXPECT_EQ(sig_install(SR_ALARM, SIGH_IGN), sentinel_alarm);
    EXPECT_EQ(sig_install(SR_INT, SIGH_IGN), sentinel_int);
}

// Catches a dial that goes on without a modem type, a line or a speed, or
// on a line that cannot be opened, and a status that does not say which.
TEST_F(DialTest, ChecksBeforeDialing)
{
    struct {
        const char *what;
        int type, lcl;
        long bps;
        const char *name;
        int status;
        const char *shows;
    } cases[] = {
        {"no modem", 0, 1, 9600, nullptr, DIA_NOMODEM, "Sorry, you must SET MODEM first\n"},
        {"remote mode", MDM_HAYES, 0, 9600, nullptr, DIA_NOLINE, "Sorry, you must SET LINE or SET HOST first\n"},
        {"no speed", MDM_HAYES, 1, -1, nullptr, DIA_NOSPEED, "Sorry, you must SET SPEED first\n"},
        {"no such line", MDM_HAYES, 1, 9600, "/nonexistent/palvex-line", DIA_OPEN, ""},
    };
    m.rules({});
    line(MDM_HAYES);
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        modemtype = c.type;
        local = c.lcl;
        speed = c.bps;
        useline(c.name ? c.name : m.path());
        fdcapture err;
        err.start(2);
        EXPECT_EQ(dial("5551234"), 0);
        std::string e = err.stop();
        EXPECT_EQ(dialstatus, c.status);
        EXPECT_TRUE(shows(c.shows)) << out;
        if (c.name) {
            EXPECT_NE(e.find(std::string("Sorry, can't open ") + c.name + ": "), std::string::npos) << e;
        }
    }
    EXPECT_EQ(m.received(), "");
}

// Catches a CR sent over TELNET without the newline its mode asks for.
TEST_F(DialTest, SlowSendsOverTelnetEndLinesByTheNewlineMode)
{
    struct {
        int binary, nl, binnl;
        std::string sent;
    } cases[] = {
        {0, 2, 0, "AT\r\n"}, {0, 0, 0, "AT\r"}, {0, 1, 0, std::string("AT\r\0", 4)},
        {1, 2, 2, "AT\r\n"}, {1, 2, 1, std::string("AT\r\0", 4)}, {1, 2, 0, "AT\r"},
    };
    m.rules({});
    line(MDM_HAYES);
    openline();
    netconn = 1;
    ttnproto = PROTO_TELNET;
    for (auto &c : cases) {
        SCOPED_TRACE(c.sent.size());
        tn_binlocal = c.binary;
        tn_newline = c.nl;
        tn_binnewline = c.binnl;
        size_t at = m.received().size();
        ttslow("AT\r", 0);
        ASSERT_TRUE(m.waitfor("AT\r", 2000, at));
        usleep(50000);
        EXPECT_EQ(m.received().substr(at), c.sent);
    }
    netconn = 0;
    ttnproto = PROTO_NONE;
    tn_binlocal = 0;
    tn_newline = 2;
    tn_binnewline = 0;
}

}
