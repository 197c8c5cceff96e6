// The transfer display: serial and crt styles write lines, the fullscreen
// style keeps a 24 x 80 form painted with cursor addressing. Also the keys
// the user may press during a transfer.
#include "xfer/display.h"
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include "charset/csdesc.h"
#include "cmd/cmdline.h"
#include "cmd/exit.h"
#include "cmd/settings.h"
#include "net/netline.h"
#include "platform/term.h"
#include "sys/console.h"
#include "sys/files/files.h"
#include "term/ringbell.h"
#include "xfer/attr.h"
#include "xfer/buffers.h"
#include "xfer/encode.h"
#include "xfer/packet.h"
#include "xfer/protocol.h"
#include "xfer/protostate.h"
#include "xfer/send.h"
#include "xfer/window.h"

// Tells other code that the form is on the terminal. paint sets it; fsdone and XD_CLOSE clear it.
int fullscreenon = 0;

enum { LINEWIDTH = 78, ASNAMEMAX = 80 };

// Line-mode state: the output column, and the names kept until the header.
static int col = 0;
// XD_NAME and XD_ASNAME only store the names and raise hdrdue. The header is printed by the first
// progress call after that, so it can include an as-name that arrives later than the name.
static char lname[ZMAXPATH];
static char lasname[ASNAMEMAX + 1];
static int hdrdue = 0;
// Kilobytes already shown as dots for the current file.
static int64_t dotsk = 0;

// Length of the last packet that carried the transfer's direction (not an ACK or NAK).
static int lastpktlen = 0;

// Fullscreen state; the fields are rewritten only when they change.
static int painted = 0;
// Set by the refresh key and acted on at the next event that reaches screenc, which then paints
// the whole form again.
static int repaint = 0;
static int lastpct = 0;
// Starting values of -1 match no real count, so the first packet after a paint writes every one of
// these fields.
static int lasttyp = 0, lastlen = -1, lastslots = -1;
static long lasterrs = -1, lastcount = -1;
// Width of the file name as shown, cut or whole. XD_ASNAME uses it to place its text directly
// behind the name.
static int fsnamelen = 0;
// Totals for the closing line. They grow with each file that ends in XS_OK and return to zero at
// an S or E packet.
static long fsfiles = 0;
static int64_t fsbytes = 0;
static long lastcpssec = -1;
static int64_t lastcps = 0;
static char lasttimeleft[32];

// ---------------------------------------------------------------- helpers

static void lput(const char *s)
{
    // The column counts bytes, and both CR and LF return it to 0. Line-mode text has to pass
    // through here, or the wrapping tests work from a wrong column.
    conputs(s);
    for (; *s; s++)
        col = (*s == '\n' || *s == '\r') ? 0 : col + 1;
}

static void lnewline()
{
    lput("\n");
}

// Ends the current line first when the text would pass the column.
static void lputfit(const char *s, int limit)
{
    // At column 75 a five-character text would reach 80, past a limit of 78, so it starts a new
    // line. At column 0 even an overlong text is written as it is.
    if (col > 0 && col + (int)strlen(s) > limit)
        lnewline();
    lput(s);
}

static int sending()
{
    return !nakstate;
}

// The resume offset: what the receiver had before a RESEND or PSEND.
static int64_t offset()
{
    return sending() ? sendstart : resendlen;
}

// Position in the whole file, not the amount moved this time: after a resume at 10000, 500
// transferred characters give 10500.
static int64_t bytesdone()
{
    return filechars + offset();
}

// The order follows the conversion, file set to transfer set when sending and the reverse when
// receiving. The result is a static buffer that the next call overwrites.
static const char *cskw(int sending_side)
{
    static char text[80];
    const char *f = fcsinfo[fcharset].keyword;
    const char *t = tcsinfo[tcharset].keyword;
    if (sending_side)
        snprintf(text, sizeof text, "%s => %s", f, t);
    else
        snprintf(text, sizeof text, "%s => %s", t, f);
    return text;
}

