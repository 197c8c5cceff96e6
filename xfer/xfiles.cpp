// The files of a transfer: opening the input and the output, and closing
// them with the file's status on the display and in the transaction log.
#include "xfer/xfiles.h"
#include <cstring>
#include <unistd.h>
#include "charset/csdesc.h"
#include "cmd/log.h"
#include "cmd/settings.h"
#include "sys/files/files.h"
#include "xfer/attr.h"
#include "xfer/display.h"
#include "xfer/encode.h"
#include "xfer/protocol.h"
#include "xfer/protostate.h"
#include "xfer/recv.h"
#include "xfer/send.h"

int outopen = 0;
int64_t outoldlen = -1;

// The file the output was opened on; empty for the console, which is never
// deleted or cut back.
static char outname[ZMAXPATH];

// With CD disabled a server reads and writes only plain names here.
static int authorized(const char *name)
{
    if (!server || en_cwd)
        return 1;
    char *base = nullptr;
    zstrip(name, &base);
    if (base && strcmp(base, name) == 0)
        return 1;
    tlog(F110, name, "authorization failure", 0);
    return 0;
}

int openi(const char *name)
{
    // a server's reply: the input is already a command's output
    if (memsrc || (xpktflag && fpcmd[ZXINFN] && fp[ZXINFN]))
        return 1;
    int n = sndstdin ? 1 : ZXINFN;
    if (!name)
        name = "";
    if (!authorized(name))
        return 0;
    if (zopeni(n, name))
        return 1;
    char local[ZMAXNAME + 1];
    zrtol(name, local);
    if (local[0] && strcmp(local, name) != 0 && zopeni(n, local))
        return 1;
    tlog(F110, name, "could not be opened", 0);
    return 0;
}

int openo(const char *name, xfattr *a, fcb *f)
{
    if (!name)
        name = "";
    if (rcvstdout) {
        outname[0] = '\0';
        outoldlen = -1;
        int r = zopeno(1, name, a, f);
        outopen = r > 0;
        return r;
    }
    if (cxseen || czseen || discardfile) {
        tlog(F100, " open cancelled", "", 0);
        return 1;
    }
    if (!authorized(name))
        return 0;
    // An append keeps the user's data: only what this transfer adds may go.
    outoldlen = f && f->disp == 1 ? zchki(name) : -1;
    if (outoldlen < -1)
        outoldlen = -1;
    // A name the peer sent may replace only what the collision action let
    // stand there; anything new must really be new.
    int opened = ofnpeer ? zopenpeer(name, f, ofn1exists && strcmp(name, ofn1) == 0)
                         : zopeno(ZXOUTFN, name, a, f);
    if (!opened) {
        tlog(F110, "Failure to open", name, 0);
        return 0;
    }
    snprintf(outname, sizeof outname, "%s", name);
    outopen = 1;
    return 1;
}

static void logmode(const char *fileword, const char *xferword)
{
    if (binary) {
        tlog(F100, " mode: binary", "", 0);
        return;
    }
    tlog(F100, " mode: text", "", 0);
    tlog(F110, fileword, fcsinfo[fcharset].keyword, 0);
    tlog(F110, xferword, tcharset ? tcsinfo[tcharset].keyword : "transparent", 0);
}

int opena(const char *name, xfattr *a)
{
    dumpattr(name, a);
    filechars = 0;
    fcb f;
    f.blksize = fblksiz;
    f.cs = fcharset;
    f.lrecl = frecl;
    f.recfm = frecfm;
    f.cc = fcctl;
    f.org = forg;
    f.type = binary;
    f.disp = fncact == 3 ? 1 : 0;
    f.reserved = 0;
    f.lblopts = lblfeatures;

    if (a && a->disposition.len > 0 && a->disposition.val[0] == 'R') {
        // a resent file continues the one already here, under its own name
        name = ofn1;
        screen(XD_ASNAME, 0, 0, ofn1);
        if ((fncrestore ? fncsaved : fncact) == 0)
            snprintf(filnam, sizeof filnam, "%s", ofn1);
    } else if (fncact == 2 && ofn2[0] && !(cxseen || czseen || discardfile) &&
               (ofnpeer ? ofn1exists : zchki(name) >= 0)) {
        // only a file that will really be written moves the old one aside
        if (zrename(name, ofn2) < 0) {
            ermsgp = "Can't create backup file";
            return 0;
        }
        ofn1exists = 0;
    }
    if (!openo(name, a, &f)) {
        screen(XD_ERROR, 0, 0, "Can't open output file");
        tlog(F100, "Failure to open", "", 0);
        return 0;
    }
    tlog(F110, " local name:", name, 0);
    logmode(" file character-set", " xfer character-set");
    if (fsize >= 0)
        screen(XD_SIZE, 0, fsize, "");
    return 1;
}

