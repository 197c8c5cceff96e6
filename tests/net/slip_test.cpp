// The SLIP driver's configuration file as the program reads it (every
// error reported once, with its line and position), and the pause and
// continue asked of the driver around the use of its port, against a
// stand-in of the driver's semaphores and pipe. Without a driver nothing
// holds the port: SET LINE SLIPCOM1 opens com1.
#include "localnet.h"

#include <thread>

#include "net/slip.h"
#include "platform/npipe.h"
#include "platform/nsem.h"

namespace {

// $ETC of the whole test program: the file's path is made once and kept.
const std::string &etcdir()
{
    static std::string dir = [] {
        std::string d = scratch_dir();
        setenv("ETC", d.c_str(), 1);
        return d;
    }();
    return dir;
}

struct parsed {
    int rc = -1;
    std::string errors;
    slipintf *list = nullptr;
    ~parsed() { _slcFreeIntfs(&list); }
};

void parse(const std::string &text, parsed &p)
{
    std::string path = etcdir() + "/case.cfg";
    ASSERT_TRUE(writefile(path, text));
    fdcapture c;
    c.start(2);
    p.rc = _slcParseFile(path.c_str(), &p.list);
    p.errors = c.stop();
}

std::string errorof(const std::string &where, const std::string &message)
{
    return "SL-Config: Error Parsing File \"" + etcdir() + "/case.cfg\"" + where + "\nSL-Config: " + message + "\n";
}

}

// Catches values stored other than given, defaults not applied, a default
// block that does not reach the interfaces after it, quoting and comments
// read as words, and numbers up to 65536 cut short.
TEST(slipcfg, ValidFilesAndWhatTheyGive)
{
    const struct {
        const char *what;
        std::string text;
        const char *device;
        int mtu, recvpipe, rtt, compression, fastqueue, queuesize;
    } cases[] = {
        {"sl0 on com2", "interface sl0 {\n  device = com2\n  mtu = 1500\n}\n", "com2", 1500, 4096, 0, 0, 1, 12},
        {"defaults", "interface SL0 { }", "com1", 1006, 4096, 0, 0, 1, 12},
        {"compression without mtu", "interface sl0 { compression = ON }", "com1", 296, 4096, 0, 1, 1, 12},
        {"a default block first", "interface default { recvpipe = 8192 queuesize=52 }\ninterface sl0 { nofastqueue }",
         "com1", 1006, 8192, 0, 0, 0, 52},
        {"the widest numbers", "interface sl0 { rtt = 65536, rttvar = 65536 rttmin = whatever }", "com1", 1006, 4096,
         65536, 0, 1, 12},
        {"quotes, escapes and comments", "# the driver's file\ninterface \"sl0\" { # one\n device = \"co\\m3\", mtu=296 }",
         "com3", 296, 4096, 0, 0, 1, 12},
        {"a comment across a long line", "interface sl0 # " + std::string(600, 'x') + " interface sl1 {\n{ }",
         "com1", 1006, 4096, 0, 0, 1, 12},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        parsed p;
        parse(c.text, p);
        ASSERT_EQ(p.rc, 0) << p.errors;
        EXPECT_EQ(p.errors, "");
        ASSERT_NE(p.list, nullptr);
        EXPECT_STREQ(p.list->name, "sl0");
        EXPECT_STREQ(p.list->device, c.device);
        EXPECT_EQ(p.list->mtu, c.mtu);
        EXPECT_EQ(p.list->recvpipe, c.recvpipe);
        EXPECT_EQ(p.list->rtt, c.rtt);
        EXPECT_EQ(p.list->compression, c.compression);
        EXPECT_EQ(p.list->fastqueue, c.fastqueue);
        EXPECT_EQ(p.list->queuesize, c.queuesize);
        EXPECT_EQ(p.list->next, nullptr);
    }
}

