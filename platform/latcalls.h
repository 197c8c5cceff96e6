#pragma once
// The DECnet LAT layer: the library LATCALLS, whose one entry LATENTRY
// takes a LAT control block and carries out its function. It stands in for
// a LAT network over local sockets: a service is offered by whoever listens
// on the packet socket LATSERVICEDIR/service (lower case) in the runtime
// directory, and a session is a connection to it. Each record on the
// connection is one kind byte followed by data: LATREC_DATA bytes in either
// direction, LATREC_BREAK (no data) from the calling side. The end of the
// connection ends the session.
//
//   LATENTRY(&lcb)   one function (LAT_ ... below); the results are in the block:
//     LAT_OPEN       buffer/BufferSize the service name -> session; LatStatus 0, else LS_NoService
//     LAT_SENDCHAR   the character -> LatStatus 0; LS_Busy when there is no room (send again);
//                    SessionStatus LSS_ENDED when the service has gone
//     LAT_READ       at most BufferSize bytes into buffer, waiting up to timeout ms (-1 no
//                    limit) -> BufferSize the bytes received, 0 when the time passed;
//                    LS_InvalidSize for no buffer; SessionStatus LSS_ENDED at the end
//     LAT_STATUS     LatStatus LS_DataWaiting when there is data to read; LSS_ENDED at the end
//     LAT_CLOSE      end the session
//     LAT_BREAK      send a break
//     LAT_QUERY      10 bytes into buffer: major and minor version (a byte each), maximum
//                    sessions, buffers per session and services (2 bytes each)
//   An unknown session or function gives LS_Error.
//
// The block's layout keeps the system's field order and widths; its buffer
// is a native pointer. A block is used by one call at a time: callers on
// two threads each fill a block of their own.
#include <cstdint>

#define LATSERVICEDIR "lat"

enum {
    LAT_SENDCHAR = 1,
    LAT_READ = 2,
    LAT_STATUS = 4,
    LAT_OPEN = 5,
    LAT_CLOSE = 7,
    LAT_BREAK = 8,
    LAT_QUERY = 18,
};

enum : uint16_t {
    LS_Error = 0x0001,
    LS_NoService = 0x0002,
    LS_DataWaiting = 0x0100,
    LS_InvalidSize = 0x1000,
    LS_Busy = 0x8000,
};

#define LSS_ENDED 8          // low byte of SessionStatus: the session has ended

enum { LATREC_DATA = 'D', LATREC_BREAK = 'B' };

#define LATQUERYLEN 10
#define LATMAXSESS 16        // sessions the layer holds at once

struct lcb {
    uint8_t function;
    uint16_t session;
    uint16_t SessionStatus;
    uint16_t unused;
    uint16_t BufferSize;
    unsigned char *buffer;
    int32_t timeout;         // ms, -1 no limit
    uint8_t character;
    uint16_t LatStatus;
};

extern "C" {
typedef void (*latentry_fn)(lcb *b);
__attribute__((visibility("default"))) void LATENTRY(lcb *b);
}
