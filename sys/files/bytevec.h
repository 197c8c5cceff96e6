#pragma once
// Sixteen bytes at a time, for the scans of the transfer path: vector types
// (compared lane by lane, a true lane all ones) and a comparison's result as
// bits or as a place.
//
//   lanebits(m)      bit i set when lane i of m is set
//   splat16(c)       sixteen copies of byte c
//   firstset16(m)    where the first lane a comparison m matched lies, 16 when none did
#include <bit>
#include <cstdint>
#include <cstring>

typedef unsigned char v16 __attribute__((vector_size(16)));
typedef signed char s16 __attribute__((vector_size(16)));
typedef uint64_t v2q __attribute__((vector_size(16)));

static inline unsigned lanebits(v16 m)
{
#ifdef __SSE2__
    typedef char c16 __attribute__((vector_size(16)));
    return (unsigned)__builtin_ia32_pmovmskb128((c16)m);
#else
    unsigned r = 0;
    for (int i = 0; i < 16; i++)
        r |= (m[i] ? 1u : 0u) << i;
    return r;
#endif
}

inline v16 splat16(int c)
{
    v16 v;
    memset(&v, c & 0xFF, sizeof v);
    return v;
}

template <class M>
inline int firstset16(M m)
{
    static_assert(sizeof m == 16);
    uint64_t lo, hi;
    memcpy(&lo, &m, 8);
    memcpy(&hi, (const char *)&m + 8, 8);
    if constexpr (std::endian::native == std::endian::little) {
        if (lo)
            return std::countr_zero(lo) >> 3;
        return hi ? 8 + (std::countr_zero(hi) >> 3) : 16;
    } else {
        if (lo)
            return std::countl_zero(lo) >> 3;
        return hi ? 8 + (std::countl_zero(hi) >> 3) : 16;
    }
}
