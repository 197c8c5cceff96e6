// The dialer: checks, line, hang-up, the modem's initialisation by kind,
// the dial command, the replies, and the speed of the connection.
#include "dial/dialer.h"

#include <cstdlib>
#include <cstring>

#include "cmd/exit.h"
#include "cmd/log.h"
#include "cmd/settings.h"
#include "dial/dial.h"
#include "dial/replies.h"
#include "sys/alarm.h"
#include "sys/line.h"

// Places one call. qxdial turns down a dial that lacks a modem type, a line or, off the network, a
// speed; then it allocates the buffers, joins prefix and number, opens the line and works out the
// time-out. dialguarded sets the signal jump, and dialsteps runs inside it: hang-up,
// initialisation by kind, dial command, replies, and a last conditioning of the line. The steps
// share their progress through globals, so that a jump out of the middle still finds the failure
// code and step. On the way out the signal handlers go back before the buffers are freed.
int augmdmtyp = 0;
int dialmdmtyp = 0;
const modemrec *dialrec = nullptr;
int mdmstat = MS_WAIT;
char *lbuf = nullptr;
char *fbuf = nullptr;
int waitct = 0;
int ats7 = 0;
int dialfailcode = 0;
int dialfailstep = 0;

static const char *dialnum;          // the number as dialed
static sighandler_fn savedalrm;      // the caller's handlers
static sighandler_fn savedint;
static int handlerssaved;

#define INITTRIES 4
#define PROMPTWAIT 10                // seconds for a prompt of the modem
#define MICROWAIT 3                  // seconds for a Microcom's answers
#define S7MAX 255                    // the largest wait-for-carrier register value

static int chatty()
{
    return !quiet && !backgrd;
}

// Freeing a null pointer does nothing, so this may be called with some or none of the buffers
// allocated, or twice. Clearing the pointers matters: qxdial keeps an rbuf that is not null, and
// would otherwise go on using freed memory in the next call.
void dialfreebufs()
{
    std::free(lbuf);
    std::free(rbuf);
    std::free(fbuf);
    lbuf = rbuf = fbuf = nullptr;
}

void dialrestore()
{
    // The jump is switched off first, because a signal that still jumped after dialguarded had
    // returned would land in a dead stack frame. handlerssaved makes a second call leave the
    // handlers alone.
    dialjumpset(0);
    alarm(0);
    if (handlerssaved) {
        sig_install(SR_ALARM, savedalrm);
        sig_install(SR_INT, savedint);
        handlerssaved = 0;
    }
}

// "Sorry, can't open %s" with the system's reason; long names are not shown.
static void cantopen(const char *verb)
{
    // Large enough for the longest case: "Sorry, can't reopen " is 20 characters and a name at
    // most 31, so 51 and the NUL.
    char msg[64];
    if (std::strlen(ttname) < 32)
        std::snprintf(msg, sizeof msg, "Sorry, can't %s %s", verb, ttname);
    else
        std::snprintf(msg, sizeof msg, "Sorry, can't %s device", verb);
    std::fflush(stdout);
    std::perror(msg);
}

// The line opened and conditioned for dialing; 0, or -1 with the message shown.
static int dialline()
{
    if (ttopen(ttname, &local, modemtype, 0) < 0) {
        cantopen("open");
        return -1;
    }
    if (ttsetpkt(speed, 6, parity) == 0)
        return 0;
    // A line that opens but refuses its settings gets one more chance after a close and a fresh
    // open; the second refusal ends the dial.
    ttclose();
    if (ttopen(ttname, &local, modemtype, 0) < 0) {
        cantopen("reopen");
        return -1;
    }
    if (ttsetpkt(speed, 6, parity) == 0)
        return 0;
    dialmsg("Sorry, Can't condition communication line\n");
    dialmsg("Try 'set line %s' again\n", ttname);
    return -1;
}

// The dial command with the number in place of its first "%s"; every other
// "%" belongs to the modem. -1 when it does not fit.
static int dialcommand(char *out, int size, const char *fmt, const char *number)
{
    // The text around the "%s" is passed as data and not as a format, so a further "%" goes out
    // unchanged. "ATD%s\r" with 5551234 gives "ATD5551234\r"; a command without "%s" is sent as it
    // stands, without the number.
    const char *p = std::strstr(fmt, "%s");
    int n = p ? std::snprintf(out, size, "%.*s%s%s", (int)(p - fmt), fmt, number, p + 2)
              : std::snprintf(out, size, "%s", fmt);
    // snprintf returns the length the whole text needs, even when it cuts it. A result equal to
    // size is already too long, as the NUL has no room.
    return n >= 0 && n < size ? 0 : -1;
}

