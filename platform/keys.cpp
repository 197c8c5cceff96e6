#include "platform/keys.h"

#include <cstddef>

#include "platform/mouse.h"

// Decoder states.
enum { S_GROUND, S_ESC, S_CSI, S_SS3, S_CSIBRACKET, S_UTF8, S_X10MOUSE, S_SAME = 0xFF };

// What a byte does in a state.
enum {
    A_CHAR,       // a key of its own
    A_HIGH,       // 0x80-0xFF: a UTF-8 lead, or a character of an 8-bit terminal
    A_NONE,       // nothing; only the state changes
    A_ESCESC,     // Esc typed twice: the first is the Esc key
    A_ESCHIGH,    // Esc then a high byte: Esc, then that byte from the ground state
    A_ALT,        // Esc then a character: its Alt combination, else Esc and the character
    A_COLLECT,    // a parameter or intermediate byte of CSI or SS3
    A_FINAL,      // the final byte of CSI or SS3
    A_LINUXF,     // the console's F1-F5: CSI [ A..E
    A_UTF8CONT,
    A_ABORT,      // the sequence is broken: it goes on as typed, the byte starts afresh
    A_X10BYTE,    // one of the three bytes of an old-style mouse report (CSI M b x y)
};

struct keytrans {
    uint8_t first, last;
    uint8_t act;
    uint8_t next;
};

static const keytrans ground_table[] = {
    {0x00, 0x1A, A_CHAR, S_GROUND},
    {0x1B, 0x1B, A_NONE, S_ESC},
    {0x1C, 0x7F, A_CHAR, S_GROUND},
    {0x80, 0xFF, A_HIGH, S_GROUND},
};

static const keytrans esc_table[] = {
    {0x00, 0x1A, A_ALT, S_GROUND},
    {0x1B, 0x1B, A_ESCESC, S_ESC},
    {0x1C, 0x4E, A_ALT, S_GROUND},
    {0x4F, 0x4F, A_NONE, S_SS3},
    {0x50, 0x5A, A_ALT, S_GROUND},
    {0x5B, 0x5B, A_NONE, S_CSI},
    {0x5C, 0x7F, A_ALT, S_GROUND},
    {0x80, 0xFF, A_ESCHIGH, S_GROUND},
};

// After CSI or SS3: parameters, then the final byte that names the key.
static const keytrans seq_table[] = {
    {0x00, 0x1F, A_ABORT, S_GROUND},
    {0x20, 0x3F, A_COLLECT, S_SAME},
    {0x40, 0x7E, A_FINAL, S_GROUND},
    {0x7F, 0x7F, A_NONE, S_SAME},
    {0x80, 0xFF, A_ABORT, S_GROUND},
};

static const keytrans csibracket_table[] = {
    {0x00, 0x3F, A_ABORT, S_GROUND},
    {0x40, 0x7E, A_LINUXF, S_GROUND},
    {0x7F, 0xFF, A_ABORT, S_GROUND},
};

static const keytrans utf8_table[] = {
    {0x00, 0x7F, A_ABORT, S_GROUND},
    {0x80, 0xBF, A_UTF8CONT, S_UTF8},
    {0xC0, 0xFF, A_ABORT, S_GROUND},
};

static const keytrans x10_table[] = {
    {0x00, 0xFF, A_X10BYTE, S_SAME},
};

struct statetable {
    const keytrans *t;
    size_t n;
};

#define TABLE(x) {x, sizeof x / sizeof x[0]}
static const statetable states[] = {
    TABLE(ground_table), TABLE(esc_table), TABLE(seq_table),
    TABLE(seq_table), TABLE(csibracket_table), TABLE(utf8_table), TABLE(x10_table),
};

// A special key's code with each modifier; a terminal reports Shift, Alt and
// Ctrl, the keyboard's own codes tell only these five apart.
struct keyrow {
    uint16_t plain, shift, ctrl, ctrlshift, alt;
};

enum {
    K_UP, K_DOWN, K_RIGHT, K_LEFT, K_HOME, K_END, K_PGUP, K_PGDN, K_INS, K_DEL, K_BEGIN,
    K_F1, K_F2, K_F3, K_F4, K_F5, K_F6, K_F7, K_F8, K_F9, K_F10, K_F11, K_F12,
    K_BACKTAB,
    K_KP0, K_KP1, K_KP2, K_KP3, K_KP4, K_KP5, K_KP6, K_KP7, K_KP8, K_KP9,
    K_KPENTER, K_KPSTAR, K_KPPLUS, K_KPCOMMA, K_KPMINUS, K_KPDOT, K_KPSLASH, K_KPEQUAL,
};

