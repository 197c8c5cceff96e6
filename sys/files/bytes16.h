#pragma once
// Sixteen bytes compared at once, with the compiler's vector types (no
// processor's own instructions named, so it builds anywhere).
//
//   splat16(c)       sixteen copies of byte c
//   firstset16(m)    where the first byte a comparison m matched lies, 16 when none did
#include <bit>
#include <cstdint>
#include <cstring>

typedef unsigned char bytes16 __attribute__((vector_size(16)));

inline bytes16 splat16(int c)
{
    bytes16 v;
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
