// The Hebrew and Russian keyboard layouts: the keys of a US keyboard typing the letters of
// code pages 862 and 866.
#include "term/keys.h"

#include <cstddef>

#include "term/scrollback.h"
#include "term/status.h"

// Switches the typed characters between English, Hebrew and Russian by rewriting entries of the
// shared keymap, which dokey reads for a key without a macro string. The two tables list just the
// keys that differ, so setlayout first goes back through setkbenglish and then lays its table on
// top. kbmode records the layout in force, and the status line is drawn again after a switch
// unless scrollbackon is set.
int kbmode = KB_ENGLISH;

struct layoutkey {
    unsigned char key;
    unsigned char c;
};

static const layoutkey hebrew[] = {
    {'\'', 0x2C}, {',', 0x9A}, {'.', 0x95}, {'/', 0x2E}, {';', 0x93}, {'a', 0x99}, {'b', 0x90},
    {'c', 0x81},  {'d', 0x82}, {'e', 0x97}, {'f', 0x8B}, {'g', 0x92}, {'h', 0x89}, {'i', 0x8F},
    {'j', 0x87},  {'k', 0x8C}, {'l', 0x8A}, {'m', 0x96}, {'n', 0x8E}, {'o', 0x8D}, {'p', 0x94},
    {'q', 0x2F},  {'r', 0x98}, {'s', 0x83}, {'t', 0x80}, {'u', 0x85}, {'v', 0x84}, {'w', 0x27},
    {'x', 0x91},  {'y', 0x88}, {'z', 0x86},
};

static const layoutkey russian[] = {
    {'#', 0xFC}, {'$', 0x25}, {',', 0xA1}, {'.', 0xEE}, {'/', 0x2E}, {':', 0x9D}, {';', 0xED},
    {'<', 0x81}, {'>', 0x9E}, {'?', 0x2C}, {'@', 0x22}, {'A', 0x94}, {'B', 0x88}, {'C', 0x91},
    {'D', 0x82}, {'E', 0x93}, {'F', 0x80}, {'G', 0x8F}, {'H', 0x90}, {'I', 0x98}, {'J', 0x8E},
    {'K', 0x8B}, {'L', 0x84}, {'M', 0x9C}, {'N', 0x92}, {'O', 0x99}, {'P', 0x87}, {'Q', 0x89},
    {'R', 0x8A}, {'S', 0x9B}, {'T', 0x85}, {'U', 0x83}, {'V', 0x8C}, {'W', 0x96}, {'X', 0x97},
    {'Y', 0x8D}, {'Z', 0x9F}, {'[', 0xE5}, {'\\', 0x2F}, {']', 0xEA}, {'^', 0x3A}, {'`', 0xF1},
    {'a', 0xE4}, {'b', 0xA8}, {'c', 0xE1}, {'d', 0xA2}, {'e', 0xE3}, {'f', 0xA0}, {'g', 0xAF},
    {'h', 0xE0}, {'i', 0xE8}, {'j', 0xAE}, {'k', 0xAB}, {'l', 0xA4}, {'m', 0xEC}, {'n', 0xE2},
    {'o', 0xE9}, {'p', 0xA7}, {'q', 0xA9}, {'r', 0xAA}, {'s', 0xEB}, {'t', 0xA5}, {'u', 0xA3},
    {'v', 0xAC}, {'w', 0xE6}, {'x', 0xE7}, {'y', 0xAD}, {'z', 0xEF}, {'{', 0x95}, {'}', 0x9A},
    {'~', 0xF0},
};

// The keys a layout changes, '#' to '~'.
enum { LAYOUT_FIRST = 35, LAYOUT_LAST = 126 };

static void layoutshown()
{
    if (!scrollbackon)
        statusline();
}

// Makes each entry from 35 to 126 its own code again, so 'a' (0x61) sends 0x61; another binding
// put on one of these keys is lost too. Without a keymap only the mode and the status line change.
void setkbenglish()
{
    if (keymap)
        for (int c = LAYOUT_FIRST; c <= LAYOUT_LAST; c++)
            keymap[c] = (unsigned short)c;
    kbmode = KB_ENGLISH;
    layoutshown();
}

template <size_t N>
static void setlayout(const layoutkey (&t)[N], int mode)
{
    // Hebrew has no capitals in its table: coming straight from Russian, 'A' would go on sending
    // 0x94.
    if (kbmode != KB_ENGLISH)
        setkbenglish();
    if (keymap)
        for (const layoutkey &k : t)
            keymap[k.key] = k.c;
    kbmode = mode;
    layoutshown();
}

void setkbhebrew()
{
    setlayout(hebrew, KB_HEBREW);
}

void setkbrussian()
{
    setlayout(russian, KB_RUSSIAN);
}
