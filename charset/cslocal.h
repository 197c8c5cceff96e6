#pragma once
// What the translation functions share: the second-character sink, the
// language in force, and table lookups. Only the character-set modules
// include this.
#include <initializer_list>

#include "charset/csrules.h"
#include "charset/xlat.h"

// Language ids of the language rules.
enum { LANG_NONE = 0, LANG_DUTCH = 1, LANG_FINNISH = 2, LANG_FRENCH = 3, LANG_GERMAN = 4,
       LANG_NORWEGIAN = 7, LANG_SWEDISH = 10, LANG_DANISH = 12, LANG_ICELANDIC = 13,
       LANG_RUSSIAN = 14 };

int cslang();

inline void cs2put(int c)
{
    if (cs2sink)
        cs2sink(c);
}

// The character spelled by t: its first letter, the second to the sink.
inline int spelled(const cstab::spelltab &t, int c)
{
    unsigned v = t[c & 0xFF];
    if (v >> 8)
        cs2put((int)(v >> 8));
    return (int)(v & 0xFF);
}

// A spelling of two letters, returning the first.
inline int spell2(int first, int second)
{
    cs2put(second);
    return first;
}

namespace cstab {

// a's result through b.
constexpr bytetab compose(const bytetab &a, const bytetab &b)
{
    bytetab t{};
    for (int i = 0; i < 256; i++)
        t[i] = b[a[i]];
    return t;
}

constexpr bytetab patch(bytetab t, std::initializer_list<natmap> list)
{
    for (const natmap &m : list)
        t[m.from] = m.to;
    return t;
}

}