// The file type in the words of the line-mode header.
static const char *typewords()
{
    static char text[96];
    switch (binary) {
    case 0:
        snprintf(text, sizeof text, "text, %s", tcharset == XCS_TRANSPARENT ? "transparent" : cskw(sending()));
        return text;
    case 1: return "binary";
    case 2: return "image";
    case 3: return "labeled";
    default: return "binary undefined";
    }
}

static int percent(int64_t done, int64_t size)
{
    // Sizes below 100, including the negative value for an unknown size, would make the divisor
    // below zero or negative, so they report 0.
    if (size < 100)
        return 0;
    // Dividing the size first avoids a large product but can overshoot: for 250 bytes the unit is
    // 2, so 100 done gives 50 and 250 done gives 125, which is capped at 100.
    int64_t p = done / (size / 100);
    return p > 100 ? 100 : (int)p;
}

// ---------------------------------------------------------------- line mode

static void xfrheader()
{
    char buf[ZMAXPATH + 128];
    if (col > 0)
        lnewline();
    lnewline();
    lput(sending() ? "Sending: " : "Receiving: ");
    lput(lname);
    if (lasname[0]) {
        lput(" => ");
        lput(lasname);
    }
    lnewline();
    if (fsize >= 0)
        snprintf(buf, sizeof buf, "Size: %" PRId64 ", Type: ", fsize);
    else
        snprintf(buf, sizeof buf, "Size: unknown, Type: ");
    lput(buf);
    lput(typewords());
    lnewline();
    if (dispstyle == XDS_CRT) {
        lput("    File   Percent       Packet\n");
        lput("    Bytes  Done     CPS  Length\n");
    }
    hdrdue = 0;
    // Counting starts again from zero, so a resumed file first gets dots for the part the receiver
    // already held: an offset of 10240 draws ten at once.
    dotsk = 0;
}

static void xfrprogress(int atend)
{
    // XS_OK also comes through here, so a file that had no D packet still gets its header before
    // the closing mark.
    if (hdrdue)
        xfrheader();
    int64_t done = bytesdone();
    if (dispstyle == XDS_CRT) {
        // A finished file is forced to 100, since percent gives 0 for small or unknown sizes.
        int pct = atend ? 100 : percent(done, fsize);
        long secs = timer_elapsed();
        int64_t cps = secs > 0 ? (totchars + done) / secs : 0;
        char buf[96];
        // The leading CR makes each update overwrite the one before on the same line. The added 1
        // counts one line-end character, as screen strips those from lastpktlen.
        snprintf(buf, sizeof buf, "\r%c%9" PRId64 "%5d%%%8" PRId64 "%8d ", ' ', done, pct, cps,
                 lastpktlen + 1);
        lput(buf);
        return;
    }
    int64_t k = done / 1024;
    // Draws the dots still missing: with dotsk at 2 and 5120 bytes done, k is 5 and three dots
    // follow.
    while (dotsk < k) {
        if (col >= LINEWIDTH - 1)
            lnewline();
        lput(".");
        dotsk++;
    }
}

static void linestatus(int c, const char *s)
{
    switch (c) {
    case XS_OK:
        xfrprogress(1);
        lputfit(" [OK]", LINEWIDTH);
        lnewline();
        // The crt style writes its Z here, below the finished progress line. linepacket drops the
        // Z packet itself so the letter does not appear twice.
        if (dispstyle == XDS_CRT)
            lput("Z");
        break;
    case XS_DISCARDED: lput(" [discarded]"); break;
    case XS_INTERRUPTED: lput(" [interrupted]"); break;
    case XS_SKIPPED: lput(" [skipped]"); break;
    case XS_ERROR:
        lnewline();
        lput("Error: ");
        lput(s);
        break;
    case XS_REFUSED:
        lnewline();
        lput("Refused: ");
        lput(s);
        break;
    case XS_INCOMPLETE: lput(" [incomplete]"); break;
    default: lput("*** screen() called with bad status ***"); break;
    }
}

