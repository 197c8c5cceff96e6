#pragma once
// The NetBIOS layer: network control blocks carried out by an adapter of
// our own over local packet sockets, so that programs on this machine call
// and listen for each other by NetBIOS name. Two libraries carry it:
//
//   ACSNETB.DLL  NETBIOS(&ncb)                      submit on adapter ncb_lana_num
//   NETAPI.DLL   NETBIOSOPEN(device, 0, 0, &h)      open adapter "NET1".."NET4" (resets it)
//                NETBIOSSUBMIT(h, 0, &ncb)          submit on that adapter
//                NETBIOSCLOSE(h, 0)                 release it
//                NETBIOSENUM(0, 1, buf, len, &read, &total)  the adapters, NBENUMLEN bytes each
//
// A submission returns at once for a no-wait command (command + NB_NOWAIT): 0 when it was
// taken (ncb_retcode stays NRC_PENDING until it completes), else its error, and the command
// is not carried out. When a no-wait command completes its retcode is set and then, through
// ACSNETB, the routine in ncb_post is called with the block, through NETAPI the event
// semaphore in ncb_post is posted. A wait command returns its retcode when it has completed.
//
// Names: ADD NAME holds the name on this machine (NRC_INUSE when another program holds it);
// a name is the socket LBADIR/hex-of-the-16-bytes in the runtime directory. CALL reaches a
// LISTEN of the called name, whose call name is the caller's or "*" (anyone); without one it
// is refused (NRC_REMTFUL), and a name nobody holds is NRC_NOCALL. A session carries whole
// messages: a RECEIVE takes one SEND's data (NRC_INCOMP when only a part fitted: the rest
// comes next). HANG UP ends a session; the other side's commands then complete with
// NRC_SCLOSED, or NRC_SABORT when its peer went away without one. RESET takes the numbers
// of sessions, commands and names asked for from ncb_callname[0..2] and gives the numbers
// granted in ncb_name[0..2]; ncb_lsn 255 releases the adapter instead. SESSION STATUS gives
// for a name: its number, the session count, two zero bytes, then 36 bytes per session
// (session number, state NBSS_, local name, remote name, receives and sends pending).
// Receive and send time-outs of the block are not used.
//
// The block keeps the system's field order and widths; buffers and posts are native pointers.
#include <cstdint>

#include "platform/sem.h"

enum {
    NB_CALL = 0x10,
    NB_LISTEN = 0x11,
    NB_HANGUP = 0x12,
    NB_SEND = 0x14,
    NB_RECEIVE = 0x15,
    NB_ADDNAME = 0x30,
    NB_DELETENAME = 0x31,
    NB_RESET = 0x32,
    NB_SESSSTATUS = 0x34,
    NB_CANCEL = 0x35,
    NB_ADDGROUPNAME = 0x36,
    NB_NOWAIT = 0x80,
};

enum {
    NRC_GOODRET = 0x00,
    NRC_BUFLEN = 0x01,       // buffer length not valid
    NRC_ILLCMD = 0x03,       // command not valid
    NRC_INCOMP = 0x06,       // message incomplete: the rest follows
    NRC_SNUMOUT = 0x08,      // no such session
    NRC_SCLOSED = 0x0A,      // session closed
    NRC_CMDCAN = 0x0B,       // command cancelled
    NRC_DUPNAME = 0x0D,      // name already in our table
    NRC_NAMTFUL = 0x0E,      // name table full
    NRC_LOCTFUL = 0x11,      // session table full
    NRC_REMTFUL = 0x12,      // session open rejected
    NRC_NOCALL = 0x14,       // no answer from the name called
    NRC_NOWILD = 0x15,       // name not found
    NRC_INUSE = 0x16,        // name in use elsewhere
    NRC_SABORT = 0x18,       // session ended abnormally
    NRC_TOOMANY = 0x22,      // too many commands outstanding
    NRC_BRIDGE = 0x23,       // no such adapter
    NRC_CANOCCR = 0x24,      // completed before the cancel
    NRC_ENVNOTDEF = 0x34,    // adapter not reset
    NRC_SYSTEM = 0x40,       // system error
    NRC_PENDING = 0xFF,
};

enum { NBSS_LISTEN = 1, NBSS_CALL = 2, NBSS_ESTABLISHED = 3, NBSS_HANGUP = 4, NBSS_HUNGUP = 5, NBSS_ABORTED = 6 };

#define NBNAMESIZ 16
#define NBADAPTERS 4
#define NBENUMLEN 42         // one adapter of NETBIOSENUM: maxima at 36, 38, 40
#define NBSTATUSHDR 4
#define NBSTATUSENT 36
#define LBADIR "netbios%d"   // the names of adapter %d

struct NCB;
extern "C" typedef void (*nbpost_fn)(NCB *ncb);

struct NCB {
    uint8_t ncb_command;
    uint8_t ncb_retcode;
    uint8_t ncb_lsn;
    uint8_t ncb_num;
    unsigned char *ncb_buffer;
    uint16_t ncb_length;
    char ncb_callname[NBNAMESIZ];
    char ncb_name[NBNAMESIZ];
    uint8_t ncb_rto;
    uint8_t ncb_sto;
    union {
        nbpost_fn routine;   // ACSNETB
        hev sem;             // NETAPI
    } ncb_post;
    uint8_t ncb_lana_num;
    uint8_t ncb_cmd_cplt;
    uint8_t ncb_reserve[14];
    hev ncb_sem;             // the program's own semaphore of this block
};

extern "C" {
typedef unsigned (*netbios_fn)(NCB *ncb);
typedef unsigned (*netbiosopen_fn)(const char *device, char *reserved, unsigned mode, unsigned short *handle);
typedef unsigned (*netbiosclose_fn)(unsigned short handle, unsigned reserved);
typedef unsigned (*netbiossubmit_fn)(unsigned short handle, unsigned chain, NCB *ncb);
typedef unsigned (*netbiosenum_fn)(const char *server, int level, unsigned char *buf, unsigned len,
                                   unsigned short *read, unsigned short *total);
#define NBEXPORT __attribute__((visibility("default")))
NBEXPORT unsigned NETBIOS(NCB *ncb);
NBEXPORT unsigned NETBIOSOPEN(const char *device, char *reserved, unsigned mode, unsigned short *handle);
NBEXPORT unsigned NETBIOSCLOSE(unsigned short handle, unsigned reserved);
NBEXPORT unsigned NETBIOSSUBMIT(unsigned short handle, unsigned chain, NCB *ncb);
NBEXPORT unsigned NETBIOSENUM(const char *server, int level, unsigned char *buf, unsigned len, unsigned short *read,
                     unsigned short *total);
}

// Reading and writing a block's retcode, which the adapter's thread sets.
inline uint8_t ncb_rc(const NCB *n)
{
    return __atomic_load_n(&n->ncb_retcode, __ATOMIC_ACQUIRE);
}

inline void ncb_setrc(NCB *n, uint8_t rc)
{
    __atomic_store_n(&n->ncb_retcode, rc, __ATOMIC_RELEASE);
}
