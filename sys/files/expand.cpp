// Wildcard expansion of a file specification into a list of names.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "cmd/log.h"
#include "platform/fs.h"
#include "sys/files/filelocal.h"
#include "sys/files/filenum.h"
#include "sys/files/names.h"

// Turns a path pattern into a list of names held in one static string space and hands them out one
// by one. zxpand cuts the pattern at its slashes into a chain of segments. A recursive walk then
// extends one shared path buffer, reading a directory where a segment has a wildcard and testing
// for existence where it has none. znext copies out the names of the latest zxpand, so two
// expansions cannot be interleaved.
int zxpspace = 10000;

enum { SEGMAX = 256 };

static char *space;          // string space, allocated once
static int spacesize;
static char *spacenext;
static const char *names[ZMAXFILES];
static int nnames;
static int overflow;
static int nextname, namesleft;

struct segment {
    char text[SEGMAX + 1];
    segment *next;
};

int zhaswild(const char *s)
{
    return s && strpbrk(s, "*?") ? 1 : 0;
}

// Ignores case and backtracks with one saved position instead of recursion. Going back to the
// latest star is enough, as an earlier star taking more could not help. With *.txt and a.b.txt the
// star takes nothing, then a, then a. and then a.b, after which the rest matches.
int match(const char *pattern, const char *name)
{
    debug(F111, "match str", name, 0);
    // The pattern must ask for a leading dot, so * leaves out dot files and with them any . or ..
    // entry.
    if (name[0] == '.' && pattern[0] != '.') {
        debug(F110, "match skip", name, 0);
        return 0;
    }
    const char *p = pattern, *n = name;
    const char *rp = nullptr, *rn = nullptr;
    for (;;) {
        int pc = tolower((unsigned char)*p), nc = tolower((unsigned char)*n);
        if (!*p && !*n)
            return 1;
        if (*p && *n && pc == nc) {
            p++;
            n++;
            continue;
        }
        if (*p == '\\' && p[1]) {
            if (*n && tolower((unsigned char)p[1]) == nc) {
                p += 2;
                n++;
                continue;
            }
        } else if (*p == '?' && *n) {
            p++;
            n++;
            continue;
        } else if (*p == '*') {
            p++;
            rp = p;
            rn = n;
            continue;
        }
        if (!rp || !*rn)
            return 0;
        n = ++rn;
        p = rp;
    }
}

static void addresult(const char *name)
{
    debug(F110, "addresult", name, 0);
    if (name[0] == '.' && name[1] == '/')
        name += 2;
    if (overflow)
        return;
    size_t len = strlen(name) + 1;
    // A name fits only together with its NUL. fgen turns the flag into -1, so a shortened list is
    // not passed off as complete.
    if (nnames >= ZMAXFILES || (long)len > spacesize - (spacenext - space)) {
        // once the list is lost it stays lost for this expansion
        overflow = 1;
        return;
    }
    memcpy(spacenext, name, len);
    names[nnames++] = spacenext;
    spacenext += len;
}

static segment *splitpath(const char *path)
{
    debug(F110, "splitpath", path, 0);
    if (*path == '/')
        path++;
    segment *head = nullptr, **tail = &head;
    const char *p = path;
    do {
        const char *s = p;
        while (*p && *p != '/')
            p++;
        size_t n = (size_t)(p - s);
        // Empty pieces from doubled or trailing slashes are dropped, so a//b/ gives a and b. If no
        // segment exists yet, as for an empty path or /, a single . is added.
        if (n > 0 || !head) {
            segment *g = (segment *)malloc(sizeof(segment));
            debug(F101, "splitpath malloc", "", (int64_t)(intptr_t)g);
            if (!g) {
                debug(F100, "splitpath malloc failure", "", 0);
                while (head) {
                    segment *nx = head->next;
                    free(head);
                    head = nx;
                }
                return nullptr;
            }
            if (n == 0) {
                strcpy(g->text, ".");
            } else {
                if (n > SEGMAX)
                    n = SEGMAX;
                memcpy(g->text, s, n);
                g->text[n] = 0;
            }
            g->next = nullptr;
            *tail = g;
            tail = &g->next;
        }
        if (*p == '/')
            p++;
    } while (*p);
    return head;
}

