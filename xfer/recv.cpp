// The receiver's side of a transaction: the local name of each incoming
// file with the collision action applied, and the end of each file.
#include "xfer/recv.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "cmd/log.h"
#include "cmd/settings.h"
#include "sys/console.h"
#include "sys/files/files.h"
#include "sys/syscmd.h"
#include "xfer/buffers.h"
#include "xfer/attr.h"
#include "xfer/display.h"
#include "xfer/encode.h"
#include "xfer/packet.h"
#include "xfer/protocol.h"
#include "xfer/send.h"
#include "xfer/xfiles.h"

char ofn1[OFNLEN];
char ofn2[OFN2LEN];
int ofn1exists = 0;
int dirflg = 0;
int rcvrefused = 0;
int ofnpeer = 0;

static char longname[OFNLEN];   // the sender's name when it cannot be used here
static int ofn1link;            // ofn1 is a symbolic link: it is renamed or replaced, never followed

static int isdrivename(const char *s)
{
    return isalpha((unsigned char)s[0]) && s[1] == ':';
}

static void cutcopy(char *dst, const char *src, size_t size)
{
    snprintf(dst, size, "%s", src ? src : "");
}

// The name stage refuses the file; when stop is set the transaction ends too.
static int refused(const char *msg, const char *logtext, int stop)
{
    ermsgp = msg;
    tlog(F110, logtext, ofn1, 0);
    discardfile = 1;
    rcvrefused = 1;
    return stop ? 0 : 1;
}

static void keeplong(const char *name)
{
    char *p;
    zstrip(name, &p);
    cutcopy(longname, p, sizeof longname);
    rattrs.longname.val = longname;
    rattrs.longname.len = (int)strlen(longname);
}

static void suffixed(char *s, size_t size)
{
    size_t l = strlen(s);
    if (l < size)
        snprintf(s + l, size - l, ".~%d~", bkupnum);
}

// Applies the collision action to an existing ofn1; 0 ends the transaction.
static int collision()
{
    char *p;
    switch (fncact) {
    case 0:   // rename the incoming file
        znewn(ofn1, &p);
        cutcopy(ofn2, p, sizeof ofn2);
        if (rattrs.longname.len) {
            suffixed(longname, sizeof longname);
            rattrs.longname.len = (int)strlen(longname);
            if (debuglogon)
                debug(F110, "Rename Incoming: newlongname", longname, 0);
        }
        return 1;
    case 1:   // overwrite
        if (dirflg)
            return refused("Can't overwrite existing directory", " error - can't overwrite directory", 0);
        tlog(F110, " overwriting", ofn1, 0);
        return 1;
    case 2:   // back up the existing file
        if (dirflg)
            return refused("Can't rename existing directory", " error - can't rename directory", 1);
        znewn(ofn1, &p);
        cutcopy(ofn2, p, sizeof ofn2);
        tlog(F110, " backup:", ofn2, 0);
        // a link's long name would be the one of the file it points to
        if (!ofn1link) {
            // the backup's long name says that it is one; it moves with the file
            char *old = nullptr;
            if (os2getlongname(ofn1, &old) == 0 && old && *old) {
                char bl[OFN2LEN];
                cutcopy(bl, old, sizeof bl);
                suffixed(bl, sizeof bl);
                os2setlongname(ofn1, bl);
            }
        }
        return 1;
    case 3:   // append
        if (dirflg)
            return refused("Can't append to a directory", " error - can't append to directory", 1);
        tlog(F110, " appending to", ofn1, 0);
        return 1;
    case 4:   // discard the incoming file
        discardfile = 1;
        refusal = 1;
        tlog(F110, " refused: name", ofn1, 0);
        return 1;
    case 6:   // update: the date attribute decides
        if (dirflg)
            return refused("File has same name as existing directory", " error - directory exists:", 0);
        return 1;
    default:
        return 1;
    }
}

