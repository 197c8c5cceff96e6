// Japanese conversions: JIS7 and Shift-JIS files to and from EUC.
#include "charset/kanji.h"

#include "charset/xlat.h"
#include "cmd/settings.h"

namespace {

enum { SO = 0x0E, SI = 0x0F, ESC = 0x1B };
enum { ROMAN, KATAKANA, KANJI };

// --- sending: the file into EUC ---

unsigned char pend[3];     // EUC bytes still to hand out
int npend, ppos;
int jisin;                 // JIS7 shift state of the input
int back, hasback;         // a byte (or the getter's end) read ahead and not yet used

int rd(int (*getter)())
{
    if (hasback) {
        hasback = 0;
        return back;
    }
    return getter();
}

void unread(int c)
{
    back = c;
    hasback = 1;
}

void pending(int c)
{
    pend[npend++] = (unsigned char)c;
}

bool sjislead(int c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

bool sjistrail(int c)
{
    return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC);
}

int sjisget(int (*getter)())
{
    int c1 = rd(getter);
    if (c1 < 0)
        return c1;
    if (sjislead(c1)) {
        int c2 = rd(getter);
        // A lead byte without a trail that makes a character goes as it is
        // and the byte after it is read afresh: the conversion would give a
        // byte out of range, or lose the lead at the end of the file.
        if (c2 < 0 || !sjistrail(c2)) {
            unread(c2);
            return c1;
        }
        int r = (c1 <= 0x9F ? c1 - 0x71 : c1 - 0xB1) * 2 + 1;
        if (c2 > 0x7F)
            c2--;
        if (c2 >= 0x9E) {
            r++;
            c2 -= 0x7D;
        } else {
            c2 -= 0x1F;
        }
        pending(c2 | 0x80);
        return r | 0x80;
    }
    if (c1 >= 0xA1 && c1 <= 0xDF) {
        pending(c1);
        return 0x8E;
    }
    return c1;
}

int jis7get(int (*getter)())
{
    for (;;) {
        int c = rd(getter);
        if (c < 0)
            return c;
        if (c == SO) {
            jisin = KATAKANA;
            continue;
        }
        if (c == SI) {
            jisin = ROMAN;
            continue;
        }
        if (c == ESC) {
            int d = rd(getter);
            if (d == ESC)
                continue;
            if (d == '$' || d == '(') {
                int e = rd(getter);
                if (d == '$' && (e == '@' || e == 'B')) {
                    jisin = KANJI;
                    continue;
                }
                if (d == '(' && (e == 'B' || e == 'J')) {
                    jisin = ROMAN;
                    continue;
                }
                pending(d);
                if (e >= 0)
                    pending(e);
                else
                    unread(e);
                return ESC;
            }
            if (d >= 0)
                pending(d);
            else
                unread(d);
            return ESC;
        }
        if (c < 0x21 || c > 0x7E || jisin == ROMAN)
            return c;
        if (jisin == KATAKANA) {
            pending(c | 0x80);
            return 0x8E;
        }
        // A kanji whose second byte is missing or no character goes as
        // the roman letter it is; the byte after it is read afresh.
        int d = rd(getter);
        if (d < 0x21 || d > 0x7E) {
            unread(d);
            return c;
        }
        pending(d | 0x80);
        return c | 0x80;
    }
}

// --- receiving: EUC into the file ---

int lead = -1;             // a lead byte waiting for its second, -1 none
int jisout;                // JIS7 shift state of the output

struct outchar {
    unsigned char b[6];
    int n;
    int state;
};

void add(outchar *o, int c)
{
    o->b[o->n++] = (unsigned char)c;
}

void addesc(outchar *o, int a, int b)
{
    add(o, ESC);
    add(o, a);
    add(o, b);
}

void put1(outchar *o, int c)
{
    if (fcharset == FCS_JIS7) {
        if (jisout == KATAKANA)
            add(o, SI);
        else if (jisout == KANJI)
            addesc(o, '(', 'J');
    }
    add(o, c);
    o->state = ROMAN;
}

void put2(outchar *o, int a, int b)
{
    a &= 0x7F;
    b &= 0x7F;
    switch (fcharset) {
    case FCS_SJIS: {
        int half = (a - 0x21) / 2;
        add(o, half <= 30 ? half + 0x81 : half + 0xC1);
        int second = a & 1 ? b + 0x1F : b + 0x7D;
        add(o, second > 0x7E ? second + 1 : second);
        break;
    }
    case FCS_JIS7:
        if (jisout == KATAKANA)
            add(o, SI);
        if (jisout != KANJI)
            addesc(o, '$', 'B');
        add(o, a);
        add(o, b);
        break;
    default:
        add(o, a | 0x80);
        add(o, b | 0x80);
        break;
    }
    o->state = KANJI;
}

void putkana(outchar *o, int k)
{
    switch (fcharset) {
    case FCS_JIS7:
        if (jisout == KANJI)
            addesc(o, '(', 'J');
        if (jisout != KATAKANA)
            add(o, SO);
        add(o, k & 0x7F);
        break;
    case FCS_SJIS:
    case FCS_DECKANJI:
        add(o, k | 0x80);
        break;
    default:
        add(o, 0x8E);
        add(o, k | 0x80);
        break;
    }
    o->state = KATAKANA;
}

int emit(const outchar *o, int (*putter)(int c))
{
    for (int i = 0; i < o->n; i++)
        if (putter(o->b[i]) < 0)
            return -1;
    jisout = o->state;
    return 0;
}

bool islead(int c)
{
    return (c & 0x80) && (((c & 0x7F) >= 0x21 && (c & 0x7F) <= 0x7E) || c == 0x8E);
}

bool issecond(int first, int c)
{
    if (first == 0x8E)
        return c >= 0xA1 && c <= 0xDF;
    return c >= 0xA1 && c <= 0xFE;
}

int single(int c, int (*putter)(int c))
{
    outchar o{};
    put1(&o, c);
    return emit(&o, putter);
}

}

void kanjigetinit()
{
    npend = ppos = 0;
    jisin = ROMAN;
    hasback = 0;
}

int kanjigetc(int (*getter)())
{
    if (ppos < npend)
        return pend[ppos++];
    npend = ppos = 0;
    switch (fcharset) {
    case FCS_SJIS:
        return sjisget(getter);
    case FCS_JIS7:
        return jis7get(getter);
    default:
        return rd(getter);
    }
}

void kanjiputinit()
{
    lead = -1;
    jisout = ROMAN;
}

int kanjiputc(int c, int (*putter)(int c))
{
    c &= 0xFF;
    if (lead >= 0) {
        int first = lead;
        lead = -1;
        if (issecond(first, c)) {
            outchar o{};
            if (first == 0x8E)
                putkana(&o, c);
            else
                put2(&o, first, c);
            return emit(&o, putter);
        }
        // No character: the lead goes as it is and c starts afresh.
        if (single(first, putter) < 0)
            return -1;
    }
    if (islead(c)) {
        lead = c;
        return 0;
    }
    return single(c, putter);
}

int kanjiputend(int (*putter)(int c))
{
    if (lead < 0)
        return 0;
    int first = lead;
    lead = -1;
    return single(first, putter);
}
