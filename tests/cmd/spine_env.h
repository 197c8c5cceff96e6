#pragma once
// Runs of the real program for the start-up and command-loop tests: the
// default line is a device that does not exist (so the program starts in
// remote mode on its own console), and home and working directory are a
// fresh directory of the test's own.
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "harness/fileio.h"
#include "harness/pty.h"

// True when each text appears in out after the one before it.
inline bool inorder(const std::string &out, const std::vector<std::string> &texts)
{
    size_t at = 0;
    for (const auto &t : texts) {
        size_t p = out.find(t, at);
        if (p == std::string::npos)
            return false;
        at = p + t.size();
    }
    return true;
}

struct spinerun {
    std::string dir = scratch_dir();
    std::vector<std::string> env{"PALVEX_COM1=/nonexistent/palvex-com1", "HOME=" + dir};
    std::string out;

    std::string path(const std::string &name) const { return dir + "/" + name; }

    void file(const std::string &name, const std::string &text) const
    {
        if (!writefile(path(name), text))
            ADD_FAILURE() << "cannot write " << path(name);
    }

    int run(const std::vector<std::string> &args, const std::string &input = "", int ms = 10000)
    {
        return runpiped(args, input, out, ms, env, dir);
    }

    void startpty(ptyproc &p, const std::vector<std::string> &args) const
    {
        p.env = env;
        p.cwd = dir;
        p.start(args);
    }
};

// Someone at the prompt of the real program on a pty.
struct atpromptrun : ::testing::Test {
    spinerun env;
    ptyproc user;

    void SetUp() override
    {
        env.startpty(user, {"-Y", "-H"});
        ASSERT_TRUE(user.expect("Palvex>", 10000)) << user.output();
    }

    // Types the command and waits for what it shows.
    void cmd(const std::string &c, const std::string &want, int ms = 5000)
    {
        user.type(c + "\r");
        ASSERT_TRUE(user.expect(want, ms)) << c << "\n" << user.fresh();
    }
};
