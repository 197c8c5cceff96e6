// The sender's side of a transaction: the file list, each file's header,
// its data through the window and its end, the end of the transaction and
// its statistics; also the client's command packets.
#include "xfer/send.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "charset/csdesc.h"
#include "cmd/log.h"
#include "cmd/settings.h"
#include "sys/console.h"
#include "sys/files/files.h"
#include "sys/line.h"
#include "xfer/buffers.h"
#include "xfer/display.h"
#include "xfer/encode.h"
#include "xfer/packet.h"
#include "xfer/params.h"
#include "xfer/protocol.h"
#include "xfer/server.h"
#include "xfer/xfiles.h"

// Sends a batch of files, or one stream of text, as a run of packets. sinit picks the source and
// puts its first name into filnam before the S packet goes out; sfile sends a header and resets
// the per-file counters, sdata fills window slots, seof or sxeof ends the file, and sndeot ends
// the batch. gnfile walks the names through sndsrc, sendlist and nfils, while pktnum carries a
// slot claimed by one step into the next. cxseen and czseen cut that path short.
int64_t fsize = -1;
int64_t totchars = 0;
int filecount = 0;
int filesfailed = 0;
long fsecs = 0;
// Set when the current file has no more data to send but earlier packets are still in the window.
int drain = 0;

// Static because sendlist still points here after sinit returns.
static char *stdinlist[2];              // the one-name list of standard input
static char cmargbuf[FILNAMLEN];

static const char *fcsname(int f)
{
    return f >= 0 && f < NFILECS ? fcsinfo[f].keyword : "";
}

static const char *tcsname(int t)
{
    return t > 0 && t < NXFERCS ? tcsinfo[t].keyword : "transparent";
}

// r is gnfile's zero or negative result; -1 is worded by whether spec holds wildcards.
static const char *nofilemsg(int r, const char *spec)
{
    switch (r) {
    case -5: return "Too many files match wildcard";
    case -4: return "Cancelled";
    case -3: return "Read access denied";
    case -2: return "File is not readable";
    case -1: return zhaswild(spec) ? "No files match" : "File not found";
    default: return "No filespec given!";
    }
}

// Returns 1 with the S packet sent, or 0 after reporting why there is no first file: to the peer
// from a server, otherwise on the screen.
int sinit()
{
    filesfailed = 0;
    filecount = 0;
    if (nfils < 0) {
        // The command's own expansion may be stale by now; the walk expands it again.
        snprintf(cmargbuf, sizeof cmargbuf, "%s", cmarg ? cmarg : "");
        stdinlist[0] = cmargbuf;
        stdinlist[1] = nullptr;
        sendlist = stdinlist;
        nfils = 1;
    }
    // Must be taken before the zero case sets nfils to 1: a sndsrc of 0 tells gnfile to use the
    // name as a mere label, without looking for a file.
    sndsrc = nfils;
    if (nfils == 0) {
        snprintf(cmargbuf, sizeof cmargbuf, "%s", cmarg2 && *cmarg2 ? cmarg2 : "stdin");
        cmarg2 = "";
        stdinlist[0] = cmargbuf;
        stdinlist[1] = nullptr;
        sendlist = stdinlist;
        nfils = 1;
    }
    const char *spec = sendlist && sendlist[0] ? sendlist[0] : "";
    char specbuf[FILNAMLEN];
    // gnfile moves sendlist on, so the first name is kept here for the error text.
    snprintf(specbuf, sizeof specbuf, "%s", spec);
    int r = gnfile();
    if (r <= 0) {
        const char *msg = nofilemsg(r, specbuf);
        if (server)
            errpkt(msg);
        else
            screen(XD_ERROR, 0, 0, msg);
        tlog(F110, specbuf, msg, 0);
        freerpkt(0);
        return 0;
    }
    if (!local && !server)
        sleep_secs(senddelay);
    freerpkt(0);
    sipkt('S');
    char *when = nullptr;
    tlog(F110, "Transaction begins", os2_timetext(&when), 0);
    tlog(F110, "Global file mode:", binary ? "binary" : "text", 0);
    tlog(F100, "", "", 0);
    return 1;
}

