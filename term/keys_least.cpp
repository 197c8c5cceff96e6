// Least keys until the key map is built: the keys that type characters (Tab, Enter of
// the keypad, Ctrl-Space ...) are bound to them, a character is sent as it is, a verb goes
// to doverb and any other key rings the warning bell.
#include "term/keys.h"

#include "term/ringbell.h"
#include "term/sender.h"

unsigned short *keymap = nullptr;
char **macrotab = nullptr;
int kmacrorun = 0;
int kmacindex = -1;
int kbmode = 0;

static const struct { int code; int c; } charkeys[] = {
    {0x103, 0x00}, {0x109, 0x09}, {0x10E, 0x08}, {0x10F, 0x08}, {0x11B, 0x1B}, {0x153, 0x7F},
    {0x253, 0x7F}, {0x27F, 0x7F}, {0x20A, 0x0A}, {0x20D, 0x0D}, {0x220, 0x00},
};

void keymapinit()
{
    if (!keymap)
        return;
    for (const auto &k : charkeys)
        keymap[k.code] = (unsigned short)k.c;
    for (int code = 0x22A; code <= 0x239; code++)
        keymap[code] = (unsigned short)(code & 0xFF);
}
void keynaminit() {}
const char *keyname(int) { return nullptr; }

void dokey(int code)
{
    int v = keymap ? keymap[code & (KMSIZE - 1)] : code;
    if (v > 0xFF) {
        if (v & KVERB)
            doverb(v);
        else
            ringbell(2);
        return;
    }
    sendkey(v);
}

void sendkeydef(const char *s)
{
    for (; s && *s; s++)
        sendkey((unsigned char)*s);
}
