// Attribute packets: what the sender tells about a file before its data, and
// what the receiver makes of it.
#include "xfer/attr.h"
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include "charset/csdesc.h"
#include "charset/xlat.h"
#include "cmd/log.h"
#include "cmd/settings.h"
#include "sys/files/files.h"
#include "xfer/buffers.h"
#include "xfer/display.h"
#include "xfer/encode.h"
#include "xfer/packet.h"
#include "xfer/protocol.h"
#include "xfer/protostate.h"
#include "xfer/recv.h"
#include "xfer/send.h"
#include "xfer/window.h"

// The value of binary before a type entry changed it; it means something only while binrestore is
// 1.
int binsaved = 0;
int binrestore = 0;
// The same pair for fncact, which a RESEND turns into 3 (append) for one file.
int fncsaved = 0;
int fncrestore = 0;
// Bytes of the file already here when a RESEND is asked for, 0 when there is none; gattr reports
// it in the reply.
int64_t resendlen = 0;
int resendrcv = 0;
char refusedtxt[REFUSETXTLEN];

// The values of the incoming file's attributes live here; a record points
// into these until the next A packet.
static char a_type[ATTR_SHORTMAX + 1];
static char a_date[ATTR_DATEMAX + 1];
static char a_enc[ATTR_SHORTMAX + 1];
static char a_disp[ATTR_DISPMAX + 1];
static char a_sysid[ATTR_SHORTMAX + 1];
static char a_sysparam[ATTR_SYSPMAX + 1];
static char a_reply[96];
// Shared by all unset text fields, so that val is a valid empty string and never null. Nothing may
// be written through it.
static char a_empty[1];

// Stores the pointer without copying, so v must outlive the record's use of it.
static void settext(xfstr *f, char *v, int len)
{
    f->val = v;
    f->len = len;
}

// Must run before a record is filled or dumped. Numbers start at -1 because 0 is a real length; a
// text that was not sent has len 0.
void attrinit(xfattr *a)
{
    a->lengthk = -1;
    a->blksize = -1;
    a->length = -1;
    xfstr *texts[] = {&a->type,   &a->date,        &a->creator,     &a->account,  &a->area,
                      &a->password, &a->access,    &a->encoding,    &a->disposition,
                      &a->lprotection, &a->gprotection, &a->systemid, &a->recfm,
                      &a->sysparam, &a->reply};
    for (xfstr *f : texts)
        settext(f, a_empty, 0);
}

// What a data packet carries, so that the A packet never passes the length
// the peer said it accepts.
int attrcap()
{
    return pktcapacity(spsiz);
}

// The A packet text being built; an entry that does not fit marks it too long.
struct attrbuf {
    char text[1024];
    int len;
    int overflow;
};

// Appends the tag, the length as one printable character, then the value. Type B8 becomes ""B8, as
// tochar(2) is a double quote. An entry that fails is left out whole, and overflow makes sattr
// drop the full list.
static void putentry(attrbuf *b, int tag, const char *val, int vlen)
{
    // 94 is the largest length that one printable character can carry; it is sent as a tilde.
    if (vlen > 94 || b->len + 2 + vlen >= (int)sizeof b->text) {
        b->overflow = 1;
        return;
    }
    b->text[b->len++] = (char)tag;
    b->text[b->len++] = (char)tochar(vlen);
    memcpy(b->text + b->len, val, (size_t)vlen);
    b->len += vlen;
}

// A length of 3000 becomes 1$3000: tag 1, then $ for four digits.
static void putnumber(attrbuf *b, int tag, int64_t n)
{
    char num[24];
    int l = snprintf(num, sizeof num, "%" PRId64, n);
    putentry(b, tag, num, l);
}