int rcvfil(char *out)
{
    static char tmp[ZMAXPATH + 2];
    static char name[ZMAXPATH + 2];
    rcvrefused = 0;
    ofn2[0] = '\0';
    shiftstate = 0;
    srvptr = srvbuf;
    srvbuf[0] = '\0';
    pktdecode(rdatap, srvputc, 0);
    cutcopy(name, srvbuf, sizeof name);
    if (!name[0])
        strcpy(name, "NONAME");
    else if (isdrivename(name) && !name[2])
        strcat(name, "NONAME");
    screen(XD_NAME, 0, 0, name);
    tlog(F110, "Receiving", name, 0);

    // The user's own as-name is taken as given; only a name from the peer
    // is made local and kept below the receiving directory.
    int asname = cmarg2 && *cmarg2;
    if (asname) {
        cutcopy(name, cmarg2, sizeof name);
        cmarg2 = "";
    }
    name[OFNLEN - 1] = '\0';
    if (rcvpaths) {
        char *p;
        zstrip(name, &p);
        cutcopy(tmp, *p ? p : "UNKNOWN", sizeof tmp);
        cutcopy(name, tmp, sizeof name);
    }
    if (asname)
        cutcopy(tmp, name, sizeof tmp);
    else if (fnconv)
        zrtol(name, tmp);
    else
        zpeername(name, tmp);
    if (!tmp[0])
        strcpy(tmp, "UNKNOWN");
    cutcopy(ofn1, tmp, sizeof ofn1);

    rattrs.longname.len = 0;
    rattrs.longname.val = longname;
    longname[0] = '\0';
    if (!fnvalid(ofn1)) {
        keeplong(name);
        fatname(ofn1);
    }

    // A name from the peer is looked at where it stands, without following
    // a link; what the user named is taken as the user meant it.
    ofnpeer = !asname && !rcvstdout;
    ofn1link = 0;
    if (ofnpeer) {
        int k = zpeerkind(ofn1);
        dirflg = k == ZK_DIR;
        ofn1link = k == ZK_LINK;
        ofn1exists = k == ZK_FILE || ofn1link;
        if (k == ZK_OTHER)
            refused("Can't receive into a special file", " error - not a regular file:", 0);
    } else {
        dirflg = isdir(ofn1);
        ofn1exists = zchki(ofn1) != -1;
    }
    if (!rcvrefused && ((ofn1exists && !rcvstdout) || dirflg) && !collision())
        return 0;

    const char *local = ofn1;
    if (fncact == 0 && ofn1exists && ofn2[0])
        local = ofn2;
    if (strlen(local) >= FILNAMLEN) {
        // a cut name could be that of another file
        ermsgp = "Can't create file";
        discardfile = 1;
        return 0;
    }
    screen(XD_ASNAME, 0, 0, local);
    strcpy(out, local);

    if (!discardfile && !rcvpaths && (ofnpeer ? zpeermkdir(ofn1) : zmkdir(ofn1)) < 0) {
        tlog(F110, " error - directory creation failure:", ofn1, 0);
        ermsgp = "Directory creation failure.";
        discardfile = 1;
        return 0;
    }
    cutcopy(fspec, out, FSPECLEN);
    filechars = 0;
    refusal = -1;
    fsecs = timer_elapsed();
    filecount++;
    xfrkeyhelp(filecount);
    return 1;
}

int reof(const char *name, xfattr *a)
{
    success = 1;
    shiftstate = 0;
    if (discardfile) {
        success = refusal == 1 || refusal == '#' || refusal == '?';
        filesfailed++;
        discardfile = 0;
        return 0;
    }
    if (rdatap && rdatap[0] == 'D')
        cxseen = 1;
    success = !(cxseen || czseen);
    int failed = !success;
    char path[FILNAMLEN];
    cutcopy(path, name, sizeof path);
    int r = clsof(cxseen || czseen);
    if (r < 0) {
        success = 0;
        failed = 1;
    }
    if (failed)
        filesfailed++;
    int result = r < 0 ? r : 0;
    int isfile = !xpktflag && !rcvstdout && path[0];
    if (success && isfile) {
        if (atcapu && a && a->date.len > 0)
            zstime(path, a, 0);
        if (a && a->longname.len > 0 && a->longname.val)
            os2setlongname(path, a->longname.val);
    }
    if (!success)
        exitstatus |= ACT_RECEIVE;
    if (success && isfile && a && a->disposition.len > 0 && a->disposition.val &&
        a->disposition.val[0] == 'P') {
        char opts[ATTR_DISPMAX + 1];
        int n = a->disposition.len - 1;
        if (n > ATTR_DISPMAX)
            n = ATTR_DISPMAX;
        memcpy(opts, a->disposition.val + 1, (size_t)n);
        opts[n] = '\0';
        if (zprintfile(opts, path) != 0) {
            // the file stays where it arrived: it is all the user has of it
            tlog(F110, "Failure to print", path, 0);
            screen(XD_ERROR, 0, 0, "Can't print file");
            success = 0;
            exitstatus |= ACT_RECEIVE;
        } else {
            tlog(F110, "printed", path, 0);
            tlog(F110, " with options", opts, 0);
            if (zremove(path) < 0)
                result = 3;
        }
    }
    filnam[0] = '\0';
    return result;
}
