// Hanging up a modem: by its own commands, and the hang-up step of a dial.
#include "dial/dial.h"

#include <cstring>

#include "cmd/log.h"
#include "cmd/settings.h"
#include "dial/dialer.h"
#include "dial/modem.h"
#include "dial/replies.h"
#include "sys/console.h"
#include "sys/line.h"

// Hangs up before a dial, first by the modem's own commands and, where that does not work on a
// local line, by dropping the line itself. mdmhup returns a positive value for done, 0 for not
// done and a negative one for failure; dialhup tries tthangup after either of the last two.
#define HUPSETTLE 500        // after the escape's guard time, for the modem's answer to pass

int mdmhup()
{
    if (!dial_mdmhangup || !local)
        return 0;
    int kind = modemtype & MDM_KIND;
    if (kind < 1 || kind > MDMKINDS)
        return 0;
    const modemrec *m = modemp[kind - 1];
    if (!*m->hup_str) {
        debug(F100, "mdmhup no hup_str", "", 0);
        return 0;
    }
    debug(F110, "mdmhup hup_str", m->hup_str, 0);
    // The global parity is 0 during the exchange and must be put back on every way out, or the
    // user's setting is lost.
    int keptparity = parity;
    parity = 0;
    if (*m->esc_str) {
        debug(F110, "mdmhup esc_str", m->esc_str, 0);
        debug(F101, "mdmhup esc_time", "", m->esc_time);
        if (ttsetpkt(speed, 6, 0) < 0) {
            parity = keptparity;
            return -1;
        }
        // The escape counts only with silence around it. A Hayes takes 1100 milliseconds before
        // and after, and 500 more to settle.
        if (m->esc_time)
            dialsleep(m->esc_time);
        debug(F100, "mdmhup pause 1 OK", "", 0);
        if (netconn) {
            if (ttwrite(m->esc_str, (int)std::strlen(m->esc_str)) < 0) {
                parity = keptparity;
                return -1;
            }
        } else {
            ttslow(m->esc_str, m->wake_rate);
            debug(F100, "mdmhup ttslow ok", "", 0);
        }
        if (m->esc_time)
            dialsleep(m->esc_time);
        dialsleep(HUPSETTLE);
        // Throws away the answer to the escape, so that ok_fn reads the one to the hang-up
        // command.
        ttflui();
        debug(F100, "mdmhup ttflui OK", "", 0);
    }
    ttslow(m->hup_str, m->wake_rate);
    debug(F100, "mdmhup ttslow ok", "", 0);
    int r;
    if (m->ok_fn) {
        debug(F100, "mdmhup calling response function", "", 0);
        r = m->ok_fn(3, 1);
        debug(F101, "mdmhup hangup response", "", r);
    } else {
        // With no reader for the answer, as for the racal, the hang-up counts as done once sent.
        r = 1;
        debug(F100, "mdmhup no ok_fn", "", 0);
    }
    parity = keptparity;
    return r;
}

int dialhup()
{
    if (!dial_hangup) {
        if (dial_display)
            dialmsg(" Hangup skipped\r\n");
        return 0;
    }
    int r = mdmhup();
    debug(F101, "dialhup mdmhup", "", r);
    if (r > 0) {
        if (dial_display)
            dialmsg(" Modem hangup OK\r\n");
        return r;
    }
    // There is no local line to drop here. Returning 0 and not a negative value lets dialsteps go
    // on without reopening the connection.
    if (netconn) {
        if (dial_display)
            dialmsg(" Warning: modem hangup failed\r\n");
        return 0;
    }
    r = tthangup();
    if (dial_display) {
        if (r > 0)
            dialmsg(" Hangup OK\r\n");
        else if (r < 0)
            std::perror(" Hangup error");
        else
            dialmsg(" Hangup skipped\r\n");
    }
    return r;
}
