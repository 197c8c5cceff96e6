// SCRIPT: a compact login dialogue of alternating expect and send items on
// the line, an expect item with fall-back sends to try when its text does
// not come in time.
#include "cmd/script.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "cmd/cmdstack.h"
#include "cmd/exit.h"
#include "cmd/inout.h"
#include "cmd/log.h"
#include "cmd/logcmd.h"
#include "cmd/settings.h"
#include "net/telnet.h"
#include "platform/signals.h"
#include "sys/alarm.h"
#include "sys/console.h"
#include "sys/line.h"
#include "xfer/packet.h"

// Runs a login dialogue over the communication line by taking expect and send items in turn from
// one text. runscript opens and conditions the line, then walks the text through the shared
// pointer scrp; scrparseseq decodes the next piece into seqbuf, where recvseq or sendseq picks it
// up at once, since the next parse overwrites it. Waits and writes are bounded by an alarm whose
// handler jumps back into the waiting function. Characters for the screen and the session log
// gather in two buffers that scrflushlog empties together.
int scriptwait = SCRIPTWAIT;

enum {
    SEQLEN = 512,        // one decoded sequence
    EXPECTLEN = 7,       // an expect matches on its last characters only
    SCRBUFSIZ = 256,     // echo and session-log buffers; a flush reads at most this many
    RECORDLEN = 510,     // what an expect received, for the transaction log
    SENDWAIT = 15,       // seconds a send may take
    DELAYMS = 300,       // the pause of ~d
};

// Each parse starts where the last one stopped: scrparseseq moves this past what it decodes,
// runscript past dashes, spaces and alternatives that were not needed.
static const char *scrp;             // the next item of the script text
static char seqbuf[SEQLEN + 1];
static int scrxecho;                 // echo for this command
static int nocr;                     // ~c: no carriage return after this send
static int gotit;                    // the expect arrived
static char screchobuf[SCRBUFSIZ];
static int screchon;
static char scrlogbuf[SCRBUFSIZ];
static int scrlogn;
static char record[RECORDLEN + 8];
static int recordn;
// Set by sig_setjump before each alarm is armed; a jump is valid only while the function that set
// it is still running.
static sigjump scrjmp;

// Leaves a blocked read or write by jumping to the active sig_setjump, which then returns 1
// instead of 0.
static void scralarm(int)
{
    sig_longjump(scrjmp, 1);
}

// Byte 255 introduces a command only on a TELNET connection; on other lines it is ordinary data.
static int telnetline()
{
    return netconn && ttnproto == PROTO_TELNET;
}

// A dash ends a sequence as a space does, because it separates an expect from its fall-back send;
// a literal dash is written ~-.
static int ends(int c)
{
    return c == '\0' || c == '-' || isspace(c);
}

void scrflushlog()
{
    hostflush(screchobuf, &screchon, scrlogbuf, &scrlogn);
}

// The buffer is emptied when full, before the next character is stored, so text of any length
// fits.
static void scrshow(const char *s, int n)
{
    for (int i = 0; i < n; i++) {
        if (screchon >= SCRBUFSIZ)
            scrflushlog();
        screchobuf[screchon++] = s[i];
    }
}

static void scrlog(const char *s, int n)
{
    for (int i = 0; i < n; i++) {
        if (scrlogn >= SCRBUFSIZ)
            scrflushlog();
        scrlogbuf[scrlogn++] = s[i];
    }
}

// A received character to the screen and the session log, as they are wanted.
static void scrtake(int c)
{
    char ch = (char)c;
    if (scrxecho)
        scrshow(&ch, 1);
    if (seslogon)
        scrlog(&ch, 1);
}

// The TELNET command after an IAC; 1 when it was the data byte 255.
static int scriac()
{
    // The buffers are emptied before tn_doop, which can read further bytes of the line through
    // ttinc. Its results 1 and 2 change duplex, and with it whether sendlogged shows what is sent.
    scrflushlog();
    int r = tn_doop(TN_IAC, duplex, ttinc);
    if (r == 1)
        duplex = 1;
    else if (r == 2)
        duplex = 0;
    return r == 3;
}

// A failed check counts as nothing waiting, and the cap of 256 keeps one round of reading within
// the size of the buffers.
static int waitingnow()
{
    int n = ttchk();
    return n < 0 ? 0 : n > SCRBUFSIZ ? SCRBUFSIZ : n;
}

