// NetBIOS as a network line: two palvex processes call and listen by name
// and transfer files (through either interface library), a name in use and
// a name nobody holds are refused in the system's words, a server listens
// again after its caller has gone, and a caller whose server vanishes fails
// in bounded time. In the test program: writes split to the block's buffer,
// a write with every send block pending refused, and a send that fails
// after it was taken reported on the next write, never counted as sent.
#include "localnet.h"

#include <csignal>
#include <sys/stat.h>

#include "net/netbios.h"
#include "sys/startup.h"
#include "harness/sanitizer.h"

namespace {

std::string builddir()
{
    std::string d = PALVEX_BIN;
    return d.substr(0, d.rfind('/') + 1);
}

// A directory holding palvex and only the named libraries of the build.
std::string programdir(const std::vector<std::string> &libs)
{
    std::string dir = scratch_dir();
    for (const std::string &f : std::vector<std::string>{"palvex"}) {
        bool ok;
        std::string data = readfile(builddir() + f, &ok);
        EXPECT_TRUE(ok && writefile(dir + "/" + f, data));
        chmod((dir + "/" + f).c_str(), 0755);
    }
    for (const std::string &f : libs) {
        bool ok;
        std::string data = readfile(builddir() + f, &ok);
        EXPECT_TRUE(ok && writefile(dir + "/" + f, data)) << f;
    }
    return dir;
}

struct nbcase {
    const char *what;
    bool serversends;
    const char *clientlib;   // the interface library beside the calling palvex; null: all
};

struct nbxfer : testing::TestWithParam<nbcase> {};

}

// Catches sessions that lose, double or reorder bytes, a caller not shown,
// and (through NETAPI) a binding that cannot talk to the other library.
TEST_P(nbxfer, ReceivedFileIsIdentical)
{
    const nbcase &c = GetParam();
    std::string run = scratch_dir(), dirs[2] = {scratch_dir(), scratch_dir()};   // 0 the server
    std::string data = randombytes(400000, 11);
    int from = c.serversends ? 0 : 1;
    ASSERT_TRUE(writefile(dirs[from] + "/f.dat", data));
    peerspec srv, cli;
    srv.cwd = dirs[0];
    cli.cwd = dirs[1];
    srv.env = cli.env = {"XDG_RUNTIME_DIR=" + run};
    srv.args = cli.args = {"-Y"};
    std::string act[2] = {c.serversends ? "send f.dat" : "receive", c.serversends ? "receive" : "send f.dat"};
    // Long packets in a window keep several sends on the session at once, and
    // keep the round trips few enough for a loaded machine.
    srv.input = netcommands({"set network netbios far", "set host *", "set file type binary", "set window-size 8",
                             "set receive packet-length 2000", act[0], "exit"});
    cli.input = netcommands({"set network netbios near", "show network", "set host far", "set file type binary",
                             "set window-size 8", "set receive packet-length 2000", act[1], "exit"});
    std::string prog = c.clientlib ? programdir({c.clientlib}) + "/palvex" : PALVEX_BIN;
    peer ps, pc;
    ASSERT_TRUE(ps.start(srv));
    ASSERT_TRUE(waitfor(ps, "Listening for a NetBios connection")) << ps.output();
    std::string out;
    if (c.clientlib) {
        // The caller runs from a directory of its own, beside only its library.
        int rc = runpiped(cli.args, cli.input, out, 60000, cli.env, cli.cwd, prog.c_str());
        EXPECT_EQ(rc, 0) << out;
    } else {
        ASSERT_TRUE(pc.start(cli));
        EXPECT_EQ(pc.wait(), 0) << pc.output();
        out = pc.output();
    }
    EXPECT_EQ(ps.wait(), 0) << ps.output();
    EXPECT_NE(out.find("Calling \"far\" via NetBios"), std::string::npos) << out;
    EXPECT_NE(ps.output().find("Connection from \"near\" via NetBios"), std::string::npos) << ps.output();
    EXPECT_NE(out.find(" Local Name: [near            ]\n"), std::string::npos) << out;
    const char *api = c.clientlib && std::string(c.clientlib) == "NETAPI.DLL"
                          ? " API       : NETAPI.DLL - IBM Extended Services or Novell Netware Requester\n"
                          : " API       : ACSNETB.DLL - IBM Network Transport Services/2\n";
    EXPECT_NE(out.find(api), std::string::npos) << out;
    bool ok;
    std::string got = readfile(dirs[1 - from] + "/f.dat", &ok);
    ASSERT_TRUE(ok) << ps.output() << out;
    EXPECT_TRUE(got == data) << "received file differs";
}

