// Packet log: every packet as it went or came, prefixed by its direction,
// its number and the second of the transaction it was seen in.
#include "xfer/pktlog.h"
#include <cstdio>
#include <cstring>
#include "cmd/logcmd.h"
#include "sys/console.h"
#include "sys/files/filenum.h"

size_t loginhead(int type, const char *text)
{
    // past the start character and the header, long or normal
    if (type != 'G' || !text || strnlen(text, 2) < 2)
        return 0;
    size_t off = text[1] == ' ' ? 7 : 4;
    return strnlen(text, off + 1) > off && text[off] == 'I' ? off : 0;
}

void logpkt(int dir, int n, const char *text)
{
    if (!pktlogon || !text || !*text)
        return;
    // A login request carries a password: only its header goes into the log.
    char hidden[32];
    if (size_t off = strnlen(text, 4) < 4 ? 0 : loginhead(text[3], text)) {
        snprintf(hidden, sizeof hidden, "%.*sI(login, not shown)", (int)off, text);
        text = hidden;
    }
    char head[24];
    int secs = (int)(timer_elapsed() % 60);
    if (n < 0)
        snprintf(head, sizeof head, "%c-xx-%02d-", dir, secs);
    else
        snprintf(head, sizeof head, "%c-%02d-%02d-", dir, n, secs);
    if (zputstr(ZPLOGFN, head) < 0 || zputline(ZPLOGFN, text) < 0)
        pktlogon = 0;
}
