// Talking to a modem: the OK/ERROR reader with its numeric and echo
// detection, prompts, the Telebit model query, and slow sends.
#include "dialfixture.h"

namespace {


struct Replies : DialTest {
    void SetUp() override
    {
        DialTest::SetUp();
        m.rules({});
        line(MDM_HAYES);
        openline();
        ASSERT_EQ(ttsetpkt(9600, 0, 0), 0);
    }

    // What the modem says, once it has reached the line.
    void says(const std::string &s)
    {
        m.send(s);
        for (int w = 0; w < 200 && ttchk() < (int)s.size(); w++)
            usleep(5000);
    }
};

// Catches an answer taken the wrong way (OK, ERROR, their digit forms), a
// digit that ends a longer number taken as a result, an echo missed, an
// answer that never ends, and the caller's alarm handler not given back.
TEST_F(Replies, GetokReadsTheAnswer)
{
    struct {
        const char *what;
        int type;
        std::string in;
        int timo, strict;
        int result, numeric, echo;
    } cases[] = {
        {"echo then OK", MDM_HAYES, "\rATQ0S2=43\r\r\nOK\r\n", 4, 1, 1, 0, 1},
        {"lower-case echo", MDM_HAYES, "\rat\r\r\nOK\r\n", 4, 1, 1, 0, 1},
        {"ERROR", MDM_HAYES, "\r\nERROR\r\n", 4, 1, -1, 0, 0},
        {"digit 0", MDM_HAYES, "0\r", 4, 1, 1, 1, 0},
        {"digit 4", MDM_HAYES, "4\r", 4, 1, -1, 1, 0},
        {"40 is no result when strict", MDM_HAYES, "ATS7=40\r", 1, 1, 0, 0, 1},
        {"40 ends in a result when not strict", MDM_HAYES, "ATS7=40\r", 1, 0, 1, 1, 1},
        {"a three-digit Telebit code is no error", MDM_TELEBIT, "104\r", 1, 0, 0, 0, 0},
        {"104 for another kind is", MDM_HAYES, "104\r", 1, 0, -1, 1, 0},
        {"words clear the digit form", MDM_HAYES | MDM_NUMERIC, "\r\nOK\r\n", 4, 1, 1, 0, 0},
        {"NULs are dropped", MDM_HAYES, std::string("O\0K\r\n", 5), 4, 1, 1, 0, 0},
        {"V.25bis: VAL among other characters", MDM_V25BIS, "xVyyAzzL", 2, 1, 1, 0, 0},
        {"silence", MDM_HAYES, "", 1, 1, 0, 0, 0},
        {"no end", MDM_HAYES, "junk", 1, 1, 0, 0, 0},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        sig_install(SR_ALARM, sentinel_alarm);
        augmdmtyp = c.type;
        says(c.in);
        long t0 = mono_ms();
        int r = getok(c.timo, c.strict);
        long ms = (mono_ms() - t0);
        EXPECT_EQ(r, c.result);
        EXPECT_EQ((augmdmtyp & MDM_NUMERIC) != 0, c.numeric != 0);
        EXPECT_EQ(mdmecho, c.echo);
        if (r == 0) {
            EXPECT_GE(ms, c.timo * 1000L);
        }
        EXPECT_EQ(ttchk(), 0) << "input is discarded";
        EXPECT_EQ(alarmtime, 0);
        EXPECT_EQ(sig_install(SR_ALARM, SIGH_IGN), sentinel_alarm);
    }
}

// Catches a wait for the modem that spins until its alarm (or forever)
// when the line has failed, instead of ending with the failure.
TEST_F(Replies, ReadsEndWhenTheLineFails)
{
    m.drop();
    augmdmtyp = MDM_V25BIS;
    EXPECT_EQ(getok(3, 1), -1);
    augmdmtyp = MDM_HAYES;
    EXPECT_EQ(getok(3, 1), -1);
    EXPECT_EQ(alarmtime, 0);
}

// Catches a prompt matched out of order or a character of it skipped.
TEST_F(Replies, WaitforTakesThePromptsCharactersInOrder)
{
    says("L..A..VAL");
    EXPECT_EQ(waitfor("VAL"), 0);
    EXPECT_EQ(ttchk(), 0);
    says("Number to call: ");
    EXPECT_EQ(waitfor("Number to call: "), 0);
}

// Catches a model read from the wrong part of the answer or in the wrong
// order of tests.
TEST_F(Replies, TelebitModelFromAti3)
{
    struct {
        int code;
        const char *answer;
        int model;
        const char *name;
    } cases[] = {
        {965, "T1600 Version 1.1", 5, "T1600"},
        {965, "T3000 Version LA7.01", 8, "T3000"},
        {965, "WorldBlazer Version 2", 10, "WorldBlazer"},
        {965, "TBSA", 2, "TrailBlazer-Plus"},
        {965, "Something else", 0, "Unknown"},
        {971, "T1500 Version 3", 4, "T1500"},
        {971, "Another", 7, "T2500"},
    };
    augmdmtyp = MDM_TELEBIT;
    for (auto &c : cases) {
        SCOPED_TRACE(c.answer);
        m.rules({{"ATI3\r", std::string("\r\n") + c.answer + "\r\nOK\r\n"}});
        tbmodel = -1;
        tbati3(c.code);
        EXPECT_EQ(tbmodel, c.model);
        EXPECT_STREQ(tbmodelname(), c.name);
    }
    tbmodel = 42;
    EXPECT_STREQ(tbmodelname(), "Unknown");
    EXPECT_EQ(tbmodel, 0);
}

// Catches a slow send that is not slow, and local echo not shown.
TEST_F(Replies, TtslowPacesTheCharacters)
{
    size_t at = m.received().size();
    dial_display = 1;
    duplex = 1;
    fdcapture c;
    c.start(1);
    ttslow("ATZ\r", 200);
    std::string shown = c.stop();
    ASSERT_TRUE(m.waitfor("ATZ\r", 2000, at));
    std::vector<long> t = m.times("ATZ\r", at);
    ASSERT_EQ(t.size(), 4u);
    for (int i = 1; i < 4; i++)
        EXPECT_GE(t[i] - t[i - 1], 180) << i;
    EXPECT_EQ(shown, "ATZ\r\n");
}

TEST(Didweget, FindsTheWordAnywhere)
{
    struct {
        const char *s, *w;
        int found;
    } cases[] = {
        {"CONNECT 2400\r", "CONNECT", 1}, {"\r\nNO CARRIER\r\n", "CARRIER", 1}, {"RING\r", "RINGING", 0},
        {"abc", "c", 1}, {"", "x", 0}, {"xx", "", 1},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.s);
        EXPECT_EQ(didweget(c.s, c.w), c.found);
    }
}