static void timenote(const char *fmt)
{
    // An empty time string means no note at all. fmt must hold exactly one "%s", for the time.
    const char *t = hmsnow();
    if (dial_display && *t)
        dialmsg(fmt, t);
}

// --- initialisation ---

enum { TRY_AT, TRY_TBWAKE, TRY_TB };

// Sends s and reads the modem's answer until it takes it, at most four
// times; the last answer.
static int initretry(const char *s, int how)
{
    int r = 0;
    for (int n = 1; n <= INITTRIES; n++) {
        if (how == TRY_TBWAKE)
            ttbreak();
        ttslow(s, dialrec->wake_rate);
        // For the wake-up any answer but 0 ends the tries, a negative one too, which tbinit then
        // takes as failure. The other two modes go on until the answer is exactly 1.
        if (how == TRY_TBWAKE) {
            // The Telebit's answer to its wake-up may be in words or digits.
            if ((r = getok(5, 0)) != 0)
                return r;
        } else if ((r = getok(how == TRY_AT ? 4 : 5, 1)) == 1) {
            return r;
        }
        // Leaving here keeps the fourth failure from announcing another try, and from a pause and
        // hang-up that nothing would follow.
        if (n == INITTRIES)
            break;
        if (dial_display)
            dialmsg(" No response from modem, retrying%s...\n", n == 1 ? "" : " again");
        if (how == TRY_TBWAKE) {
            dialsleep(300);
            dialhup();
            ttflui();
        } else if (how == TRY_TB) {
            dialsleep(500);
            ttflui();
        }
    }
    return r;
}

static int atinit()
{
    const char *s = dial_userinit ? dial_userinit
                    : dialmdmtyp == MDM_COURIER ? "ATQ0S2=43X4&M4\r" : "ATQ0S2=43\r";
    int r = initretry(s, TRY_AT);
    debug(F101, "qxdial wake_str mdmstat", "", r);
    if (r != 1)
        return -1;
    // The register takes no more than 255, so a wait of 295 seconds is sent as "ATS7=255".
    char cmd[32];
    std::snprintf(cmd, sizeof cmd, "ATS7=%d%c", ats7 > S7MAX ? S7MAX : ats7, '\r');
    ttslow(cmd, dialrec->wake_rate);
    // The answer is read to get it out of the way of the next command, and logged; a refusal of S7
    // does not stop the dial.
    r = getok(4, 1);
    debug(F101, "qxdial S7 mdmstat", "", r);
    return 0;
}

// What a Telebit's product code says of its model; TB_ASK: ask it (ATI3).
#define TB_ASK -1
struct tbcode {
    const char *code;
    int model;
};
// tbinit searches the reply for these codes in table order and stops at the first one found. With
// no match tbmodel stays 0, as qxdial set it.
static const tbcode tbcodes[] = {
    {"962", 1}, {"961", 1}, {"963", 1}, {"972", 7}, {"968", 3}, {"966", 2}, {"967", 2},
    {"964", 2}, {"969", 9}, {"970", 9}, {"965", TB_ASK}, {"971", TB_ASK}, {"123", 0}, {"960", 0},
};

static int tbgroupa(int m)     // the older TrailBlazer family
{
    return m == 1 || m == 2 || m == 3 || m == 6 || m == 7;
}

static int tbgroupb(int m)     // the later models
{
    return m == 5 || m == 8 || m == 9 || m == 10;
}

static void tbnote(const char *msg)
{
    if (dial_display)
        dialmsg("%s", msg);
}