// A name from the list or the expansion becomes the current file when it
// is a readable regular file.
static int takefile(const char *name, int *last)
{
    int64_t size = zchki(name);
    if (size >= 0 && strlen(name) < FILNAMLEN) {
        strcpy(filnam, name);
        fsize = size;
        return 1;
    }
    // A name too long for filnam is skipped like one that gave -1: 256 characters would leave no
    // room for the NUL. Other negative codes pass through as the reason.
    if (size == -1 || size >= 0) {
        tlog(F111, name, "not sent, reason", -1);
        screen(XD_STATUS, XS_SKIPPED, 0, name);
        *last = -1;
    } else {
        *last = (int)size;
    }
    return 0;
}

// Returns 1 with filnam set, 0 when the names run out, or a negative reason. A file that cannot be
// taken does not stop the walk; its reason stays in last and is returned if nothing after it
// succeeds.
int gnfile()
{
    static char name[ZMAXPATH + 1];
    fsize = -1;
    if (sndsrc == 0) {
        if (nfils < 1 || !sendlist || !sendlist[0])
            return 0;
        snprintf(filnam, FILNAMLEN, "%s", sendlist[0]);
        // The single source is handed out once; the next call finds nfils at 0 and ends.
        nfils = 0;
        return 1;
    }
    if (czseen) {
        tlog(F100, "Transaction cancelled", "", 0);
        return -4;
    }
    int last = 0;
    for (;;) {
        // Negative while an expansion is under way: a specification with three matches is handed
        // out over three calls, then the list resumes.
        if (sndsrc < 0) {
            if (znext(name) > 0) {
                if (takefile(name, &last))
                    return 1;
                continue;
            }
            sndsrc = 1;
        }
        if (nfils < 1 || !sendlist || !*sendlist) {
            filnam[0] = '\0';
            return last;
        }
        const char *spec = *sendlist++;
        nfils--;
        int n = zxpand(spec);
        if (n < 0)
            return -5;
        if (n == 0) {
            last = -1;
            continue;
        }
        if (n > 1) {
            sndsrc = -1;
            continue;
        }
        znext(name);
        if (takefile(name, &last))
            return 1;
    }
}

// src into dst, cut to what dst holds.
static void cutcopy(char *dst, const char *src, size_t size)
{
    // size must be at least 1, as the NUL takes a byte: with size 4, "abcdef" becomes "abc".
    size_t n = strlen(src);
    if (n >= size)
        n = size - 1;
    memcpy(dst, src, n);
    dst[n] = '\0';
}

// The name the file header carries, into hdr (FILNAMLEN bytes).
static void headername(char *hdr)
{
    static char conv[ZMAXPATH + 2];
    if (cmarg2 && *cmarg2) {
        snprintf(hdr, FILNAMLEN, "%s", cmarg2);
        // The as-name serves one header; later files go under their own names.
        cmarg2 = "";
    } else if (fnspath) {
        char *p;
        zstrip(filnam, &p);
        snprintf(hdr, FILNAMLEN, "%s", *p ? p : "UNKNOWN");
    } else {
        snprintf(hdr, FILNAMLEN, "%s", filnam);
    }
    if (fnconv) {
        zltor(hdr, conv);
        cutcopy(hdr, conv, FILNAMLEN);
    }
}

// A nonzero x sends an X header titled by xtext, otherwise an F header. Returns 0 when no slot is
// free or the input cannot be opened or positioned.
int sfile(int x)
{
    static char hdr[FILNAMLEN];
    shiftstate = 0;
    if (nxtpkt() < 0)
        return 0;
    const char *name;
    if (x) {
        name = xtext ? xtext : "";
    } else {
        headername(hdr);
        name = hdr;
    }
    if (!openi(filnam))
        return 0;
    if (sndkind == 3 && sendstart > 0 && zfseek(sendstart))
        return 0;
    // A drive prefix is not sent: "C:notes.txt" goes out as "notes.txt".
    if (isalpha((unsigned char)name[0]) && name[1] == ':')
        name += 2;
    encstr(name);
    spack(x ? 'X' : 'F', pktnum, encsize, encdata);
    if (x) {
        screen(XD_XTEXT, 'X', pktnum, name);
        tlog(F110, "Sending from:", name, 0);
    } else {
        screen(XD_NAME, 'F', pktnum, filnam);
        screen(XD_ASNAME, 0, 0, name);
        screen(XD_SIZE, 0, fsize, "");
        tlog(F110, "Sending", filnam, 0);
        tlog(F110, " as", name, 0);
        if (binary) {
            tlog(F101, " mode: binary", "", binary);
        } else {
            tlog(F100, " mode: text", "", 0);
            tlog(F110, " file character set", fcsname(fcharset), 0);
            tlog(F110, " xfer character set", tcsname(tcharset), 0);
        }
    }
    filecount++;
    xfrkeyhelp(filecount);
    filechars = 0;
    // Tells sdata that this file's data has not begun, so it clears a drain left by the previous
    // file.
    getstate = 1;
    refusal = -1;
    fsecs = timer_elapsed();
    return 1;
}

