// Block checks. Under parity the peer's bytes may arrive with bit 7 changed,
// so every byte is summed with bit 7 cleared.
#include "xfer/blockcheck.h"
#include <array>
#include <cstdint>
#include <cstring>
#include "cmd/settings.h"
#include "xfer/packet.h"

// CRC-16 a nibble at a time: the table for the high nibble of
// (byte XOR low byte of the CRC), and the one for its low nibble.
static constexpr unsigned crcta[16] = {
    0x0000, 0x1081, 0x2102, 0x3183, 0x4204, 0x5285, 0x6306, 0x7387,
    0x8408, 0x9489, 0xA50A, 0xB58B, 0xC60C, 0xD68D, 0xE70E, 0xF78F,
};
static constexpr unsigned crctb[16] = {
    0x0000, 0x1189, 0x2312, 0x329B, 0x4624, 0x57AD, 0x6536, 0x74BF,
    0x8C48, 0x9DC1, 0xAF5A, 0xBED3, 0xCA6C, 0xDBE5, 0xE97E, 0xF8F7,
};

// The two nibble tables folded into one entry per byte (row 0), and rows
// that carry a byte through one, two and three more bytes, so four bytes take
// four independent look-ups.
static constexpr std::array<std::array<unsigned short, 256>, 4> mkcrctab()
{
    std::array<std::array<unsigned short, 256>, 4> t{};
    for (unsigned x = 0; x < 256; x++)
        t[0][x] = (unsigned short)(crcta[(x >> 4) & 0xF] ^ crctb[x & 0xF]);
    for (int k = 1; k < 4; k++)
        for (unsigned x = 0; x < 256; x++)
            t[k][x] = (unsigned short)((t[k - 1][x] >> 8) ^ t[0][t[k - 1][x] & 0xFF]);
    return t;
}
static constexpr std::array<std::array<unsigned short, 256>, 4> crctab = mkcrctab();

int sum12n(const char *s, int n)
{
    const unsigned char *u = (const unsigned char *)s;
    const uint64_t m8 = parity ? 0x7F7F7F7F7F7F7F7FULL : ~0ULL;
    const uint64_t lo = 0x00FF00FF00FF00FFULL;
    uint64_t t = 0;
    int i = 0;
    // Thirty-two bytes at a time into sixteen 16-bit lanes; a lane that
    // wraps loses a multiple of 65536, which leaves the sum's low 12 bits.
    typedef uint16_t lanes16 __attribute__((vector_size(32)));
    const uint16_t m16 = (uint16_t)m8;
    lanes16 acc = {};
    for (; i + 32 <= n; i += 32) {
        lanes16 x;
        memcpy(&x, u + i, 32);
        x &= m16;
        acc += (x & 0xFF) + (x >> 8);
    }
    for (int j = 0; j < 16; j++)
        t += acc[j];
    // Eight bytes at a time into four 16-bit lanes, emptied before they can
    // overflow (255 + 255 per step, 64 steps).
    while (i + 8 <= n) {
        uint64_t lanes = 0;
        for (int k = 0; k < 64 && i + 8 <= n; k++, i += 8) {
            uint64_t x;
            memcpy(&x, u + i, 8);
            x &= m8;
            lanes += (x & lo) + ((x >> 8) & lo);
        }
        t += (lanes & 0xFFFF) + ((lanes >> 16) & 0xFFFF) + ((lanes >> 32) & 0xFFFF) + (lanes >> 48);
    }
    for (; i < n; i++)
        t += u[i] & (unsigned)(m8 & 0xFF);
    return (int)(t & 07777);
}

unsigned crc16n(const char *s, int n)
{
    const unsigned char *u = (const unsigned char *)s;
    unsigned crc = 0;
    unsigned m = parity ? 0x7F : 0xFF;
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        crc ^= (u[i] & m) | (u[i + 1] & m) << 8;
        crc = crctab[3][crc & 0xFF] ^ crctab[2][crc >> 8] ^ crctab[1][u[i + 2] & m] ^
              crctab[0][u[i + 3] & m];
    }
    for (; i < n; i++)
        crc = (crc >> 8) ^ crctab[0][(crc ^ (u[i] & m)) & 0xFF];
    return crc & 0xFFFF;
}

int chklen(int type)
{
    return type == 3 ? 3 : (type == 2 || type == 4) ? 2 : 1;
}

int mkcheckn(char *out, const char *s, int n, int type)
{
    int len = 0;
    switch (type) {
    case 2:
    case 4: {
        int t = sum12n(s, n);
        int off = type == 4 ? 1 : 0;   // blank-free: no check character is a space
        out[len++] = (char)(tochar((t >> 6) & 077) + off);
        out[len++] = (char)(tochar(t & 077) + off);
        break;
    }
    case 3: {
        unsigned c = crc16n(s, n);
        out[len++] = (char)tochar((c >> 12) & 017);
        out[len++] = (char)tochar((c >> 6) & 077);
        out[len++] = (char)tochar(c & 077);
        break;
    }
    default:
        out[len++] = (char)tochar(fold6(sum12n(s, n)));
        break;
    }
    out[len] = '\0';
    return len;
}

int sum12(const char *s)
{
    return sum12n(s, (int)strlen(s));
}

int sum6(const char *s)
{
    return fold6(sum12(s));
}

unsigned crc16(const char *s)
{
    return crc16n(s, (int)strlen(s));
}

int mkcheck(char *out, const char *s, int type)
{
    return mkcheckn(out, s, (int)strlen(s), type);
}
