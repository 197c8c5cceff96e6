// The key map: what each key code sends by default, the names of the keys, and one key
// during CONNECT.
#include "term/keys.h"

#include "cmd/settings.h"
#include "sys/console.h"
#include "term/ringbell.h"
#include "term/sender.h"

// Turns a key code into what the key does in a session. The code indexes two parallel tables: a
// string in macrotab wins, else the keymap entry is a character to send, a verb for doverb, or a
// value that rings the bell. keymapinit and keynaminit load the default bindings and the names
// from the static lists here, and keymapinit needs keymap to point at its KMSIZE entries
// beforehand. kmacrorun and kmacindex are set by sendkeydef when a definition names a macro.
unsigned short *keymap = nullptr;
char **macrotab = nullptr;
const char *keynames[KEYNAMES];
int kmacrorun = 0;
int kmacindex = -1;

// KVERB is 0x4000, above the characters and the verb numbers, so the two parts stay apart:
// K_RESET, 202 or 0xCA, is stored as 0x40CA.
#define VERB(v) (KVERB | (v))

// keymapinit uses code as an index just as it stands, so it has to be below KMSIZE.
struct keybinding {
    unsigned short code;
    unsigned short value;     // a character, or KVERB + a verb
};

// The defaults of a PC keyboard: editing keys that type characters, Alt combinations for the
// session's verbs, the function and cursor keys for the terminal's own keys.
static const keybinding defaults[] = {
    {0x103, 0x00},  {0x109, 0x09},  {0x10E, 0x08},  {0x10F, 0x08},  {0x11B, 0x1B},
    {0x153, 0x7F},  {0x253, 0x7F},  {0x27F, 0x7F},  {0x20A, 0x0A},  {0x20D, 0x0D},
    {0x220, 0x00},
    {0x22A, '*'},   {0x22B, '+'},   {0x22C, ','},   {0x22D, '-'},   {0x22E, '.'},
    {0x22F, '/'},   {0x230, '0'},   {0x231, '1'},   {0x232, '2'},   {0x233, '3'},
    {0x234, '4'},   {0x235, '5'},   {0x236, '6'},   {0x237, '7'},   {0x238, '8'},
    {0x239, '9'},
    {0x113, VERB(K_RESET)},      {0x183, VERB(K_RESET)},      {0x116, VERB(K_HANGUP)},
    {0x119, VERB(K_DUMP)},       {0x11C, VERB(K_KPENTER)},    {0x120, VERB(K_DEBUG)},
    {0x123, VERB(K_HELP)},       {0x126, VERB(K_LBREAK)},     {0x12D, VERB(K_EXIT)},
    {0x12E, VERB(K_COMPOSE)},    {0x12F, VERB(K_FLIPSCN)},    {0x130, VERB(K_BREAK)},
    {0x133, VERB(K_KPCOMA)},     {0x134, VERB(K_KPDOT)},
    {0x13B, VERB(K_PF1)},        {0x13C, VERB(K_PF2)},        {0x13D, VERB(K_PF3)},
    {0x13E, VERB(K_PF4)},
    {0x147, VERB(K_HOMSCN)},     {0x247, VERB(K_HOMSCN)},     {0x14F, VERB(K_ENDSCN)},
    {0x24F, VERB(K_ENDSCN)},     {0x149, VERB(K_UPSCN)},      {0x249, VERB(K_UPSCN)},
    {0x151, VERB(K_DNSCN)},      {0x251, VERB(K_DNSCN)},
    {0x148, VERB(K_UPARR)},      {0x14B, VERB(K_LFARR)},      {0x14D, VERB(K_RTARR)},
    {0x150, VERB(K_DNARR)},      {0x248, VERB(K_UPARR)},      {0x24B, VERB(K_LFARR)},
    {0x24D, VERB(K_RTARR)},      {0x250, VERB(K_DNARR)},
    {0x184, VERB(K_UPONE)},      {0x284, VERB(K_UPONE)},      {0x176, VERB(K_DNONE)},
    {0x276, VERB(K_DNONE)},
    {0x15E, VERB(K_MARKSTART)},  {0x15F, VERB(K_MARKCANCEL)}, {0x172, VERB(K_PRTCTRL)},
    {0x178, VERB(K_KP0 + 1)},    {0x179, VERB(K_KP0 + 2)},    {0x17A, VERB(K_KP0 + 3)},
    {0x17B, VERB(K_KP0 + 4)},    {0x17C, VERB(K_KP0 + 5)},    {0x17D, VERB(K_KP0 + 6)},
    {0x17E, VERB(K_KP0 + 7)},    {0x17F, VERB(K_KP0 + 8)},    {0x180, VERB(K_KP0 + 9)},
    {0x181, VERB(K_KP0)},        {0x182, VERB(K_KPMINUS)},
    {0x19F, VERB(K_PRINTFF)},    {0x1A1, VERB(K_OS2)},
    {0x1FE, VERB(K_IGNORE)},     {0x2FE, VERB(K_IGNORE)},     {0x1FF, VERB(K_HOLDSCRN)},
    {0x2FF, VERB(K_HOLDSCRN)},
    {0x292, VERB(K_MARKCOPYCLIP)}, {0x352, VERB(K_PASTE)},    {0x392, VERB(K_MARKCOPYHOST)},
};

