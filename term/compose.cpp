// The compose verb: two printable keys make one Latin-1 character, which goes to the host in
// the local character set.
#include "term/verbs.h"

#include <cstdio>

#include "charset/csdesc.h"
#include "charset/xlat.h"
#include "cmd/settings.h"
#include "term/connect.h"
#include "term/helpbox.h"
#include "term/keys.h"
#include "term/ringbell.h"
#include "term/sender.h"
#include "term/status.h"
#include "term/vscrn.h"

// Milliseconds the finished pair stays readable on the status line before popstatus takes it away.
#define COMPOSE_SHOWN_MS 333

// A pair matches only in the order given, so one that should work both ways needs two rows: A with
// a grave accent has both, while A then E gives 0xC6 and E then A has no row.
struct composerow {
    char first, second;
    unsigned char result;     // Latin-1
};

// Searched in order: the first pair that matches wins.
static const composerow composetab[] = {
    {'A', '`', 0xC0}, {'`', 'A', 0xC0}, {'A', '\'', 0xC1}, {'\'', 'A', 0xC1}, {'A', '^', 0xC2},
    {'^', 'A', 0xC2}, {'A', '~', 0xC3}, {'~', 'A', 0xC3}, {'A', '"', 0xC4}, {'"', 'A', 0xC4},
    {'A', '*', 0xC5}, {'*', 'A', 0xC5}, {'C', ',', 0xC7}, {',', 'C', 0xC7}, {'E', '`', 0xC8},
    {'`', 'E', 0xC8}, {'E', '\'', 0xC9}, {'\'', 'E', 0xC9}, {'E', '^', 0xCA}, {'^', 'E', 0xCA},
    {'E', '"', 0xCB}, {'"', 'E', 0xCB}, {'I', '`', 0xCC}, {'`', 'I', 0xCC}, {'I', '\'', 0xCD},
    {'\'', 'I', 0xCD}, {'I', '^', 0xCE}, {'^', 'I', 0xCE}, {'I', '"', 0xCF}, {'"', 'I', 0xCF},
    {'N', '~', 0xD1}, {'~', 'N', 0xD1}, {'O', '`', 0xD2}, {'`', 'O', 0xD2}, {'O', '\'', 0xD3},
    {'\'', 'O', 0xD3}, {'O', '^', 0xD4}, {'^', 'O', 0xD4}, {'O', '~', 0xD5}, {'~', 'O', 0xD5},
    {'O', '"', 0xD6}, {'"', 'O', 0xD6}, {'O', '/', 0xD8}, {'/', 'O', 0xD8}, {'U', '`', 0xD9},
    {'`', 'U', 0xD9}, {'U', '\'', 0xDA}, {'\'', 'U', 0xDA}, {'U', '^', 0xDB}, {'^', 'U', 0xDB},
    {'U', '"', 0xDC}, {'"', 'U', 0xDC}, {'Y', '\'', 0xDD}, {'\'', 'Y', 0xDD}, {'a', '`', 0xE0},
    {'`', 'a', 0xE0}, {'a', '\'', 0xE1}, {'\'', 'a', 0xE1}, {'a', '^', 0xE2}, {'^', 'a', 0xE2},
    {'a', '~', 0xE3}, {'~', 'a', 0xE3}, {'a', '"', 0xE4}, {'"', 'a', 0xE4}, {'a', '*', 0xE5},
    {'*', 'a', 0xE5}, {'c', ',', 0xE7}, {',', 'c', 0xE7}, {'e', '`', 0xE8}, {'`', 'e', 0xE8},
    {'e', '\'', 0xE9}, {'\'', 'e', 0xE9}, {'e', '^', 0xEA}, {'^', 'e', 0xEA}, {'e', '"', 0xEB},
    {'"', 'e', 0xEB}, {'i', '`', 0xEC}, {'`', 'i', 0xEC}, {'i', '\'', 0xED}, {'\'', 'i', 0xED},
    {'i', '^', 0xEE}, {'^', 'i', 0xEE}, {'i', '"', 0xEF}, {'"', 'i', 0xEF}, {'n', '~', 0xF1},
    {'~', 'n', 0xF1}, {'o', '`', 0xF2}, {'`', 'o', 0xF2}, {'o', '\'', 0xF3}, {'\'', 'o', 0xF3},
    {'o', '^', 0xF4}, {'^', 'o', 0xF4}, {'o', '~', 0xF5}, {'~', 'o', 0xF5}, {'o', '"', 0xF6},
    {'"', 'o', 0xF6}, {'o', '/', 0xF8}, {'/', 'o', 0xF8}, {'u', '`', 0xF9}, {'`', 'u', 0xF9},
    {'u', '\'', 0xFA}, {'\'', 'u', 0xFA}, {'u', '^', 0xFB}, {'^', 'u', 0xFB}, {'u', '"', 0xFC},
    {'"', 'u', 0xFC}, {'y', '\'', 0xFD}, {'\'', 'y', 0xFD}, {'y', '"', 0xFF}, {'"', 'y', 0xFF},
    {'A', 'E', 0xC6}, {'a', 'e', 0xE6}, {'-', 'D', 0xD0}, {'D', '-', 0xD0}, {'-', 'd', 0xF0},
    {'d', '-', 0xF0}, {'H', 'T', 0xDE}, {'T', 'H', 0xDE}, {'h', 't', 0xFE}, {'t', 'h', 0xFE},
    {'s', 's', 0xDF}, {'-', ':', 0xF7}, {'x', 'x', 0xD7}, {'X', 'X', 0xD7}, {'+', '+', 0x23},
    {'A', 'A', 0x40}, {'a', 'a', 0x40}, {'(', '(', 0x5B}, {'/', '/', 0x5C}, {'/', '<', 0x5C},
    {')', ')', 0x5D}, {'(', '-', 0x7B}, {'/', '^', 0x7C}, {')', '-', 0x7D}, {'!', '!', 0xA1},
    {'C', '/', 0xA2}, {'c', '/', 0xA2}, {'L', '-', 0xA3}, {'l', '-', 0xA3}, {'Y', '-', 0xA5},
    {'y', '-', 0xA5}, {'|', '|', 0xA6}, {'S', 'O', 0xA7}, {'S', '!', 0xA7}, {'S', '0', 0xA7},
    {'s', 'o', 0xA7}, {'s', '!', 0xA7}, {'s', '0', 0xA7}, {'X', 'O', 0xA4}, {'X', '0', 0xA4},
    {'x', 'o', 0xA4}, {'x', '0', 0xA4}, {'C', 'O', 0xA9}, {'C', '0', 0xA9}, {'c', 'o', 0xA9},
    {'c', '0', 0xA9}, {'A', '_', 0xAA}, {'a', '_', 0xAA}, {'<', '<', 0xAB}, {'-', ',', 0xAC},
    {'-', '-', 0xAD}, {'R', 'O', 0xAE}, {'r', 'o', 0xAE}, {'-', '^', 0xAF}, {'0', '^', 0xB0},
    {'+', '-', 0xB1}, {'2', '^', 0xB2}, {'3', '^', 0xB3}, {'\'', '\'', 0xB4}, {'/', 'U', 0xB5},
    {'U', '/', 0xB5}, {'/', 'u', 0xB5}, {'u', '/', 0xB5}, {'P', '!', 0xB6}, {'p', '!', 0xB6},
    {'.', '^', 0xB7}, {',', ',', 0xB8}, {'1', '^', 0xB9}, {'O', '_', 0xBA}, {'o', '_', 0xBA},
    {'>', '>', 0xBB}, {'1', '4', 0xBC}, {'1', '2', 0xBD}, {'?', '?', 0xBF},
};