#define SAME(c) {c, c, c, c, c}
#define FKEY(n) {0x13B + (n), 0x154 + (n), 0x15E + (n), 0x15E + (n), 0x168 + (n)}
// In the order of the K_ names above.
static const keyrow keyrows[] = {
    {0x248, 0x348, 0x28D, 0x38D, 0x198},    // Up
    {0x250, 0x350, 0x291, 0x391, 0x1A0},    // Down
    {0x24D, 0x34D, 0x274, 0x374, 0x19D},    // Right
    {0x24B, 0x34B, 0x273, 0x373, 0x19B},    // Left
    {0x247, 0x347, 0x277, 0x377, 0x197},    // Home
    {0x24F, 0x34F, 0x275, 0x375, 0x19F},    // End
    {0x249, 0x349, 0x284, 0x384, 0x199},    // Page Up
    {0x251, 0x351, 0x276, 0x376, 0x1A1},    // Page Down
    {0x252, 0x352, 0x292, 0x392, 0x1A2},    // Insert
    {0x253, 0x353, 0x293, 0x393, 0x1A3},    // Delete
    {0x14C, 0x14C, 0x18F, 0x18F, 0x14C},    // the pad's 5 without Num Lock
    FKEY(0), FKEY(1), FKEY(2), FKEY(3), FKEY(4), FKEY(5), FKEY(6), FKEY(7), FKEY(8), FKEY(9),
    {0x185, 0x187, 0x189, 0x189, 0x18B},    // F11
    {0x186, 0x188, 0x18A, 0x18A, 0x18C},    // F12
    SAME(0x10F),                            // Shift-Tab
    // The numeric pad: Ctrl gives the codes of the pad's cursor keys with Ctrl.
    {0x230, 0x230, 0x192, 0x192, 0x230},    // 0
    {0x231, 0x231, 0x175, 0x175, 0x231},    // 1
    {0x232, 0x232, 0x191, 0x191, 0x232},    // 2
    {0x233, 0x233, 0x176, 0x176, 0x233},    // 3
    {0x234, 0x234, 0x173, 0x173, 0x234},    // 4
    {0x235, 0x235, 0x18F, 0x18F, 0x235},    // 5
    {0x236, 0x236, 0x174, 0x174, 0x236},    // 6
    {0x237, 0x237, 0x177, 0x177, 0x237},    // 7
    {0x238, 0x238, 0x18D, 0x18D, 0x238},    // 8
    {0x239, 0x239, 0x184, 0x184, 0x239},    // 9
    {0x20D, 0x20D, 0x20A, 0x20A, 0x1A6},    // Enter
    {0x22A, 0x22A, 0x196, 0x196, 0x137},    // *
    {0x22B, 0x22B, 0x190, 0x190, 0x14E},    // +
    SAME(0x22C),                            // ,
    {0x22D, 0x22D, 0x18E, 0x18E, 0x14A},    // -
    {0x22E, 0x22E, 0x193, 0x193, 0x22E},    // .
    {0x22F, 0x22F, 0x195, 0x195, 0x1A4},    // /
    SAME('='),
};
static_assert(sizeof keyrows / sizeof keyrows[0] == K_KPEQUAL + 1, "one row per key");

struct keyfinal {
    uint8_t final;
    uint8_t key;
};

// CSI n ; m ~
static const keyfinal tilde_keys[] = {
    {1, K_HOME}, {2, K_INS}, {3, K_DEL}, {4, K_END}, {5, K_PGUP}, {6, K_PGDN}, {7, K_HOME},
    {8, K_END}, {11, K_F1}, {12, K_F2}, {13, K_F3}, {14, K_F4}, {15, K_F5}, {17, K_F6},
    {18, K_F7}, {19, K_F8}, {20, K_F9}, {21, K_F10}, {23, K_F11}, {24, K_F12},
};

// The Linux console's Shift-F3..Shift-F10 send the codes of F13..F20.
static const keyfinal shifted_tilde_keys[] = {
    {25, K_F3}, {26, K_F4}, {28, K_F5}, {29, K_F6}, {31, K_F7}, {32, K_F8}, {33, K_F9},
    {34, K_F10},
};

