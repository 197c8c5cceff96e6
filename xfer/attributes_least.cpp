// Least output close: the file is closed; keeping or discarding it comes
// with the attribute and collision handling.
#include "xfer/attributes.h"
#include "sys/files/filenum.h"

int clsof(int)
{
    return zclosefn(ZXOUTFN);
}
