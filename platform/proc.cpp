// Commands started by the program: with one end of a pipe as their standard
// input or output, or run to their end with chosen standard handles.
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

const char *proc_shell()
{
    const char *sh = getenv("SHELL");
    return sh && *sh ? sh : "/bin/sh";
}

// The program ignores SIGPIPE and blocks signals on its threads; a command
// gets the ordinary defaults.
static int plainsignals(posix_spawnattr_t *sa)
{
    sigset_t def, none;
    sigemptyset(&def);
    static const int plain[] = {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGUSR1};
    for (int s : plain)
        sigaddset(&def, s);
    sigemptyset(&none);
    int rc = posix_spawnattr_setsigdefault(sa, &def);
    rc |= posix_spawnattr_setsigmask(sa, &none);
    rc |= posix_spawnattr_setflags(sa, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    return rc;
}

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
    rc |= plainsignals(&sa);

    const char *sh = proc_shell();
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

int proc_run(const char *const *argv, const int *fds, const char *input, int *how)
{
    *how = 0;
    posix_spawn_file_actions_t fa;
    posix_spawnattr_t sa;
    int rc = posix_spawn_file_actions_init(&fa);
    if (rc != 0) {
        *how = rc;
        return PR_NOSTART;
    }
    if ((rc = posix_spawnattr_init(&sa)) != 0) {
        posix_spawn_file_actions_destroy(&fa);
        *how = rc;
        return PR_NOSTART;
    }
    for (int i = 0; fds && i < 3; i++)
        if (fds[i] >= 0)
            rc |= posix_spawn_file_actions_adddup2(&fa, fds[i], i);
    if (input)
        rc |= posix_spawn_file_actions_addopen(&fa, 0, input, O_RDONLY, 0);
    rc |= plainsignals(&sa);

    // As the standard library's system() does: the keys that interrupt
    // belong to the command while it runs, not to the program waiting.
    struct sigaction ign {}, oldint {}, oldquit {};
    ign.sa_handler = SIG_IGN;
    sigemptyset(&ign.sa_mask);
    int intset = sigaction(SIGINT, &ign, &oldint) == 0;
    int quitset = sigaction(SIGQUIT, &ign, &oldquit) == 0;

    pid_t child = -1;
    if (rc == 0)
        rc = posix_spawnp(&child, argv[0], &fa, &sa, (char *const *)argv, environ);
    else
        rc = EINVAL;
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&sa);

    int result;
    if (rc != 0) {
        *how = rc;
        result = PR_NOSTART;
    } else {
        int status = 0;
        pid_t r;
        while ((r = waitpid(child, &status, 0)) < 0 && errno == EINTR)
            ;
        if (r != child) {
            *how = errno;
            kill(child, SIGKILL);
            while (waitpid(child, &status, 0) < 0 && errno == EINTR)
                ;
            result = PR_NOWAIT;
        } else if (WIFEXITED(status)) {
            result = WEXITSTATUS(status);
        } else {
            *how = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
            result = PR_SIGNAL;
        }
    }
    if (intset)
        sigaction(SIGINT, &oldint, nullptr);
    if (quitset)
        sigaction(SIGQUIT, &oldquit, nullptr);
    return result;
}

const char *proc_strerror(int e)
{
    return strerror(e);
}
