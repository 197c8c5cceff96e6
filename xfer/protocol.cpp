// Least protocol driver until the state machine is built: a transaction
// that cannot run fails at once.
#include "xfer/protocol.h"

#include "cmd/settings.h"

void proto()
{
    success = 0;
}
