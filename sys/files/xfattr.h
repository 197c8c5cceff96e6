#pragma once
// The file-attribute record exchanged between the file layer and the
// attribute packets. Numbers are -1 when absent; texts are counted strings,
// empty (len 0) when absent.
#include <cstdint>

struct xfstr {
    int len;
    char *val;
};

struct xfattr {
    int64_t lengthk;      // length in K
    xfstr type;
    xfstr date;           // filedate text
    xfstr creator;
    xfstr account;
    xfstr area;
    xfstr password;
    int32_t blksize;
    xfstr access;
    xfstr encoding;
    xfstr disposition;
    xfstr lprotection;
    xfstr gprotection;
    xfstr systemid;
    xfstr recfm;
    xfstr sysparam;
    int64_t length;       // exact length in bytes
    xfstr longname;
    xfstr reply;
};
