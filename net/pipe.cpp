// Named pipes as a network line: this program as a pipe's client, or as its
// server, which stays in place across clients.
#include "net/pipe.h"

#include "cmd/log.h"
#include "cmd/settings.h"
#include "platform/clock.h"
#include "platform/npipe.h"
#include "platform/thread.h"
#include "sys/line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#define PIPENAMLEN 261
#define PIPEDEFAULT "\\PIPE\\Palvex for OS2"
#define PIPEPOLL 100         // ms at most between two looks at the pipe while a read waits

static char pipename[PIPENAMLEN];  // the name the connection was opened with
static int pipeh;            // the pipe's handle, 0 none
static int pipeclient;       // opened as a client: "\\.\" names lose their backslashes

static int pipeclos()
{
    int r = 0;
    if (pipeh)
        r = np_close(pipeh);
    pipeh = 0;
    ttyfd = -1;
    return r;
}

// The other end has gone: a server is made ready for its next client, a
// client's line is closed.
static int pipelost()
{
    if (pipeclient) {
        ttclose();
    } else {
        np_disconnect(pipeh);
        int r = np_connect(pipeh);
        debug(F101, "named pipe ready for the next client", "", r);
    }
    return -2;
}

static int pipeclientopen(const char *name)
{
    int rc = np_open(name, &pipeh);
    switch (rc) {
    case NP_OK:
        ttyfd = pipeh;
        std::printf("\nNamed Pipe %s open.\nConnection to server complete.\n", name);
        return 0;
    case NP_NOTFOUND:
    case NP_PATHNOTFOUND: std::printf("\nNonexistent Named Pipe: %s\n", name); break;
    case NP_BADNETPATH: std::printf("\nInvalid Server specified in Pipe Name: %s\n", name); break;
    case NP_BUSY: std::printf("\nNamed Pipe Already in Use: %s\n", name); break;
    default:
        std::printf("\nDosOpen error: return code = %ld\n", (long)rc);
        debug(F101, "DosOpen error: return code", "", rc);
        break;
    }
    pipeh = 0;
    return -1;
}

static int pipeserveropen(const char *name)
{
    int rc = np_create(name, &pipeh);
    switch (rc) {
    case NP_OK: break;
    case NP_PATHNOTFOUND: std::printf("\nInvalid Pipe Name: %s\n", name); return -1;
    case NP_BUSY: std::printf("\nNamed Pipe Already in Use: %s\n", name); return -1;
    default: std::printf("\nDosCreateNPipe error: return code = %ld\n", (long)rc); return -1;
    }
    ttyfd = pipeh;
    rc = np_connect(pipeh);
    if (rc != NP_OK && rc != NP_NOTCONNECTED) {
        std::printf("\nDosConnectNPipe error: return code = %ld\n", (long)rc);
        pipeclos();
        return -1;
    }
    std::printf("\nNamed Pipe %s created.\nWaiting for client connection ...\n\n", name);
    return 0;
}

// The reason of a failed open has been shown already: errno tells no more.
static int openfails()
{
    errno = 0;
    return -1;
}

static int pipeopen(char *name, int *, int)
{
    if (pipeh) {
        int avail, state;
        int rc = np_peek(pipeh, &avail, &state);
        if (rc == NP_OK)
            return 0;
        if (rc == NP_BADPIPE || rc == NP_NOTCONNECTED)
            ttclose();
    }
    std::snprintf(pipename, sizeof pipename, "%s", *name ? name : PIPEDEFAULT);
    pipeclient = pipename[0] == '\\' && pipename[1] == '\\';
    if (pipeclient && pipename[2] == '.' && pipename[3] == '\\')
        std::memmove(pipename, pipename + 3, std::strlen(pipename + 3) + 1);
    int r = pipeclient ? pipeclientopen(pipename) : pipeserveropen(pipename);
    return r < 0 ? openfails() : r;
}

// Inside a must-complete section: a time-out's jump never leaves a client
// taken but not reported, or a server dropped but not listening again.
static int pipelook()
{
    int avail, state;
    if (np_peek(pipeh, &avail, &state) != NP_OK)
        return -1;
    int pid;
    char user[64];
    if (np_newcaller(pipeh, &pid, user, sizeof user))
        netnote("\nConnection from process %d, user %s\n", pid, user);
    switch (state) {
    case NP_DISCONNECTED:
    case NP_CLOSING: return pipelost();
    case NP_LISTENING: return 0;
    case NP_CONNECTED: return avail;
    default: return -1;
    }
}

static int pipechk()
{
    if (netibp < netibn)
        return netibn - netibp;
    mustcomplete_begin();
    int r = pipelook();
    mustcomplete_end();
    return r;
}

static int pipeinc(int timo)
{
    if (timo < -1)
        timo = 1;
    if (netibp < netibn)
        return netibuf[netibp++];
    struct timespec due = clock_deadline(timo > 0 ? timo * 1000L : 0);
    int x;
    while ((x = pipechk()) == 0) {
        if (timo > 0 && clock_msleft(due) == 0)
            return -1;
        np_wait(pipeh, PIPEPOLL);
    }
    if (x < 0)
        return x;
    // What is read is in the buffer before a time-out can jump.
    mustcomplete_begin();
    int got;
    int rc = np_read(pipeh, netibuf, NETIBUFSIZ, &got);
    if (rc == NP_OK && got > 0) {
        netibn = got;
        netibp = 0;
    }
    int r = rc == NP_BROKEN ? pipelost() : rc != NP_OK || got == 0 ? -1 : 0;
    mustcomplete_end();
    return r < 0 ? r : netibuf[netibp++];
}

static int pipetol(const char *buf, int n)
{
    int put;
    return np_write(pipeh, buf, n, &put) == NP_OK ? put : -1;
}

static int pipetoc(int c)
{
    char b = (char)c;
    return pipetol(&b, 1) == 1 ? 0 : -1;
}

static int pipebrk()
{
    return 0;
}

static int pipeflui()
{
    netibp = netibn;
    return 0;
}

const netops pipeops = {NT_PIPE, nullptr, pipeopen, pipeclos, pipeinc, pipechk, pipetoc, pipetol, pipebrk, pipeflui};
