// The session log's writer for CONNECT.
#include "term/sessionlog.h"

#include <cstring>

#include "cmd/log.h"
#include "cmd/logcmd.h"
#include "platform/video.h"
#include "sys/console.h"
#include "sys/files/filenum.h"
#include "term/connect.h"
#include "term/vscrn.h"

static const char logfailed[] = "ERROR WRITING SESSION LOG, LOG CLOSED!\n";

void logchar(int c)
{
    if (!seslogon)
        return;
    if (zchout(ZSLOGFN, c & 0xFF) >= 0)
        return;
    seslogon = 0;
    debug(F100, "session log write failed", "", 0);
    conputs("\n");
    conputs(logfailed);
    if (!isconactive())
        return;
    // The terminal screen is drawn over the message at the next pass, so the message
    // is given again once the command screen is back.
    if (strlen(conmsg) + sizeof logfailed <= sizeof conmsg)
        strcat(conmsg, logfailed);
    video_redraw();
    VscrnIsDirty();
}