// CSI 1 ; m X
static const keyfinal csi_keys[] = {
    {'A', K_UP}, {'B', K_DOWN}, {'C', K_RIGHT}, {'D', K_LEFT}, {'H', K_HOME}, {'F', K_END},
    {'E', K_BEGIN}, {'G', K_BEGIN}, {'P', K_F1}, {'Q', K_F2}, {'R', K_F3}, {'S', K_F4},
    {'Z', K_BACKTAB},
};

// SS3 X: cursor keys in application mode, F1-F4, the numeric pad in application mode.
static const keyfinal ss3_keys[] = {
    {'A', K_UP}, {'B', K_DOWN}, {'C', K_RIGHT}, {'D', K_LEFT}, {'H', K_HOME}, {'F', K_END},
    {'E', K_BEGIN}, {'P', K_F1}, {'Q', K_F2}, {'R', K_F3}, {'S', K_F4},
    {'M', K_KPENTER}, {'X', K_KPEQUAL}, {'j', K_KPSTAR}, {'k', K_KPPLUS}, {'l', K_KPCOMMA},
    {'m', K_KPMINUS}, {'n', K_KPDOT}, {'o', K_KPSLASH}, {'p', K_KP0}, {'q', K_KP1},
    {'r', K_KP2}, {'s', K_KP3}, {'t', K_KP4}, {'u', K_KP5}, {'v', K_KP6}, {'w', K_KP7},
    {'x', K_KP8}, {'y', K_KP9},
};

// The console's CSI [ A..E
static const keyfinal linuxf_keys[] = {
    {'A', K_F1}, {'B', K_F2}, {'C', K_F3}, {'D', K_F4}, {'E', K_F5},
};

// Esc followed by a character is the Alt combination of the key that types it
// (US layout); the code is 0x100 + that key's Alt scan code.
struct altrow {
    const char *chars;
    uint16_t first;
};

static const altrow alt_keys[] = {
    {"qwertyuiop", 0x110}, {"QWERTYUIOP", 0x110}, {"[", 0x11A}, {"{", 0x11A},
    {"]", 0x11B}, {"}", 0x11B},
    {"asdfghjkl", 0x11E}, {"ASDFGHJKL", 0x11E}, {";", 0x127}, {":", 0x127},
    {"'", 0x128}, {"\"", 0x128}, {"`", 0x129}, {"~", 0x129}, {"\\", 0x12B}, {"|", 0x12B},
    {"zxcvbnm", 0x12C}, {"ZXCVBNM", 0x12C}, {",", 0x133}, {"<", 0x133}, {".", 0x134},
    {">", 0x134}, {"/", 0x135}, {"?", 0x135},
    {"1234567890", 0x178}, {"!@#$%^&*()", 0x178}, {"-", 0x182}, {"_", 0x182},
    {"=", 0x183}, {"+", 0x183},
    {"\x7f", 0x10E}, {"\r", 0x11C}, {"\t", 0x1A5},
};

static int latin1(uint32_t u)
{
    return u < 256 ? (int)u : -1;
}

int (*keydec_fromuni)(uint32_t u) = latin1;

void keydec_init(keydec *d, int utf8)
{
    *d = keydec{};
    d->state = S_GROUND;
    d->utf8 = utf8;
}

int keydec_pending(const keydec *d)
{
    return d->state != S_GROUND;
}

// A byte typed as itself: Tab and NUL are the keys that send them.
static int charcode(int b)
{
    if (b == 9)
        return 0x109;   // the Tab key
    if (b == 0)
        return 0x220;   // Ctrl-Space
    return b;
}

static int altcode(int b)
{
    for (const altrow &r : alt_keys)
        for (const char *p = r.chars; *p; p++)
            if ((unsigned char)*p == b)
                return r.first + (int)(p - r.chars);
    return -1;
}

static int findkey(const keyfinal *t, size_t n, int final)
{
    for (size_t i = 0; i < n; i++)
        if (t[i].final == final)
            return t[i].key;
    return -1;
}

// xterm's modifier parameter: 1 + (Shift 1, Alt 2, Ctrl 4, Meta 8).
static int withmods(int key, int mod)
{
    const keyrow &r = keyrows[key];
    int m = mod > 1 ? mod - 1 : 0;
    if (m & (2 | 8))
        return r.alt;
    if ((m & 4) && (m & 1))
        return r.ctrlshift;
    if (m & 4)
        return r.ctrl;
    if (m & 1)
        return r.shift;
    return r.plain;
}