// Builds the list entry by entry from zfillattr's record and sends it as one A packet, returning 0
// when sent and -1 on failure. A nonzero flag leaves out date, lengths and block size. The peer's
// answer goes to rsattr.
int sattr(int flag)
{
    xfattr x;
    attrinit(&x);
    if (zfillattr(&x) < 0)
        return -1;
    if (nxtpkt() < 0)
        return -1;
    attrbuf b;
    b.len = 0;
    b.overflow = 0;
    if (attr_sysid_out && x.systemid.len > 0)
        putentry(&b, '.', x.systemid.val, x.systemid.len);
    if (attr_type_out) {
        // Any nonzero mode is announced as B8, and mode 2 drops to 1 once it has been.
        if (binary) {
            putentry(&b, '"', "B8", 2);
            if (binary == 2)
                binary = 1;
        } else {
            putentry(&b, '"', "AMJ", 3);
            // The encoding goes only with text. C is followed by the designator, which getencoding
            // looks up on the receiving side.
            if (attr_enc_out) {
                if (tcharset == XCS_TRANSPARENT) {
                    putentry(&b, '*', "A", 1);
                } else {
                    char enc[ATTR_SHORTMAX + 2];
                    int l = snprintf(enc, sizeof enc, "C%s", tcsinfo[tcharset].designator);
                    putentry(&b, '*', enc, l);
                }
            }
        }
    }
    if (!flag && x.length >= 0) {
        if (attr_date_out && x.date.len > 0)
            putentry(&b, '#', x.date.val, x.date.len);
        if (attr_len_out) {
            // The size goes out in K and in bytes; gattr uses the K value only when the byte
            // length is absent.
            putnumber(&b, '!', x.lengthk);
            putnumber(&b, '1', x.length);
        }
        if (attr_blk_out && fblksiz > 0)
            putnumber(&b, '(', fblksiz);
    }
    // Mail wins when both flags are set, and dispparm follows the letter, as in "P-o draft".
    if ((sndmail || sndprint) && attr_disp_out) {
        char disp[DISPPARMLEN + 2];
        int l = snprintf(disp, sizeof disp, "%c%s", sndmail ? 'M' : 'P', dispparm);
        putentry(&b, '+', disp, l);
    }
    // R asks the receiver how much of the file it already holds; rsattr reads that from the reply.
    if (sndkind == 2)
        putentry(&b, '+', "R", 1);
    // The list ends with tag @ and length 0, which is sent as a space.
    b.text[b.len++] = '@';
    b.text[b.len++] = ' ';
    b.text[b.len] = '\0';
    // A list that is too long is sent empty rather than cut, since a cut could fall inside an
    // entry. The file then travels without attributes, but the exchange goes on.
    if (b.overflow || b.len > attrcap()) {
        if (debuglogon)
            debug(F101, "sattr pkt too long", "", b.len);
        b.len = 0;
        b.text[0] = '\0';
    }
    if (spack('A', pktnum, b.len, b.text) < 0)
        return -1;
    return 0;
}

// Reads a decimal number of at most ATTR_NUMMAX characters; -1 when none.
static int64_t attrnum(const char *v, int len)
{
    if (len > ATTR_NUMMAX)
        len = ATTR_NUMMAX;
    int64_t n = 0;
    int digits = 0;
    // Reading stops at the first character that is not a digit, so "12a" gives 12.
    for (int i = 0; i < len && v[i] >= '0' && v[i] <= '9'; i++, digits++) {
        // Stops before n * 10 + 9 could overflow; a number this large reads as INT64_MAX instead
        // of wrapping.
        if (n > (INT64_MAX - 9) / 10)
            return INT64_MAX;
        n = n * 10 + (v[i] - '0');
    }
    return digits ? n : -1;
}

// Keeps at most max characters of a value; the rest is skipped.
static void keeptext(xfstr *f, char *buf, int max, const char *v, int len)
{
    // buf needs max + 1 bytes. The value in the packet has no terminator of its own, so one is
    // added to the copy.
    if (len > max)
        len = max;
    memcpy(buf, v, (size_t)len);
    buf[len] = '\0';
    settext(f, buf, len);
}

// The refusals of one A packet: the tags in order, each logged once.
struct refusals {
    char tags[32];
    int n;
};

static void refuse(refusals *r, int tag, const char *logtext)
{
    // Tags beyond the 31st are dropped from the reply. Calling this does not stop the parsing:
    // gattr refuses the file at the end if any tag was stored.
    if (r->n < (int)sizeof r->tags - 1)
        r->tags[r->n++] = (char)tag;
    // A file already marked as refused is not logged again; a null logtext also keeps the log
    // quiet.
    if (logtext && !rcvrefused)
        tlog(F100, logtext, "", 0);
}

