// Commands started by the program: with one end of a pipe as their standard
// input or output, or run to their end with chosen standard handles.
#include "platform/proc.h"

#include "platform/term.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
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

// One end of a pipe is ours; argv[0] is looked up along PATH. A command
// whose output we read takes nothing from our console or line (nullin).
static int popenargs(const char *const *argv, int towrite, int nullin, int *fd, int *pid)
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
        if (nullin)
            rc |= posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    }
    rc |= plainsignals(&sa);

    pid_t child = -1;
    if (rc == 0)
        rc = posix_spawnp(&child, argv[0], &fa, &sa, (char *const *)argv, environ);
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

int proc_popen(const char *cmd, int towrite, int *fd, int *pid)
{
    const char *argv[] = {proc_shell(), "-c", cmd, nullptr};
    return popenargs(argv, towrite, 0, fd, pid);
}

int proc_popenv(const char *const *argv, int *fd, int *pid)
{
    if (!argv || !argv[0])
        return -1;
    return popenargs(argv, 0, 1, fd, pid);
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

// The signals the wait takes itself: the interrupt keys, and the end of the
// command (so the wait need not poll).
static void waitsignals(sigset_t *set)
{
    sigemptyset(set);
    sigaddset(set, SIGINT);
    sigaddset(set, SIGQUIT);
    sigaddset(set, SIGCHLD);
}

// Stops every process left in group pg: asked first, then killed. The command
// itself (child) is collected on the way when it has not been already.
static void stopgroup(pid_t pg, pid_t child, int *status, int reaped)
{
    if (kill(-pg, SIGTERM) == 0)
        kill(-pg, SIGCONT);   // a stopped member takes the request only when it runs
    for (int i = 0; i < 100; i++) {
        if (!reaped) {
            pid_t r = waitpid(child, status, WNOHANG);
            reaped = r == child || (r < 0 && errno != EINTR);
        }
        if (reaped && kill(-pg, 0) != 0)
            return;
        struct timespec t = {0, 20 * 1000000L};
        nanosleep(&t, nullptr);
    }
    kill(-pg, SIGKILL);
    while (!reaped) {
        pid_t r = waitpid(child, status, 0);
        reaped = r == child || (r < 0 && errno != EINTR);
    }
}

// We are the terminal's foreground group: only then can the terminal be handed on.
static int terminalfd(int flags)
{
    int fd = platform_term_fd();
    if (!(flags & PRF_TERMINAL) || fd < 0)
        return -1;
    pid_t fg = tcgetpgrp(fd);
    return fg >= 0 && fg == getpgrp() ? fd : -1;
}

// Takes the terminal back for our group; from the background that would
// stop us (SIGTTOU) unless the signal is held off meanwhile.
static void terminalback(int fd)
{
    sigset_t ttou, old;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    pthread_sigmask(SIG_BLOCK, &ttou, &old);
    while (tcsetpgrp(fd, getpgrp()) != 0 && errno == EINTR)
        ;
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

int proc_run(const char *const *argv, const int *fds, const char *input, int flags, int *how)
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
    // A group of its own, so that it and everything it starts can be
    // stopped together. With the terminal it also gets the keys that
    // interrupt; without, they come to us and we stop the group.
    rc |= posix_spawnattr_setpgroup(&sa, 0);
    short sf = 0;
    rc |= posix_spawnattr_getflags(&sa, &sf);
    rc |= posix_spawnattr_setflags(&sa, (short)(sf | POSIX_SPAWN_SETPGROUP));
    int tcfd = terminalfd(flags);
    if (tcfd >= 0)
        rc |= posix_spawn_file_actions_addtcsetpgrp_np(&fa, tcfd);

    sigset_t waitset, oldmask;
    waitsignals(&waitset);
    pthread_sigmask(SIG_BLOCK, &waitset, &oldmask);

    pid_t child = -1;
    if (rc == 0)
        rc = posix_spawnp(&child, argv[0], &fa, &sa, (char *const *)argv, environ);
    else
        rc = EINVAL;
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&sa);
    if (rc != 0) {
        pthread_sigmask(SIG_SETMASK, &oldmask, nullptr);
        *how = rc;
        return PR_NOSTART;
    }

    int status = 0, result = 0, intr = 0;
    for (;;) {
        pid_t r = waitpid(child, &status, WNOHANG | (tcfd >= 0 ? WUNTRACED : 0));
        if (r == child && WIFSTOPPED(status)) {
            // Stopped from the terminal (Ctrl-Z): nothing here could go on
            // with it, so it goes on by itself.
            kill(-child, SIGCONT);
            continue;
        }
        if (r == child)
            break;
        if (r < 0 && errno != EINTR) {
            *how = errno;
            stopgroup(child, child, &status, 1);
            result = PR_NOWAIT;
            break;
        }
        struct timespec tick = {0, 100 * 1000000L};
        int sig = sigtimedwait(&waitset, nullptr, &tick);
        if ((sig == SIGINT || sig == SIGQUIT) && tcfd < 0) {
            intr = sig;
            stopgroup(child, child, &status, 0);
            break;
        }
    }
    if (tcfd >= 0)
        terminalback(tcfd);
    if (result == 0) {
        if (!intr && WIFSIGNALED(status)
            && (WTERMSIG(status) == SIGINT || WTERMSIG(status) == SIGQUIT)) {
            // The user's key ended it at the terminal: what it started goes too.
            intr = WTERMSIG(status);
            stopgroup(child, child, &status, 1);
        }
        if (intr) {
            *how = intr;
            result = PR_INTR;
        } else if (WIFEXITED(status)) {
            result = WEXITSTATUS(status);
        } else {
            *how = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
            result = PR_SIGNAL;
        }
    }
    pthread_sigmask(SIG_SETMASK, &oldmask, nullptr);
    return result;
}

const char *proc_strerror(int e)
{
    return strerror(e);
}
