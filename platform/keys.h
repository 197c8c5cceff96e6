#pragma once
// Key decoder: the bytes an xterm/ANSI terminal sends for each key, turned into the system's
// key codes: 0-255 characters, 0x100 + scan code extended keys, 0x200 + scan code grey keys,
// 0x300 + scan code grey keys with Shift. A key sequence the tables do not know goes on as it
// came, byte by byte (the host may know the key); what a terminal sends unasked besides keys
// (replies, reports, focus and mouse events) is swallowed whole. Keys a terminal cannot send
// are never produced.
//
//   keydec_init(&d, utf8)       start in the ground state; utf8: the terminal sends UTF-8
//   keydec_feed(&d, b, codes)   one byte in; the codes it completes go to codes[0..], their
//                               count is returned (at most KEYDEC_MAX: a whole sequence that
//                               goes on as it came)
//   keydec_pending(&d)          1 while a sequence is unfinished: when no byte follows within
//                               KEYDEC_ESC_MS, call keydec_flush (a lone Esc is the Esc key)
//   keydec_flush(&d, codes)     end the unfinished sequence; its codes, as keydec_feed
//   keydec_fromuni              maps a character the terminal sent (Unicode) to the keyboard's
//                               code page, -1 when it has none; the default keeps 0-255
#include <cstdint>

#define KEYDEC_ESC_MS 50
#define KEYDEC_PARAMS 32
#define KEYDEC_MAX (KEYDEC_PARAMS + 4)

struct keydec {
    int state;
    int utf8;
    uint32_t uni;                 // UTF-8 character being collected
    int uneed;                    // its continuation bytes still missing
    int nparam;                   // bytes collected after CSI or SS3
    char param[KEYDEC_PARAMS];
    int overflow;                 // more parameter bytes than fit: the sequence is swallowed
};

extern int (*keydec_fromuni)(uint32_t u);

void keydec_init(keydec *d, int utf8);
int keydec_feed(keydec *d, int b, int *codes);
int keydec_pending(const keydec *d);
int keydec_flush(keydec *d, int *codes);