static void linepacket(int c)
{
    // Acknowledgements are not shown; D packets become progress and the remaining types appear as
    // their letter.
    if (c == 'Y')
        return;
    if (c == 'D') {
        xfrprogress(0);
        return;
    }
    if (c == 'Z' && dispstyle == XDS_CRT)
        return;
    char letter[2] = {(char)c, 0};
    if (col > LINEWIDTH - 1)
        lnewline();
    lput(letter);
}

static void lscreen(int f, int c, int64_t n, const char *s)
{
    char buf[ZMAXPATH + 32];
    switch (f) {
    case XD_NAME:
    case XD_XTEXT:
        snprintf(lname, sizeof lname, "%s", s);
        lasname[0] = '\0';
        hdrdue = 1;
        break;
    case XD_ASNAME: snprintf(lasname, sizeof lasname, "%s", s); break;
    // No output is needed for the size, because xfrheader reads fsize itself.
    case XD_SIZE:
    case XD_CLOSE:
    case XD_CWD: break;
    case XD_STATUS: linestatus(c, s); break;
    case XD_PACKET: linepacket(c); break;
    case XD_DONE:
        ringbell(1);
        lnewline();
        break;
    case XD_ERROR:
        lnewline();
        lput("?");
        lput(s);
        lnewline();
        break;
    case XD_WARN:
        lnewline();
        lput(s);
        lnewline();
        break;
    case XD_TEXT: lputfit(s, LINEWIDTH - 1); break;
    case XD_NLTEXT:
        lnewline();
        lput(s);
        break;
    case XD_TEXTNL:
        lputfit(s, LINEWIDTH - 1);
        lnewline();
        break;
    case XD_NUMBER:
        snprintf(buf, sizeof buf, "%s: %" PRId64 "\n", s, n);
        lput(buf);
        break;
    default: lput("*** screen() called with bad object ***"); break;
    }
}

// ---------------------------------------------------------------- fullscreen

// One field: cursor to row, col (1-based), the text, the rest of the row erased.
static void field(int row, int column, const char *text)
{
    char pos[32];
    snprintf(pos, sizeof pos, "\033[%d;%dH", row, column);
    conputs(pos);
    conputs(text);
    conputs("\033[K");
}

static void fieldnum(int row, int column, int64_t n)
{
    char buf[24];
    snprintf(buf, sizeof buf, "%" PRId64, n);
    field(row, column, buf);
}

static const char *parityname()
{
    switch (parity) {
    case 0: return "none";
    case 'e': return "even";
    case 'm': return "mark";
    case 'o': return "odd";
    case 's': return "space";
    default: return "invalid";
    }
}

static const char *nettypename()
{
    // A negative modemtype holds the network type with its sign turned: -n is looked up as n.
    // Otherwise the selected type is used.
    int t = modemtype < 0 ? -modemtype : nettypesel;
    switch (t) {
    case NT_TCPIP: return "TCP/IP";
    case NT_DECNET: return "DECnet";
    case NT_PIPE: return "Named Pipe";
    case NT_NETBIOS: return "NetBIOS";
    default: return "unknown";
    }
}

// The form's fixed texts below the line's description, row and column 1-based.
struct formlabel {
    int row, col;
    const char *text;
};
static const formlabel labels[] = {
    {9, 12, "File Type:"},
    {10, 12, "File Size:"},
    {11, 9, "Percent Done:"},
    {12, 23, "    ...10...20...30...40...50...60...70...80...90..100"},   // the bar's scale
    {13, 2, "Estimated Time Left:"},
    {14, 3, "Transfer Rate, CPS:"},
    {15, 9, "Window Slots:"},
    {16, 10, "Packet Type:"},
    {17, 9, "Packet Count:"},
    {18, 8, "Packet Length:"},
    {19, 10, "Error Count:"},
    {20, 11, "Last Error:"},
    {21, 9, "Last Message:"},
    {23, 1, "X to cancel file, Z to cancel group, <Enter> to resend last packet,"},
    {24, 1, "E to send Error packet, ^C to quit immediately, ^L to refresh screen."},
};