static int tbinit()
{
    const char *s = dial_userinit ? dial_userinit : dialrec->wake_str;
    debug(F110, "qxdial telebit init string", s, 0);
    if (initretry(s, TRY_TBWAKE) < 1)
        return -1;
    // A user's initialisation string replaces the whole sequence: no model is looked up and steps
    // 2 to 4 are not sent.
    if (!dial_userinit) {
        for (const tbcode &t : tbcodes) {
            if (didweget(rbuf, t.code)) {
                if (t.model == TB_ASK)
                    tbati3(std::atoi(t.code));
                else
                    tbmodel = t.model;
                break;
            }
        }
        debug(F101, "Telebit model", "", tbmodel);
        if (dial_display)
            dialmsg("Telebit model: %s\n", tbmodelname());
        // Drops what is left of the identification, so that the next getok reads the answer to
        // step 2.
        ttflui();

        debug(F100, "qxdial Telebit init step 2", "", 0);
        int s7 = ats7 > S7MAX ? S7MAX : ats7;
        int s48 = parity ? 0 : 1;
        char cmd[DIALBUFL];
        if (flow == 2)
            std::snprintf(cmd, sizeof cmd, "ATS7=%d S48=%d S50=0 S58=2 S68=255\r", s7, s48);
        else
            std::snprintf(cmd, sizeof cmd, "ATS7=%d S48=%d S50=0 S68=255\r", s7, s48);
        if (initretry(cmd, TRY_TB) < 1)
            return -1;

        debug(F100, "qxdial Telebit init step 3", "", 0);
        // Read only now, after the code table or tbati3 has settled the model. Models 0 and 4 are
        // in neither group, so they skip step 3 and get no error-correction setting in step 4.
        int m = tbmodel;
        const char *step3 = tbgroupa(m) ? "ATS54=3\r" : tbgroupb(m) ? "ATX2 S61=0 S63=0\r" : nullptr;
        if (!step3)
            debug(F100, "qxdial Telebit init step 3 skipped", "", 0);
        else if (initretry(step3, TRY_TB) < 1)
            return -1;

        const char *ec = "";
        // V.42 is set up here and not in the switch below, where its type matches no case and mod
        // stays empty. Model 7 without spoofing is then sent "ATS50=0 S95=2 S97=1 S98=3 S106=1
        // S111=0".
        if (augmdmtyp & MDM_V42) {
            if (m == 2 || m == 6 || m == 7)
                ec = "S50=0 S95=2 S97=1 S98=3 S106=1";
            else if (tbgroupb(m))
                ec = "S180=2";
            else
                tbnote("V.42 not supported by this Telebit model\n");
        } else if (tbgroupa(m)) {
            ec = dial_errcorr ? "S95=2" : "S95=0";
        } else if (tbgroupb(m)) {
            ec = dial_errcorr ? "S180=3" : "S180=0";
        }

        const char *mod = "", *config = "";
        // telebittype has let through at most one feature bit, so each case is a single feature. A
        // model that lacks the feature gets a note and an empty mod, and the dial goes on.
        switch (augmdmtyp & ~MDM_NUMERIC) {
        case MDM_TELEBIT:
            config = "standard";
            mod = tbgroupa(m) ? "S50=0 S110=1" : m == 10 ? "S50=0 S190=1 S191=7" : "S50=0";
            break;
        case MDM_TELEBIT | MDM_PEP:
            if (m == 5 || m == 8 || m == 9) {
                tbnote("PEP not supported by this Telebit model.\n");
                break;
            }
            config = "PEP";
            mod = m == 10 ? "S50=255 S190=1 S191=7" : m == 3 ? "S50=255" : "S50=255 S110=1";
            break;
        case MDM_TELEBIT | MDM_V32:
            if (m == 5 || m == 7 || m == 8 || m == 10) {
                config = "V.32";
                mod = "S50=6";
            } else {
                tbnote("V.32 not supported by this Telebit model.\n");
            }
            break;
        case MDM_TELEBIT | MDM_SLOW:
            config = "300/1200/2400 Baud";
            mod = "S50=3";
            break;
        }

        const char *spoof = "No Palvex Spoof";
        // Model 9 is never sent S111, with or without spoofing. For the others S111 follows the
        // parity, 12 for even and 10 for none, and S112 carries the packet start character.
        if (dial_spoof && m == 9) {
            std::snprintf(cmd, sizeof cmd, "AT%s %s\r", ec, mod);
            tbnote("Palvex Spoof not supported by Qblazer\n");
        } else if (dial_spoof) {
            int s111 = parity == 'e' ? 12 : parity == 'o' ? 11 : parity == 'm' ? 13 : parity == 's' ? 14 : 10;
            std::snprintf(cmd, sizeof cmd, "AT%s %s S111=%d S112=%d\r", ec, mod, s111, rstart);
            spoof = "Palvex Spoof";
        } else {
            std::snprintf(cmd, sizeof cmd, "AT%s %s %s\r", ec, mod, m == 9 ? "" : "S111=0");
        }
        debug(F110, "qxdial Telebit config", config, 0);
        debug(F110, "qxdial Telebit config", spoof, 0);
        debug(F110, "qxdial Telebit init step 4", cmd, 0);
        if (initretry(cmd, TRY_TB) < 1)
            return -1;
    }
    // The features have done their work, in the time-out and in the steps above. PEP's 0x215
    // becomes 0x15, the bare kind; a result-digit bit is kept. The next qxdial loads them again
    // from modemtype.
    augmdmtyp &= ~MDM_TBFEATURES;
    debug(F101, "qxdial Telebit augmdmtyp", "", augmdmtyp);
    return 0;
}

