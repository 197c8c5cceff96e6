/*
 * Polls waitpid without blocking until the child ends or time runs out, then decodes its status or
 * kills it.
 */
#include "harness/child.h"

#include <csignal>
#include <sys/wait.h>

#include "harness/clock.h"

int waitchild(pid_t pid, long ms)
{
    int st = 0;
    pid_t r = 0;
    bool ended = waitfor([&] {
        r = waitpid(pid, &st, WNOHANG);
        return r != 0;
    }, ms);
    if (!ended) {
        endchild(pid);
        return -1;
    }
    // A failed waitpid also ends the wait, but leaves no status to decode.
    if (r != pid)
        return -1;
    return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

void endchild(pid_t pid)
{
    int st;
    kill(pid, SIGKILL);
    waitpid(pid, &st, 0);
}