// Tells whether the graphic set in a slot is a Roman one. The slot is checked against 0 to 3
// before it indexes gsets, and set numbers from NFILECS up are refused before they can index
// fcsinfo past its end.
static bool roman(int slot)
{
    if (slot < 0 || slot > 3)
        return false;
    int set = gsets[slot].set;
    return set < NFILECS && fcsinfo[set].alphabet == ALPH_ROMAN;
}

// Scans the table for the exact pair, case included: e then an apostrophe gives 0xE9. No row can
// hold -1, since results are unsigned bytes, so it is free to mean no match.
static int composed(int a, int b)
{
    for (const composerow &r : composetab)
        if (r.first == a && r.second == b)
            return r.result;
    return -1;
}

// The value of a key or verb event as the key map gives it; -1 for anything else.
static int eventvalue(const conevent &ev, bool *defined)
{
    uint32_t v = conevent_value(&ev);
    *defined = false;
    // A macro on the key is reported apart from the value, because the mapped value alone would
    // not show it. Without a key map the key code stands for itself.
    if (ev.type == CE_KEY) {
        int code = (int)(v & KEYCODE_LAST);
        *defined = macrotab && macrotab[code];
        return keymap ? keymap[code] : code;
    }
    // KVERB is set here so that a verb event compares equal to a key mapped to the same verb; one
    // test in compose() then covers both.
    if (ev.type == CE_KVERB)
        return (int)(v & 0xFFFF) | KVERB;
    // The event's string has to be released by whoever takes the event, and compose has no use for
    // it.
    if (ev.type == CE_MACRO)
        evtq_freestr(v);
    return -1;
}