// Catches an error passed over, reported without its place, or reported in
// other words than the driver's own.
TEST(slipcfg, EachErrorInTheDriversWords)
{
    const struct {
        const char *text, *where, *message;
    } cases[] = {
        {"interface sl1 { }", " (Line=1, Position=11)", "Invalid interface \"sl1\" (use sl0 or 'default')"},
        {"\tinterface sl1 { }", " (Line=1, Position=19)", "Invalid interface \"sl1\" (use sl0 or 'default')"},
        {"interface sl0 { mtu = 20 }", " (Line=1, Position=23)", "Parameter value (20) out of range (64-2048)"},
        {"interface sl0 { rtt = 65537 }", " (Line=1, Position=23)", "Parameter value (65537) out of range (0-65536)"},
        {"\n\ninterfaces sl0 { }", " (Line=3, Position=1)", "Invalid command encountered - \"interfaces\""},
        {"interface", "", "Missing interface name"},
        {"interface sl0 device", " (Line=1, Position=15)", "Expecting {, read \"device\""},
        {"interface sl0 { }\ninterface sl0 { }", " (Line=2, Position=11)", "Duplicate interface \"sl0\""},
        {"interface sl0 { speed = 9600 }", " (Line=1, Position=17)", "Invalid parameter \"speed\""},
        {"interface sl0 { fastqueue = 1 }", " (Line=1, Position=27)", "Parameter \"fastqueue\" does not require a value"},
        {"interface sl0 { mtu = = 5 }", " (Line=1, Position=23)", "Expecting parameter, read \"=\""},
        {"interface sl0 { mtu = }", " (Line=1, Position=23)", "Expecting parameter value, read \"}\""},
        {"interface sl0 { mtu 1500 }", " (Line=1, Position=21)", "Expecting } or =, read \"1500\""},
        {"interface sl0 { mtu", "", "Expecting } or =, got End-Of-File"},
        {"interface sl0 { mtu = 500", "", "Expecting }, got End-Of-File"},
        {"interface sl0 { mtu = 5x0 }", " (Line=1, Position=23)", "Invalid parameter value \"5x0\""},
        {"interface sl0 { compression = maybe }", " (Line=1, Position=31)", "Invalid parameter value \"maybe\""},
        {"interface sl0 { device = \"\" }", " (Line=1, Position=26)", "Tokenize error 0 (No token) while reading file."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        parsed p;
        parse(c.text, p);
        EXPECT_EQ(p.rc, 1);
        EXPECT_EQ(p.list, nullptr);
        EXPECT_EQ(p.errors, errorof(c.where, c.message));
    }
    parsed longword;
    parse("interface sl0 { device = " + std::string(65, 'c') + " }", longword);
    EXPECT_EQ(longword.rc, 1);
    EXPECT_NE(longword.errors.find("SL-Config: Tokenize error 1 (Token too long) while reading file.\n"),
              std::string::npos)
        << longword.errors;
    parsed none;
    slipintf *l = nullptr;
    fdcapture c;
    c.start(2);
    EXPECT_EQ(_slcParseFile((etcdir() + "/missing.cfg").c_str(), &l), 1);
    EXPECT_EQ(c.stop(), "") << "a missing file is reported by nobody";
}

namespace {

// A stand-in of the SLIP driver's side of the exchange: its semaphores and
// pipe in the test's runtime directory; it pauses when asked and records
// the interface named.
struct slipdriver : rundirfixture {
    hnev sem[4] = {};
    int pipeh = 0;
    std::string named;
    std::thread th;
    const char *names[4] = {"\\sem32\\slip\\monitor", "\\sem32\\slip\\com\\pause", "\\sem32\\slip\\com\\paused",
                            "\\sem32\\slip\\com\\continue"};
    void SetUp() override
    {
        rundirfixture::SetUp();
        etcdir();
        for (int i = 0; i < 4; i++)
            ASSERT_EQ(nev_create(names[i], &sem[i]), 0);
        ASSERT_EQ(np_create("\\pipe\\slip", &pipeh), NP_OK);
    }
    void TearDown() override
    {
        if (th.joinable())
            th.join();
        for (int i = 0; i < 4; i++) {
            nev_close(sem[i]);
            nev_remove(names[i]);
        }
        np_close(pipeh);
        rundirfixture::TearDown();
    }
    // Pauses once: reads the interface's name, posts "paused", waits for "continue".
    void serve(bool *resumed)
    {
        th = std::thread([this, resumed] {
            if (nev_wait(sem[1], 10000) != 0)
                return;
            char name[4] = {};
            int got = 0, avail, state;
            for (int i = 0; i < 500 && got < 4; i++) {
                np_peek(pipeh, &avail, &state);
                int n = 0;
                if (avail && np_read(pipeh, name + got, 4 - got, &n) == NP_OK)
                    got += n;
                else
                    usleep(10000);
            }
            named.assign(name, 4);
            nev_post(sem[2]);
            *resumed = nev_wait(sem[3], 10000) == 0;
        });
    }
    std::string cfg(const std::string &text)
    {
        std::string path = etcdir() + "/slip.cfg";
        EXPECT_TRUE(writefile(path, text));
        return path;
    }
    int pause(const char *port, std::string *said)
    {
        fdcapture c;
        c.start(1);
        int r = slippause(port);
        *said = c.stop();
        return r;
    }
};

}

// Catches a port handed over without the driver's pause, the wrong
// interface named to it, a port left paused after the close, and a port
// that is not the driver's treated as if it were.
TEST_F(slipdriver, PausesAndContinues)
{
    std::string path = cfg("interface sl0 { device = COM2 mtu = 1500 }\n");
    bool resumed = false;
    serve(&resumed);
    std::string said;
    EXPECT_EQ(pause("com2", &said), 0) << said;
    EXPECT_EQ(said, "");
    EXPECT_EQ(slipresume(0), 0);
    th.join();
    EXPECT_EQ(named, std::string("sl0", 4));
    EXPECT_TRUE(resumed) << "continue was posted";

    EXPECT_EQ(pause("com1", &said), 1);
    EXPECT_EQ(said, "com1 is not listed in " + path + "\n");
    slipresume(0);
    ASSERT_EQ(unlink(path.c_str()), 0);
    EXPECT_EQ(pause("com2", &said), 1);
    EXPECT_EQ(said, "Unable to parse " + path + "\n");
    slipresume(0);
}

// Catches a pause asked for ever of a driver that never takes it.
TEST_F(slipdriver, GivesUpAfterElevenPosts)
{
    cfg("interface sl0 { device = com2 }\n");
    ASSERT_EQ(nev_post(sem[1]), 0);   // a pause nobody takes
    std::string said;
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(pause("com2", &said), NEV_ALREADY);
    auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_GE(took, std::chrono::milliseconds(4900));
    EXPECT_LT(took, std::chrono::milliseconds(8000));
    slipresume(0);
}

// Without a SLIP driver nothing holds a port: asking for it is no exchange,
// and SET LINE SLIPCOM1 opens com1 as it would open it unshared.
TEST(slipline, NoDriverTheLineOpensAsComN)
{
    std::string run = scratch_dir();
    setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
    fdcapture c;
    c.start(1);
    EXPECT_EQ(slippause("com1"), 0);
    EXPECT_EQ(slipresume(0), 0);
    EXPECT_EQ(c.stop(), "");
    unsetenv("XDG_RUNTIME_DIR");

    ptypair line;
    ASSERT_TRUE(line.open());
    std::string out;
    int rc = runpiped({"-Y"}, netcommands({"set line slipcom1", "show communications", "exit"}), out, 10000,
                      {"XDG_RUNTIME_DIR=" + run, "PALVEX_COM1=" + line.name, "ETC=" + run}, run);
    EXPECT_EQ(rc, 0) << out;
    EXPECT_EQ(out.find("SLIP"), std::string::npos) << out;
    EXPECT_EQ(out.find("Sorry"), std::string::npos) << out;
    EXPECT_NE(out.find(" Line: com1"), std::string::npos) << out;
}