static void paint()
{
    char buf[ZMAXPATH + 64];
    // Erases from row 2 to the end of the screen. Row 1 is overwritten by the first field, which
    // clears its own remainder.
    conputs("\033[2;2H\033[J");
    if (myhost[0])
        snprintf(buf, sizeof buf, "%s, %s", vertext, myhost);
    else
        snprintf(buf, sizeof buf, "%s", vertext);
    field(1, 1, buf);
    const char *dir = zgtdir();
    // Each text is placed so that its value starts at column 23: this label has 19 characters from
    // column 4. XD_CWD later rewrites just the value at that column.
    snprintf(buf, sizeof buf, "Current Directory: %s", dir ? dir : "");
    field(3, 4, buf);
    if (netconn) {
        snprintf(buf, sizeof buf, "Network Host: %s", ttname);
        field(4, 9, buf);
        field(5, 9, "Network Type: ");
        field(5, 23, nettypename());
    } else {
        snprintf(buf, sizeof buf, "Communication Device: %s", ttname);
        field(4, 1, buf);
        field(5, 2, "Communication Speed: ");
        if (speed < 1)
            field(5, 23, "unknown");
        else if (speed == 8880)
            field(5, 23, "75/1200");
        else
            fieldnum(5, 23, speed);
    }
    snprintf(buf, sizeof buf, "Parity: %s", parityname());
    field(6, 15, buf);
    for (const formlabel &l : labels)
        if (l.row != 12 || xferthermo)
            field(l.row, l.col, l.text);
    painted = 1;
    repaint = 0;
    fullscreenon = 1;
    // The screen is blank where the values go, so the remembered ones are forgotten. Without this,
    // fields whose value had not changed would stay empty after a refresh.
    lastpct = 0;
    lasttyp = 0;
    lastlen = lastslots = -1;
    lasterrs = lastcount = -1;
    lastcpssec = -1;
    lasttimeleft[0] = '\0';
}

static void scrftype()
{
    char buf[128];
    const char *t;
    switch (binary) {
    case 0:
        snprintf(buf, sizeof buf, "TEXT (%s)", tcharset == XCS_TRANSPARENT ? "no translation" : cskw(sending()));
        t = buf;
        break;
    case 1: t = "BINARY"; break;
    case 2: t = "IMAGE"; break;
    case 3: t = "LABELED"; break;
    default: t = "BINARY UNDEFINED"; break;
    }
    char out[160];
    // The suffix depends on the direction: sndkind and sendstart describe an outgoing file,
    // resendrcv an incoming one. XD_SIZE calls this again, so a state that changed after XD_NAME
    // is still shown.
    const char *suffix = "";
    if (sending() && sndkind == 3 && sendstart > 0)
        suffix = " / partial";
    else if ((sending() && sndkind == 2) || (!sending() && resendrcv))
        suffix = " / resend";
    snprintf(out, sizeof out, "%s%s", t, suffix);
    field(9, 23, out);
}

// The bar's cells are the PC block characters; a UTF-8 terminal gets their
// Unicode forms.
static void barcell(int shaded)
{
    if (platform_term_utf8())
        conputs(shaded ? "\xE2\x96\x92" : "\xE2\x96\x88");
    else
        conputs(shaded ? "\xB1" : "\xDB");
}

static void scrpercent(int pct)
{
    char buf[32];
    // A lower value means a new start: the old bar is erased from column 27 and drawing begins
    // again at zero.
    if (pct < lastpct) {
        field(11, 27, "");
        lastpct = 0;
    }
    snprintf(buf, sizeof buf, "\033[11;23H%-4d", pct);
    conputs(buf);
    if (!xferthermo) {
        conputs("\033[K");
        lastpct = pct;
        return;
    }
    if (pct > lastpct || pct % 2) {
        // One cell stands for two percent. Going from 40 to 45 starts at column 47, draws two full
        // cells and a shaded one at 49; the step to 46 starts at 49 again and turns the shaded
        // cell into a full one.
        snprintf(buf, sizeof buf, "\033[11;%dH", 27 + lastpct / 2);
        conputs(buf);
        for (int i = lastpct / 2; i < pct / 2; i++)
            barcell(0);
        if (pct % 2)
            barcell(1);
    }
    lastpct = pct;
}

