// The dialing directory: lookup by exact name then by prefix, the entry's
// speed and parity, lines that must not become entries, and DIAL and
// REDIAL through the command loop with a directory set.
#include "harness/fileio.h"
#include "dialfixture.h"

#include <fstream>

#include "cmd/cmdini.h"
#include "cmd/cmdline.h"
#include "cmd/cmdstack.h"
#include "cmd/exit.h"

namespace {

struct Directory : DialTest {
    std::string dir = scratch_dir();
    std::string name = dir + "/phones.dir";

    void SetUp() override
    {
        DialTest::SetUp();
        std::string longline = std::string(4090, 'x') + " long 999\n";
        ASSERT_TRUE(writefile(name, "work 123\n"
                                    "workshop 456\n"
                                    "home 555-1234 2400 e  \t\r\n"
                                    "{my office} {555 9876} = o\n"
                                    "lonely\n"
                                    "fast 777 96x00\n" +
                                        longline + "\n"
                                    "after 888\n"));
        dial_dirfp = std::fopen(name.c_str(), "r");
        ASSERT_NE(dial_dirfp, nullptr);
        setstr(&dial_dirname, name.c_str());
        m.hayes({});
        line(MDM_HAYES);
        openline();
        ASSERT_EQ(ttsetpkt(9600, 0, 0), 0);
        speed = 9600;
    }

    void TearDown() override
    {
        if (dial_dirfp)
            std::fclose(dial_dirfp);
        dial_dirfp = nullptr;
        setstr(&dial_dirname, nullptr);
        DialTest::TearDown();
    }
};

// Catches a prefix taken before an exact name, case that matters, a speed
// or parity word not applied (or applied when it keeps a place), a speed
// word that is not all digits taken for a speed, and the tail of an
// over-long line read as an entry of its own.
TEST_F(Directory, LookupByNameThenPrefix)
{
    struct {
        const char *name;
        const char *number;      // null: no entry
        long speed;
        int parity;
        const char *shows;
    } cases[] = {
        {"work", "123", 9600, 0, " From dialing directory "},
        {"WORK", "123", 9600, 0, ": work=123\n"},
        {"works", "456", 9600, 0, ": workshop=456\n"},
        {"home", "555-1234", 2400, 'e', ": home=555-1234\n"},
        {"my office", "555 9876", 9600, 'o', ": my office=555 9876\n"},
        {"lonely", "", 9600, 0, ": lonely=(number missing)\n"},
        {"fast", "777", 9600, 0, "\n Can't set speed to 96x00\n"},
        {"long", nullptr, 9600, 0, "?Dialing directory line 7 is too long, skipped\n"},
        {"after", "888", 9600, 0, ": after=888\n"},
        {"nobody", nullptr, 9600, 0, " nobody not in "},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(ttsetpkt(9600, 0, 0), 0);
        speed = 9600;
        parity = 0;
        fdcapture cap;
        cap.start(1);
        const char *got = ludial(c.name, dial_dirfp);
        std::string shown = cap.stop();
        if (c.number) {
            ASSERT_NE(got, nullptr);
            EXPECT_STREQ(got, c.number);
        } else {
            EXPECT_EQ(got, nullptr) << got;
        }
        EXPECT_EQ(speed, c.speed);
        EXPECT_EQ(ttgetspeed(), c.speed);
        EXPECT_EQ(parity, c.parity);
        EXPECT_NE(shown.find(c.shows), std::string::npos) << shown;
    }
    EXPECT_EQ(ludial("", dial_dirfp), nullptr);
    EXPECT_EQ(ludial("work", nullptr), nullptr);
}

struct DialCommandLoop : Directory {
    static void SetUpTestSuite()
    {
        noinit = 1;
        cmdini();
    }

    std::string run(const std::string &text)
    {
        showprompt = 1;
        fdcapture cap;
        cap.start(1);
        std::string n = "dialtest";
        domac(n.data(), text.c_str());
        return cap.stop();
    }
};

// Catches DIAL that dials the name instead of its entry's number, REDIAL
// that forgets it, an entry without a number that is dialed anyway, and a
// number with a control character in it (a CR would start a second modem
// command) sent to the modem.
TEST_F(DialCommandLoop, DialAndRedialAnEntry)
{
    dial_hangup = 1;        // the modem stays in the call otherwise
    std::string shown = run("dial work");
    EXPECT_NE(shown.find(" Call complete."), std::string::npos) << shown;
    EXPECT_NE(m.received().find("ATD123\r"), std::string::npos) << m.received();
    EXPECT_EQ(success, 1);
    ASSERT_NE(dial_lastnum, nullptr);
    EXPECT_STREQ(dial_lastnum, "123");

    size_t at = m.received().size();
    shown = run("redial");
    EXPECT_NE(shown.find(" Call complete."), std::string::npos) << shown;
    EXPECT_NE(m.received().find("ATD123\r", at), std::string::npos) << m.received();

    at = m.received().size();
    shown = run("dial lonely");
    EXPECT_NE(shown.find("?Dialing directory \"lonely\" entry lacks phone number\n"), std::string::npos) << shown;
    shown = run("dial 555\x01" "1234");
    EXPECT_NE(shown.find("?Control characters not allowed in phone number\n"), std::string::npos) << shown;
    EXPECT_EQ(m.received().size(), at) << m.received();
    EXPECT_STREQ(dial_lastnum, "123");

    // The entry's parity is the line's after the call; the dial itself runs without.
    shown = run("dial home");
    EXPECT_NE(shown.find(" Call complete."), std::string::npos) << shown;
    EXPECT_EQ(parity, 'e');
    EXPECT_EQ(speed, 2400);
    EXPECT_EQ(ttgetspeed(), 2400);
}

}
