#pragma once
// The clipboard protocol between the clipboard server and its clients: a mutex that
// serialises the clients, four events and one block of shared memory holding one
// NUL-terminated text.
//
//   GET   client: request MUX, post GET, wait DATA, reset DATA, copy the text out of the
//                 block, post DONE, release MUX
//         server: reset GET, fill the block from the clipboard, post DATA, wait DONE, reset DONE
//   PUT   client: request MUX, write the text into the block, post PUT, wait DONE, reset DONE,
//                 release MUX
//         server: reset PUT, put the block's text on the clipboard, post DONE
// Every wait on either side is bounded; a side that gives up resets its events.
#define CLIP_MUX "\\SEM32\\PALVEX\\CLIPBRD\\MUX"
#define CLIP_GET "\\SEM32\\PALVEX\\CLIPBRD\\GET"
#define CLIP_DATA "\\SEM32\\PALVEX\\CLIPBRD\\DATA"
#define CLIP_DONE "\\SEM32\\PALVEX\\CLIPBRD\\DONE"
#define CLIP_PUT "\\SEM32\\PALVEX\\CLIPBRD\\PUT"
#define CLIP_MEM "\\SHAREMEM\\PALVEX\\CLIPBRD\\DATA"
// Held by a running server for its whole life: a client finds a dead server's names at once.
#define CLIP_LIVE "\\SEM32\\PALVEX\\CLIPBRD\\SERVER"

#define CLIP_BLOCK 65535                 // bytes of the block
#define CLIP_TEXTMAX (CLIP_BLOCK - 1)    // characters of its text

#define CLIP_MUX_MS 1000                 // a client's wait for the mutex
#define CLIP_DATA_MS 1000                // a client's wait for the GET's text
#define CLIP_DONE_MS 5000                // the server's wait for a GET's DONE
// A PUT may have to wait while the server gives up on a client that died before its DONE,
// so its own wait is longer: it never gives up on a request the server is about to carry out.
#define CLIP_PUTDONE_MS (2 * CLIP_DONE_MS)