// The type entry: A, B and I are known; the file's mode follows the sender's.
static void gettype(refusals *r, const char *v, int len, xfattr *a)
{
    keeptext(&a->type, a_type, ATTR_SHORTMAX, v, len);
    // An earlier change is undone first. Otherwise the mode forced by the previous file would be
    // saved as the user's own.
    if (binrestore) {
        binary = binsaved;
        binrestore = 0;
    }
    int t = len > 0 ? v[0] : 0;
    // An empty value gives t = 0 and is refused like an unknown type. Text is also refused in mode
    // 3 unless xpktflag is set.
    if ((t == 'A' && binary == 3 && !xpktflag) || (t != 'A' && t != 'B' && t != 'I')) {
        refuse(r, '"', " refused: type");
        return;
    }
    int want = binary;
    if (t == 'A')
        want = 0;
    else if (t == 'B' && binary != 3)
        want = 1;
    if (want != binary) {
        binsaved = binary;
        binrestore = 1;
        binary = want;
    }
}

static void getencoding(refusals *r, const char *v, int len, xfattr *a)
{
    // The copy comes first because xcslookup needs the terminated text that starts at a_enc + 1.
    keeptext(&a->encoding, a_enc, ATTR_SHORTMAX, v, len);
    int e = len > 0 ? v[0] : 0;
    if (e == 'A') {
        tcharset = XCS_TRANSPARENT;
        // rcvxfn depends on tcharset and must be chosen anew whenever that changes.
        rcvxfn = rcvxlat[tcharset][fcharset];
    } else if (e == 'C') {
        int t = xcslookup(a_enc + 1);
        if (t >= 0) {
            tcharset = t;
            rcvxfn = rcvxlat[tcharset][fcharset];
        } else {
            if (debuglogon)
                debug(F110, "gattr: xfer charset unknown", a_enc + 1, 0);
            // With unkcskeep set, the file is accepted and tcharset stays as it was.
            if (!unkcskeep)
                refuse(r, '*', " refused: character set");
        }
    } else if (!unkcskeep) {
        refuse(r, '*', " refused: encoding");
    }
}

static void getdisposition(refusals *r, const char *v, int len, xfattr *a, const char *checkname)
{
    keeptext(&a->disposition, a_disp, ATTR_DISPMAX, v, len);
    int d = len > 0 ? v[0] : 0;
    // Only R and P are accepted; M, which sattr can send, is refused here.
    if (d != 'R' && d != 'P') {
        refuse(r, '+', " refused: disposition");
        return;
    }
    if (d == 'R') {
        resendrcv = 1;
        int64_t have = zchki(checkname);
        resendlen = have < 0 ? 0 : have;
        // With nothing to add to, the collision action stays. The fncrestore test keeps a second R
        // from saving the 3 set here as the user's action.
        if (resendlen > 0 && !fncrestore) {
            fncsaved = fncact;
            fncrestore = 1;
            fncact = 3;
        }
    }
}

