// Least clipboard client until the clipboard is built: the server is never there.
#include "term/clipboard.h"

int clipopen()
{
    return 1;
}

void clipclose()
{
}
