#pragma once
// File names: wildcard expansion, local and transfer forms, checks, directories.
// Local names use "/" alone; "\" and drive letters are understood only in
// names that come from the peer (zrtol, zpeername, zstrip, zltor, fatname).
//
//   zxpand(spec)         expand spec into the name list; count, 0 none, -1 overflow
//   znext(buf)           next name of the list into buf (ZMAXPATH+1 bytes); names left before, <= 0 at end
//   zhaswild(s)          1 when s holds "*" or "?"
//   match(pat, name)     wildcard comparison, ignoring case; 1, 0
//   zltor(local, rem)    name to send: no directories, upper case, ~ # and extra dots as X
//   zstrip(name, &out)   name without drive and directories (static)
//   zrtol(rem, local)    local name for a received one (local holds zmaxname+1); stays below the directory
//   zpeername(rem, out)  a peer's name made relative: no drive, no leading "/", no "." or ".." parts
//   fatname(path)        rewrite path in place in 8.3 form
//   fnvalid(name)        0 when the file system rejects the name itself, else 1
//   isdir(path)          1 when path is a directory
//   zchki(path)          input check: size, -1 not found, -2 not a regular file, -3 not readable
//   zchko(path)          output check: -1 null path or a directory, else 0
//   zpeerkind(path)      what stands under a name the peer sent, below the current directory
//                        and without following a link (ZK_); ZK_BLOCKED also for an error
//   zstatpath(path, &st) file status after normalising the path; 0, -1
//   diskfree(drive)      free bytes where files are written (drive 0); 0 when unknown
//   isfatdrive(path)     1 when path lies on a FAT file system
//   os2_findfile(spec)   spec "dir/pattern" starts a listing, null continues; next name, null at end
//   dir_open(path)       read a whole directory; the list, null when no directory
//   dir_read(list)       current entry (static record), advancing; null at end
//   dir_close(list)      free the list
//   dir_seek(list, i), dir_tell(list)
#include <cstdint>
#include "platform/fs.h"

enum { ZMAXNAME = 256, ZMAXFILES = 4096 };

// What zpeerkind finds.
enum {
    ZK_NONE = FSK_NONE,        // nothing: the name is free
    ZK_FILE = FSK_FILE,        // a regular file
    ZK_DIR = FSK_DIR,          // a directory
    ZK_LINK = FSK_LINK,        // a symbolic link
    ZK_OTHER = FSK_OTHER,      // a FIFO, device or socket
    ZK_BLOCKED = FSK_BLOCKED   // not reachable: a link or a file on the way
};

extern char zlastname[];          // file last checked by zchki
extern const int zmaxname;
extern int zxpspace;              // string space of the expansion

struct dirent_rec {
    int one;                      // always 1
    int namelen;
    int namelen2;
    const char *name;
    int64_t size;
    uint32_t attr;                // attribute word
    uint16_t time;                // last write: hours<<11 | minutes<<5 | seconds/2
    uint16_t date;                // last write: (year-1980)<<9 | month<<5 | day
};

struct dir_ent;
struct dirlist {
    dir_ent *first;
    dir_ent *cur;
    int pos;
};

int zxpand(const char *spec);
int znext(char *buf);
int zhaswild(const char *s);
int match(const char *pattern, const char *name);
void zltor(const char *local, char *remote);
void zstrip(const char *name, char **out);
void zrtol(const char *remote, char *local);
void zpeername(const char *remote, char *out);
void fatname(char *path);
int fnvalid(const char *name);
int isdir(const char *path);
int64_t zchki(const char *path);
int zchko(const char *path);
int zpeerkind(const char *path);
int zstatpath(const char *path, fsinfo *st);
int64_t diskfree(int drive);
int isfatdrive(const char *path);
const char *os2_findfile(const char *spec);
dirlist *dir_open(const char *path);
dirent_rec *dir_read(dirlist *list);
void dir_close(dirlist *list);
void dir_seek(dirlist *list, int i);
int dir_tell(dirlist *list);
