// Least sender: the counters and the close of the input file.
#include "xfer/send.h"
#include "sys/files/filenum.h"
#include "xfer/encode.h"

int64_t fsize = -1;
int64_t totchars = 0;
int filecount = 0;
int filesfailed = 0;

int clsinf()
{
    if (memsrc) {
        memsrc = 0;
        memptr = nullptr;
        return 1;
    }
    return zclosefn(ZXINFN);
}