static void fgenwalk(const segment *seg, char *path, char *end)
{
    if (!seg) {
        if (end > path && end[-1] == '/')
            end[-1] = 0;
        else
            *end = 0;
        addresult(path);
        return;
    }
    // Two bytes are held back for the slash and NUL written after a segment. Since l must stay
    // below room, end - path never passes ZMAXPATH - 2 and the subtraction cannot wrap.
    size_t room = (size_t)(ZMAXPATH - (end - path)) - 2;
    if (zhaswild(seg->text)) {
        *end = 0;
        if (!isdir(path))
            return;
        dirlist *d = dir_open(path);
        if (!d)
            return;
        dirent_rec *e;
        while ((e = dir_read(d)) != nullptr) {
            char nm[SEGMAX + 1];
            zcopystr(nm, e->name, sizeof nm);
            if (!match(seg->text, nm) || strlen(nm) >= room)
                continue;
            size_t l = strlen(nm);
            memcpy(end, nm, l);
            end[l] = '/';
            end[l + 1] = 0;
            fgenwalk(seg->next, path, end + l + 1);
        }
        dir_close(d);
        return;
    }
    size_t l = strlen(seg->text);
    if (l >= room)
        return;
    memcpy(end, seg->text, l + 1);
    fsinfo st;
    if (fs_stat(path, &st) != 0)
        return;
    end[l] = '/';
    end[l + 1] = 0;
    fgenwalk(seg->next, path, end + l + 1);
}

static int fgen(const char *pattern)
{
    debug(F110, "fgen pat", pattern, 0);
    if (!space) {
        int size = zxpspace;
        // Each failure asks for a quarter less: 10000, 7500, 5625 and so on. The block is kept for
        // later calls, so changing zxpspace has no effect once it exists.
        while (size > 50 && !(space = (char *)malloc((size_t)size)))
            size = size * 3 / 4;
        if (!space) {
            fputs("fgen can't malloc string space\n", stderr);
            return -1;
        }
        spacesize = size;
    }
    spacenext = space;
    nnames = 0;
    overflow = 0;
    segment *segs = splitpath(pattern);
    if (!segs)
        return 0;
    char *path = (char *)malloc(ZMAXPATH);
    if (path) {
        strcpy(path, pattern[0] == '/' ? "/" : "./");
        fgenwalk(segs, path, path + strlen(path));
        free(path);
    }
    while (segs) {
        segment *nx = segs->next;
        free(segs);
        segs = nx;
    }
    return overflow ? -1 : nnames;
}

int zxpand(const char *spec)
{
    debug(F110, "zxpand entry", spec, 0);
    nextname = 0;
    namesleft = 0;
    if (!spec)
        return 0;
    int count = fgen(spec);
    // Only an empty result is retried with the converted name; a -1 goes back as it is, with
    // namesleft still 0.
    if (count == 0) {
        debug(F101, "zxpand fgen1", "", count);
        // the name as it would be stored here, in the same directory
        size_t len = strlen(spec) + 10;
        char *conv = (char *)malloc(len > ZMAXNAME + 10 ? len : ZMAXNAME + 10);
        if (!conv)
            return 0;
        rtolconv(spec, conv, 0);
        if (strcmp(conv, spec) != 0)
            count = fgen(conv);
        debug(F101, count > 0 ? "zxpand fgen2 ok" : "zxpand 2 not ok", "", count);
        free(conv);
    } else {
        debug(F101, "zxpand ok", "", count);
    }
    if (count > 0)
        namesleft = count;
    return count;
}

// buf must hold ZMAXPATH + 1 bytes. The result counts the name just given, so three names return
// 3, 2, 1 and then 0.
int znext(char *buf)
{
    if (namesleft <= 0 || nextname >= nnames) {
        buf[0] = 0;
        debug(F111, "znext", buf, 0);
        return 0;
    }
    int left = namesleft--;
    zcopystr(buf, names[nextname++], ZMAXPATH + 1);
    debug(F111, "znext", buf, left);
    return left;
}
