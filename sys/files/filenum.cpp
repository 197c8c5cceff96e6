// The table of file numbers: open, close, write, read lines.
#include "sys/files/filenum.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include "cmd/log.h"
#include "cmd/settings.h"
#include "platform/fs.h"
#include "platform/thread.h"
#include "sys/files/attrs.h"
#include "sys/files/filelocal.h"
#include "sys/files/names.h"
#include "sys/files/xferbuf.h"
#include "sys/process.h"
#include "sys/startup.h"

// Maps small file numbers to stdio streams and sends opens, writes, line reads and closes through
// that table. A number is bound by an open or a command and given up through zclosefn; binding an
// occupied slot is refused. Console input sits in the slot of file 2 and console output in that of
// file 3, next to the buffer and label state that opening and closing reset. The debug log is
// opened, written as strings and closed under a lock.
FILE *fp[ZNFILS];
int fpcmd[ZNFILS];
char zcurname[ZMAXPATH];
int64_t zinsize = -1;
uint32_t zattrword;

static int inrange(int n)
{
    return n >= 0 && n < ZNFILS;
}

// The keyboard thread writes the debug log too: its stream is opened,
// written and closed under this lock, and no jump leaves it held.
static std::recursive_mutex debugmtx;

// Signals are held off before the lock is taken and let in after it is released; the other order
// would leave a moment when a handler could jump away with it held. The mutex is recursive because
// its holder may call zputstr on file 4, which locks again.
void zdebuglock()
{
    mustcomplete_begin();
    debugmtx.lock();
}

void zdebugunlock()
{
    debugmtx.unlock();
    mustcomplete_end();
}

static void lockfor(int n)
{
    if (n == ZDEBUGFN)
        zdebuglock();
}

static void unlockfor(int n)
{
    if (n == ZDEBUGFN)
        zdebugunlock();
}

static int isstdio(FILE *f)
{
    return f == stdin || f == stdout || f == stderr;
}

int zopeni(int n, const char *name)
{
    debug(F111, " zopeni", name, n);
    if (!inrange(n))
        return 0;
    debug(F101, "  fp", "", (int64_t)(intptr_t)fp[n]);
    // Number 1 shares slot 2, so it is refused while a transfer input is open.
    int slot = n == 1 ? ZXINFN : n;
    if (fp[slot])
        return 0;
    zinreset();

    if (n == 1) {
        if (!fs_isatty(0)) {
            fp[ZXINFN] = stdin;
            return 1;
        }
        fputs("Terminal input not allowed\n", stderr);
        debug(F110, "zopeni: attempts input from unredirected stdin", "", 0);
        return 0;
    }
    if (n == ZSYSFN) {
        debug(F110, "zopeni called with ZSYSFN, failing!", "", 0);
        zlastname[0] = 0;
        return 0;
    }
    if (!name)
        return 0;
    if (n == ZXINFN || n == ZREADFN) {
        zcopystr(zcurname, name, sizeof zcurname);
        fp[n] = fopen(name, "rb");
        // Only the transfer input carries a label.
        if (fp[n] && n == ZXINFN && binary == 3) {
            // Loaded at open time because do_label_send later builds its header from zattrword and
            // the list.
            zattrword = zattrof(name);
            os2geteas(name);
        }
    } else {
        fp[n] = fopen(name, "r");
    }
    debug(F111, " zopeni", name, (int64_t)(intptr_t)fp[n]);
    if (!fp[n]) {
        fprintf(stderr, "zopeni: %s\n", fs_strerror(errno));
        return 0;
    }
    return 1;
}

static int openout(int n, const char *name, void *attr, const fcb *f)
{
    (void)attr;
    debug(F111, "zopeno", name, n);
    if (f) {
        debug(F101, "zopeno fcb disp", "", f->disp);
        debug(F101, "zopeno fcb type", "", f->type);
        debug(F101, "zopeno fcb char", "", f->cs);
    } else {
        debug(F100, "zopeno fcb is NULL", "", 0);
    }
    if (n != ZDEBUGFN)
        debug(F111, " zopeno", name, n);
    if (!inrange(n))
        return 0;
    if (n == 0 || n == 1) {
        if (fp[ZXOUTFN])
            return 0;
        fp[ZXOUTFN] = stdout;
        debug(F100, " fp[]=stdout", "", 0);
        zoutreset();
        return 1;
    }
    if (fp[n] || !name)
        return 0;
    char mode[4] = "w";
    if (f && f->disp == 1)
        mode[0] = 'a';
    if (n == ZXOUTFN || n == ZSLOGFN) {
        zcopystr(zcurname, name, sizeof zcurname);
        strcat(mode, "b");
    }
    fp[n] = fopen(name, mode);
    if (fp[n]) {
        if (n == ZDEBUGFN) {
            // every record reaches the disk at once
            if (setvbuf(fp[n], nullptr, _IONBF, 0) != 0)
                debug(F100, "zopeno setvbuf failed", "", 0);
        } else {
            debug(F100, "zopeno ok", "", 0);
        }
    } else {
        debug(F101, "zopeno failed errno", "", errno);
    }
    // Only the transfer output owns the output buffer: a log opened
    // meanwhile must not empty it.
    if (n == ZXOUTFN)
        zoutreset();
    return fp[n] ? 1 : 0;
}

