// CONNECT between two palvex processes over the local networks: each runs
// in a terminal of its own, one offers the connection and the other takes
// it, and what is typed on either side appears on the other's screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/pty.h"
#include "localnet.h"
#include "pane.h"

namespace {

struct localcase {
    const char *what;
    std::vector<std::string> offer, take;   // the commands before CONNECT on each side
    const char *offered, *taken;            // what each side shows once its SET HOST is done
};

struct connectlocal : testing::TestWithParam<localcase> {
    std::string run = scratch_dir();
    bool start(pane &p)
    {
        return p.startcmd("exec env LC_ALL=C.UTF-8 TERM=xterm PALVEX_COM1=/nonexistent/com1 XDG_RUNTIME_DIR=" +
                          shquote(run) + " " + shquote(PALVEX_BIN) + " -Y") &&
               p.waitscreen("Palvex>", 10000);
    }
    void type(pane &p, const std::string &line)
    {
        p.keys(line);
        p.hexkeys("\r");
    }
    static std::string screen(pane &p)
    {
        std::string s;
        int n = 1;
        for (const auto &r : p.rows())
            s += std::to_string(n++) + "|" + r + "\n";
        return s;
    }
};

}

TEST_P(connectlocal, TypedTextReachesTheOtherSide)
{
    const localcase &c = GetParam();
    pane a, b;
    ASSERT_TRUE(start(a)) << screen(a);
    ASSERT_TRUE(start(b)) << screen(b);
    for (const auto &cmd : c.offer)
        type(a, cmd);
    ASSERT_TRUE(a.waitscreen(c.offered, 10000)) << screen(a);
    type(a, "connect");
    ASSERT_TRUE(a.waitrow(25, " Palvex ", 10000)) << screen(a);
    for (const auto &cmd : c.take)
        type(b, cmd);
    ASSERT_TRUE(b.waitscreen(c.taken, 10000)) << screen(b);
    type(b, "connect");
    ASSERT_TRUE(b.waitrow(25, " Palvex ", 10000)) << screen(b);

    b.keys("hello from b");
    ASSERT_TRUE(a.waitscreen("hello from b", 10000)) << screen(a);
    a.keys("and back from a");
    ASSERT_TRUE(b.waitscreen("and back from a", 10000)) << screen(b);

    b.escape('c');
    ASSERT_TRUE(b.waitscreen("Palvex>", 10000)) << screen(b);
    a.escape('c');
    ASSERT_TRUE(a.waitscreen("Palvex>", 10000)) << screen(a);
}

INSTANTIATE_TEST_SUITE_P(
    overlocal, connectlocal,
    testing::Values(localcase{"named pipe",
                              {"set network named-pipe talk", "set host *"},
                              {"set network named-pipe talk", "set host ."},
                              "Waiting for client connection",
                              "Connection to server complete."},
                    localcase{"netbios",
                              {"set network netbios aa", "set host *"},
                              {"set network netbios bb", "set host aa"},
                              "Listening for a NetBios connection",
                              "Calling \"aa\" via NetBios"}),
    [](const testing::TestParamInfo<localcase> &i) { return paramname(i.param.what); });
