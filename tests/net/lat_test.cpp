// DECnet LAT sessions through the LAT layer, against a small stand-in of
// the layer's service side: a packet socket in the runtime directory that
// speaks the layer's records. And the paths of a program beside which
// neither the LAT nor the NetBIOS layer is installed.
#include "localnet.h"

#include <poll.h>
#include <sys/stat.h>

#include "net/lat.h"
#include "net/telnet.h"
#include "platform/latcalls.h"
#include "sys/startup.h"

namespace {

// The service "svc" as the layer's service side offers it.
struct latservice : rundirfixture {
    int listenfd = -1, fd = -1;
    void SetUp() override
    {
        rundirfixture::SetUp();
        std::string dir = PALVEX_BIN;
        snprintf(startupdir, sizeof startupdir, "%s", dir.substr(0, dir.rfind('/') + 1).c_str());
        decnet_avail = latprobe();
        ASSERT_TRUE(decnet_avail) << "LATCALLS.DLL beside the program";
        ASSERT_EQ(mkdir((rundir + "/" LATSERVICEDIR).c_str(), 0700), 0);
        listenfd = localserver(rundir + "/" LATSERVICEDIR "/svc", SOCK_SEQPACKET);
        ASSERT_GE(listenfd, 0);
    }
    void TearDown() override
    {
        rundirfixture::TearDown();
        if (fd >= 0)
            close(fd);
        close(listenfd);
    }
    int openlat(const std::string &name, std::string *said)
    {
        fdcapture c;
        c.start(1);
        int r = open(name, NT_DECNET);
        *said = c.stop();
        return r;
    }
    bool take()
    {
        pollfd p = {listenfd, POLLIN, 0};
        return poll(&p, 1, 2000) == 1 && (fd = accept(listenfd, nullptr, nullptr)) >= 0;
    }
    // The next record from the calling side, "" when none comes.
    std::string record(int ms = 2000)
    {
        pollfd p = {fd, POLLIN, 0};
        char buf[256];
        if (poll(&p, 1, ms) != 1)
            return "";
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        return n > 0 ? std::string(buf, (size_t)n) : "";
    }
    bool put(const std::string &data)
    {
        std::string rec = std::string(1, (char)LATREC_DATA) + data;
        return send(fd, rec.data(), rec.size(), 0) == (ssize_t)rec.size();
    }
};

}

// Catches a session that is not the LAT protocol's, characters lost or
// doubled either way, a break that reaches nobody, a read without data
// handed out as a NUL, and an ended session not told as closed.
TEST_F(latservice, SessionCarriesBytesBothWays)
{
    std::string said;
    ASSERT_EQ(openlat("SVC", &said), 0);
    EXPECT_EQ(said, "Trying SVC ... OK.\n");
    EXPECT_EQ(ttnproto, PROTO_LAT);
    EXPECT_GE(ttyfd, 0);
    ASSERT_TRUE(take());

    EXPECT_EQ(os2_nettol("hi", 2), 2);
    EXPECT_EQ(record(), "Dh");
    EXPECT_EQ(record(), "Di");
    EXPECT_EQ(os2_netbreak(), 0);
    EXPECT_EQ(record(), "B");

    EXPECT_EQ(os2_nettchk(), 0);
    ASSERT_TRUE(put("world"));
    ASSERT_TRUE(waitfor([] { return os2_nettchk() == 1; }, 10000));
    std::string got;
    for (int i = 0; i < 5; i++) {
        int c = os2_netinc(2);
        ASSERT_GE(c, 0);
        got += (char)c;
    }
    EXPECT_EQ(got, "world");

    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(os2_netinc(-5), -1) << "nothing came: a time-out, not a byte";
    auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_GE(took, std::chrono::milliseconds(45));
    EXPECT_LT(took, std::chrono::milliseconds(1000));

    close(fd);
    fd = -1;
    EXPECT_EQ(os2_netinc(2), -2);
    EXPECT_EQ(os2_nettoc('x'), -1);
    ttclose();
    EXPECT_EQ(ttyfd, -1);
}

// Catches a failed open that leaves a session number behind as an open line.
TEST_F(latservice, ServiceNobodyOffers)
{
    std::string said;
    EXPECT_EQ(openlat("NONE", &said), -1);
    EXPECT_EQ(said, "Trying NONE ... failed.\n");
    EXPECT_EQ(ttyfd, -1);
    EXPECT_EQ(os2_netinc(1), -1);
}

// A program beside which no layer is installed: DECnet and NetBIOS are not
// offered, SHOW NETWORK says so, and the default network is the named pipe.
TEST(nolayers, NotAvailableWhereNotInstalled)
{
    std::string dir = scratch_dir();
    bool ok;
    std::string bin = readfile(PALVEX_BIN, &ok);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(writefile(dir + "/palvex", bin));
    ASSERT_EQ(chmod((dir + "/palvex").c_str(), 0755), 0);
    std::string out;
    std::string prog = dir + "/palvex";
    int rc = runpiped({"-Y"}, netcommands({"show network", "set network decnet", "set network netbios x", "exit"}),
                      out, 10000, {"XDG_RUNTIME_DIR=" + dir}, dir, prog.c_str());
    EXPECT_EQ(rc, 0) << out;
    for (const char *text : {" DECnet, LAT protocol - not available\n", " Named Pipes\n", " NETBIOS - not available\n",
                             " via: Named Pipes\n", "?Sorry, DECnet is not available on this system.\n",
                             "?Sorry, NETBIOS is not available on this system.\n"}) {
        SCOPED_TRACE(text);
        EXPECT_NE(out.find(text), std::string::npos) << out;
    }
}