// Stops at the end of the item, after SEQLEN characters or at ~d, leaving scrp on the first
// character not used. ~c, ~d and ~w add nothing to seqbuf but set nocr, the return value and
// scriptwait. A tilde at the very end of the text is dropped.
int scrparseseq()
{
    int n = 0, delay = 0;
    while (n < SEQLEN && !ends((unsigned char)*scrp)) {
        int c = (unsigned char)*scrp++;
        if (c != '~') {
            seqbuf[n++] = (char)c;
            continue;
        }
        c = (unsigned char)*scrp;
        if (!c)
            break;
        scrp++;
        switch (c) {
        case 'b': seqbuf[n++] = 8; break;
        case 's': seqbuf[n++] = ' '; break;
        case 'q': seqbuf[n++] = '?'; break;
        case 'n': seqbuf[n++] = '\n'; break;
        case 'r': seqbuf[n++] = '\r'; break;
        case 't': seqbuf[n++] = '\t'; break;
        case 'x': seqbuf[n++] = 17; break;
        case 'c': nocr = 1; break;
        case 'd': delay = 1; break;
        case 'w': {
            // At most two digits are taken, so ~w305 sets 30 seconds and leaves the 5 as text; ~w
            // without digits restores SCRIPTWAIT.
            int w = 0, k = 0;
            while (k < 2 && isdigit((unsigned char)*scrp)) {
                w = w * 10 + (*scrp++ - '0');
                k++;
            }
            scriptwait = k ? w : SCRIPTWAIT;
            break;
        }
        default:
            // Up to three octal digits give one character: ~101 is 64 + 0 + 1 = 65, the letter A.
            // Values wrap at 256, so ~777, which is 511, becomes 255.
            if (isdigit(c)) {
                int v = (c - '0') % 8;
                for (int k = 1; k < 3 && isdigit((unsigned char)*scrp); k++)
                    v = v * 8 + (*scrp++ - '0') % 8;
                seqbuf[n++] = (char)(v % 256);
            } else {
                seqbuf[n++] = (char)c;
            }
        }
        if (delay)
            break;
    }
    seqbuf[n] = '\0';
    return delay;
}

// When nobody wants the characters the driver's buffer is simply cleared. A TELNET line is read
// byte by byte even then, because commands among the data must still be handled.
void scrflushin()
{
    if (!scrxecho && !seslogon && !telnetline()) {
        ttflui();
        return;
    }
    scrflushlog();
    for (int n = waitingnow(); n > 0; n--) {
        int c = ttinc(1);
        if (c < 0)
            break;
        if (c == TN_IAC && telnetline()) {
            if (!scriac()) {
                // The command used up an unknown number of bytes, so the count is taken afresh;
                // the added 1 makes up for the n-- that follows.
                n = waitingnow() + 1;
                continue;
            }
        }
        scrtake(c & 0x7F);
    }
    scrflushlog();
}

// A control character may take several places in its printable form. The record stops filling at
// RECORDLEN without failing the expect.
static void recordadd(int c)
{
    for (const char *s = ctlchrstr(c); *s && recordn < RECORDLEN; s++)
        record[recordn++] = *s;
    record[recordn] = '\0';
}

// Sets gotit rather than returning a result. The last characters received slide through a window
// as long as the wanted text, compared after each arrival. An alarm, or a read result below -1,
// ends the wait with gotit still 0.
void recvseq()
{
    scrparseseq();
    const char *seq = seqbuf;
    int len = (int)strlen(seq);
    if (len > EXPECTLEN) {
        // For Username: only the last seven characters, ername:, are looked for.
        seq += len - EXPECTLEN;
        len = EXPECTLEN;
    }
    tlog(F111, "expecting sequence", seq, len);
    gotit = 0;
    // An empty expect counts as met after a two-second pause, without reading the line.
    if (len == 0) {
        sleep_secs(2);
        gotit = 1;
        tlog(F100, "got it (null sequence)", "", 0);
        return;
    }
    static char window[EXPECTLEN + 1];
    static int have;
    have = 0;
    recordn = 0;
    record[0] = '\0';
    sig_install(SR_ALARM, scralarm);
    // The jump point comes first: the alarm may fire the moment it is armed.
    if (sig_setjump(scrjmp) == 0) {
        alarm(scriptwait);
        int waiting = 0;
        for (;;) {
            // Short reads, so that an interrupt is taken while the alarm runs.
            long asked = inmsecs();
            int c = ttinc(-10);
            if (c == -1) {
                scrflushlog();
                intrpoint();
                if (inmsecs() - asked < 50)
                    sleep_msecs(100);   // a line that fails at once is not read in a spin
                continue;
            }
            if (c < 0)
                break;
            // A quoted data byte 255 falls through and is treated as a character; a real command
            // is no part of the text and leaves the window untouched.
            if (c == TN_IAC && telnetline() && !scriac())
                continue;
            c &= 0x7F;
            if (have < len) {
                window[have++] = (char)c;
            } else {
                memmove(window, window + 1, (size_t)len - 1);
                window[len - 1] = (char)c;
            }
            scrtake(c);
            recordadd(c);
            if (have == len && memcmp(window, seq, (size_t)len) == 0) {
                gotit = 1;
                break;
            }
            // The buffers are flushed once per batch: with 40 characters waiting, the next flush
            // comes after those 40, and with none waiting it comes after the next character.
            if (--waiting <= 0) {
                scrflushlog();
                waiting = waitingnow();
            }
        }
    }
    // Reached after a match, a read failure or the jump from the alarm. The alarm is cancelled
    // first, so that none is pending when the handler is taken away.
    alarm(0);
    sig_install(SR_ALARM, SIGH_IGN);
    tlog(F110, "received sequence: ", record, 0);
    tlog(F101, "returning with got-it code", "", gotit);
    scrflushlog();
}

