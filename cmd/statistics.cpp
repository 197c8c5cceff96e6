// STATISTICS: the counters of the most recent transaction.
#include <cinttypes>
#include <cstdio>

#include "cmd/exit.h"
#include "cmd/settings.h"
#include "cmd/show.h"
#include "sys/line.h"
#include "xfer/buffers.h"
#include "xfer/encode.h"
#include "xfer/packet.h"
#include "xfer/protocol.h"
#include "xfer/send.h"

// The command is confirmed before anything prints, so a negative parse result goes back to the
// caller with no output and success untouched. The counters come from shared transfer variables
// and are only read here, but speed may be refreshed along the way.
int dostatistics()
{
    int x = cmcfm();
    if (x < 0)
        return x;
    std::printf("\nMost recent transaction --\n\n");
    // filecount includes the failures, so 5 files with 2 failed print as 3 transferred and 2 not.
    std::printf(" files transferred      : %ld\n", (long)(filecount - filesfailed));
    std::printf(" files not transferred  : %ld\n", (long)filesfailed);
    std::printf(" characters last file   : %ld\n", (long)filechars);
    std::printf(" total file characters  : %ld\n", (long)totchars);
    std::printf(" communication line in  : %ld\n", (long)linein);
    std::printf(" communication line out : %ld\n", (long)lineout);
    std::printf(" packets sent           : %d\n", (int)pktssent);
    std::printf(" packets received       : %d\n", (int)pktsrcvd);
    std::printf(" damaged packets rec'd  : %d\n", (int)pktdamaged);
    std::printf(" timeouts               : %d\n", (int)pkttimeouts);
    std::printf(" retransmissions        : %d\n", (int)pktretrans);
    if (filecount > 0) {
        // The parity line is left open for the optional note; both prefixing branches below start
        // with the newline that ends it.
        std::printf(" parity                 : %s", parnam(parity));
        if (parsensed)
            std::printf(" (detected automatically)");
        if (ebqflg)
            std::printf("\n 8th bit prefixing      : yes [%c]\n", ebq);
        else
            std::printf("\n 8th bit prefixing      : no\n");
        std::printf(" locking shifts         : %s\n", lscapu ? "yes" : "no");
        std::printf(" window slots used      : %d of %d\n", maxslotsused, wslotr);
        std::printf(" packet length          : %d (send), %d (receive)\n", spmax, urpsiz);
        if (rptflg)
            std::printf(" compression            : yes [%c] (%ld)\n", rptq, (long)reptotal);
        else
            std::printf(" compression            : no\n");
        if (bctu == 4)
            std::printf(" block check type used  : blank-free-2\n");
        else
            std::printf(" block check type used  : %d\n", bctu);
        std::printf(" elapsed time           : %d sec\n", (int)xfersecs);
        // A negative speed means not yet known: the line is asked and the answer kept in the
        // shared setting. If it is still not positive, no rate is printed.
        if (speed < 0)
            speed = ttgetspeed();
        if (speed > 0) {
            if (speed == 8880)
                std::printf(" transmission rate      : 75/1200 bps\n");
            else
                std::printf(" transmission rate      : %ld bps\n", speed);
        }
        // A transfer of zero seconds has no rate, and the test also prevents a division by zero.
        if (xfersecs > 0) {
            long cps = (long)(totchars / xfersecs);
            std::printf(" effective data rate    : %ld cps\n", cps);
            // Below 100, speed / 100 would be zero, and 8880 stands for a split rate. Ten bits per
            // character are assumed, rounded to the nearest percent: 900 cps at 9600 gives 90000 /
            // 96 = 937, then 942 / 10 = 94.
            if (!netconn && speed >= 100 && speed != 8880)
                std::printf(" efficiency (percent)   : %d\n", (int)((cps * 100 / (speed / 100) + 5) / 10));
        }
    }
    success = 1;
    return 1;
}