int zopeno(int n, const char *name, void *attr, const fcb *f)
{
    lockfor(n);
    int r = openout(n, name, attr, f);
    unlockfor(n);
    return r;
}

// Append wins over replace: disp 1 selects FSO_APPEND whatever replace says. fdopen then wraps the
// descriptor, so closing the stream closes the descriptor too.
int zopenpeer(const char *name, const fcb *f, int replace)
{
    debug(F111, "zopenpeer", name, replace);
    if (fp[ZXOUTFN] || !name)
        return 0;
    int append = f && f->disp == 1;
    int fd = fs_openbelow(name, append ? FSO_APPEND : replace ? FSO_REPLACE : FSO_NEW);
    FILE *s = nullptr;
    if (fd >= 0) {
        s = fdopen(fd, append ? "ab" : "wb");
        if (!s) {
            // Closing may change errno, so the reason fdopen failed is kept for the log.
            int e = errno;
            if (fs_close(fd) != 0) {
                // nothing was written to it
            }
            errno = e;
        }
    }
    if (s) {
        zcopystr(zcurname, name, sizeof zcurname);
        debug(F100, "zopeno ok", "", 0);
    } else {
        debug(F101, "zopeno failed errno", "", errno);
    }
    fp[ZXOUTFN] = s;
    zoutreset();
    return s ? 1 : 0;
}

// The order matters: buffered output is dumped while the stream is still open, then the stream is
// closed, and only then is the label applied, by name. A failure sets rc to -1 but the later steps
// still run, so label and buffer state do not reach the next file.
static int closefn(int n)
{
    if (!inrange(n) || !fp[n])
        return 0;
    int rc = 1;
    if (n == ZXOUTFN && zoutclose() < 0)
        rc = -1;
    // a label received on standard output names no file to apply it to
    int named = !isstdio(fp[n]);
    // Standard streams are only taken out of the table; closing them would cut off the rest of the
    // program.
    if (!named) {
        fp[n] = nullptr;
        fpcmd[n] = 0;
    } else if (zclosf(n) == 0) {
        rc = -1;
    }
    if (n == ZXOUTFN) {
        // The received label is applied (or dropped) with the file it came
        // in, so the next file starts with a fresh header test.
        if (zlblclose(named) < 0)
            rc = -1;
    } else if (n == ZXINFN) {
        ealist_free();
        zinreset();
    }
    zinsize = -1;
    return rc;
}

int zisopen(int n)
{
    if (!inrange(n))
        return -1;
    return fp[n] ? 1 : 0;
}

// ferror stays set after a failed write, so later calls report -1 too. With buffering, a failure
// may show only some bytes after its cause.
int zchout(int n, int c)
{
    if (!inrange(n) || !fp[n])
        return -1;
    putc(c, fp[n]);
    return ferror(fp[n]) ? -1 : 0;
}

int zclosefn(int n)
{
    lockfor(n);
    int r = closefn(n);
    unlockfor(n);
    return r;
}

int zputstr(int n, const char *s)
{
    lockfor(n);
    int r = 0;
    if (!inrange(n) || !fp[n])
        r = -1;
    else if (s && *s && (fputs(s, fp[n]) == EOF || ferror(fp[n])))
        r = -1;
    unlockfor(n);
    return r;
}

int zputline(int n, const char *s)
{
    if (zputstr(n, s) < 0)
        return -1;
    return zputstr(n, "\n");
}

// A partial write counts as failure, and a zero length still flushes the stream.
int zwrite(int n, const char *buf, int len)
{
    if (!inrange(n) || !fp[n] || len < 0)
        return -1;
    // what the stream holds goes first, so the bytes stay in order
    if (fflush(fp[n]) != 0)
        return -1;
    if (len == 0)
        return 0;
    return fs_write(fileno(fp[n]), buf, len) == len ? len : -1;
}