struct tbcase {
    const char *what;
    int type;
    const char *code;        // the product code (ATI)
    const char *ati3;
    int spoof, flow;
    const char *userinit;
    std::string bytes;       // what the modem receives
    const char *shows;
};

void PrintTo(const tbcase &c, std::ostream *os)
{
    *os << c.what;
}

const tbcase tbcases[] = {
    {"v42_on_a_model_without_it", MDM_TELEBIT | MDM_V42, "968", "", 0, 0, nullptr,
     "\x11" "AAAAATQ0X1S12=50 S2=43 I\rATS7=62 S48=1 S50=0 S68=255\rATS54=3\rAT  S111=0\rATD5551234\r",
     "V.42 not supported by this Telebit model\n"},
    {"pep", MDM_TELEBIT | MDM_PEP, "962", "", 0, 0, nullptr,
     "\x11" "AAAAATQ0X1S12=50 S2=43 I\rATS7=92 S48=1 S50=0 S68=255\rATS54=3\rATS95=2 S50=255 S110=1 S111=0\r"
     "ATD5551234\r",
     "Telebit model: TrailBlazer\n"},
    {"v32_spoof_rtscts", MDM_TELEBIT | MDM_V32, "971", "T2500", 1, 2, nullptr,
     "\x11" "AAAAATQ0X1S12=50 S2=43 I\rATI3\rATS7=62 S48=1 S50=0 S58=2 S68=255\rATS54=3\r"
     "ATS95=2 S50=6 S111=10 S112=1\rATD5551234\r",
     "Telebit model: T2500\n"},
    {"qblazer_spoof", MDM_TELEBIT, "969", "", 1, 0, nullptr,
     "\x11" "AAAAATQ0X1S12=50 S2=43 I\rATS7=62 S48=1 S50=0 S68=255\rATX2 S61=0 S63=0\rATS180=3 S50=0\r"
     "ATD5551234\r",
     "Palvex Spoof not supported by Qblazer\n"},
    {"users_init_string", MDM_TELEBIT | MDM_PEP, "965", "", 0, 0, "ATZ\r", "ATZ\rATD5551234\r", "FAST/PALV "},
};

struct Telebit : DialTest, ::testing::WithParamInterface<tbcase> {};

// Catches a Telebit set-up that sends a command meant for another model,
// modulation or spoofing choice, and the feature bits left on for the
// replies (the call would then never be read as connected).
TEST_P(Telebit, SetUpByModelAndFeatures)
{
    const tbcase &c = GetParam();
    hayescfg h;
    h.echo = false;
    h.info[0] = c.code;
    h.info[3] = c.ati3;
    h.dialresult = "CONNECT FAST/PALV";
    m.hayes(h);
    line(c.type);
    dial_spoof = c.spoof;
    flow = c.flow;
    dial_display = 1;
    if (c.userinit)
        setstr(&dial_userinit, c.userinit);
    EXPECT_EQ(dial("5551234"), 1) << out;
    EXPECT_EQ(m.received(), c.bytes);
    EXPECT_TRUE(shows(c.shows)) << out;
    EXPECT_EQ(augmdmtyp & MDM_TBFEATURES, 0);
}

INSTANTIATE_TEST_SUITE_P(Models, Telebit, ::testing::ValuesIn(tbcases),
                         [](const auto &info) { return std::string(info.param.what); });

}
