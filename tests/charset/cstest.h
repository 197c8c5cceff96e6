#pragma once
// What the character-set tests share: a function run with its second
// character caught, the language set by name, expected tables as the
// published code charts give them (read through the C library's converters,
// an implementation of the charts independent of ours), and tables of 256
// bytes compared whole.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstring>
#include <iconv.h>
#include <string>
#include <vector>

#include "charset/charset.h"
#include "charset/xlat.h"
#include "cmd/settings.h"

namespace cstest {

// A result: the byte returned and the second character, -1 when none.
struct spelt {
    int first, second;
    bool operator==(const spelt &o) const { return first == o.first && second == o.second; }
};

inline thread_local int caught = -1;
inline void catcher(int c) { caught = c; }

inline spelt run(csfunc f, int c)
{
    caught = -1;
    auto saved = cs2sink;
    cs2sink = catcher;
    int r = f(c);
    cs2sink = saved;
    return {r, caught};
}

// The language record whose id is given, as SET LANGUAGE finds it.
inline int langpos(int id)
{
    for (int i = 0; i < nlangs; i++)
        if (langs[i].id == id)
            return i;
    return -1;
}

struct withlanguage {
    int saved = language;
    explicit withlanguage(int id) { language = langpos(id); }
    ~withlanguage() { language = saved; }
};

using table = std::array<int, 256>;
using spelltable = std::array<spelt, 256>;

inline table identity()
{
    table t;
    for (int i = 0; i < 256; i++)
        t[i] = i;
    return t;
}

// a's result through b.
inline table chain(const table &a, const table &b)
{
    table t;
    for (int c = 0; c < 256; c++)
        t[c] = b[a[c]];
    return t;
}

// Every byte value once, in order.
inline std::string allbytes()
{
    std::string s;
    for (int c = 0; c < 256; c++)
        s += (char)c;
    return s;
}

// A case's name for a parameterised test: its description, letters and digits kept.
template <class T> std::string casename(const testing::TestParamInfo<T> &i)
{
    std::string n;
    for (const char *p = i.param.what; *p; p++)
        n += isalnum((unsigned char)*p) ? *p : '_';
    return n;
}

// The Unicode character of byte b in charset, -1 when the chart has none.
inline long unicode(const char *charset, int b)
{
    iconv_t cd = iconv_open("UTF-32LE", charset);
    if (cd == (iconv_t)-1)
        return -2;
    char in = (char)b;
    unsigned char out[8];
    char *ip = &in, *op = (char *)out;
    size_t il = 1, ol = sizeof out;
    size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    if (r == (size_t)-1 || ol != 4)
        return -1;
    return out[0] | out[1] << 8 | out[2] << 16 | (long)out[3] << 24;
}

// chart[b]: the Unicode character of every byte of a charset.
inline std::array<long, 256> chart(const char *charset)
{
    std::array<long, 256> c;
    for (int b = 0; b < 256; b++)
        c[b] = unicode(charset, b);
    return c;
}

// The byte of charset that holds character u, -1 when none does.
inline int byteof(const std::array<long, 256> &c, long u)
{
    for (int b = 0; b < 256; b++)
        if (c[b] == u)
            return b;
    return -1;
}

// The bytes of a UTF-8 text in an 8-bit charset.
inline std::string encode(const char *charset, const std::string &utf8)
{
    iconv_t cd = iconv_open(charset, "UTF-8");
    if (cd == (iconv_t)-1)
        return "";
    std::string out(utf8.size(), '\0');
    char *ip = const_cast<char *>(utf8.data()), *op = out.data();
    size_t il = utf8.size(), ol = out.size();
    size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    if (r == (size_t)-1)
        return "";
    out.resize(out.size() - ol);
    return out;
}

inline int code(const char *charset, const char *utf8char)
{
    std::string s = encode(charset, utf8char);
    return s.size() == 1 ? (unsigned char)s[0] : -1;
}

// Every byte of f against want, with the bytes that differ named.
inline void expect_table(csfunc f, const table &want, const char *what)
{
    int bad = 0;
    for (int c = 0; c < 256; c++) {
        int got = run(f, c).first;
        if (got != want[c] && bad++ < 12)
            ADD_FAILURE() << what << ": byte 0x" << std::hex << c << " gives 0x" << got
                          << ", the table says 0x" << want[c];
    }
    EXPECT_EQ(bad, 0) << what << ": " << bad << " bytes differ";
}

inline void expect_spelled(csfunc f, const spelltable &want, const char *what)
{
    int bad = 0;
    for (int c = 0; c < 256; c++) {
        spelt got = run(f, c);
        if (!(got == want[c]) && bad++ < 12)
            ADD_FAILURE() << what << ": byte 0x" << std::hex << c << " gives 0x" << got.first
                          << "+" << got.second << ", the table says 0x" << want[c].first << "+"
                          << want[c].second;
    }
    EXPECT_EQ(bad, 0) << what << ": " << bad << " bytes differ";
}

}
