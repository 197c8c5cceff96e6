#pragma once
// What the three socket libraries do alike: reading and writing the
// interface's socket address, the select time-out rule and the copy of a
// host's address list into the interface's fixed list.
//
//   qx_family(sa), qx_port(sa), qx_addr(sa)  fields of a qx_sockaddr (network order)
//   qx_fill(sa, family, port, addr)          a cleared qx_sockaddr with those fields
//   qx_selectms(ms)                          the wait a select time-out gives: below 1000 ms
//                                            as asked, from 1000 ms whole seconds; -1 none
//   qx_copyaddrs(dst, slots, src)            at most slots - 1 pointers of the null-ended
//                                            list src into dst, then a null; the count copied
#include "sockif/qxotcp.h"

#include <cstring>

inline uint16_t qx_family(const qx_sockaddr *sa)
{
    return sa->sa_family;
}

inline uint16_t qx_port(const qx_sockaddr *sa)
{
    uint16_t p;
    std::memcpy(&p, sa->sa_data, 2);
    return p;
}

inline uint32_t qx_addr(const qx_sockaddr *sa)
{
    uint32_t a;
    std::memcpy(&a, sa->sa_data + 2, 4);
    return a;
}

inline void qx_fill(qx_sockaddr *sa, uint16_t family, uint16_t port, uint32_t addr)
{
    std::memset(sa, 0, sizeof *sa);
    sa->sa_family = family;
    std::memcpy(sa->sa_data, &port, 2);
    std::memcpy(sa->sa_data + 2, &addr, 4);
}

inline long qx_selectms(long ms)
{
    if (ms < 0)
        return -1;
    return ms < 1000 ? ms : ms / 1000 * 1000;
}

inline int qx_copyaddrs(char **dst, int slots, char *const *src)
{
    int n = 0;
    if (src)
        while (n < slots - 1 && src[n]) {
            dst[n] = src[n];
            n++;
        }
    dst[n] = nullptr;
    return n;
}
