// Least system commands until processes are built: commands run through the
// standard library with the keyboard thread stopped; printing and REDIRECT
// are not there yet and fail.
#include "sys/syscmd.h"

#include <cstdio>
#include <cstdlib>

#include "sys/console.h"

static int runcmd(const char *cmd)
{
    fflush(stdout);
    KbdHandlerCleanup();
    int r = system(cmd);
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
int zcanprint() { return 0; }
int ttredirect(const char *) { return 0; }