struct keyname_ {
    unsigned short code;
    const char *name;
};

// Two codes may share a name, as 0x1FE and 0x2FE do for Pause, so a name does not identify one key
// code. The codes have to lie in 0x100..0x3FF, because 0x100 is taken off to index keynames.
static const keyname_ names[] = {
    {0x103, "Ctrl-2"}, {0x109, "Tab"}, {0x10E, "Alt-Backspace"}, {0x10F, "Shift-Tab"},
    {0x110, "Alt-q"}, {0x111, "Alt-w"}, {0x112, "Alt-e"}, {0x113, "Alt-r"}, {0x114, "Alt-t"},
    {0x115, "Alt-y"}, {0x116, "Alt-u"}, {0x117, "Alt-i"}, {0x118, "Alt-o"}, {0x119, "Alt-p"},
    {0x11A, "Alt-["}, {0x11B, "Shift-Esc"}, {0x11C, "Alt-Enter"},
    {0x11E, "Alt-a"}, {0x11F, "Alt-s"}, {0x120, "Alt-d"}, {0x121, "Alt-f"}, {0x122, "Alt-g"},
    {0x123, "Alt-h"}, {0x124, "Alt-j"}, {0x125, "Alt-k"}, {0x126, "Alt-l"},
    {0x127, "Alt-;"}, {0x128, "Alt-'"}, {0x129, "Alt-grave"}, {0x12B, "Alt-\\"},
    {0x12C, "Alt-z"}, {0x12D, "Alt-x"}, {0x12E, "Alt-c"}, {0x12F, "Alt-v"}, {0x130, "Alt-b"},
    {0x131, "Alt-n"}, {0x132, "Alt-m"}, {0x133, "Alt-,"}, {0x134, "Alt-."}, {0x135, "Alt-?"},
    {0x137, "Alt-Kp *"},
    {0x13B, "F1"}, {0x13C, "F2"}, {0x13D, "F3"}, {0x13E, "F4"}, {0x13F, "F5"},
    {0x140, "F6"}, {0x141, "F7"}, {0x142, "F8"}, {0x143, "F9"}, {0x144, "F10"},
    {0x147, "Kp Home"}, {0x149, "PgUp"}, {0x14A, "Alt-Kp -"}, {0x14E, "Alt-Kp +"},
    {0x14F, "Kp End"}, {0x151, "PgDn"}, {0x153, "Kp Del"},
    {0x15E, "Ctrl-F1"}, {0x15F, "Ctrl-F2"}, {0x160, "Ctrl-F3"}, {0x161, "Ctrl-F4"},
    {0x162, "Ctrl-F5"}, {0x163, "Ctrl-F6"}, {0x164, "Ctrl-F7"}, {0x165, "Ctrl-F8"},
    {0x166, "Ctrl-F9"}, {0x167, "Ctrl-F10"},
    {0x168, "Alt-F1"}, {0x169, "Alt-F2"}, {0x16A, "Alt-F3"}, {0x16B, "Alt-F4"},
    {0x16C, "Alt-F5"}, {0x16D, "Alt-F6"}, {0x16E, "Alt-F7"}, {0x16F, "Alt-F8"},
    {0x170, "Alt-F9"}, {0x171, "Alt-F10"},
    {0x172, "Ctrl-Print Screen"}, {0x173, "Ctrl-Kp 4"}, {0x174, "Ctrl-Kp 6"},
    {0x175, "Ctrl-Kp End"}, {0x176, "Ctrl-PgDn"}, {0x177, "Ctrl-Kp Home"},
    {0x178, "Alt-1"}, {0x179, "Alt-2"}, {0x17A, "Alt-3"}, {0x17B, "Alt-4"}, {0x17C, "Alt-5"},
    {0x17D, "Alt-6"}, {0x17E, "Alt-7"}, {0x17F, "Alt-8"}, {0x180, "Alt-9"}, {0x181, "Alt-0"},
    {0x182, "Alt-minus"}, {0x183, "Alt-="}, {0x184, "Ctrl-PgUp"}, {0x185, "F11"},
    {0x186, "F12"}, {0x189, "Ctrl-F11"}, {0x18A, "Ctrl-F12"}, {0x18B, "Alt-F11"},
    {0x18C, "Alt-F12"}, {0x18D, "Ctrl-Kp 8"}, {0x18E, "Ctrl-Kp -"}, {0x18F, "Ctrl-Kp 5"},
    {0x190, "Ctrl-Kp +"}, {0x191, "Ctrl-Kp 2"}, {0x192, "Ctrl-Kp 0"}, {0x193, "Ctrl-Kp Del"},
    {0x194, "Ctrl-Tab"}, {0x195, "Ctrl-Kp /"}, {0x196, "Ctrl-Kp *"},
    {0x198, "Alt-Up Arrow"}, {0x199, "Alt-Page Up"}, {0x19B, "Alt-Left Arrow"},
    {0x19D, "Alt-Right Arrow"}, {0x19F, "Alt-End"}, {0x1A0, "Alt-Down Arrow"},
    {0x1A1, "Alt-Page Down"}, {0x1A2, "Alt-Insert"}, {0x1A3, "Alt-Delete"},
    {0x1A4, "Alt-Kp /"}, {0x1A5, "Alt-Tab"}, {0x1A6, "Alt-Kp Enter"},
    {0x1FE, "Pause"}, {0x1FF, "Scroll Lock"}, {0x20A, "Ctrl-Kp Enter"},
    {0x247, "Home"}, {0x249, "Page Up"}, {0x24F, "End"}, {0x251, "Page Down"},
    {0x273, "Ctrl-Left Arrow"}, {0x274, "Ctrl-Right Arrow"}, {0x275, "Ctrl-End"},
    {0x276, "Ctrl-Page Down"}, {0x277, "Ctrl-Home"}, {0x27F, "Ctrl-Backspace"},
    {0x284, "Ctrl-Page Up"}, {0x28D, "Ctrl-Up Arrow"}, {0x291, "Ctrl-Down Arrow"},
    {0x292, "Ctrl-Insert"}, {0x293, "Ctrl-Delete"}, {0x2FE, "Pause"}, {0x2FF, "Scroll Lock"},
    {0x347, "Shift-Home"}, {0x348, "Shift-Up Arrow"}, {0x349, "Shift-Page Up"},
    {0x34B, "Shift-Left Arrow"}, {0x34D, "Shift-Right Arrow"}, {0x34F, "Shift-End"},
    {0x350, "Shift-Down Arrow"}, {0x351, "Shift-Page Down"}, {0x352, "Shift-Insert"},
    {0x353, "Shift-Delete"},
    {0x373, "Ctrl-Shift-Left Arrow"}, {0x374, "Ctrl-Shift-Right Arrow"},
    {0x375, "Ctrl-Shift-End"}, {0x376, "Ctrl-Shift-Page Down"}, {0x377, "Ctrl-Shift-Home"},
    {0x384, "Ctrl-Shift-Page Up"}, {0x38D, "Ctrl-Shift-Up Arrow"},
    {0x391, "Ctrl-Shift-Down Arrow"}, {0x392, "Ctrl-Shift-Insert"},
    {0x393, "Ctrl-Shift-Delete"},
};

