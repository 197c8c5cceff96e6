#pragma once
// NetBIOS sessions: calling a remote name or listening under our own, over
// the NetBIOS interface bound at start-up (ACSNETB's NETBIOS entry, else
// NETAPI's four).
//
//   os2_netbiosinit()      start-up: bind the interface, make the blocks and reset the
//                          adapter nb_adapter; netbios_avail says whether it worked
//   os2_netbioscleanup()   drop the local name and release the adapter at exit
//   nb_addlocal(name)      add the 16-character local name on adapter nb_adapter;
//                          0 added, else the adapter's refusal
//   nb_trapcancel()        (interrupt) cancel the pending sends and work request and wait
//                          for each
//   nbops                  the NetBIOS row of the network line layer
//
// The request layer: each clears the block (keeping its semaphore), fills in the command
// and submits it through interface api on adapter; the submission's result, for a wait
// command the block's return code. A no-wait command (nowait 1) completes later: its
// semaphore is posted then (nb_wait).
//   nb_call(api, ncb, adapter, lname, rname, rto, sto, nowait)   time-outs in seconds
//   nb_listen(api, ncb, adapter, lname, callname, rto, sto, nowait)
//   nb_hangup(api, ncb, adapter, lsn)
//   nb_send(api, ncb, adapter, lsn, buf, len, nowait)
//   nb_receive(api, ncb, adapter, lsn, buf, len, nowait)
//   nb_sessstatus(api, ncb, adapter, name, buf, len)
//   nb_cancel(api, ncb, adapter, target)
//   nb_addname(api, ncb, adapter, name), nb_deletename(api, ncb, adapter, name)
//   nb_reset(api, ncb, adapter, sessions, commands, names)
//   nb_close(api, ncb, adapter)
//   nb_limits(api, ncb, adapter, &sessions, &commands, &names)   the adapter's maxima; 0, else
//                          the failing call's result
//   nb_wait(ncb, ms)       wait for a no-wait command (ms -1 no limit); 0 completed, else -1
//   nb_pending(ncb)        1 while a no-wait command has not completed
#include "net/netline.h"
#include "platform/nbif.h"

#define NBSENDS 32           // send blocks, each with its own buffer
#define NBBUFSIZ 9024        // the receive buffer and each send buffer

enum { NBAPI_ACSNETB = 0, NBAPI_NETAPI = 1 };

extern int nb_api;           // the bound interface, NBAPI_
extern int nb_lsn;           // the open session, 0 none
extern char nb_rname[NBNAMESIZ + 1];  // the remote name, blank-filled: the caller after a listen

void os2_netbiosinit();
void os2_netbioscleanup();
int nb_addlocal(const char *name);
void nb_trapcancel();
extern const netops nbops;

unsigned nb_call(int api, NCB *ncb, int adapter, const char *lname, const char *rname, int rto, int sto,
                 int nowait);
unsigned nb_listen(int api, NCB *ncb, int adapter, const char *lname, const char *callname, int rto, int sto,
                   int nowait);
unsigned nb_hangup(int api, NCB *ncb, int adapter, int lsn);
unsigned nb_send(int api, NCB *ncb, int adapter, int lsn, unsigned char *buf, int len, int nowait);
unsigned nb_receive(int api, NCB *ncb, int adapter, int lsn, unsigned char *buf, int len, int nowait);
unsigned nb_sessstatus(int api, NCB *ncb, int adapter, const char *name, unsigned char *buf, int len);
unsigned nb_cancel(int api, NCB *ncb, int adapter, NCB *target);
unsigned nb_addname(int api, NCB *ncb, int adapter, const char *name);
unsigned nb_deletename(int api, NCB *ncb, int adapter, const char *name);
unsigned nb_reset(int api, NCB *ncb, int adapter, int sessions, int commands, int names);
unsigned nb_close(int api, NCB *ncb, int adapter);
unsigned nb_limits(int api, NCB *ncb, int adapter, int *sessions, int *commands, int *names);
int nb_wait(NCB *ncb, long ms);
int nb_pending(const NCB *ncb);