static void scrcps()
{
    long now = timer_elapsed();
    // The rate is refreshed at most once per timer second, and not before a full second of the
    // file has passed, which also keeps the divisor above zero.
    if (now == lastcpssec)
        return;
    long secs = now - fsecs;
    if (secs <= 0)
        return;
    lastcpssec = now;
    // Only characters moved in this transfer count, not the resume offset: 30000 in 10 seconds
    // gives 3000.
    lastcps = filechars / secs;
    fieldnum(14, 23, lastcps);
}

static void scrtimeleft()
{
    char text[32];
    // Without a known size or a rate there is nothing to divide. With 600000 bytes left at 20000 a
    // second the field shows 00:00:30; a negative number of seconds leaves it blank, as hhmmss
    // returns an empty text.
    if (fsize <= 0 || lastcps <= 0)
        snprintf(text, sizeof text, "(unknown)");
    else
        snprintf(text, sizeof text, "%s", hhmmss((long)((fsize - bytesdone()) / lastcps)));
    if (strcmp(text, lasttimeleft) == 0)
        return;
    snprintf(lasttimeleft, sizeof lasttimeleft, "%s", text);
    field(13, 23, text);
}

static void fsstatus(int c, const char *s)
{
    char buf[ZMAXPATH + 16];
    field(21, 23, "");
    field(13, 23, "");
    // The field was just erased, so the remembered text must go too, or an equal estimate for the
    // next file would be taken as already shown.
    lasttimeleft[0] = '\0';
    switch (c) {
    case XS_OK:
        scrpercent(100);
        field(21, 23, "Transfer OK");
        // Success is the only result that adds to the totals, and it writes to the message row.
        // The others fall through to the error row below.
        fsfiles++;
        fsbytes += filechars;
        return;
    case XS_DISCARDED: s = "File discarded"; break;
    case XS_INTERRUPTED: s = "Transfer interrupted"; break;
    case XS_SKIPPED: s = "File skipped"; break;
    case XS_ERROR: break;
    case XS_REFUSED:
        if (s && s[0]) {
            snprintf(buf, sizeof buf, "Refused, %s", s);
            s = buf;
        } else {
            s = "Refused";
        }
        break;
    case XS_INCOMPLETE: s = "Incomplete"; break;
    default: s = "*** screen() called with bad status ***"; break;
    }
    field(20, 23, s);
}

static void fspacket(int c)
{
    // Parity is rewritten during the first few packets, so a change made after the form was
    // painted becomes visible.
    if (pktssent < 5)
        field(6, 23, parityname());
    if (lastpktlen != lastlen) {
        fieldnum(18, 23, lastpktlen);
        lastlen = lastpktlen;
    }
    if (pktssent != lastcount) {
        fieldnum(17, 23, pktssent);
        lastcount = pktssent;
    }
    // Shows at least one slot in use, even when no slot has been counted yet.
    int inuse = wslotsused > 0 ? wslotsused : 1;
    if (inuse != lastslots) {
        char buf[32];
        snprintf(buf, sizeof buf, "%d of %d", inuse, wslotr);
        field(15, 23, buf);
        lastslots = inuse;
    }
    if (pktretrans != lasterrs) {
        fieldnum(19, 23, pktretrans);
        lasterrs = pktretrans;
    }
    // ACKs and NAKs leave the packet type field alone, so it keeps showing the type last sent in
    // the transfer's direction, or an event such as a timeout.
    if (c != 'Y' && c != 'N' && c != lasttyp) {
        char t[2] = {(char)c, 0};
        field(16, 23, t);
        lasttyp = c;
    }
    switch (c) {
    case 'D':
        scrpercent(percent(bytesdone(), fsize));
        // The estimate is made before the rate is refreshed, so it uses the rate from the previous
        // update.
        scrtimeleft();
        scrcps();
        break;
    case 'Q': field(20, 23, "Damaged Packet"); break;
    case 'T': field(20, 23, "Timeout"); break;
    case 'S':
    case 'E':
        fsfiles = 0;
        fsbytes = 0;
        break;
    default: break;
    }
}

