// Commands started with one end of a pipe as their standard input or output.
#include "platform/proc.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

int proc_popen(const char *cmd, int towrite, int *fd, int *pid)
{
    int p[2];
    if (pipe2(p, O_CLOEXEC) != 0)
        return -1;
    int ours = towrite ? p[1] : p[0];
    int theirs = towrite ? p[0] : p[1];

    posix_spawn_file_actions_t fa;
    posix_spawnattr_t sa;
    if (posix_spawn_file_actions_init(&fa) != 0) {
        close(p[0]);
        close(p[1]);
        return -1;
    }
    if (posix_spawnattr_init(&sa) != 0) {
        posix_spawn_file_actions_destroy(&fa);
        close(p[0]);
        close(p[1]);
        return -1;
    }
    int rc = 0;
    if (towrite)
        rc |= posix_spawn_file_actions_adddup2(&fa, theirs, 0);
    else {
        rc |= posix_spawn_file_actions_adddup2(&fa, theirs, 1);
        rc |= posix_spawn_file_actions_adddup2(&fa, theirs, 2);
    }
    // The program ignores SIGPIPE and blocks signals on its threads; the
    // command gets the ordinary defaults.
    sigset_t def, none;
    sigemptyset(&def);
    sigaddset(&def, SIGPIPE);
    sigaddset(&def, SIGINT);
    sigaddset(&def, SIGQUIT);
    sigaddset(&def, SIGTERM);
    sigemptyset(&none);
    rc |= posix_spawnattr_setsigdefault(&sa, &def);
    rc |= posix_spawnattr_setsigmask(&sa, &none);
    rc |= posix_spawnattr_setflags(&sa, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    const char *sh = getenv("SHELL");
    if (!sh || !*sh)
        sh = "/bin/sh";
    char *argv[] = {(char *)sh, (char *)"-c", (char *)cmd, nullptr};
    pid_t child = -1;
    if (rc == 0)
        rc = posix_spawn(&child, sh, &fa, &sa, argv, environ);
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&sa);
    close(theirs);
    if (rc != 0) {
        close(ours);
        errno = rc;
        return -1;
    }
    *fd = ours;
    *pid = (int)child;
    return 0;
}

int proc_wait(int pid)
{
    int status;
    for (;;) {
        pid_t r = waitpid((pid_t)pid, &status, 0);
        if (r == (pid_t)pid)
            break;
        if (r < 0 && errno == EINTR)
            continue;
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
