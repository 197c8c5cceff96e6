// Least protocol driver until the state machine is built: the transaction
// fails at once, and its activity counts in the exit status as a failed
// transfer would.
#include "xfer/protocol.h"

#include "cmd/cmdstack.h"
#include "cmd/exit.h"
#include "cmd/settings.h"
#include "sys/console.h"

void proto()
{
    switch (sstate) {
    case 's': whatdoing = ACT_SEND; break;
    case 'v':
    case 'r': whatdoing = ACT_RECEIVE; break;
    case 'g':
    case 'c':
    case 'k': whatdoing = ACT_REMOTE; break;
    default: whatdoing = ACT_NONE; break;
    }
    exitstatus |= whatdoing;
    success = 0;
    whatdoing = ACT_NONE;
}