static int microinit()
{
    const char *s = dial_userinit ? dial_userinit : dialrec->wake_str;
    ttslow(s, 100);
    debug(F110, "qxdial microcom ttslow", s, 0);
    // waitfor is given no limit of its own, so the alarm is set before each wait. On success the
    // second alarm is still running and dialsteps stops it.
    alarm(MICROWAIT);
    debug(F100, "qxdial microcom waitfor", "", 0);
    if (waitfor("!") < 0)
        return -1;
    debug(F100, "qxdial microcom waitfor done", "", 0);
    const char *apm = dial_spoof ? "APM1\r" : "APM0\r";
    ttslow(apm, 100);
    alarm(MICROWAIT);
    return waitfor(apm);
}

static int genericinit()
{
    // String and prompt are independent: an empty string sends nothing, an empty prompt ends
    // without a wait. A user's string changes only what is sent, and the record's prompt is still
    // awaited. The alarm starts after the sending, so a slow wake_rate does not use up the ten
    // seconds.
    const char *s = dial_userinit ? dial_userinit : dialrec->wake_str;
    if (*s) {
        debug(F110, "qxdial default, wake string", s, 0);
        ttslow(s, dialrec->wake_rate);
    } else {
        debug(F100, "qxdial no wake_str", "", 0);
    }
    if (!*dialrec->wake_prompt) {
        debug(F100, "qxdial no wake_prompt", "", 0);
        return 0;
    }
    debug(F110, "qxdial default, waiting for wake_prompt", dialrec->wake_prompt, 0);
    alarm(PROMPTWAIT);
    return waitfor(dialrec->wake_prompt);
}

// A Telebit type: the kind with at most one feature bit.
static int telebittype(int t)
{
    // Clearing the lowest set bit leaves 0 when there was at most one: 0x200 & 0x1FF is 0, but
    // 0x600 & 0x5FF is 0x400, and such a mix goes to genericinit.
    int features = t & MDM_TBFEATURES;
    return (t & ~(MDM_NUMERIC | MDM_TBFEATURES)) == MDM_TELEBIT && (features & (features - 1)) == 0;
}

static int modeminit()
{
    // The whole type is compared, feature bits included, so a value not listed here falls through
    // to the Telebit test and then to the record's own string and prompt.
    switch (augmdmtyp) {
    case MDM_HAYES:
    case MDM_COURIER:
    case MDM_HAYES | MDM_NUMERIC: return atinit();
    case MDM_ATTDTDM: ttbreak(); return 0;
    case MDM_MICROCOM: return microinit();
    }
    return telebittype(augmdmtyp) ? tbinit() : genericinit();
}

// --- the dial ---