static void fsdone()
{
    char buf[96];
    long secs = xfersecs > 0 ? xfersecs : 0;
    int64_t cps = secs > 0 ? fsbytes / secs : fsbytes;
    fieldnum(14, 23, cps);
    int l = snprintf(buf, sizeof buf, "Files: %ld, Total Bytes: %" PRId64, fsfiles, fsbytes);
    // Efficiency takes ten bits per character and rounds: 864 cps at 9600 gives 86400 / 96 = 900,
    // then 905 / 10 = 90%. The lower limit on speed keeps the divisor above zero, and 8880 is left
    // out because it stands for the split rate 75/1200.
    if (!netconn && speed >= 100 && speed != 8880)
        snprintf(buf + l, sizeof buf - (size_t)l, ", Efficiency: %d%%",
                 (int)((cps * 100 / (speed / 100) + 5) / 10));
    field(21, 23, buf);
    // The leading blanks make the text as wide as the label it replaces, so the time lands in
    // column 23.
    snprintf(buf, sizeof buf, "       Elapsed Time: %s", hhmmss(secs));
    field(13, 2, buf);
    // The key lines are cleared from the bottom up, which leaves the cursor at the start of row
    // 23. With painted off, the next event that needs the form paints it anew.
    field(24, 1, "");
    field(23, 1, "");
    ringbell(1);
    painted = 0;
    fullscreenon = 0;
}

// The data of an E packet from its text as it went over the line, with the
// control characters that frame it left out.
static void epkttext(const char *pkt, char *out, int size)
{
    int len = (int)strlen(pkt);
    // A length field that decodes to 0 marks the long header, whose data starts at 7 instead of 4.
    int start = len > 1 && unchar((unsigned char)pkt[1]) == 0 ? 7 : 4;
    int end = len;
    while (end > start && ((unsigned char)pkt[end - 1] < 32))
        end--;
    // The line end must be gone before the check is cut off. A short packet with 8 data
    // characters, a one-character check and a CR has length 14; end moves to 13, then 12, and
    // positions 4 to 11 are copied.
    end -= bctlen;
    int n = 0;
    for (int i = start; i < end && n < size - 1; i++)
        if ((unsigned char)pkt[i] >= 32 && pkt[i] != 127)
            out[n++] = pkt[i];
    out[n] = '\0';
}

