// The CONNECT line reader: connection to emulator, a byte at a time from the line's
// read-ahead (no alarm, jump or system call per byte).
#include "term/linereader.h"

#include <cstdio>

#include "cmd/log.h"
#include "cmd/settings.h"
#include "net/telnet.h"
#include "platform/sem.h"
#include "platform/thread.h"
#include "sys/line.h"
#include "term/connect.h"
#include "term/emulator.h"
#include "term/gset.h"
#include "term/sessionlog.h"

int c1pending = 0;
int c1split[2] = {0, 0};

enum { ESC = 27, IAC = 255 };

int tnrdcb(int)
{
    return ttinc(1);
}

static void closed()
{
    snprintf(conmsg, sizeof conmsg, "Connection closed.\n");
    setconactive(0);
}

static void deliver(int c)
{
    vtinput((unsigned char)c);
    logchar(c);
}

void rdcomwrtscr(void *)
{
    thread_setpriority(3);
    event_post(readerstart);
    while (isconactive()) {
        int c;
        if (c1pending) {
            c1pending = 0;
            c = c1split[0];
            c1split[1] = 1;
        } else {
            c = ttinc(-50);
            c1split[1] = 0;
            if (c >= 0 && tt_type == TT_VT220 && gsetgr >= 0 && gsetgr < 4 && gsets[gsetgr].c1) {
                int b = c & tt_bytemask & rxbytemask;
                if (b >= 0x80 && b <= 0x9F) {
                    c1split[0] = (b & 0x7F) | 0x40;
                    c1pending = 1;
                    c = ESC;
                }
            }
        }
        if (c == -2) {
            // A port that hangs up because its carrier dropped ends the session quietly,
            // as the carrier watch would a moment later.
            int sigs = netconn ? -1 : ttmodemsigs();
            if (carrierwatch && sigs >= 0 && !(sigs & 4))
                setconactive(0);
            else
                closed();
            continue;
        }
        if (c < 0)
            continue;
        if (c == IAC && netconn && ttnproto == PROTO_TELNET) {
            int r = tn_doop(IAC, duplex, tnrdcb);
            if (r == 1) {
                duplex = 1;
                continue;
            } else if (r == 2) {
                duplex = 0;
                continue;
            } else if (r == -1) {
                closed();
                break;
            } else if (r != 3) {
                continue;
            }
        }
        // The command mask belongs to the byte as it arrived: the slot's translation
        // gives a character of the screen's own set, which is shown whole.
        c = c & 0xFF & tt_bytemask & rxbytemask & cmdmask;
        if (vtstate == 0)
            c = gsetrx(c);
        if (!termdebug && ((termnlmode && (c == 10 || c == 11 || c == 12)) ||
                           (c == 13 && termcrdisp))) {
            deliver(13);
            c = 10;
        }
        deliver(c);
    }
}
