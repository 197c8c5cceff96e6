#pragma once
// Attribute packets: the A packet that describes an outgoing file, and the
// receiver's acceptance or refusal of an incoming one.
//
//   attrinit(a)          every number -1, every text empty, the reply empty
//   sattr(flag)          build and send the A packet of the current file; flag
//                        (standard input, X text) leaves out date, lengths and
//                        block size; 0 sent, -1 no attributes or no packet number
//   gattr(data, a)       take an A packet's data into a and build a->reply;
//                        0 accepted, -1 refused (discardfile set, refusal = the
//                        first refused tag)
//   rsattr(data)         the peer's answer to our A packet; 0 accepted (a RESEND
//                        offset positions the input), -1 refused (its text kept)
//   refusetxt(reply)     the name of the attribute a reply refuses (static);
//                        "" when the reply is no refusal
//   dumpattr(name, a)    the fields of a to the debug log
//   attrcap()            data bytes an A packet may carry: what a data packet carries
#include <cstdint>
#include "sys/files/xfattr.h"

enum {
    ATTR_NUMMAX = 40,     // digits read for a number
    ATTR_SHORTMAX = 10,   // type, encoding, system id
    ATTR_DATEMAX = 40,
    ATTR_DISPMAX = 100,
    ATTR_SYSPMAX = 512,
    REFUSETXTLEN = 64
};

extern int binsaved;              // file type before an attribute or opentrm changed it
extern int binrestore;            // clsof puts binsaved back
extern int fncsaved;              // collision action before a RESEND switched it to append
extern int fncrestore;            // clsof puts fncsaved back
extern int64_t resendlen;         // bytes of the file that the receiver already holds
extern int resendrcv;             // the incoming file is a RESEND
extern char refusedtxt[REFUSETXTLEN];   // what the peer refused of our file, for the display

void attrinit(xfattr *a);
int sattr(int flag);
int gattr(const char *data, xfattr *a);
int rsattr(const char *data);
const char *refusetxt(const char *reply);
void dumpattr(const char *name, const xfattr *a);
int attrcap();
