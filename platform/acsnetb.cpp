// ACSNETB.DLL: the NetBIOS entry that takes the adapter from the block and
// tells a no-wait completion by calling the block's post routine.
#include "platform/nbadapter.h"

extern "C" unsigned NETBIOS(NCB *ncb)
{
    return nba_submit(ncb->ncb_lana_num, ncb, NBPOST_ROUTINE);
}