// The numbers of a parameter string "n;m"; -1 when it holds anything else
// (private markers, intermediates: replies and reports, never keys).
// The numbers of a parameter string "n;m"; -1 when it holds anything else
// (private markers, intermediates: replies and reports, never keys).
static int params(const keydec *d, int *p, int max)
{
    int n = 0, v = -1;
    for (int i = 0; i < d->nparam; i++) {
        char c = d->param[i];
        if (c >= '0' && c <= '9') {
            v = (v < 0 ? 0 : v) * 10 + (c - '0');
            if (v > 9999)
                return -1;
        } else if (c == ';') {
            if (n < max)
                p[n] = v;
            n++;
            v = -1;
        } else {
            return -1;
        }
    }
    if (n < max)
        p[n] = v;
    return n + 1;
}

// What the terminal sends unasked besides keys: cursor position (CSI r;c R),
// status and window reports, focus changes and mouse reports.
static bool isreport(int final, int np, const int *p)
{
    switch (final) {
    case 'R':
        return np == 2 && p[0] > 1;
    case 'n': case 't': case 'c':
        return true;
    case 'I': case 'O': case 'M': case 'm':
        return np == 1 && p[0] < 0;
    default:
        return false;
    }
}

enum { SEQ_REPORT = -2, SEQ_UNKNOWN = -1 };

// A mouse report in xterm's SGR form, CSI < b ; x ; y M (press, move) or m (release),
// goes to the mouse; it is never a key.
static bool sgrmouse(keydec *d, int b)
{
    if (d->nparam < 1 || d->param[0] != '<' || (b != 'M' && b != 'm'))
        return false;
    int v[3] = {0, 0, 0}, n = 0;
    for (int i = 1; i < d->nparam; i++) {
        char c = d->param[i];
        if (c >= '0' && c <= '9' && n < 3 && v[n] < 100000)
            v[n] = v[n] * 10 + (c - '0');
        else if (c == ';')
            n++;
        else
            return true;          // malformed: swallowed
    }
    if (n == 2)
        mou_report(v[0], v[1], v[2], b == 'm');
    return true;
}

static int csi_key(keydec *d, int b)
{
    int p[2] = {-1, -1};
    int np = params(d, p, 2);
    if (np < 0)
        return SEQ_REPORT;
    if (np <= 2) {
        int key = -1;
        if (b == '~') {
            key = findkey(tilde_keys, sizeof tilde_keys / sizeof tilde_keys[0], p[0]);
            if (key < 0) {
                key = findkey(shifted_tilde_keys,
                              sizeof shifted_tilde_keys / sizeof shifted_tilde_keys[0], p[0]);
                if (key >= 0 && p[1] < 0)
                    return keyrows[key].shift;
                key = -1;
            }
        } else if (p[0] <= 1) {
            // CSI n A with a count moves a cursor: no key sends it
            key = findkey(csi_keys, sizeof csi_keys / sizeof csi_keys[0], b);
        }
        if (key >= 0)
            return withmods(key, p[1]);
    }
    return isreport(b, np, p) ? SEQ_REPORT : SEQ_UNKNOWN;
}

static int ss3_key(keydec *d, int b)
{
    int p[2] = {-1, -1};
    int np = params(d, p, 2);
    if (np < 0)
        return SEQ_REPORT;
    if (np != 1)
        return SEQ_UNKNOWN;
    int key = findkey(ss3_keys, sizeof ss3_keys / sizeof ss3_keys[0], b);
    // Old terminals send SS3 m X with the modifier alone.
    return key < 0 ? SEQ_UNKNOWN : withmods(key, p[0]);
}

// A sequence the tables do not know goes on as it came, byte by byte: the
// host may know the key. The introducer is CSI, SS3 or the console's CSI [.
static void asitcame(const keydec *d, int from, int final, int *codes, int &n)
{
    if (d->overflow)
        return;                // too long to be a key: swallowed whole
    codes[n++] = 27;
    codes[n++] = from == S_SS3 ? 'O' : '[';
    if (from == S_CSIBRACKET)
        codes[n++] = '[';
    for (int i = 0; i < d->nparam; i++)
        codes[n++] = (unsigned char)d->param[i];
    if (final >= 0)
        codes[n++] = final;
}

