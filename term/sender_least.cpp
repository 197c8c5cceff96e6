// Least sending until the escape commands, verbs and key sender are built: typed
// characters go out as they are (echoed and logged as the settings say), the escape
// commands C, U and Q end the session and ! runs the command processor.
#include "term/sender.h"

#include <cctype>
#include <cstdio>

#include "cmd/settings.h"
#include "sys/console.h"
#include "sys/line.h"
#include "term/connect.h"
#include "term/emulator.h"
#include "term/ringbell.h"
#include "term/sessionlog.h"

void escommand(int key)
{
    if (key == escchar) {
        sendchar(key);
        return;
    }
    int k = key < 0x100 ? tolower(key) : key;
    switch (k) {
    case 'c':
    case 3:
        setconactive(0);
        break;
    case 'u':
        conhangup = 1;
        setconactive(0);
        snprintf(conmsg, sizeof conmsg, "Hangup.\n");
        break;
    case 'q':
        setconactive(0);
        conhangup = 1;
        conexit = 1;
        snprintf(conmsg, sizeof conmsg, "Hangup and quit.\n");
        break;
    case '!':
        conpush();
        break;
    case ' ':
        break;
    default:
        ringbell(2);
        break;
    }
}

void doverb(int)
{
    ringbell(2);
}

void sendkey(int c)
{
    c &= 0xFF;
    sendchar(c);
    if (duplex)
        vtinput((unsigned char)c);
    logchar(c);
}

// After S8C1T a CSI or SS3 introducer is the one 8-bit byte.
void sendesc(const char *text)
{
    if (c1out8 && text && (*text == '[' || *text == 'O'))
        sendkey((unsigned char)(*text++ + 0x40));
    else
        sendkey(27);
    for (; text && *text; text++)
        sendkey((unsigned char)*text);
}

void sendchar(int c)
{
    // A blocked line is tried again until the transmit time-out ends the session.
    for (long waited = 0; isconactive(); waited += 100) {
        int rc = ttoci(c);
        if (rc == 0)
            return;
        if (rc < 0 || waited >= tt_ctsms) {
            if (netconn)
                snprintf(conmsg, sizeof conmsg, "Can't transmit to network, error status: %d\n", rc);
            else
                snprintf(conmsg, sizeof conmsg, "Serial port blocked\n");
            setconactive(0);
            return;
        }
        sleep_msecs(100);
    }
}
