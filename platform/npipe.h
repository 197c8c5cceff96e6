#pragma once
// Named pipes: local sockets of mode 0600 in the runtime directory, with
// the result codes and pipe states of the system's own pipe calls. A pipe
// "\pipe\name" is the socket runtime-directory/name; its server holds the
// lock name.lock for as long as it offers the pipe, and takes one client
// at a time. Handles are small numbers from 1; every call is short (a
// write waits for room at most NP_WRITEWAIT ms), and any thread may call.
//
//   np_open(name, &h)          connect to the pipe as its client. NP_OK; NP_NOTFOUND or
//                              NP_PATHNOTFOUND no such pipe; NP_BADNETPATH the name is on
//                              another computer ("\\server\..."); NP_BUSY its one client is
//                              there already; NP_ACCESS another user's; else an error number
//   np_create(name, &h)        offer the pipe. NP_OK; NP_PATHNOTFOUND a name that cannot be a
//                              pipe; NP_BUSY another server offers it; else an error number
//   np_connect(h)              a server ready for its next client: NP_OK one is connected,
//                              NP_NOTCONNECTED none has come yet (the pipe listens)
//   np_disconnect(h)           drop a server's client; the pipe stays offered (not listening)
//   np_peek(h, &avail, &state) state NP_DISCONNECTED (the client left the server), NP_LISTENING,
//                              NP_CONNECTED (avail bytes wait), NP_CLOSING (the server left the
//                              client); a server that listens takes a client that has come.
//                              NP_OK, else NP_BADPIPE (no such handle)
//   np_newcaller(h, &pid, user, len)  1 once for each client a server has taken, with its
//                              process and user; 0 otherwise
//   np_read(h, buf, n, &got)   what waits, at most n bytes, never waiting: NP_OK (got may be 0),
//                              NP_BROKEN the other end has gone, NP_NOTCONNECTED no client
//   np_write(h, buf, n, &put)  NP_OK with the bytes sent (put >= 1), NP_BROKEN the other end has
//                              gone or took nothing for NP_WRITEWAIT ms, NP_NOTCONNECTED no client
//   np_wait(h, ms)             wait up to ms for something to look at: data or the other end
//                              leaving, or a client coming to a listening server; never longer
//   np_close(h)                close the handle; a server's pipe is withdrawn. NP_OK, NP_BADPIPE
enum {
    NP_OK = 0,
    NP_NOTFOUND = 2,
    NP_PATHNOTFOUND = 3,
    NP_ACCESS = 5,
    NP_BADNETPATH = 53,
    NP_BROKEN = 109,
    NP_BADPIPE = 230,
    NP_BUSY = 231,
    NP_NOTCONNECTED = 233,
};

enum { NP_DISCONNECTED = 1, NP_LISTENING = 2, NP_CONNECTED = 3, NP_CLOSING = 4 };

#define NP_WRITEWAIT 15000

int np_open(const char *name, int *h);
int np_create(const char *name, int *h);
int np_connect(int h);
int np_disconnect(int h);
int np_peek(int h, int *avail, int *state);
int np_newcaller(int h, int *pid, char *user, int len);
int np_read(int h, void *buf, int n, int *got);
int np_write(int h, const void *buf, int n, int *put);
void np_wait(int h, long ms);
int np_close(int h);