// Parses the entries into a, then decides on the file as a whole: 0 accepts, -1 refuses, and
// a->reply holds the answer for the sender. It also sets fsize, and may change the mode, character
// set and collision action for this file.
int gattr(const char *data, xfattr *a)
{
    // Fixed before the loop, because a disposition entry can change fncact.
    const char *checkname = fncact == 0 && ofn1exists ? ofn1 : filnam;
    refusals r;
    r.n = 0;
    // Cleared for every packet, so that an earlier file's RESEND does not carry over.
    resendrcv = 0;
    int dlen = data ? (int)strlen(data) : 0;
    // An entry whose length runs past the data ends the list: what follows
    // would be read from outside the packet.
    for (int i = 0; i + 2 <= dlen;) {
        int tag = (unsigned char)data[i];
        int len = unchar((unsigned char)data[i + 1]);
        // unchar gives a negative length for a character below the space, which would move i
        // backwards.
        if (len < 0 || i + 2 + len > dlen)
            break;
        const char *v = data + i + 2;
        i += 2 + len;
        switch (tag) {
        case '!':
            if (attr_len_in)
                a->lengthk = attrnum(v, len);
            break;
        case '"':
            if (attr_type_in)
                gettype(&r, v, len, a);
            break;
        case '#':
            if (attr_date_in) {
                keeptext(&a->date, a_date, ATTR_DATEMAX, v, len);
                if (fncact == 6 && zstime(checkname, a, 1) == 1)
                    refuse(&r, '#', " refused: date");
            }
            break;
        case '(':
            if (attr_blk_in) {
                int64_t n = attrnum(v, len);
                // The field has 32 bits, so larger values are clamped; -1 for "no number" passes
                // through.
                a->blksize = n > INT32_MAX ? INT32_MAX : (int32_t)n;
            }
            break;
        case '*':
            if (attr_enc_in)
                getencoding(&r, v, len, a);
            break;
        case '+':
            if (attr_disp_in)
                getdisposition(&r, v, len, a, checkname);
            break;
        case '.':
            if (attr_sysid_in)
                keeptext(&a->systemid, a_sysid, ATTR_SHORTMAX, v, len);
            break;
        case '0':
            if (attr_sysinfo_in)
                keeptext(&a->sysparam, a_sysparam, ATTR_SYSPMAX, v, len);
            break;
        case '1':
            if (attr_len_in)
                a->length = attrnum(v, len);
            break;
        default:
            // Unknown tags are skipped by their length, and so is the closing @.
            break;
        }
    }
    // Space is checked after the loop because the two lengths may come in either order. A length
    // of 3 K asks for 3072 bytes, and a product that would overflow becomes INT64_MAX.
    if (attr_len_in) {
        if (a->length < 0 && a->lengthk >= 0) {
            int64_t need = a->lengthk > INT64_MAX / 1024 ? INT64_MAX : a->lengthk * 1024;
            if (!zchkspa(checkname, need))
                refuse(&r, '!', " refused: length");
        } else if (a->length >= 0 && !zchkspa(checkname, a->length)) {
            refuse(&r, '1', " refused: length");
        }
    }
    if (a->length >= 0)
        fsize = a->length;
    else if (a->lengthk >= 0)
        fsize = a->lengthk > INT64_MAX / 1024 ? INT64_MAX : a->lengthk * 1024;
    else
        fsize = -1;

    int n = 0;
    if (r.n == 0 && resendrcv) {
        // gettype may have changed binary by now, so this tests the mode of this file. Other modes
        // refuse the RESEND with +, without a log line.
        if (binary == 1) {
            char digits[24];
            int l = snprintf(digits, sizeof digits, "%" PRId64, resendlen);
            // The reply is 1, the digit count as a character, then the digits: for 10 bytes held,
            // 1"10.
            n = snprintf(a_reply, sizeof a_reply, "1%c%s", tochar(l), digits);
            // An accepted RESEND lifts an earlier discard, unless rcvrefused is set.
            if (!rcvrefused) {
                discardfile = 0;
                refusal = -1;
            }
        } else {
            refuse(&r, '+', nullptr);
        }
    } else if (r.n == 0 && discardfile) {
        // The file was marked for discarding before this packet. The tag ? stands for its name, as
        // in refusenames.
        refuse(&r, '?', nullptr);
    }
    if (r.n > 0) {
        // N and the tags in the order they were refused; only the first becomes refusal.
        n = snprintf(a_reply, sizeof a_reply, "N%.*s", r.n, r.tags);
        discardfile = 1;
        refusal = (unsigned char)r.tags[0];
    } else if (!resendrcv) {
        a_reply[0] = '\0';
        n = 0;
    }
    settext(&a->reply, a_reply, n);
    return r.n > 0 ? -1 : 0;
}

// The sender's side of the exchange: reads the reply to the A packet. -1 means the file was
// refused, with the reason left in refusedtxt; 0 means go on, with refusedtxt emptied.
int rsattr(const char *data)
{
    if (!data)
        data = "";
    if (data[0] == 'N') {
        snprintf(refusedtxt, sizeof refusedtxt, "%s", refusetxt(data));
        tlog(F110, " refused:", refusedtxt, 0);
        return -1;
    }
    // A start position counts only if this side asked for a RESEND. For 1"10, n is 2, the four
    // characters are enough, and sending starts at byte 10.
    if (sndkind == 2 && data[0] == '1' && data[1]) {
        int dlen = (int)strlen(data);
        int n = unchar((unsigned char)data[1]);
        // the digit count must stay inside the reply
        if (n > 0 && 2 + n <= dlen) {
            int64_t off = attrnum(data + 2, n);
            // With 0 or no number, sendstart is left alone.
            if (off > 0) {
                sendstart = off;
                if (zfseek(sendstart) != 0 && debuglogon)
                    debug(F101, "rsattr: can't position input at", "", sendstart);
                if (dispstyle == XDS_FULLSCREEN)
                    screen(XD_SIZE, 0, fsize, "");
            }
        }
    }
    refusedtxt[0] = '\0';
    return 0;
}