// A CR is held until the next character shows whether it belongs to a line end: x CR LF gives x,
// while x CR y keeps all three. A line too long for buf comes back in pieces, each with result 0,
// and the next call continues from there.
int zsinl(int n, char *buf, int max)
{
    if (!buf || max <= 0)
        return -1;
    buf[0] = 0;
    // With max 5 the loop stops once x reaches 3. One pass adds at most two characters, so from x
    // = 2 it ends at 4 and the NUL takes the last byte.
    if (max < 3 || !inrange(n) || !fp[n])
        return -1;
    int x = 0, cr = 0, got = 0;
    for (;;) {
        int c = 0;
        if (zgetc(n, &c) < 0) {
            buf[x] = 0;
            // a last line without its line end is still a line
            if (got)
                return 0;
            debug(F111, "zsinl", buf, x);
            return -1;
        }
        got = 1;
        if (c == '\n')
            break;
        if (c == '\r') {
            cr = 1;
            continue;
        }
        if (cr) {
            buf[x++] = '\r';
            cr = 0;
        }
        buf[x++] = (char)c;
        // room is kept for a held CR and the character after it
        if (x >= max - 2)
            break;
    }
    buf[x] = 0;
    return 0;
}

int zfseek(int64_t pos)
{
    debug(F101, "zfseek", "", pos);
    if (!fp[ZXINFN] || pos < 0)
        return -1;
    // Bytes read ahead belong to the old position and would otherwise be delivered first.
    zinreset();
    return fs_seek(fileno(fp[ZXINFN]), pos) == 0 ? 0 : -1;
}

// n is bound to a command's stream f; 1, or 0 when the command did not start.
static int bindcmd(int n, FILE *f)
{
    if (!f)
        return 0;
    fp[n] = f;
    fpcmd[n] = 1;
    if (n == ZXINFN)
        zinreset();
    return 1;
}

int zxcmd(int n, const char *cmd)
{
    if (!inrange(n))
        return -1;
    // An open slot is refused, not replaced, since its stream would be lost without being closed.
    if (n == 0 || n == 1 || n == ZSYSFN || fp[n] || !cmd)
        return 0;
    int reading = n == ZXINFN || n == ZREADFN;
    return bindcmd(n, os2_popen(cmd, reading ? "rb" : "w"));
}

int zxcmdv(int n, const char *const *argv)
{
    if (n != ZXINFN && n != ZREADFN)
        return -1;
    if (fp[n] || !argv || !argv[0])
        return 0;
    return bindcmd(n, os2_popenv(argv));
}

int zremove(const char *name)
{
    return (name && remove(name) == 0) ? 0 : -1;
}

char *zgtdir()
{
    static char cwd[ZMAXPATH];
    debug(F101, "zgtdir CWDBL", "", ZMAXPATH);
    return fs_getcwd(cwd, sizeof cwd) == 0 ? cwd : nullptr;
}

const char *zhomedir()
{
    const char *h = getenv("HOME");
    return (h && *h) ? h : startupdir;
}

// Tries the path as given and then in lower case, so /Tmp/ is tried as /Tmp and then /tmp. A
// trailing slash is removed, but / itself stays, as it would become empty.
int zchdir(const char *path)
{
    // Work on a copy: neither the caller's text nor HOME is touched.
    char dir[ZMAXPATH];
    debug(F110, "zchdir", path, 0);
    if (!path || !*path)
        path = zhomedir();
    debug(F110, "zchdir 2", path, 0);
    zcopystr(dir, path, sizeof dir);
    debug(F110, "zchdir 3", dir, 0);
    size_t len = strlen(dir);
    if (len > 1 && dir[len - 1] == '/')
        dir[len - 1] = 0;
    if (fs_chdir(dir) == 0)
        return 1;
    for (char *p = dir; *p; p++)
        *p = (char)tolower((unsigned char)*p);
    debug(F110, "zchdir 4", dir, 0);
    int ok = fs_chdir(dir) == 0;
    debug(F101, "zchdir 5", "", ok);
    return ok ? 1 : 0;
}

int zsetdrive(int letter)
{
    (void)letter;
    return -1;
}

int zgetattrib(const char *name)
{
    fsinfo st;
    if (!name || fs_stat(name, &st) != 0) {
        // Cleared so that an earlier file's word is not taken for this one's.
        zattrword = 0;
        return -1;
    }
    zattrword = zattrof(name);
    return 0;
}

// exit runs the atexit handlers and flushes open stdio streams before the program ends.
void zexit()
{
    exit(3);
}
