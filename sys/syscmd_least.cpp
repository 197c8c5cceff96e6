// Least system commands until processes are built: commands run through the
// standard library with the keyboard thread stopped; printing and REDIRECT
// are not there yet and fail.
#include "sys/syscmd.h"

#include <cstdio>
#include <cstdlib>

#include "platform/term.h"
#include "sys/console.h"

static int runcmd(const char *cmd)
{
    fflush(stdout);
    KbdHandlerCleanup();
    // The command gets the terminal as the user had it, and ours comes back after it.
    platform_term_restore();
    int r = system(cmd);
    platform_term_resume();
    KbdHandlerInit();
    return r;
}

int zshcmd(const char *cmd)
{
    if (!cmd || !*cmd) {
        const char *sh = getenv("SHELL");
        cmd = sh && *sh ? sh : "/bin/sh";
    }
    runcmd(cmd);
    return 1;
}

int zruncmd(const char *cmd)
{
    return runcmd(cmd);
}

int zprintfile(const char *, const char *) { return -1; }
int ttredirect(const char *) { return 0; }
