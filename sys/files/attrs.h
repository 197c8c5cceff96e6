#pragma once
// File dates, attributes, copies, backup names, long names and extended attributes.
// A filedate is "yyyymmdd hh:mm:ss", local time, 17 characters.
//
//   zfcdat(path)            modification time as filedate (static); "" when unknown
//   zstime(path, a, mode)   a->date: mode 0 sets the file's time (0, -1); mode 1: 1 file not older, 0 older; -1 bad
//   zfillattr(a)            outgoing attributes of the file zchki checked last; 0
//   zcopy(src, dst)         copy, never replacing; dst may be a directory; 0, -1
//   zrename(old, new)       rename, never replacing; new may be a directory; 0, -1
//   znewn(name, &s)         unused backup name "name.~N~" (static), bkupnum := N (-1 none left)
//   zchkspa(path, n)        1 when n bytes fit where path is written
//   zmkdir(path)            create the missing directories of path (not its last part); 0, -1
//   zpeermkdir(path)        the same for a name the peer sent: below the current directory,
//                           never through a link; 0, -1
//   os2getlongname(p, &s)   s := the ".LONGNAME" text ("" none); 0, -1
//   os2setlongname(p, s)    store s as ".LONGNAME"; 0, -1
//   os2geteas(path)         pFEAList := all extended attributes of path; 0, -1
//   os2seteas(path)         write pFEAList to path; the list is released when written; 0, -1
//   zsetattrib(path)        apply zattrword masked with lblfeatures; 0, -1
//   zattrof(path)           the attribute word of path; 0 when it cannot be read
//   ealist_free()           release pFEAList
//   ealist_check(l, size)   1 when l is a well-formed list of exactly size bytes
#include <cstdint>
#include "sys/files/xfattr.h"

enum {
    ZA_RDONLY = 1, ZA_HIDDEN = 2, ZA_SYSTEM = 4, ZA_DIR = 0x10, ZA_ARCHIVED = 0x20, ZA_EAS = 0x40
};
enum { EAT_ASCII = 0xFFFD, ZEA_MAXLIST = 1 << 20 };

extern unsigned char *pFEAList;   // extended-attribute list, starting with its u32 size
extern int bkupnum;

char *zfcdat(const char *path);
int zstime(const char *path, const xfattr *a, int mode);
int zfillattr(xfattr *a);
int zcopy(const char *src, const char *dst);
int zrename(const char *oldname, const char *newname);
void znewn(const char *name, char **s);
int zchkspa(const char *path, int64_t n);
int zmkdir(const char *path);
int zpeermkdir(const char *path);
int os2getlongname(const char *path, char **out);
int os2setlongname(const char *path, const char *text);
int os2geteas(const char *path);
int os2seteas(const char *path);
int zsetattrib(const char *path);
uint32_t zattrof(const char *path);
void ealist_free();
int ealist_check(const unsigned char *list, uint32_t size);
