#pragma once
// The NetBIOS adapter under both libraries (platform/nbif.h says what its
// commands do). One thread of the adapter carries out the commands that
// wait for the other side: CALL, LISTEN, SEND and RECEIVE; the rest are
// done at once.
//
//   nba_submit(adapter, &ncb, post)  submit a block; post says how a no-wait command's
//                                    completion is told (NBPOST_ROUTINE, NBPOST_SEM)
//   nba_maxima(&sess, &cmds, &names) what one adapter can hold
#include "platform/nbif.h"

enum { NBPOST_ROUTINE = 1, NBPOST_SEM = 2 };

#define NBA_MAXSESS 64
#define NBA_MAXCMDS 255
#define NBA_MAXNAMES 64

unsigned nba_submit(int adapter, NCB *ncb, int post);
void nba_maxima(int *sess, int *cmds, int *names);