// Writes only the codes listed in defaults; the other entries, plain characters among them, keep
// what they held. Calling it again undoes changes to the listed codes but leaves macrotab alone,
// whose strings still go first.
void keymapinit()
{
    if (!keymap)
        return;
    for (const keybinding &b : defaults)
        keymap[b.code] = b.value;
}

// Clears the whole table first, so a code missing from the list gives null. The entries point at
// string literals and must not be freed.
void keynaminit()
{
    for (const char *&n : keynames)
        n = nullptr;
    // The table starts at code 0x100: Tab, 0x109, goes to index 9.
    for (const keyname_ &n : names)
        keynames[n.code - 0x100] = n.name;
}

// Checks both ends of the range, so any int may be passed, whereas dokey wraps its code. The
// answer is also null until keynaminit has run.
const char *keyname(int code)
{
    return code >= 0x100 && code < KMSIZE ? keynames[code - 0x100] : nullptr;
}

// Without a keymap the code stands for itself: 0x41 sends 'A', while 0x109 rings the bell, being
// above 0xFF with no KVERB bit.
void dokey(int code)
{
    // Keeps the low 10 bits, so the index stays inside both tables whatever comes in; 0x509 is
    // taken as 0x109. This works because KMSIZE is a power of two.
    code &= KMSIZE - 1;
    // sendkeydef does its own pacing, so a string returns before the waits at the end.
    if (macrotab && macrotab[code]) {
        sendkeydef(macrotab[code]);
        return;
    }
    int v = keymap ? keymap[code] : code;
    // Characters fit in one byte, so a larger value is a verb or undefined. doverb gets the verb
    // with its KVERB bit still on.
    if (v > 0xFF) {
        if (v & KVERB)
            doverb(v);
        else
            ringbell(2);
        return;
    }
    sendkey(v);
    // A negative outpacing means no wait here, while sendkeydef takes it as 50. With termnlmode
    // on, a carriage return waits twice: a pacing of 20 gives 40 milliseconds.
    if (outpacing > 0) {
        sleep_msecs(outpacing);
        if (v == '\r' && termnlmode)
            sleep_msecs(outpacing);
    }
}
