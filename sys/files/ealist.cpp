// Extended-attribute lists in their travelling layout: a u32 total size,
// then entries {u32 next-entry offset (0 last), u8 flags, u8 name length,
// u16 value length, name, NUL, value}, each entry starting on 4 bytes.
// Numbers are little-endian. An entry's name is the Linux "user." name
// without its prefix; the value is kept byte for byte.
#include <cstdlib>
#include <cstring>
#include "cmd/log.h"
#include "cmd/settings.h"
#include "platform/fs.h"
#include "platform/xattr.h"
#include "sys/files/attrs.h"
#include "sys/files/filelocal.h"
#include "sys/files/filenum.h"

unsigned char *pFEAList;
uint32_t zealistsize;

enum { FEAHDR = 8, FEANAMEMAX = 255, FEAVALMAX = 65535 };

uint32_t get32(const unsigned char *p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

uint16_t get16(const unsigned char *p)
{
    return (uint16_t)(p[0] | p[1] << 8);
}

void put32(unsigned char *p, uint32_t v)
{
    p[0] = (unsigned char)v;
    p[1] = (unsigned char)(v >> 8);
    p[2] = (unsigned char)(v >> 16);
    p[3] = (unsigned char)(v >> 24);
}

void put16(unsigned char *p, uint16_t v)
{
    p[0] = (unsigned char)v;
    p[1] = (unsigned char)(v >> 8);
}

void ealist_free()
{
    free(pFEAList);
    pFEAList = nullptr;
    zealistsize = 0;
    lbl_sendpos = nullptr;
    lbl_recvpos = nullptr;
}

int ealist_check(const unsigned char *l, uint32_t size)
{
    if (!l || size < 4 || get32(l) != size)
        return 0;
    uint32_t off = 4;
    if (off == size)
        return 1;
    for (;;) {
        if (size - off < FEAHDR + 1)
            return 0;
        uint32_t next = get32(l + off);
        uint32_t nlen = l[off + 5];
        uint32_t vlen = get16(l + off + 6);
        uint32_t esz = FEAHDR + nlen + 1 + vlen;
        if (nlen == 0 || esz > size - off)
            return 0;
        const char *name = (const char *)l + off + FEAHDR;
        if (name[nlen] != 0 || strnlen(name, nlen) != nlen)
            return 0;
        if (next == 0)
            return 1;
        if (next < esz || next >= size - off)
            return 0;
        off += next;
    }
}

// Appends one entry to the list being built; 0, -1 out of memory.
static int addentry(unsigned char **l, uint32_t *size, uint32_t *last, const char *name,
                    const unsigned char *val, uint32_t vlen)
{
    uint32_t nlen = (uint32_t)strlen(name);
    uint32_t at = *size;
    if (*last)
        at = (at + 3) & ~3u;
    uint32_t esz = FEAHDR + nlen + 1 + vlen;
    unsigned char *nl = (unsigned char *)realloc(*l, at + esz);
    if (!nl)
        return -1;
    *l = nl;
    memset(nl + *size, 0, at - *size);
    if (*last)
        put32(nl + *last, at - *last);
    put32(nl + at, 0);
    nl[at + 4] = 0;
    nl[at + 5] = (unsigned char)nlen;
    put16(nl + at + 6, (uint16_t)vlen);
    memcpy(nl + at + FEAHDR, name, nlen + 1);
    memcpy(nl + at + FEAHDR + nlen + 1, val, vlen);
    *last = at;
    *size = at + esz;
    return 0;
}

int os2geteas(const char *path)
{
    ealist_free();
    unsigned char *l = (unsigned char *)malloc(4);
    if (!l)
        return -1;
    uint32_t size = 4, last = 0;
    int rc = 0, count = 0;
    char *names = nullptr;
    long nb = xa_list(path, &names);
    if (nb < 0)
        rc = -1;
    for (long i = 0; i < nb && rc == 0;) {
        const char *nm = names + i;
        size_t len = strlen(nm);
        i += (long)len + 1;
        if (len > FEANAMEMAX)
            continue;     // no room for such a name in an entry
        unsigned char *val = nullptr;
        long vl = xa_get(path, nm, &val);
        if (vl == -2)
            continue;     // removed meanwhile
        if (vl < 0) {
            rc = -1;
        } else if (vl <= FEAVALMAX && size + FEAHDR + len + 4 + (uint32_t)vl <= ZEA_MAXLIST) {
            if (addentry(&l, &size, &last, nm, val, (uint32_t)vl) < 0)
                rc = -1;
            else
                count++;
        }
        free(val);
    }
    free(names);
    debug(F101, "os2geteas: EA count", "", count);
    if (rc != 0) {
        // the header still carries the name and attributes, with no list
        size = 4;
    }
    put32(l, size);
    pFEAList = l;
    zealistsize = size;
    return rc;
}

int os2seteas(const char *path)
{
    if (!pFEAList) {
        debug(F100, "os2seteas: EA List is empty", "", 0);
        return 0;
    }
    if (!ealist_check(pFEAList, zealistsize))
        return -1;
    int rc = 0;
    uint32_t off = 4;
    while (off < zealistsize) {
        const unsigned char *e = pFEAList + off;
        const char *name = (const char *)e + FEAHDR;
        uint32_t nlen = e[5];
        if (xa_set(path, name, e + FEAHDR + nlen + 1, get16(e + 6)) != 0)
            rc = -1;
        uint32_t next = get32(e);
        if (next == 0)
            break;
        off += next;
    }
    debug(F111, "os2seteas: DosSetPathInfo", path, rc);
    if (rc == 0)
        ealist_free();
    return rc;
}

uint32_t zattrof(const char *path)
{
    fsinfo st;
    if (!path || fs_stat(path, &st) != 0)
        return 0;
    uint32_t a = 0;
    if ((st.mode & 0222) == 0)
        a |= ZA_RDONLY;
    if (st.isdir)
        a |= ZA_DIR;
    if (zbasename(path)[0] == '.')
        a |= ZA_HIDDEN;
    return a;
}

int zsetattrib(const char *path)
{
    fsinfo st;
    if (!path || fs_stat(path, &st) != 0)
        return -1;
    // Only read-only has a Linux form (the write bits); hidden, system and
    // archived have none.
    uint32_t w = zattrword & (uint32_t)lblfeatures;
    uint32_t mode = st.mode;
    if (w & ZA_RDONLY)
        mode &= ~0222u;
    else if ((mode & 0222) == 0)
        mode |= 0200;
    if (mode == st.mode)
        return 0;
    return fs_chmod(path, mode) == 0 ? 0 : -1;
}
