#pragma once
// File layer: every open file is reached through its file number (0..11).
//
//   zopeni(n, name)             open n for input; 1 opened, 0 failed/open/out of range/refused
//   zopeno(n, name, attr, f)    open n for output: new file, or append when f->disp is 1; 1, 0
//   zopenpeer(name, f, repl)    open 3 for a name the peer sent: below the current directory, no
//                               link followed, never a FIFO, device or socket; a new file, an
//                               append when f->disp is 1, or with repl a file or link there
//                               replaced; 1, 0
//   zclosefn(n)                 close n (dumps file 3, applies a labeled file's label); 1, 0 not open, -1 failed
//   zisopen(n)                  1 open, 0 not open, -1 out of range
//   zchout(n, c)                byte c to n; 0, -1 on a write error
//   zputstr(n, s)               s to n (nothing for null or ""); 0, -1 not open or failed
//   zputline(n, s)              s and "\n" to n; 0, -1
//   zwrite(n, buf, len)         len bytes straight to n's descriptor; len, -1
//   zsinl(n, buf, max)          next line of n without its end into buf (max bytes, NUL included); 0, -1 at end
//   zfseek(pos)                 position file 2 at byte pos; 0, nonzero on failure
//   zxcmd(n, cmd)               bind n to a command: 2 and 9 read its output, others write its input; 1, 0, -1
//   zxcmdv(n, argv)             bind 2 or 9 to the output of the program argv[0] run with argv,
//                               no command processor; 1, 0, -1 for another number
//   zremove(name)               delete a file; 0, -1
//   zgtdir()                    the current directory (static text), null on failure
//   zhomedir()                  $HOME, else the program's own directory
//   zchdir(path)                change directory (empty: home); 1, 0
//   zsetdrive(letter)           there are no drive letters here; -1
//   zgetattrib(name)            zattrword := the file's attribute word; 0, -1
//   zexit()                     end the program with exit status 3
//   zdebuglock() / zdebugunlock()  hold the debug log (file 4) against the other threads that
//                               write it; taken again by its holder, signals wait meanwhile
#include <cstdint>
#include <cstdio>

enum {
    ZSTDIO = 0,      // 0 and 1: the console
    ZXINFN = 2,      // transfer input
    ZXOUTFN = 3,     // transfer output
    ZDEBUGFN = 4,    // debug log
    ZTLOGFN = 5,     // transaction log
    ZPLOGFN = 6,     // packet log
    ZSLOGFN = 7,     // session log
    ZSYSFN = 8,      // reserved: never opened
    ZREADFN = 9,     // READ file or a command's output
    ZWRITEFN = 10,   // WRITE file or a command's input
    ZNFILS = 12
};

enum { ZMAXPATH = 4096 };   // longest path the file layer keeps

// How an output file is opened; only disp takes effect, type and cs are logged.
struct fcb {
    int32_t blksize;
    int32_t cs;          // file character set
    int32_t lrecl;       // REMOTE SET 312..315, not used here
    int32_t recfm;
    int32_t cc;
    int32_t org;
    int32_t type;        // 0 text, 1 binary, 3 labeled
    int32_t disp;        // 1 append, 0 new file
    int32_t reserved;
    int32_t lblopts;     // labeled-file feature mask in effect
};

extern FILE *fp[ZNFILS];
extern int fpcmd[ZNFILS];          // set when the number is bound to a command
extern char zcurname[ZMAXPATH];    // transfer file last opened as 2, 3, 7 or 9
extern int64_t zinsize;            // size of the current input file, -1 unknown
extern uint32_t zattrword;         // attribute word of the labeled file

int zopeni(int n, const char *name);
int zopeno(int n, const char *name, void *attr, const fcb *f);
int zopenpeer(const char *name, const fcb *f, int replace);
int zclosefn(int n);
int zisopen(int n);
int zchout(int n, int c);
int zputstr(int n, const char *s);
void zdebuglock();
void zdebugunlock();
int zputline(int n, const char *s);
int zwrite(int n, const char *buf, int len);
int zsinl(int n, char *buf, int max);
int zfseek(int64_t pos);
int zxcmd(int n, const char *cmd);
int zxcmdv(int n, const char *const *argv);
int zremove(const char *name);
char *zgtdir();
const char *zhomedir();
int zchdir(const char *path);
int zsetdrive(int letter);
int zgetattrib(const char *name);
[[noreturn]] void zexit();
