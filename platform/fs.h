#pragma once
// Linux file-system calls under the file layer. Results: 0 or a count on
// success, -1 on failure with errno set (read it with fs_errno()).
//
//   fs_stat(path, &st), fs_fstat(fd, &st)   status into an fsinfo
//   fs_readable(path)          1 when the caller may read path
//   fs_isatty(fd)              1 when fd is a terminal
//   fs_read(fd, buf, n)        one read: bytes, 0 at end, -1
//   fs_write(fd, buf, n)       all n bytes, else -1
//   fs_seek(fd, pos)           absolute position; 0, -1
//   fs_settime(path, mtime)    set the modification time, keep the access time
//   fs_chmod(path, mode)       permission bits
//   fs_mkdir(path)             one directory, mode 0777 less the umask
//   fs_rename(from, to)        rename that never replaces an existing name
//   fs_copyfile(from, to)      data and time into a new file of mode 0600 (never replaces)
//   fs_getcwd(buf, size), fs_chdir(path)
//   fs_freebytes(path)         bytes free to us on the file system holding path, -1
//   fs_isfat(path)             1 FAT, 0 other, -1 unknown
//   fs_badname(path)           1 when the file system rejects the name itself (too long, invalid)
//   fs_opendir(path), fs_readdir(d), fs_closedir(d)   names of a directory, "." and ".." left out
//   fs_close(fd)
//   fs_errno(), fs_strerror(e)
//
// Names that came from the peer stay below the current directory: an absolute
// name or a ".." part is refused, and no symbolic link is followed, on the way
// or at the end.
//   fs_kindbelow(path)         what stands there (FSK_), -1 on another error
//   fs_mkdirsbelow(path)       the missing directories of path, not its last part
//   fs_openbelow(path, how)    open for writing (FSO_), never a FIFO, device or
//                              socket; the descriptor, -1
#include <cstdint>

struct fsinfo {
    int64_t size;
    int64_t mtime;       // seconds since 1970
    int64_t atime;
    uint32_t mode;       // permission bits (07777)
    int isdir;
    int isreg;
    uint64_t dev;
    uint64_t ino;        // with dev, names one file
};

struct fsdir;

enum {
    FSK_NONE,       // nothing: the name is free
    FSK_FILE,       // a regular file
    FSK_DIR,        // a directory
    FSK_LINK,       // a symbolic link, whatever it points to
    FSK_OTHER,      // a FIFO, device or socket
    FSK_BLOCKED     // a part on the way is a link or no directory, or the name leaves
};

enum {
    FSO_NEW,        // only a new file: an existing name fails (EEXIST)
    FSO_REPLACE,    // a regular file is emptied, a link is replaced by a new file
    FSO_APPEND      // a regular file is added to, a missing one created; a link fails
};

int fs_stat(const char *path, fsinfo *st);
int fs_fstat(int fd, fsinfo *st);
int fs_readable(const char *path);
int fs_isatty(int fd);
long fs_read(int fd, void *buf, long n);
long fs_write(int fd, const void *buf, long n);
int fs_seek(int fd, int64_t pos);
int fs_settime(const char *path, int64_t mtime);
int fs_chmod(const char *path, uint32_t mode);
int fs_mkdir(const char *path);
int fs_rename(const char *from, const char *to);
int fs_copyfile(const char *from, const char *to);
int fs_getcwd(char *buf, int size);
int fs_chdir(const char *path);
int64_t fs_freebytes(const char *path);
int fs_isfat(const char *path);
int fs_badname(const char *path);
fsdir *fs_opendir(const char *path);
const char *fs_readdir(fsdir *d);
void fs_closedir(fsdir *d);
int fs_close(int fd);
int fs_errno();
const char *fs_strerror(int e);
int fs_kindbelow(const char *path);
int fs_mkdirsbelow(const char *path);
int fs_openbelow(const char *path, int how);
