#pragma once
// Runs a piece of a test as an ordinary user, for the checks that root would
// pass whatever the file modes say.
//
//   asuser(fn)     fn() in a child process: as "nobody" when the test runs as root
//                  (after making the working directory searchable for it), else as
//                  the test's own user; fn's result (0..254), 128 + the signal that
//                  ended it, or -1 when it could not drop its rights or hung (30 s)
#include <cstdio>
#include <functional>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "harness/child.h"

inline int asuser(const std::function<int()> &fn)
{
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        if (geteuid() == 0) {
            const passwd *pw = getpwnam("nobody");
            uid_t uid = pw ? pw->pw_uid : 65534;
            gid_t gid = pw ? pw->pw_gid : 65534;
            if (chmod(".", 0755) != 0 || setgroups(0, nullptr) != 0 || setgid(gid) != 0 ||
                setuid(uid) != 0 || geteuid() == 0)
                _exit(255);
        }
        int r = fn();
        std::fflush(nullptr);
        _exit(r & 0xFF);
    }
    int r = waitchild(pid, 30000);
    return r == 255 ? -1 : r;
}
