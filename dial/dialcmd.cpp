// DIAL and REDIAL, the report of an abandoned dial, and the time of day
// that the dialer's progress messages carry.
#include "dial/dial.h"

#include <cstdlib>
#include <cstring>

#include "cmd/dispatch.h"
#include "cmd/exit.h"
#include "cmd/log.h"
#include "cmd/parser.h"
#include "cmd/settings.h"
#include "cmd/xxstring.h"
#include "dial/dialer.h"
#include "dial/replies.h"
#include "platform/signals.h"
#include "sys/console.h"
#include "sys/line.h"
#include "term/ringbell.h"

// Finds the number to dial, has qxdial dial it, and reports a dial that was given up. dodial takes
// the number from the line, the directory or the previous dial, and puts parity back once qxdial
// returns. dialfail turns a reason code into a message and a dialstatus, keeping a more exact
// status if one is already set where its case allows. The number is kept on the heap between
// commands for REDIAL.
int dialstatus = DIA_NONE;
char *dial_lastnum = nullptr;

// Takes characters 11 to 18 of the time text, so anything shorter than 19 gives "". The static
// buffer is overwritten by the next call.
const char *hmsnow()
{
    static char hms[9];
    const char *t = os2_timetext(nullptr);
    if (std::strlen(t) < 19) {
        hms[0] = '\0';
    } else {
        std::memcpy(hms, t + 11, 8);
        hms[8] = '\0';
    }
    return hms;
}

// A control character in a number would end the modem's command early and
// start another one of its own.
static int hascontrol(const char *s)
{
    // Without the cast, bytes above 127 could be negative where char is signed and would count as
    // control characters.
    for (; *s; s++)
        if ((unsigned char)*s < 32 || *s == 127)
            return 1;
    return 0;
}

int dodial(int which)
{
    const char *number;
    char *s;
    int x;
    if (which == XXRED) {
        if ((x = cmcfm()) < 0)
            return x;
        if (!dial_lastnum) {
            std::printf("?No DIAL command given yet\n");
            return CM_REPORTED;
        }
        // Needs no lookup or character check: the number passed both before it was stored.
        number = dial_lastnum;
    } else {
        const char *help = dial_dirfp ? "Number to dial or entry from dial directory" : "Number to dial";
        if ((x = cmtxt(help, "", &s, xxstring)) < 0)
            return x;
        if (!s || !*s) {
            std::printf("?You must specify a number to dial\n");
            return CM_REPORTED;
        }
        number = s;
        if (dial_dirfp) {
            // Null means no such entry, and the typed text itself is dialed; an empty entry is an
            // error.
            const char *entry = ludial(s, dial_dirfp);
            if (entry && !*entry) {
                std::printf("?Dialing directory \"%s\" entry lacks phone number\n", s);
                return CM_REPORTED;
            }
            if (entry)
                number = entry;
        }
        // Comes after the lookup, so numbers from the directory are checked too.
        if (hascontrol(number)) {
            std::printf("?Control characters not allowed in phone number\n");
            return CM_REPORTED;
        }
        // Copied before the old number is freed, so running out of memory leaves REDIAL its former
        // number. It is stored before dialing, so a failed call can be repeated.
        char *copy = strdup(number);
        if (!copy) {
            std::printf("?Can't allocate memory for the number\n");
            return CM_REPORTED;
        }
        std::free(dial_lastnum);
        dial_lastnum = copy;
        number = dial_lastnum;
    }

    // Saved after the lookup, because ludial may have just applied the entry's parity, which must
    // hold again after the dial.
    int keptparity = parity;
    parity = 0;
    sig_install(SR_INT, SIGH_IGN);
    debug(F100, "saved signal handler before qxdial()", "", 0);
    x = qxdial(number);
    success = x;
    ringbell(x ? 1 : 3);
    armtraps();
    parity = keptparity;
    return x;
}

static void crtoat()
{
    // Stops an AT modem that is still dialing.
    if (dialmdmtyp == MDM_HAYES || dialmdmtyp == MDM_COURIER || dialmdmtyp == MDM_TELEBIT)
        ttslow("\r", 0);
}

// Always returns 0, the result of a failed dial, so a caller can pass it straight on.
int dialfail(int reason)
{
    dialfailcode = reason;
    debug(F101, "qxudial dialfail", "", reason);
    dialrestore();
    dialmsg("DIAL Failure: ");
    const char *t = hmsnow();
    if (dial_display && *t)
        dialmsg("%s: ", t);
    switch (reason) {
    case DF_TIMEOUT:
        if (dialfailstep == DS_INIT)
            dialmsg("Timed out while trying to initialize modem.\n");
        else if (dialfailstep == DS_DIAL)
            dialmsg("DIAL TIMEOUT interval expired.\n");
        else
            dialmsg("Timeout.\n");
        crtoat();
        dialstatus = DIA_TIMEOUT;
        debug(F110, "dial", "timeout", 0);
        break;
    case DF_INTR:
        dialmsg("Interrupted.\n");
        debug(F110, "dial", "interrupted", 0);
        crtoat();
        dialstatus = DIA_INTR;
        break;
    case DF_NOCALL:
        dialmsg("Call not completed.");
        if (lbuf && *lbuf) {
            // Keeps only printable ASCII, so "BUSY\r\n" shows as "BUSY". There is no bound check:
            // the text in lbuf must be shorter than DIALBUFL.
            char shown[DIALBUFL];
            int n = 0;
            for (const char *p = lbuf; *p; p++)
                if (*p >= 32 && *p < 127)
                    shown[n++] = *p;
            shown[n] = '\0';
            dialmsg("  Modem message: \"%s\"", shown);
        }
        dialmsg("\n");
        debug(F110, "dial", lbuf ? lbuf : "", 0);
        // A status that is already set, zero or above, says more than "incomplete" and is kept.
        if (dialstatus < 0)
            dialstatus = DIA_INCOMPLETE;
        break;
    case DF_INIT:
        dialmsg("Error initializing modem.\n");
        debug(F110, "dial", "modem init", 0);
        dialstatus = DIA_INITFAIL;
        break;
    }
    // Must follow the switch, since the DF_NOCALL case still reads lbuf.
    dialfreebufs();
    // Catches reasons that have no case above, so dialstatus is not left negative.
    if (dialstatus < 0)
        dialstatus = DIA_OTHER;
    return 0;
}