// What a send puts in the session log and on the screen besides the line.
static void sendlogged(const char *shown, const char *logged, int always)
{
    // With duplex 0 the host's own echo brings the text back, so it is added here only in half
    // duplex, unless always is set.
    if (scrxecho && shown && (always || duplex == 1))
        scrshow(shown, (int)strlen(shown));
    if (seslogon && logged && (always || duplex == 1))
        scrlog(logged, (int)strlen(logged));
}

// TELNET needs a second byte after a carriage return: mode 2 adds a line feed, mode 1 a NUL and
// mode 0 nothing. Any other mode adds a NUL, but only outside binary mode.
static int sendcr()
{
    char eol[2];
    int n = 0;
    eol[n++] = (char)addpar('\r');
    if (telnetline()) {
        int mode = tn_binlocal ? tn_binnewline : tn_newline;
        if (mode == 2)
            eol[n++] = (char)addpar('\n');
        else if (mode == 1 || (!tn_binlocal && mode != 0))
            eol[n++] = '\0';
    }
    return ttwrite(eol, n) == n ? 0 : -1;
}

int sendseq()
{
    // Cleared once for the whole item, so a ~c in any part also suppresses the carriage return
    // after the last one.
    nocr = 0;
    for (;;) {
        int delay = scrparseseq();
        int len = (int)strlen(seqbuf);
        // The text may be a password: its length only.
        tlog(F101, "sending sequence, length", "", len);
        // Static because an automatic variable changed after the jump point has no dependable
        // value once the alarm jumps back.
        static int r;
        r = 0;
        sig_install(SR_ALARM, scralarm);
        if (sig_setjump(scrjmp) == 0) {
            alarm(SENDWAIT);
            // EOT and BREAK are recognised only in capitals and as the whole part; they go out as
            // a signal, with no carriage return.
            if (strcmp(seqbuf, "EOT") == 0) {
                char eot = (char)addpar(4);
                r = ttwrite(&eot, 1) == 1 ? 0 : -1;
                if (scrxecho)
                    scrshow("<EOT>", 5);
                sendlogged(nullptr, "<EOT>", 0);
            } else if (strcmp(seqbuf, "BREAK") == 0
                       || (seqbuf[0] == '\\' && (seqbuf[1] == 'b' || seqbuf[1] == 'B') && !seqbuf[2])) {
                r = ttbreak() < 0 ? -1 : 0;
                if (scrxecho)
                    scrshow("<BREAK>", 7);
                if (seslogon)
                    scrlog("{BREAK}", 7);
            } else {
                static char out[SEQLEN + 1];
                for (int i = 0; i < len; i++)
                    out[i] = (char)addpar((unsigned char)seqbuf[i]);
                r = ttwrite(out, len) == len ? 0 : -1;
                sendlogged(seqbuf, seqbuf, 0);
                // Only the last part gets the carriage return: user~dname sends user, pauses 300
                // ms, then sends name and the return.
                if (r == 0 && !nocr && !delay) {
                    r = sendcr();
                    sendlogged(nullptr, "\r", 0);
                }
            }
        } else {
            r = -1;
        }
        alarm(0);
        sig_install(SR_ALARM, SIGH_IGN);
        scrflushlog();
        if (r < 0 || !delay)
            return r;
        sleep_msecs(DELAYMS);
    }
}