// Names of the refused attributes for the tags 33 to 64.
static const char *const refusenames[] = {
    "size",     "type",        "date",       "creator", "account",    "area",     "password",
    "blocksize", "access",     "encoding",   "disposition", "protection", "protection",
    "origin",   "format",      "sys-dependent", "size", "2",       "3",        "4",
    "5",        "6",           "7",          "8",       "9",          ":",        ";",
    "<",        "=",           ">",          "name",    "@",
};
static_assert(sizeof refusenames / sizeof refusenames[0] == 32, "one name per tag 33..64");

// Gives the reason in an N reply, or an empty string for other replies. The result may lie in a
// static buffer that a later call overwrites, so rsattr copies it. It also records the tag in
// refusal.
const char *refusetxt(const char *reply)
{
    static char text[REFUSETXTLEN];
    if (!reply || reply[0] != 'N')
        return "";
    int t = (unsigned char)reply[1];
    // No tag follows the N, so the rest is taken as the reason in plain text; a bare N gives an
    // empty one.
    if (t <= ' ') {
        snprintf(text, sizeof text, "%s", reply + 1);
        return text;
    }
    // A refusal of 1 is reported as the name whatever tag came, and is not overwritten.
    if (refusal == 1)
        return "name";
    refusal = t;
    if (t > 64)
        return "unknown";
    // t is 33 to 64 here, so the index is 0 to 31; tag 1, code 49, gives entry 16, "size".
    return refusenames[t - 33];
}

// The fields in the order the debug log shows them; the numbers by kind.
enum { DUMP_TEXT, DUMP_LENGTHK, DUMP_BLKSIZE, DUMP_LENGTH };
static const struct {
    const char *label;
    int kind;
    // Selects the record's field for DUMP_TEXT; null for the numbers, which dumpattr reads by
    // kind.
    xfstr xfattr::*text;
} dumpfields[] = {
    {" length in K", DUMP_LENGTHK, nullptr},   {" file type", DUMP_TEXT, &xfattr::type},
    {" creation date", DUMP_TEXT, &xfattr::date}, {" creator", DUMP_TEXT, &xfattr::creator},
    {" account", DUMP_TEXT, &xfattr::account}, {" area", DUMP_TEXT, &xfattr::area},
    {" password", DUMP_TEXT, &xfattr::password}, {" blksize", DUMP_BLKSIZE, nullptr},
    {" access", DUMP_TEXT, &xfattr::access},   {" encoding", DUMP_TEXT, &xfattr::encoding},
    {" disposition", DUMP_TEXT, &xfattr::disposition},
    {" lprotection", DUMP_TEXT, &xfattr::lprotection},
    {" gprotection", DUMP_TEXT, &xfattr::gprotection},
    {" systemid", DUMP_TEXT, &xfattr::systemid}, {" recfm", DUMP_TEXT, &xfattr::recfm},
    {" sysparam", DUMP_TEXT, &xfattr::sysparam}, {" length", DUMP_LENGTH, nullptr},
    {" reply", DUMP_TEXT, &xfattr::reply},
};

void dumpattr(const char *name, const xfattr *a)
{
    if (!debuglogon)
        return;
    debug(F110, "Attributes for incoming file ", name, 0);
    for (const auto &d : dumpfields) {
        switch (d.kind) {
        // Unset texts print as empty because attrinit pointed them at a_empty.
        case DUMP_TEXT: debug(F110, d.label, (a->*d.text).val, 0); break;
        case DUMP_LENGTHK: debug(F101, d.label, "", a->lengthk); break;
        case DUMP_BLKSIZE: debug(F101, d.label, "", a->blksize); break;
        default: debug(F101, d.label, "", a->length); break;
        }
    }
}