// From the hang-up on, inside the dial's jump point.
static int dialsteps()
{
    // dialhup is negative only when dropping a local line failed. Closing and reopening the line
    // is then the last resort; if the reopening fails too, the dial ends here.
    if (dialhup() < 0) {
        debug(F100, "qxdial dialhup failed", "", 0);
        if (dialmdmtyp == MDM_TELEBIT)
            ttbreak();
        if (dial_hangup) {
            ttclose();
            if (ttopen(ttname, &local, modemtype, 0) < 0) {
                dialmsg("Sorry, Can't hang up communication device\n");
                dialmsg("Try 'set line %s' again\n", ttname);
                dialstatus = DIA_HANGUP;
                dialrestore();
                dialfreebufs();
                return 0;
            }
        }
    }

    if (dialmdmtyp == MDM_ROLM)
        dialsleep(500);
    if (dialmdmtyp != MDM_ATT7300) {
        dialfailcode = DF_INIT;
        dialfailstep = DS_INIT;
        timenote(" Initializing: %s...\n");
    }
    if (modeminit() < 0)
        return dialfail(DF_INIT);

    // microinit and genericinit return with their alarm still running. Left alone, it would go off
    // in the middle of the dial.
    alarm(0);
    debug(F100, "qxdial got wake prompt", "", 0);
    dialsleep(500);
    if (augmdmtyp == MDM_COURIER) {
        ttslow(dial_errcorr ? "AT&M4&K1\r" : "AT&M0&K0\r", dialrec->wake_rate);
        getok(5, 1);
    }
    // Some modems must be put in a dial mode first: gdc gets "D\r" and answers ":" before its "T"
    // command. Without a prompt to wait for, the 300 milliseconds are all it is given.
    if (*dialrec->dmode_str) {
        ttslow(dialrec->dmode_str, dialrec->dial_rate);
        sig_install(SR_ALARM, dialtime);
        alarm(PROMPTWAIT);
        if (*dialrec->dmode_prompt && waitfor(dialrec->dmode_prompt) < 0)
            return dialfail(DF_INIT);
        dialsleep(300);
        alarm(0);
        ttflui();
    }

    // This is the only length check for a number without prefix, and it counts the command's own
    // text as well.
    if (dialcommand(lbuf, DIALBUFL, dialcmdstr(dialmdmtyp), dialnum) < 0) {
        dialmsg("DIAL command + phone number too long!\n");
        dialrestore();
        dialfreebufs();
        return 0;
    }
    debug(F110, "dialing", lbuf, 0);
    ttslow(lbuf, dialrec->dial_rate);
    // Set before the alarm starts, so that a failure from here on is put down to the dial and no
    // longer to the initialisation.
    dialfailcode = DF_NOCALL;
    dialfailstep = DS_DIAL;
    timenote(" Dialing: %s...\n");
    // One alarm covers the whole wait, however many replies arrive before the deciding one.
    int prev = alarm(waitct);
    debug(F101, "qxdial old alarm", "", prev);
    debug(F101, "qxdial waitct", "", waitct);
    // The command has gone out, so lbuf is free for replies. If none comes, this text is what
    // remains as the modem message.
    std::snprintf(lbuf, DIALBUFL, "No Connection");
    mdmstat = MS_WAIT;
    if (dialmdmtyp == MDM_RACAL) {
        dialsleep(3000);
        ttflui();
        ttslow("\r", 0);
    } else if (dialmdmtyp == MDM_VENTEL && waitfor("\n\n") < 0) {
        mdmstat = MS_FAILED;
    }
    debug(F101, "dial awaiting response, augmdmtyp", "", augmdmtyp);
    // A Ventel that did not give its two newlines is already marked as failed, and reading on
    // would only wait for the time-out.
    if (mdmstat == MS_WAIT)
        readreplies();

    alarm(0);
    debug(F100, "qxdial alarm off", "", 0);
    if (mdmstat != MS_CONNECTED)
        return dialfail(DF_NOCALL);
    dialsleep(1000);
    debug(F100, "dial succeeded", "", 0);
    if (dialmdmtyp != MDM_ROLM) {
        alarm(3);
        ttsetpkt(speed, 7, parity);
        dialpoint();
        alarm(0);
    }
    // Handlers and jump must be undone before the buffers go, or a late signal would enter the
    // failure path with the buffers freed.
    dialrestore();
    if (chatty()) {
        if (!dial_display)
            dialmsg(" Call complete.\n");
        else
            timenote(" Call complete: %s.\n");
    }
    dialfreebufs();
    dialstatus = DIA_OK;
    return 1;
}

// The jump point alone in its frame, so that nothing a jump could clobber lives here.
static int dialguarded()
{
    // Both signals are ignored while the jump point is being made; a handler that jumped before
    // sig_setjump had filled dialjmp would have nowhere to go. Hence the order: save, set the
    // point, permit the jump, install the handlers.
    savedalrm = sig_install(SR_ALARM, SIGH_IGN);
    savedint = sig_install(SR_INT, SIGH_IGN);
    handlerssaved = 1;
    // Nonzero means a signal came back here out of dialsteps. Its locals are gone, so the failure
    // is told from the global dialfailcode.
    if (sig_setjump(dialjmp)) {
        debug(F100, "longjmp returns to dial routine", "", 0);
        debug(F100, dialfailcode == DF_INTR ? "dialint caught SIGINT" : "dialtime caught SIGALRM", "", 0);
        return dialfail(dialfailcode);
    }
    dialjumpset(1);
    sig_install(SR_INT, dialint);
    alarm(0);
    sig_install(SR_ALARM, dialtime);
    return dialsteps();
}