static void screenc(int f, int c, int64_t n, const char *s)
{
    char buf[ZMAXPATH + 32];
    // While the form is not up or a repaint is due, an error is written as plain lines and a close
    // needs no form. Other events paint first and are then handled as usual.
    if (!painted || repaint) {
        if (f == XD_ERROR) {
            lscreen(XD_ERROR, 0, 0, s);
            return;
        }
        if (f == XD_PACKET && c == 'E') {
            char text[100];
            epkttext(s, text, sizeof text);
            lscreen(XD_ERROR, 0, 0, text);
            return;
        }
        if (f == XD_CLOSE) {
            fullscreenon = 0;
            return;
        }
        paint();
    }
    switch (f) {
    case XD_NAME: {
        field(11, 23, "");
        field(10, 23, "");
        field(20, 23, "");
        // The row was erased together with the old bar, so drawing must start from the left again.
        lastpct = 0;
        // the labels end in one column; a shorter one also blanks a longer one's start
        if (whatdoing == ACT_SEND)
            field(8, 12, sndkind == 2 ? "Resending:" : "  Sending:");
        else if (whatdoing == ACT_RECEIVE)
            field(8, 12, "Receiving:");
        else
            field(8, 12, "File Name:");
        int len = (int)strlen(s);
        // Longer names are cut to 55 characters plus two dots, 57 in all, so the field ends at
        // column 79. A name of exactly 57 still fits whole.
        if (len >= 58)
            snprintf(buf, sizeof buf, "%.55s..", s);
        else
            snprintf(buf, sizeof buf, "%s", s);
        fsnamelen = (int)strlen(buf);
        field(8, 23, buf);
        scrftype();
        break;
    }
    case XD_ASNAME: {
        int len = (int)strlen(s);
        // A 20-character name and a 30-character as-name make exactly 54 with the arrow and share
        // the row. One character more, and the as-name replaces the name from column 23.
        if (fsnamelen + 4 + len <= 54) {
            snprintf(buf, sizeof buf, " => %s", s);
            field(8, 23 + fsnamelen, buf);
        } else {
            if (len > 53)
                snprintf(buf, sizeof buf, " => %.51s..", s);
            else
                snprintf(buf, sizeof buf, " => %s", s);
            field(8, 23, buf);
        }
        break;
    }
    case XD_SIZE:
        if (n >= 0)
            fieldnum(10, 23, n);
        else
            field(10, 23, "");
        scrftype();
        break;
    case XD_XTEXT: field(8, 23, s); break;
    case XD_STATUS: fsstatus(c, s); break;
    case XD_PACKET: fspacket(c); break;
    case XD_DONE: fsdone(); break;
    case XD_ERROR:
        snprintf(buf, sizeof buf, "? %s", s);
        field(20, 23, buf);
        ringbell(3);
        lastpct = 0;
        break;
    // These have no place on the form and are dropped there.
    case XD_WARN:
    case XD_TEXT:
    case XD_NLTEXT:
    case XD_TEXTNL:
    case XD_NUMBER: break;
    case XD_CLOSE:
        field(24, 1, "");
        field(23, 1, "");
        painted = 0;
        fullscreenon = 0;
        break;
    case XD_CWD: field(3, 23, s); break;
    default: field(20, 23, "*** screen() called with bad function code ***"); break;
    }
}

// ---------------------------------------------------------------- entry points

static int displayon()
{
    // A server shows its transfers only when srvdisplay is set; quiet, background running and the
    // none style turn the display off in either role.
    return dispflag && !quiet && !backgrd && dispstyle != XDS_NONE && (!server || srvdisplay);
}

void screen(int f, int c, int64_t n, const char *s)
{
    if (!s)
        s = "";
    if (f == XD_PACKET && c != 'Y' && c != 'N' && c != 'T' && c != 'Q' && c != '%') {
        // the packets that carry the transfer's direction give its packet length
        int len = (int)strlen(s);
        while (len > 0 && (s[len - 1] == '\r' || s[len - 1] == '\n'))
            len--;
        // Recorded before the display test, so the length is current even for events that are not
        // shown. The trailing CR and LF are not counted.
        lastpktlen = len;
    }
    int on = displayon();
    // Errors and warnings get through with the display off, and then go to the line-mode code
    // whatever the style.
    if (!on && f != XD_ERROR && f != XD_WARN)
        return;
    if (on && dispstyle == XDS_FULLSCREEN)
        screenc(f, c, n, s);
    else
        lscreen(f, c, n, s);
}

// 3725 seconds give 01:02:05. The text is static and the next call overwrites it, so a caller must
// use or copy it first.
const char *hhmmss(long secs)
{
    static char text[32];
    if (secs < 0)
        return "";
    snprintf(text, sizeof text, "%02ld:%02ld:%02ld", secs / 3600, secs / 60 % 60, secs % 60);
    return text;
}

void xfrkeyhelp(int n)
{
    if (!dispflag || quiet)
        return;
    // the fullscreen form carries its own key lines
    if (dispstyle == XDS_FULLSCREEN)
        return;
    // The sign of n names the caller's role: 1 for a normal transfer, negative for a server, which
    // also needs srvdisplay.
    if ((!server && n == 1) || (server && srvdisplay && n < 0)) {
        lput("\nX to cancel file,  CR to resend current packet");
        lput("\nZ to cancel group, A for status report");
        lput("\nE to send Error packet, Ctrl-C to quit immediately: ");
    }
}

