// NETAPI.DLL: the NetBIOS entries that open an adapter by its device name
// and tell a no-wait completion by posting the semaphore in the block.
#include "platform/nbadapter.h"

#include <cstdio>
#include <cstring>

#define NETAPI_BADDEV 2102   // no such device
#define NETAPI_BADHANDLE 6
#define NETAPI_MOREDATA 234

// Adapter n is the device "NETn+1"; a handle is n + 1.
static int adapterof(const char *device)
{
    for (int a = 0; a < NBADAPTERS; a++) {
        char name[8];
        std::snprintf(name, sizeof name, "NET%d", a + 1);
        if (device && std::strcmp(device, name) == 0)
            return a;
    }
    return -1;
}

extern "C" unsigned NETBIOSOPEN(const char *device, char *, unsigned, unsigned short *handle)
{
    int a = adapterof(device);
    if (a < 0)
        return NETAPI_BADDEV;
    int sess, cmds, names;
    nba_maxima(&sess, &cmds, &names);
    NCB n = {};
    n.ncb_command = NB_RESET;
    n.ncb_callname[0] = (char)sess;
    n.ncb_callname[1] = (char)cmds;
    n.ncb_callname[2] = (char)names;
    unsigned rc = nba_submit(a, &n, NBPOST_SEM);
    if (rc == 0)
        *handle = (unsigned short)(a + 1);
    return rc;
}

extern "C" unsigned NETBIOSCLOSE(unsigned short handle, unsigned)
{
    if (handle < 1 || handle > NBADAPTERS)
        return NETAPI_BADHANDLE;
    NCB n = {};
    n.ncb_command = NB_RESET;
    n.ncb_lsn = 255;
    return nba_submit(handle - 1, &n, NBPOST_SEM);
}

extern "C" unsigned NETBIOSSUBMIT(unsigned short handle, unsigned, NCB *ncb)
{
    if (handle < 1 || handle > NBADAPTERS)
        return NETAPI_BADHANDLE;
    return nba_submit(handle - 1, ncb, NBPOST_SEM);
}

static void put16(unsigned char *p, int v)
{
    p[0] = (unsigned char)(v & 0xFF);
    p[1] = (unsigned char)(v >> 8);
}

// Each adapter: its device name, the driver's name, its number and kind,
// then the most sessions, commands and names it holds.
extern "C" unsigned NETBIOSENUM(const char *, int, unsigned char *buf, unsigned len, unsigned short *read,
                                unsigned short *total)
{
    int sess, cmds, names;
    nba_maxima(&sess, &cmds, &names);
    unsigned fit = len / NBENUMLEN;
    *total = NBADAPTERS;
    *read = (unsigned short)(fit < NBADAPTERS ? fit : NBADAPTERS);
    for (int a = 0; a < *read; a++) {
        unsigned char *e = buf + a * NBENUMLEN;
        std::memset(e, 0, NBENUMLEN);
        std::snprintf((char *)e, 16, "NET%d", a + 1);
        std::snprintf((char *)e + 16, 16, "LOCALNB$");
        put16(e + 32, a);
        put16(e + 34, 1);
        put16(e + 36, sess);
        put16(e + 38, cmds);
        put16(e + 40, names);
    }
    return *read < NBADAPTERS ? NETAPI_MOREDATA : 0;
}
