// Least named pipes until they are built: no pipe opens.
#include "net/pipe.h"

#include "cmd/log.h"

static int pipeopen(char *name, int *, int)
{
    debug(F110, "named pipe not available", name, 0);
    return -1;
}

static int none() { return 0; }
static int fail(int) { return -1; }
static int failn(const char *, int) { return -1; }

const netops pipeops = {NT_PIPE, nullptr, pipeopen, none, fail, none, fail, failn, none, none};