// Returns 1 after sending, 0 when it has to wait for the window, and -1 when the file's end can be
// sent.
int sdata()
{
    if (getstate == 1)
        drain = 0;
    // With packets 5 to 7 outstanding and 8 claimed but unsent, this gives 0 until winlo reaches
    // 8, then -1.
    if (drain)
        return pktnum == winlo ? -1 : 0;
    int slots = sbufnum;
    for (int i = 0; i < slots; i++) {
        if (nxtpkt() < 0)
            return 0;
        if (cxseen || czseen) {
            // With a single slot there are no earlier packets to wait for.
            if (wslots < 2)
                return -1;
            drain = 1;
            return 0;
        }
        int n = getpkt(spsiz, 1);
        if (n == 0) {
            if (winlo == pktnum)
                return -1;
            drain = 1;
            return 0;
        }
        spack('D', pktnum, n, encdata);
        // the peer's answers are waiting: read them before sending more
        if (ttchk() > 4)
            break;
    }
    return 1;
}

// A nonempty s travels in the Z packet and counts the file as failed; on the receiving side, reof
// cancels the file when that data begins with D.
int eofpkt(const char *s)
{
    if (s && *s) {
        spack('Z', pktnum, (int)strlen(s), s);
        exitstatus |= ACT_SEND;
        tlog(F100, " *** interrupted, sending discard request", "", 0);
        filesfailed++;
    } else {
        spack('Z', pktnum, 0, "");
    }
    discardfile = 0;
    shiftstate = 0;
    return 0;
}

int seof(const char *s)
{
    // Reuses the number sdata claimed but left unsent, so the sequence has no gap.
    if (getsbuf(pktnum) < 0)
        return -1;
    return eofpkt(s);
}

int sxeof(const char *s)
{
    // Claims a new number instead, for when the current one is already used.
    if (nxtpkt() < 0)
        return -1;
    return eofpkt(s);
}

int sndeot()
{
    if (nxtpkt() < 0)
        return -1;
    spack('B', pktnum, 0, "");
    // A czseen left set would make gnfile end the next transaction with -4.
    discardfile = czseen = cxseen = 0;
    xferstats();
    return 0;
}

int sndcmdpkt(int type, const char *s)
{
    if (getsbuf(pktnum) < 0)
        return -1;
    if (encstr(s) < 0)
        return -1;
    spack(type, pktnum, encsize, encdata);
    return 0;
}

int sndrpkt()
{
    return sndcmdpkt('R', cmarg);
}

// Returns 1 when the data asks for a cancel, X for this file or Z for the batch, and 0 for null or
// other data.
int canned(const char *data)
{
    if (!data)
        return 0;
    if (data[0] == 'X')
        cxseen = 1;
    else if (data[0] == 'Z')
        czseen = 1;
    else
        return 0;
    if (debuglogon)
        debug(F110, "canned", data, 0);
    return 1;
}

void filestats()
{
    // Characters of a cancelled file count towards the total too.
    totchars += filechars;
    if (!discardfile && !cxseen && !czseen)
        tlog(F101, " complete, size", "", filechars);
}

void xferdone()
{
    discardfile = czseen = cxseen = 0;
    xferstats();
}

void xferstats()
{
    char *when = nullptr;
    tlog(F100, "", "", 0);
    tlog(F110, "Transaction complete", os2_timetext(&when), 0);
    if (filecount > 0) {
        if (filecount > 1) {
            // filecount includes failed files: 5 begun and 2 failed gives 3.
            tlog(F101, " files transferred       ", "", filecount - filesfailed);
            tlog(F101, " total file characters   ", "", totchars);
            tlog(F101, " communication line in   ", "", linein);
            tlog(F101, " communication line out  ", "", lineout);
        }
        tlog(F101, " elapsed time (seconds)  ", "", xfersecs);
        // Skips the division for a transfer under one second; 1000 characters in 3 seconds log as
        // 333.
        if (xfersecs > 0)
            tlog(F101, " effective data rate     ", "", totchars * 10 / xfersecs / 10);
    }
    if (speed < 1)
        speed = ttgetspeed();
    tlog(F100, "", "", 0);
}