// Takes events itself until a pair is complete, cancelled or refused. A refused pair sends nothing
// to the host.
void compose()
{
    // Both halves of the code table must be Roman. This comes before pushstatus, so the early
    // return has nothing to restore.
    if (!roman(gsetgl) || !roman(gsetgr)) {
        ringbell(2);
        return;
    }
    pushstatus();
    snprintf(stexit, sizeof stexit, "Cancel: Space");
    snprintf(sttitle, sizeof sttitle, " COMPOSE: [  ]");
    // The help text changes only when keyname has a name for the help key.
    if (const char *help = keyname(helpkeys[HK_HELP]))
        snprintf(sthelp, sizeof sthelp, "Help: %s", help);
    VscrnIsDirty();
    int first = -1;
    // Leave this loop by break, never by return: popstatus below has to match the pushstatus
    // above.
    for (;;) {
        conevent ev = connextevent();
        if (ev.type == CE_ERROR)
            break;
        bool defined;
        int v = eventvalue(ev, &defined);
        // Help does not count as a key of the pair: a first character already typed is kept.
        if (v == (KVERB | K_HELP)) {
            conhelpbox(3);
            continue;
        }
        // Tested before the range checks, where 32 would fall below 33 and ring the bell;
        // cancelling is silent.
        if (v == ' ')
            break;
        // A first key that carries a macro or is not printable is not stored. It falls through
        // with first still -1, so the bell rings and composing ends.
        if (first < 0 && v >= 33 && v <= 126 && !defined) {
            first = v;
            snprintf(sttitle, sizeof sttitle, " COMPOSE: [%c ]", first);
            VscrnIsDirty();
            continue;
        }
        int c = first >= 0 && v >= 33 && v <= 126 ? composed(first, v) : -1;
        if (c < 0) {
            ringbell(2);
            break;
        }
        snprintf(sttitle, sizeof sttitle, " COMPOSE: [%c%c]", first, v);
        VscrnIsDirty();
        // Table results are Latin-1; when rcvfunc gives no function the code goes out unchanged.
        // The mask keeps a translated value within 0 to 255.
        if (csfunc f = rcvfunc(XCS_LATIN1, termcslocal))
            c = f(c) & 0xFF;
        sendkey(c);
        // The pause follows sendkey, so the character does not wait for the display.
        sleep_msecs(COMPOSE_SHOWN_MS);
        break;
    }
    popstatus();
}