INSTANTIATE_TEST_SUITE_P(overnetbios, nbxfer,
                         testing::Values(nbcase{"to the server", false, nullptr},
                                         nbcase{"from the server", true, nullptr},
                                         nbcase{"caller through NETAPI", false, "NETAPI.DLL"}),
                         [](const testing::TestParamInfo<nbcase> &i) { return paramname(i.param.what); });

// Catches a name another node holds taken again, and a call to a name
// nobody holds reported as a connection.
TEST(nbrefusals, NameInUseAndNobodyThere)
{
    std::string run = scratch_dir();
    std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + run};
    peer holder;
    ASSERT_TRUE(holder.start({{"-Y"}, scratch_dir(),
                              netcommands({"set network netbios taken", "echo holding", "run sleep 30"}), "", env}));
    ASSERT_TRUE(waitfor(holder, "holding")) << holder.output();
    std::string out;
    runpiped({"-Y"},
             netcommands({"set network netbios taken", "set network netbios other", "set host nobody", "show network",
                          "exit"}),
             out, 30000, env, scratch_dir());
    kill(holder.pid, SIGKILL);
    holder.wait();
    EXPECT_NE(out.find("?Sorry, \"taken           \" is already in use by another NetBIOS node.\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("Calling \"nobody\" via NetBios\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Sorry, can't open connection: nobody\n"), std::string::npos) << out;
    EXPECT_NE(out.find(" Host: none via: NetBIOS\n"), std::string::npos) << out;
}

// A server whose caller dies in the middle listens again, and the next
// caller's file arrives whole; a caller whose server dies fails in bounded
// time instead of waiting for ever.
TEST(nbserver, CallerDiesServerListensAgain)
{
    SKIP_UNDER_THREAD_SANITIZER("the time-out's signal, held back in a must-complete section, never comes");
    std::string run = scratch_dir(), sdir = scratch_dir(), c1 = scratch_dir(), c2 = scratch_dir();
    std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + run};
    ASSERT_TRUE(writefile(c1 + "/big.dat", randombytes(20000000, 3)));
    std::string small = randombytes(70000, 4);
    ASSERT_TRUE(writefile(c2 + "/small.dat", small));
    peer ps;
    ASSERT_TRUE(ps.start({{"-Y"}, sdir,
                          netcommands({"set network netbios hub", "set host *", "set file type binary",
                                       "set send timeout 2", "set retry-limit 3", "receive", "receive", "exit"}),
                          "", env}));
    ASSERT_TRUE(waitfor(ps, "Listening for a NetBios connection")) << ps.output();
    peer first;
    ASSERT_TRUE(first.start({{"-Y"}, c1,
                             netcommands({"set network netbios one", "set host hub", "set file type binary",
                                          "send big.dat", "exit"}),
                             "", env}));
    struct stat st;
    std::string part = sdir + "/big.dat";
    ASSERT_TRUE(waitfor([&] { return stat(part.c_str(), &st) == 0 && st.st_size > 100000; }, 20000))
        << ps.output() << "\n--- the caller:\n" << first.output();
    kill(first.pid, SIGKILL);
    first.wait();
    // The server listens again once its read has seen the session end, and
    // takes the next caller once that transfer has failed.
    ASSERT_TRUE(waitfor(
        [&] {
            std::string o = ps.output();
            size_t n = 0;
            for (size_t at = o.find("Palvex>"); at != std::string::npos; at = o.find("Palvex>", at + 1))
                n++;
            return n >= 7;   // the prompt for the second RECEIVE
        },
        90000))
        << ps.output();
    EXPECT_NE(ps.output().find("Listening for a NetBios connection", ps.output().find("Connection from")),
              std::string::npos)
        << ps.output();
    peer second;
    ASSERT_TRUE(second.start({{"-Y"}, c2,
                              netcommands({"set network netbios two", "set host hub", "set file type binary",
                                           "send small.dat", "exit"}),
                              "", env}));
    EXPECT_EQ(second.wait(90000), 0) << second.output() << ps.output();
    ps.wait(90000);
    EXPECT_TRUE(readfile(sdir + "/small.dat") == small) << ps.output();

    // Now the other way round: the server goes away under its caller.
    peer gone;
    ASSERT_TRUE(gone.start({{"-Y"}, sdir, netcommands({"set network netbios gone", "set host *", "receive"}), "", env}));
    ASSERT_TRUE(waitfor(gone, "Listening for a NetBios connection")) << gone.output();
    peer caller;
    ASSERT_TRUE(caller.start({{"-Y"}, c1,
                              netcommands({"set network netbios lone", "set host gone", "set file type binary",
                                           "send big.dat", "exit"}),
                              "", env}));
    ASSERT_TRUE(waitfor(gone, "Connection from \"lone\"")) << gone.output();
    kill(gone.pid, SIGKILL);
    gone.wait();
    auto t0 = std::chrono::steady_clock::now();
    int status = caller.wait(60000);
    EXPECT_GE(status, 0) << "the caller did not end";
    EXPECT_TRUE(status & 2) << status << caller.output();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(45));
}