// The script text for the transaction log, every send item (which may be
// a password) withheld.
static void scriptrecord(const char *text, char *out, size_t size)
{
    // send tells whether the current item is a send, insend whether the current stretch is one,
    // which also covers fall-back sends between dashes. So ogin:-hello-ogin: joe is recorded as
    // ogin:-***-ogin: ***.
    size_t o = 0;
    int send = 0, insend = 0, masked = 0;
    auto put = [&](const char *s) {
        while (*s && o + 1 < size)
            out[o++] = *s++;
    };
    for (const char *p = text; *p; p++) {
        int c = (unsigned char)*p;
        if (isspace(c)) {
            send = !send;
            insend = send;
            masked = 0;
            while (isspace((unsigned char)p[1]))
                p++;
            put(" ");
            continue;
        }
        if (c == '-' && !send) {
            insend = !insend;
            masked = 0;
            put("-");
            continue;
        }
        if (insend) {
            if (!masked)
                put("***");
            masked = 1;
            // The character after a tilde is skipped with it, so an escaped dash or space does not
            // end the hidden stretch.
            if (c == '~' && p[1])
                p++;
            continue;
        }
        put(ctlchrstr(c));
        if (c == '~' && p[1])
            put(ctlchrstr((unsigned char)*++p));
    }
    out[o] = '\0';
}

// The alarm signal belongs to SCRIPT while it runs; whatever handled it
// before has it back afterwards.
static int scriptend(sighandler_fn saved, int ok)
{
    sig_install(SR_ALARM, saved == SIGH_ERR ? SIGH_IGN : saved);
    if (scrxecho)
        printf(ok ? "Script successful.\n" : "Sorry, script failed\n");
    tlog(F100, ok ? "Script successful." : "Script failed", "", 0);
    return ok;
}

// Once the alarm handler has been saved, each way out goes through scriptend, which puts it back.
int runscript(const char *text)
{
    tlog(F100, "--- SCRIPT command ---", "", 0);
    if (speed < 0)
        speed = ttgetspeed();
    if (ttopen(ttname, &local, modemtype, 0) < 0) {
        char msg[TTNAMLEN + 32];
        snprintf(msg, sizeof msg, "Sorry, can't open %s", ttname);
        perror(msg);
        return 0;
    }
    scrxecho = !quiet && showprompt && scriptecho;
    // Inside a command file or macro, that level's own echo setting must be on as well.
    if (scrxecho && cmdlvl >= 2)
        scrxecho = cmdstk[cmdlvl].kind == CS_TAKE ? takeecho : macroecho;
    if (scrxecho) {
        if (netconn)
            printf("Executing SCRIPT to host %s.\n", ttname);
        else
            printf("Executing SCRIPT through %s, speed %ld.\n", ttname, speed);
    }
    static char shown[4 * CMDLINLEN];
    scriptrecord(text ? text : "", shown, sizeof shown);
    tlog(F110, "SCRIPT string: ", shown, 0);
    if (ttsetterm(speed, flow) < 0) {
        printf("Sorry, Can't condition communication line\n");
        return 0;
    }
    sighandler_fn saved = sig_install(SR_ALARM, SIGH_IGN);
    screchon = scrlogn = 0;
    // Input left from before the script is cleared, so that it cannot satisfy the first expect.
    scrflushin();
    scrp = text ? text : "";
    while (*scrp) {
        while (isspace((unsigned char)*scrp))
            scrp++;
        if (!*scrp)
            break;
        recvseq();
        // Each failed expect must be followed by -send-expect. In ogin:--ogin: the send is empty,
        // so a timeout sends just a carriage return and waits again; without a further dash the
        // script fails.
        while (!gotit) {
            if (*scrp++ != '-')
                return scriptend(saved, 0);
            scrflushin();
            if (sendseq() != 0)
                return scriptend(saved, 0);
            if (*scrp++ != '-')
                return scriptend(saved, 0);
            recvseq();
        }
        // After a match the remaining fall-backs of the item are passed over unused.
        while (*scrp && !isspace((unsigned char)*scrp))
            scrp++;
        while (isspace((unsigned char)*scrp))
            scrp++;
        scrflushin();
        // The text may end on an expect, which then needs no send to succeed.
        if (*scrp && sendseq() != 0)
            return scriptend(saved, 0);
    }
    return scriptend(saved, 1);
}
