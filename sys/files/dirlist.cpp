// Directory listings: one name at a time, or a whole directory as a list.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include "cmd/log.h"
#include "platform/fs.h"
#include "sys/files/attrs.h"
#include "sys/files/filelocal.h"
#include "sys/files/filenum.h"
#include "sys/files/names.h"

// Reads directories in two layers. os2_findfile keeps one search in file-wide state: a call with a
// spec starts it, calls with null continue it, and a new spec drops the old search. dir_open runs
// such a search to its end, so it also displaces one already in progress, and stores what it finds
// in a linked list of these nodes. dir_read, dir_seek and dir_tell then work from that list alone,
// which owns its nodes and names until dir_close.
struct dir_ent {
    dir_ent *next;
    char *name;
    int64_t size;
    uint32_t attr;
    uint16_t time;
    uint16_t date;
};

static fsdir *search;
static char searchpat[ZMAXNAME + 1];
static int searchfat;

const char *os2_findfile(const char *spec)
{
    // Overwritten by the next match, so a caller that keeps a name must copy it, as dir_open does.
    static char found[ZMAXNAME + 1];
    if (spec) {
        fs_closedir(search);
        search = nullptr;
        char dir[ZMAXPATH];
        zcopystr(dir, spec, sizeof dir);
        char *slash = strrchr(dir, '/');
        const char *pat = spec;
        if (slash) {
            pat = spec + (slash - dir) + 1;
            if (slash == dir)
                dir[1] = 0;
            else
                *slash = 0;
        } else {
            strcpy(dir, ".");
        }
        zcopystr(searchpat, pat, sizeof searchpat);
        search = fs_opendir(dir);
        if (!search)
            return nullptr;
        searchfat = isfatdrive(dir);
    }
    if (!search)
        return nullptr;
    for (;;) {
        const char *nm = fs_readdir(search);
        if (!nm) {
            // Clearing search makes further null calls return null until a new spec is given.
            fs_closedir(search);
            search = nullptr;
            return nullptr;
        }
        // hidden names too: "*" lists everything
        if (strcmp(searchpat, "*") != 0 && !match(searchpat, nm))
            continue;
        zcopystr(found, nm, sizeof found);
        // Lower-casing comes after the match, so the pattern is tested against the name as stored.
        if (searchfat)
            for (char *p = found; *p; p++)
                *p = (char)tolower((unsigned char)*p);
        return found;
    }
}

static void freeents(dir_ent *e)
{
    while (e) {
        dir_ent *nx = e->next;
        free(e->name);
        free(e);
        e = nx;
    }
}

dirlist *dir_open(const char *path)
{
    if (!path || !*path)
        return nullptr;
    char dir[ZMAXPATH];
    zcopystr(dir, path, sizeof dir - 3);
    size_t len = strlen(dir);
    if (len > 1 && dir[len - 1] == '/')
        dir[--len] = 0;
    if (!isdir(dir))
        return nullptr;
    dirlist *l = (dirlist *)malloc(sizeof(dirlist));
    if (!l)
        return nullptr;
    l->first = l->cur = nullptr;
    l->pos = 0;
    char spec[ZMAXPATH];
    snprintf(spec, sizeof spec, "%s/*", dir);
    // tail points at the link to fill next, so entries keep the order in which they were read.
    dir_ent **tail = &l->first;
    char full[ZMAXPATH * 2];
    for (const char *nm = os2_findfile(spec); nm; nm = os2_findfile(nullptr)) {
        dir_ent *e = (dir_ent *)malloc(sizeof(dir_ent));
        char *copy = strdup(nm);
        if (!e || !copy) {
            free(e);
            free(copy);
            // The search is ended here too; otherwise a later null call would carry on with it.
            fs_closedir(search);
            search = nullptr;
            freeents(l->first);
            free(l);
            return nullptr;
        }
        e->next = nullptr;
        e->name = copy;
        e->size = 0;
        e->attr = 0;
        e->time = e->date = 0;
        snprintf(full, sizeof full, "%s/%s", dir, nm);
        fsinfo st;
        // An entry whose details cannot be read is still listed, with zero size, attributes and
        // date.
        if (fs_stat(full, &st) == 0) {
            e->size = st.size;
            e->attr = zattrof(full);
            time_t t = (time_t)st.mtime;
            struct tm tm;
            // The packed year counts from 1980, so earlier times stay 0.
            if (localtime_r(&t, &tm) && tm.tm_year >= 80) {
                // Seconds are halved to fit five bits: 13:45:30 packs to 28079, and 15 March 2024
                // to 22639.
                e->time = (uint16_t)(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
                e->date = (uint16_t)((tm.tm_year - 80) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
            }
        }
        *tail = e;
        tail = &e->next;
    }
    l->cur = l->first;
    return l;
}

dirent_rec *dir_read(dirlist *l)
{
    // One record serves every call, and its name points into the list, so it is good only until
    // dir_close.
    static dirent_rec rec;
    if (!l || !l->cur)
        return nullptr;
    dir_ent *e = l->cur;
    rec.one = 1;
    rec.namelen = rec.namelen2 = (int)strlen(e->name);
    rec.name = e->name;
    rec.size = e->size;
    rec.attr = e->attr;
    rec.time = e->time;
    rec.date = e->date;
    l->cur = e->next;
    l->pos++;
    return &rec;
}

void dir_close(dirlist *l)
{
    if (!l)
        return;
    freeents(l->first);
    free(l);
}

void dir_seek(dirlist *l, int i)
{
    if (!l)
        return;
    l->cur = l->first;
    l->pos = 0;
    // Stops at the end of the list, leaving pos at the entry count; a negative i stays at the
    // start.
    while (l->cur && l->pos < i) {
        l->cur = l->cur->next;
        l->pos++;
    }
}

int dir_tell(dirlist *l)
{
    return l ? l->pos : -1;
}
