// The clipboard server with its clients: GET and PUT through the named objects, the block's
// limit, a second copy refused, a server that died found at once, a client that died
// holding the mutex, two clients at a time, and the names gone with the server.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "clipsrv/clipproto.h"
#include "harness/child.h"
#include "harness/clock.h"
#include "harness/fileio.h"
#include "harness/pty.h"
#include "platform/nshared.h"
#include "platform/sysclip.h"
#include "term/clipboard.h"

namespace {

struct server {
    pid_t pid = -1;
    int out = -1;             // its standard output and error
    std::string said;
    bool openumask = false;   // started with umask 0, so only its own modes count

    // Started, and serving once its title is out; false when it ended or said nothing.
    bool start()
    {
        int p[2];
        if (pipe(p) != 0)
            return false;
        pid = fork();
        if (pid == 0) {
            dup2(p[1], 1);
            dup2(p[1], 2);
            close(p[0]);
            close(p[1]);
            unsetenv("DISPLAY");
            if (openumask)
                umask(0);
            execl(QXCLPSRV_BIN, "qxclpsrv", (char *)nullptr);
            _exit(127);
        }
        close(p[1]);
        out = p[0];
        return waitsaid("Clipboard Server\n", 5000);
    }

    bool waitsaid(const std::string &text, int ms)
    {
        long end = mono_ms() + ms;
        fcntl(out, F_SETFL, O_NONBLOCK);
        while (said.find(text) == std::string::npos) {
            char b[512];
            ssize_t n = read(out, b, sizeof b);
            if (n > 0)
                said.append(b, (size_t)n);
            else if (n == 0 || mono_ms() > end)
                return false;
            else
                usleep(5000);
        }
        return true;
    }

    int stop(int sig = SIGTERM)
    {
        if (pid <= 0)
            return -1;
        kill(pid, sig);
        int st = waitchild(pid, 10000);
        pid = -1;
        return st;
    }

    // Ended as a user ends it, so its names go with it and nothing is left in /dev/shm.
    ~server()
    {
        if (pid > 0)
            stop();
        if (out >= 0)
            close(out);
    }
};

struct clipsrv : ::testing::Test {
    std::string dir;

    void SetUp() override
    {
        // Each test has a runtime directory of its own, so its names are its own.
        dir = scratch_dir();
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
        unsetenv("DISPLAY");
        clipclose();
    }

    void TearDown() override
    {
        clipclose();
    }

    std::string clipfile()
    {
        return readfile(sysclip_file());
    }

