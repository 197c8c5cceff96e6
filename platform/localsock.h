#pragma once
// Local sockets in the runtime directory: the stand-in for named pipes and
// the transport under the DECnet LAT and NetBIOS layers. A socket is made
// at mode 0600, and each end checks that the other is the same user, so a
// socket left in a shared /tmp is never a way in or out.
//
//   platform_runtime_dir()         $XDG_RUNTIME_DIR, else /tmp
//   lsk_path(sub, name, buf, len)  runtime directory [+ "/" sub] + "/" name into buf; 0, -1 when
//                                  it does not fit a socket address or name is no file name
//   lsk_privdir(sub)               runtime directory/sub as our own directory of mode 0700 (made
//                                  when missing; a link or another user's refused); 0, -1
//   lsk_lock(path)                 hold an exclusive lock on path (a lock file of mode 0600);
//                                  the descriptor, -1 with EWOULDBLOCK when another holds it
//   lsk_locked(path)               1 when someone holds that lock, 0 when nobody does
//   lsk_unlock(fd, path)           let go of the lock and remove its file
//   lsk_listen(path, type)         a listening socket of mode 0600 at path, whatever stale socket
//                                  of ours stood there (the caller holds the name's lock); fd, -1
//   lsk_connect(path, type)        a connected socket; -1 with errno ENOENT (no such socket),
//                                  ECONNREFUSED (nobody listens), EPERM (another user listens)
//   lsk_accept(fd)                 the next caller (never blocks): its socket, -1 with EAGAIN when
//                                  none waits; a caller of another user is turned away (EPERM)
//   lsk_peer(fd, &pid, &uid)       the process and user at the other end; 0, -1
//   lsk_username(uid, buf, len)    the user's login name, else the number; buf
//   lsk_unlink(path)               remove the socket at path when it is ours
//   lsk_wait(fd, rd, wr, ms)       until readable (rd) or writable (wr), ms at most (-1 no limit);
//                                  1 ready (end and errors count as ready), 0 time-out, -1 failed
//   lsk_send(fd, buf, n)           without waiting: bytes sent (a record whole), 0 when there is no
//                                  room now, -1 failed (a gone peer is EPIPE, never a signal)
//   lsk_recv(fd, buf, n)           without waiting: bytes read (one record of a packet socket),
//                                  0 end, -1 with EAGAIN when nothing waits, -1 failed
//   lsk_nread(fd)                  bytes waiting to be read, -1 failed
//   lsk_shutdown(fd)               end both directions: a thread waiting on fd wakes
//   lsk_close(fd)                  0, -1
#include <cstddef>

enum { LSK_STREAM = 1, LSK_SEQPACKET = 2 };

const char *platform_runtime_dir();
int lsk_path(const char *sub, const char *name, char *buf, size_t len);
int lsk_privdir(const char *sub);
int lsk_lock(const char *path);
int lsk_locked(const char *path);
void lsk_unlock(int fd, const char *path);
int lsk_listen(const char *path, int type);
int lsk_connect(const char *path, int type);
int lsk_accept(int fd);
int lsk_peer(int fd, int *pid, unsigned *uid);
char *lsk_username(unsigned uid, char *buf, size_t len);
void lsk_unlink(const char *path);
int lsk_wait(int fd, int rd, int wr, long ms);
long lsk_send(int fd, const void *buf, size_t n);
long lsk_recv(int fd, void *buf, size_t n);
long lsk_nread(int fd);
void lsk_shutdown(int fd);
int lsk_close(int fd);
