// Least DECnet LAT until it is built: the service is never found.
#include "net/lat.h"

int latprobe()
{
    return 0;
}

static int none() { return 0; }
static int fail(int) { return -1; }
static int failn(const char *, int) { return -1; }
static int failopen(char *, int *, int) { return -1; }
static int failbrk() { return -1; }

const netops latops = {NT_DECNET, &decnet_avail, failopen, none, fail, none, fail, failn, failbrk, none};