static void utf8_lead(keydec *d, int b, int *codes, int &n)
{
    if (!d->utf8) {
        codes[n++] = b;
        return;
    }
    if (b >= 0xC2 && b <= 0xDF)
        d->uni = b & 0x1F, d->uneed = 1;
    else if (b >= 0xE0 && b <= 0xEF)
        d->uni = b & 0x0F, d->uneed = 2;
    else if (b >= 0xF0 && b <= 0xF4)
        d->uni = b & 0x07, d->uneed = 3;
    else
        return;        // not a lead byte: nothing a key sends
    d->state = S_UTF8;
}

int keydec_feed(keydec *d, int b, int *codes)
{
    b &= 0xFF;
    int n = 0;
    for (;;) {
        const statetable &st = states[d->state];
        const keytrans *t = st.t;
        while (b < t->first || b > t->last)
            t++;
        int from = d->state;
        if (t->next != S_SAME)
            d->state = t->next;
        switch (t->act) {
        case A_CHAR:
            codes[n++] = charcode(b);
            break;
        case A_HIGH:
            utf8_lead(d, b, codes, n);
            break;
        case A_NONE:
            if (d->state != from)
                d->nparam = 0, d->overflow = 0;
            break;
        case A_ESCESC:
            codes[n++] = 27;
            break;
        case A_ESCHIGH:
            codes[n++] = 27;
            d->state = S_GROUND;
            continue;          // the byte again, from the ground state
        case A_ALT: {
            int a = altcode(b);
            if (a >= 0) {
                codes[n++] = a;
            } else {
                codes[n++] = 27;
                codes[n++] = charcode(b);
            }
            break;
        }
        case A_COLLECT:
            if (d->nparam < KEYDEC_PARAMS)
                d->param[d->nparam++] = (char)b;
            else
                d->overflow = 1;
            break;
        case A_FINAL: {
            if (from == S_CSI && b == '[' && d->nparam == 0) {
                d->state = S_CSIBRACKET;
                break;
            }
            if (from == S_CSI && b == 'M' && d->nparam == 0) {
                d->state = S_X10MOUSE;
                break;
            }
            if (from == S_CSI && !d->overflow && sgrmouse(d, b))
                break;
            int c = d->overflow ? SEQ_REPORT : from == S_CSI ? csi_key(d, b) : ss3_key(d, b);
            if (c >= 0)
                codes[n++] = c;
            else if (c == SEQ_UNKNOWN)
                asitcame(d, from, b, codes, n);
            break;
        }
        case A_LINUXF: {
            int key = findkey(linuxf_keys, sizeof linuxf_keys / sizeof linuxf_keys[0], b);
            if (key >= 0)
                codes[n++] = keyrows[key].plain;
            else
                asitcame(d, from, b, codes, n);
            break;
        }
        case A_UTF8CONT:
            d->uni = (d->uni << 6) | (uint32_t)(b & 0x3F);
            if (--d->uneed == 0) {
                d->state = S_GROUND;
                int c = keydec_fromuni ? keydec_fromuni(d->uni) : latin1(d->uni);
                if (c >= 0 && c <= 255)
                    codes[n++] = c;
            }
            break;
        case A_ABORT:
            // Broken off by a byte no sequence holds: what came so far goes on as
            // typed, then the byte starts afresh from the ground state.
            if (from != S_UTF8)
                asitcame(d, from, -1, codes, n);
            d->nparam = 0;
            d->overflow = 0;
            continue;
        case A_X10BYTE:
            d->param[d->nparam++] = (char)b;
            if (d->nparam == 3) {
                d->state = S_GROUND;
                mou_report((uint8_t)d->param[0] - 32, (uint8_t)d->param[1] - 32,
                           (uint8_t)d->param[2] - 32, 0);
            }
            break;
        }
        return n;
    }
}

int keydec_flush(keydec *d, int *codes)
{
    int n = 0;
    switch (d->state) {
    case S_ESC:
        codes[n++] = 27;
        break;
    case S_CSI:
        if (d->nparam == 0)
            codes[n++] = altcode('[');     // Alt-[ typed alone
        else
            asitcame(d, S_CSI, -1, codes, n);
        break;
    case S_SS3:
        if (d->nparam == 0)
            codes[n++] = altcode('O');
        else
            asitcame(d, S_SS3, -1, codes, n);
        break;
    case S_CSIBRACKET:
        asitcame(d, S_CSIBRACKET, -1, codes, n);
        break;
    default:
        break;                             // half a character: nothing a key sends
    }
    d->state = S_GROUND;
    d->nparam = 0;
    d->overflow = 0;
    return n;
}