namespace {

// The program's own NetBIOS side on adapter 1, bound once for the test program.
struct nbline : rundirfixture {
    void SetUp() override
    {
        rundirfixture::SetUp();
        static int bound = 0;
        if (!bound) {
            snprintf(startupdir, sizeof startupdir, "%s", builddir().c_str());
            nb_adapter = 1;
            os2_netbiosinit();
            bound = 1;
        }
        ASSERT_TRUE(netbios_avail);
    }
    void TearDown() override
    {
        rundirfixture::TearDown();
        NCB n = {};
        event_create(&n.ncb_sem, 0);
        nb_deletename(nb_api, &n, nb_adapter, nbname);
        event_close(&n.ncb_sem);
        snprintf(nbname, sizeof nbname, "%16s", "");
    }
    void localname(const char *name)
    {
        snprintf(nbname, sizeof nbname, "%-16s", name);
        ASSERT_EQ(nb_addlocal(nbname), 0);
    }
    // A palvex on adapter 1 that runs these commands.
    void other(peer &p, const std::vector<std::string> &commands)
    {
        ASSERT_TRUE(p.start({{"-Y", "-N", "1"}, scratch_dir(), netcommands(commands), "", {"XDG_RUNTIME_DIR=" + rundir}}));
    }
    int netopen(const char *name, std::string *said)
    {
        fdcapture c;
        c.start(1);
        int r = open(name, NT_NETBIOS);
        *said = c.stop();
        return r;
    }
};

}

// Catches a write larger than a send block's buffer taken whole, a write
// taken while every send block is pending, and a send that failed after it
// was taken counted as sent.
TEST_F(nbline, SplitsRefusesAndReportsLateFailures)
{
    peer sink;
    other(sink, {"set network netbios sink", "set host *", "echo listening", "run sleep 30"});
    ASSERT_TRUE(waitfor(sink, "listening")) << sink.output();
    localname("source");
    std::string said;
    ASSERT_EQ(netopen("sink", &said), 0) << said;
    EXPECT_NE(said.find("Calling \"sink\" via NetBios\n"), std::string::npos) << said;

    std::string data = randombytes(20000, 5);
    EXPECT_EQ(os2_nettol(data.data(), (int)data.size()), NBBUFSIZ);
    int r = 0, writes = 0;
    // The sink reads nothing: its socket fills, then every send block waits.
    while ((r = os2_nettol(data.data(), NBBUFSIZ)) == NBBUFSIZ && writes < 200)
        writes++;
    EXPECT_EQ(r, -1);
    EXPECT_LT(writes, 200);
    // An interrupt cancels the sends on their way: that data is lost, and
    // the next write says so instead of counting itself as sent.
    nb_trapcancel();
    EXPECT_EQ(os2_nettol("abc", 3), -1);

    kill(sink.pid, SIGKILL);
    sink.wait();
    // The session's end reaches the pending sends; the next write says so.
    ASSERT_TRUE(waitfor([] { return os2_nettchk() < 0 || ttyfd < 0; }, 10000));
    EXPECT_EQ(os2_nettol("abc", 3) < 0, true) << "a failed send was counted as sent";
}

// Catches a second listen for one SET HOST *, a server that stays deaf after
// its caller hangs up, and a server whose next caller is not taken or not named.
TEST_F(nbline, ListenOnceAndListenAgain)
{
    localname("srvin");
    std::string said;
    ASSERT_EQ(netopen("*", &said), 0);
    EXPECT_EQ(said, "Listening for a NetBios connection\n");
    char any[] = "*";
    int lcl = 1;
    fdcapture c;
    c.start(1);
    EXPECT_EQ(os2_netopen(any, &lcl, NT_NETBIOS), 0);
    EXPECT_EQ(c.stop(), "") << "no second listen";
    EXPECT_EQ(ttyfd, 0);

    peer first;
    other(first, {"set network netbios one", "set host srvin", "exit"});
    c.start(1);
    EXPECT_EQ(os2_netinc(10), -1) << "the caller came and hung up";
    std::string shown = c.stop();
    first.wait();
    EXPECT_NE(shown.find("Connection from \"one\" via NetBios\nListening for a NetBios connection\n"),
              std::string::npos)
        << shown;
    EXPECT_EQ(nb_lsn, 0);
    EXPECT_EQ(ttyfd, 0);

    peer second;
    other(second, {"set network netbios two", "set host srvin", "send " + std::string(PALVEX_BIN), "exit"});
    EXPECT_EQ(os2_netinc(10), 1) << "the start of the caller's first packet\n" << second.output();
    EXPECT_EQ(std::string(nb_rname, 4), "two ");
    kill(second.pid, SIGKILL);
    second.wait();
}
