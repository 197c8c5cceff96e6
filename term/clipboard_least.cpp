// Least clipboard client until the clipboard is built: the server is never there, and there
// is nothing to paste.
#include "term/clipboard.h"

int clipopen()
{
    return 1;
}

void clipclose()
{
}

int clippaste()
{
    return -1;
}