int opentrm(xfattr *a)
{
    totchars = 0;
    filechars = 0;
    if (!binrestore) {
        binsaved = binary;
        binrestore = 1;
    }
    binary = 0;
    outname[0] = '\0';
    outoldlen = -1;
    int r = zopeno(ZSTDIO, "", a, nullptr);
    outopen = r > 0;
    return r;
}

// Set while an error closes the files: what was moved so far is no
// complete file, and it is counted as a failed one.
static int failing;

int clsinf()
{
    int r;
    if (memsrc) {
        memsrc = 0;
        memptr = nullptr;
        r = 1;
    } else {
        r = zclosefn(ZXINFN);
    }
    // Only a file that was open has a status to show.
    if (r != 0) {
        if (failing)
            filesfailed++;
        if (cxseen || czseen || failing) {
            screen(XD_STATUS, XS_INTERRUPTED, 0, "");
        } else if (discardfile) {
            screen(XD_STATUS, XS_REFUSED, 0, refusedtxt);
        } else {
            filestats();
            screen(XD_STATUS, XS_OK, 0, "");
        }
    }
    sendstart = 0;
    return r;
}

// Undoes what this transfer wrote to its output file.
static void dropoutput()
{
    if (!outopen || !outname[0])
        return;
    if (outoldlen >= 0) {
        if (truncate(outname, (off_t)outoldlen) != 0 && debuglogon)
            debug(F110, "clsof can't cut back", outname, outoldlen);
    } else if (zremove(outname) < 0 && debuglogon) {
        debug(F110, "clsof can't delete", outname, 0);
    }
}

int clsof(int disp)
{
    int wasopen = outopen || zisopen(ZXOUTFN) > 0;
    // The close writes the last of the buffer, still in this file's mode.
    int held = decfinish();
    int r = zclosefn(ZXOUTFN);
    if (held < 0)
        r = -1;
    if (binrestore) {
        binary = binsaved;
        binrestore = 0;
    }
    if (fncrestore) {
        fncact = fncsaved;
        fncrestore = 0;
    }
    if (r < 0) {
        tlog(F110, "Failure to close", filnam, 0);
        screen(XD_STATUS, XS_ERROR, 0, "Failure to close");
    }
    if (wasopen) {
        if (disp == 0) {
            // a file whose close failed is not shown as complete
            if (r >= 0) {
                filestats();
                screen(XD_STATUS, XS_OK, 0, "");
                if (debuglogon)
                    debug(F100, "Closed", "", 0);
            }
        } else if (keepincomplete) {
            if (failing)
                filesfailed++;
            else
                filestats();
            if (!discardfile)
                tlog(F100, " incomplete: kept", "", 0);
            screen(XD_STATUS, XS_INCOMPLETE, 0, "");
        } else {
            if (failing)
                filesfailed++;
            dropoutput();
            tlog(F100, " incomplete: discarded", "", 0);
            screen(XD_STATUS, XS_DISCARDED, 0, "");
        }
    }
    resendlen = 0;
    resendrcv = 0;
    outopen = 0;
    outoldlen = -1;
    outname[0] = '\0';
    cxseen = 0;
    return r;
}

int clsfailed()
{
    failing = 1;
    clsinf();
    int r = clsof(1);
    failing = 0;
    return r;
}
