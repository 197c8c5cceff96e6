#pragma once
// Contents for the files that the transfer tests and the benchmark send,
// the same for the same seed on every run.
//
//   randombytes(n, seed)   n bytes of every value
//   textlines(n, seed)     n bytes of LF-ended lines of printable text (the last byte a LF)
#include <random>
#include <string>

inline std::string randombytes(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto &c : s)
        c = (char)(rng() & 0xFF);
    return s;
}

inline std::string textlines(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    static const char words[] =
        "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789 .,;:-#~&";
    std::string s;
    s.reserve(n + 80);
    while (s.size() < n) {
        int len = (int)(rng() % 72);
        for (int i = 0; i < len; i++)
            s += words[rng() % (sizeof words - 1)];
        s += '\n';
    }
    s.resize(n);
    if (!s.empty())
        s.back() = '\n';
    return s;
}
