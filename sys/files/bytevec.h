#pragma once
// Sixteen bytes at a time, for the scans of the transfer path: vector types
// (compared lane by lane, a true lane all ones) and a comparison's result as
// bits.
//
//   lanebits(m)   bit i set when lane i of m is set
#include <cstdint>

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
