#pragma once
// The real program on a pseudo-terminal of its own, its line the tests'
// modem: the default line is a device that does not exist, and home and
// working directory are a fresh directory of the test's own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/pty.h"
#include "modemsim.h"

struct dialrun {
    std::string dir = scratch_dir();
    ptyproc p;

    // Start with the line and modem kind; true once the prompt shows.
    bool start(modemsim &m, const std::string &kind, std::vector<std::string> more = {})
    {
        p.env = {"PALVEX_COM1=/nonexistent/palvex-com1", "HOME=" + dir};
        p.cwd = dir;
        std::vector<std::string> args = {"-Y", "-l", m.path(), "-m", kind};
        args.insert(args.end(), more.begin(), more.end());
        return p.start(args) && p.expect("Palvex>", 10000);
    }

    // Type a command and wait for what it shows.
    bool run(const std::string &cmd, const std::string &shows, int ms = 30000)
    {
        p.type(cmd + "\r");
        return p.expect(shows, ms);
    }

    ~dialrun()
    {
        if (p.pid > 0) {
            p.type("exit\r");
            p.wait_exit(5000);
        }
    }
};