int qxdial(const char *number)
{
    dialstatus = DIA_NONE;
    dialmdmtyp = modemtype;
    dialfailstep = 0;
    dialfailcode = 0;
    tbmodel = 0;
    mdmstat = MS_WAIT;
    mdmecho = 0;

    // The kind is the low byte: 0x215, a Telebit with PEP, is kind 21. Type 0, a direct line, is
    // refused here.
    int kind = modemtype & MDM_KIND;
    if (modemtype < 1 || kind < 1 || kind > MDMKINDS) {
        dialmsg(netconn ? "Please SET HOST first, and then SET MODEM\n" : "Sorry, you must SET MODEM first\n");
        dialstatus = DIA_NOMODEM;
        return 0;
    }
    if (!local) {
        dialmsg("Sorry, you must SET LINE or SET HOST first\n");
        dialstatus = DIA_NOLINE;
        return 0;
    }
    if (!netconn && speed < 0) {
        dialmsg("Sorry, you must SET SPEED first\n");
        dialstatus = DIA_NOSPEED;
        return 0;
    }
    debug(F110, "dial number", number, 0);
    debug(F110, "dial prefix", dial_prefix ? dial_prefix : "", 0);

    lbuf = (char *)std::malloc(DIALBUFL);
    // An rbuf left from earlier is used again; dialfreebufs frees it along with the other two.
    if (!rbuf)
        rbuf = (char *)std::malloc(DIALBUFL);
    fbuf = (char *)std::malloc(DIALBUFL);
    if (!lbuf || !rbuf || !fbuf) {
        dialmsg("Sorry, DIAL memory buffer can't be allocated\n");
        dialstatus = DIA_NOMEM;
        dialfreebufs();
        return 0;
    }
    lbuf[0] = fbuf[0] = '\0';

    dialnum = number;
    if (dial_prefix) {
        size_t lp = std::strlen(dial_prefix), ln = std::strlen(number);
        // Prefix and number may fill 256 characters, leaving the last byte for the NUL that the
        // second memcpy brings along.
        if (lp + ln > DIALBUFL - 1) {
            dialmsg("DIAL prefix + phone number too long!\n");
            dialfreebufs();
            return 0;
        }
        std::memcpy(fbuf, dial_prefix, lp);
        std::memcpy(fbuf + lp, number, ln + 1);
        // dialnum only points, here into fbuf and otherwise at the caller's string, so either must
        // last until the dial command is built.
        dialnum = fbuf;
        debug(F110, "prefixed number", fbuf, 0);
    }

    if (dialline() < 0) {
        dialstatus = DIA_OPEN;
        dialfreebufs();
        return 0;
    }
    dialsleep(500);
    augmdmtyp = modemtype;
    dialmdmtyp = augmdmtyp & MDM_KIND;
    dialrec = modemp[dialmdmtyp - 1];

    if (dial_timeout > 0) {
        waitct = dial_timeout;
    } else {
        // A Hayes dialing "9,5551234" gets 35 seconds, 9 for the length and 2 for the comma: 46. A
        // time-out set by the user is taken as it is, without these additions.
        waitct = (int)std::strlen(dialnum) + dialrec->dial_time;
        for (const char *p = dialnum; *p; p++)
            if (std::strchr(dialrec->pause_chars, *p))
                waitct += dialrec->pause_time;
        if (augmdmtyp == (MDM_TELEBIT | MDM_PEP) || augmdmtyp == (MDM_TELEBIT | MDM_PEP | MDM_NUMERIC))
            waitct += 30;
    }
    if (waitct < 0)
        waitct = 0;
    // The modem is to give up five seconds before the dialer's alarm, so that its own reply can
    // still be read: 46 gives 41. Below 6 nothing is taken off, as the result would be 0 or less.
    ats7 = waitct >= 6 ? waitct - 5 : waitct;

    if (chatty()) {
        dialmsg(" Number: %s\n", dialnum);
        if (netconn) {
            dialmsg(" Via modem server: %s, modem-dialer: %s\n", ttname, mdmname(dialmdmtyp));
        } else {
            dialmsg(" Device: %s, modem-dialer: %s", ttname, mdmname(dialmdmtyp));
            if (speed >= 0)
                dialmsg(", speed: %ld\n", speed);
            else
                dialmsg(", speed: (unknown)\n");
        }
        dialmsg(" Dial timeout: %d seconds\n", waitct);
        dialmsg(" To cancel: type Ctrl-C.\n");
    }
    debug(F111, "qxdial", ttname, speed / 10);
    debug(F101, "qxdial timeout", "", waitct);
    return dialguarded();
}