// Writes plain lines, which would scroll through the form, so chkxferkey calls it only outside the
// fullscreen style.
static void statusreport()
{
    lscreen(XD_NLTEXT, 0, 0, "Status report:");
    lnewline();
    lscreen(XD_TEXT, 0, 0, " file type: ");
    lscreen(XD_TEXTNL, 0, 0, typewords());
    lscreen(XD_NUMBER, 0, filecount, " file number");
    if (fsize >= 0)
        lscreen(XD_NUMBER, 0, fsize, " size");
    lscreen(XD_NUMBER, 0, filechars, " characters so far");
    if (fsize > 0) {
        // Multiplying first also works for files too small for percent: 30 of 60 bytes gives 50
        // here.
        int64_t pct = bytesdone() * 100 / fsize;
        lscreen(XD_NUMBER, 0, pct > 100 ? 100 : pct, " percent done");
    }
    if (bctu == 4) {
        lscreen(XD_TEXT, 0, 0, " block check: ");
        lscreen(XD_TEXTNL, 0, 0, "blank-free-2");
    } else {
        lscreen(XD_NUMBER, 0, bctu, " block check");
    }
    lscreen(XD_NUMBER, 0, rptflg, " compression");
    lscreen(XD_NUMBER, 0, ebqflg, " 8th-bit prefixing");
    lscreen(XD_NUMBER, 0, lscapu, " locking shifts");
    if (!netconn)
        lscreen(XD_NUMBER, 0, speed, " speed");
    lscreen(XD_NUMBER, 0, whatdoing == ACT_SEND ? spsiz : urpsiz, " packet length");
    lscreen(XD_NUMBER, 0, wslots, " window slots");
}

// What a key says goes on the form's message field when the form is up,
// else on a line of its own.
static void keymsg(const char *s)
{
    // The style alone is not enough: before paint or after fsdone there is no form to write on,
    // and the text goes out as a line.
    if (displayon() && dispstyle == XDS_FULLSCREEN && painted) {
        field(21, 23, s);
        return;
    }
    lnewline();
    lput(s);
}

// Returns 0 when the transfer just goes on, 1 when a packet was resent, and -1 for the E key,
// which leaves the action to the caller.
int chkxferkey()
{
    if (!local || quiet)
        return 0;
    if (!conchk())
        return 0;
    int c = coninc(5);
    if (c < 0)
        return 0;
    // Bit 7 is dropped so that a key arriving with a parity bit still matches. Each command also
    // accepts its control code, such as 1 for Ctrl-A.
    c &= 0x7F;
    switch (c) {
    case 'A': case 'a': case 1:
        if (!(displayon() && dispstyle == XDS_FULLSCREEN))
            statusreport();
        return 0;
    case 'B': case 'b': case 'Z': case 'z': case 2: case 26:
        keymsg("Cancelling Batch ");
        // Cancelling only raises a flag here, as with cxseen below; nothing is sent or closed at
        // this point.
        czseen = 1;
        return 0;
    case 'F': case 'f': case 'X': case 'x': case 6: case 24:
        keymsg("Cancelling File ");
        cxseen = 1;
        return 0;
    case 'R': case 'r': case 18: case 13: case 10:
        keymsg("Resending packet ");
        // A resend by hand counts as an error too. The packet sent again is the one at winlo, the
        // bottom of the window.
        numerrs++;
        resend(winlo);
        return 1;
    case 'E': case 'e': case 5:
        return -1;
    case 'L': case 'l': case 12: case 23:
        repaint = 1;
        return 0;
    default:
        if (!(displayon() && dispstyle == XDS_FULLSCREEN))
            xfrkeyhelp(server ? -1 : 1);
        return 0;
    }
}
