// Packet log: every packet as it went or came, prefixed by its direction,
// its number and the second of the transaction it was seen in.
#include "xfer/pktlog.h"
#include <cstdio>
#include "cmd/logcmd.h"
#include "sys/console.h"
#include "sys/files/filenum.h"

void logpkt(int dir, int n, const char *text)
{
    if (!pktlogon || !text || !*text)
        return;
    char head[24];
    int secs = (int)(timer_elapsed() % 60);
    if (n < 0)
        snprintf(head, sizeof head, "%c-xx-%02d-", dir, secs);
    else
        snprintf(head, sizeof head, "%c-%02d-%02d-", dir, n, secs);
    if (zputstr(ZPLOGFN, head) < 0 || zputline(ZPLOGFN, text) < 0)
        pktlogon = 0;
}