    static std::string get()
    {
        char *t = clipgetsrv();
        std::string s = t ? t : "<none>";
        free(t);
        return s;
    }
};

TEST_F(clipsrv, PutAndGetGoThroughTheServer)
{
    server s;
    ASSERT_TRUE(s.start()) << s.said;
    EXPECT_EQ(clipputsrv("hello, clipboard"), 1);
    EXPECT_EQ(clipfile(), "hello, clipboard");
    ASSERT_TRUE(writefile(sysclip_file(), "from the clipboard"));
    EXPECT_EQ(get(), "from the clipboard");
    EXPECT_EQ(clipputsrv(""), 1) << "an empty text is a text";
    EXPECT_EQ(clipfile(), "");
    EXPECT_EQ(get(), "");
}

TEST_F(clipsrv, TextsAreCutToTheBlock)
{
    server s;
    ASSERT_TRUE(s.start()) << s.said;
    std::string big(70000, 'p');
    big[CLIP_TEXTMAX - 1] = 'E';
    EXPECT_EQ(clipputsrv(big.c_str()), 1);
    std::string put = clipfile();
    EXPECT_EQ(put.size(), (size_t)CLIP_TEXTMAX);
    EXPECT_EQ(put.back(), 'E');
    ASSERT_TRUE(writefile(sysclip_file(), std::string(100000, 'g')));
    EXPECT_EQ(get().size(), (size_t)CLIP_TEXTMAX);
}

TEST_F(clipsrv, WithoutAServerTheCallerFallsBackAtOnce)
{
    long t0 = mono_ms();
    EXPECT_EQ(get(), "<none>");
    EXPECT_EQ(clipputsrv("x"), 0);
    EXPECT_LT(mono_ms() - t0, 500) << "an absent server costs no time-outs";
    EXPECT_EQ(clipputsys("straight"), 0);
    EXPECT_EQ(clipfile(), "straight");
    struct stat st;
    ASSERT_EQ(stat(sysclip_file(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(clipsrv, ASecondCopyIsRefusedAndTheFirstServesOn)
{
    server first, second;
    ASSERT_TRUE(first.start()) << first.said;
    EXPECT_FALSE(second.start());
    EXPECT_EQ(waitchild(second.pid, 5000), 1);
    second.pid = -1;
    EXPECT_NE(second.said.find("Unable to create shared semaphores;"), std::string::npos) << second.said;
    EXPECT_EQ(clipputsrv("still served"), 1);
    EXPECT_EQ(clipfile(), "still served");
}

TEST_F(clipsrv, ADeadServerIsFoundAtOnceAndANewOneStarts)
{
    server s;
    ASSERT_TRUE(s.start()) << s.said;
    ASSERT_EQ(clipputsrv("one"), 1);
    EXPECT_EQ(s.stop(SIGKILL), 128 + SIGKILL);
    long t0 = mono_ms();
    EXPECT_EQ(get(), "<none>");
    EXPECT_LT(mono_ms() - t0, 500);
    server again;
    ASSERT_TRUE(again.start()) << "the dead server's names do not keep a new one out: " << again.said;
    EXPECT_EQ(clipputsrv("two"), 1);
    EXPECT_EQ(clipfile(), "two");
}

// A server started again between two requests made its objects anew: the next request
// reaches it at once, not the objects of the one before.
TEST_F(clipsrv, AServerStartedAgainIsReachedAtTheNextRequest)
{
    {
        server first;
        ASSERT_TRUE(first.start()) << first.said;
        ASSERT_EQ(clipputsrv("to the first"), 1);
    }
    server again;
    ASSERT_TRUE(again.start()) << again.said;
    long t0 = mono_ms();
    EXPECT_EQ(clipputsrv("to the second"), 1);
    EXPECT_EQ(clipfile(), "to the second");
    EXPECT_LT(mono_ms() - t0, 1000);
}

// A client that dies holding the mutex locks nobody out; one that asked for the text and
// died before its DONE holds the server up for its bounded wait at most. After either,
// requests are served again, and then at once.
TEST_F(clipsrv, AClientThatDiesMidRequestHoldsNobodyUpForLong)
{
    const struct { const char *name; bool asks; } cases[] = {
        {"died holding the mutex", false},
        {"died after asking for the text", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server s;
        ASSERT_TRUE(s.start()) << s.said;
        pid_t kid = fork();
        if (kid == 0) {
            hnmux m;
            hnev get, data;
            bool ok = nmux_open(CLIP_MUX, &m) == 0 && nmux_request(m, 1000) == 0;
            if (c.asks)
                ok = ok && nev_open(CLIP_GET, &get) == 0 && nev_open(CLIP_DATA, &data) == 0 &&
                     nev_post(get) == 0 && nev_wait(data, 2000) == 0;
            _exit(ok ? 0 : 1);
        }
        ASSERT_EQ(waitchild(kid, 5000), 0);
        long t0 = mono_ms();
        EXPECT_EQ(clipputsrv("after the dead client"), 1) << "the PUT outwaits the server's wait";
        EXPECT_EQ(clipfile(), "after the dead client");
        EXPECT_LT(mono_ms() - t0, CLIP_PUTDONE_MS);
        t0 = mono_ms();
        ASSERT_TRUE(writefile(sysclip_file(), "served again"));
        EXPECT_EQ(get(), "served again");
        EXPECT_EQ(clipputsrv("and again"), 1);
        EXPECT_EQ(clipfile(), "and again");
        EXPECT_LT(mono_ms() - t0, 1000) << "no wait is left over";
    }
}

TEST_F(clipsrv, TwoClientsShareTheServer)
{
    server s;
    ASSERT_TRUE(s.start()) << s.said;
    pid_t kids[2];
    for (int k = 0; k < 2; k++) {
        kids[k] = fork();
        if (kids[k] == 0) {
            clipclose();
            for (int i = 0; i < 40; i++) {
                std::string t = "client " + std::to_string(k) + " text " + std::to_string(i);
                if (clipputsrv(t.c_str()) != 1)
                    _exit(1);
                char *g = clipgetsrv();
                bool ok = g && strncmp(g, "client ", 7) == 0;
                free(g);
                if (!ok)
                    _exit(2);
            }
            _exit(0);
        }
    }
    for (pid_t k : kids)
        EXPECT_EQ(waitchild(k, 30000), 0);
}

// Other users' programs must not read the clipboard or post its events, whatever the
// server's umask.
TEST_F(clipsrv, TheNamedObjectsAreTheUsersAlone)
{
    server s;
    s.openumask = true;
    ASSERT_TRUE(s.start()) << s.said;
    ASSERT_EQ(clipputsrv("private"), 1);
    char prefix[NSEM_NAMELEN];
    nsem_sysname("", prefix);
    std::string mine = prefix + 1;           // the names of this runtime directory
    if (!mine.empty() && mine.back() == '.')
        mine.pop_back();
    int seen = 0;
    for (const std::string &d : {std::string("/dev/shm"), dir}) {
        DIR *dp = opendir(d.c_str());
        ASSERT_NE(dp, nullptr) << d;
        while (dirent *e = readdir(dp)) {
            std::string n = e->d_name;
            if (n.find(mine) == std::string::npos)
                continue;
            struct stat st;
            ASSERT_EQ(stat((d + "/" + n).c_str(), &st), 0) << n;
            EXPECT_EQ(st.st_mode & 0777, 0600u) << d << "/" << n;
            seen++;
        }
        closedir(dp);
    }
    EXPECT_GE(seen, 7) << "the mutex, four events, the block and the server's mark";
}

TEST_F(clipsrv, AnEndedServerTakesItsNamesWithIt)
{
    server s;
    ASSERT_TRUE(s.start()) << s.said;
    ASSERT_EQ(clipputsrv("x"), 1);
    EXPECT_EQ(s.stop(SIGTERM), 0);
    hnmux m;
    EXPECT_EQ(nmux_open(CLIP_MUX, &m), ENOENT);
    EXPECT_FALSE(nlive_held(CLIP_LIVE));
    EXPECT_EQ(clipopen(), 2) << "no server";
}

}  // namespace
